// The structure check on hand-built files: valid ones of every kind pass with their claimed size,
// and each hostile form (metafile records that hang or corrupt the player, claims hidden behind
// metadata, cut files the decoder keeps) gets its fault. Window-free: the native build runs it too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_check.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;

ImageCheck check(const Bytes& b) { return checkImage(b.data(), b.size()); }

std::string describe(const ImageCheck& c) {
    return std::string(imageKindName(c.kind)) + " / " + imageFaultName(c.fault);
}

struct Valid {
    const char* name;
    Bytes file;
    ImageKind kind;
    uint32_t width, height;
};

std::vector<Valid> validFiles() {
    return {
        {"bmp", bytes::bmpFile(7, 5, 0x336699), ImageKind::Bmp, 7, 5},
        {"png", bytes::pngFile(9, 4, 0xFF0000), ImageKind::Png, 9, 4},
        {"gif", bytes::gifFile(6, 3, 0x00FF00), ImageKind::Gif, 6, 3},
        {"tiff", bytes::tiffFile(5, 7, 0x0000FF), ImageKind::Tiff, 5, 7},
        {"tiff big-endian", bytes::tiffFile(3, 2, 0x0000FF, true), ImageKind::Tiff, 3, 2},
        {"ico", bytes::icoFile(16, 0xFFFF00), ImageKind::Ico, 16, 16},
        {"ico holding a png", bytes::icoWithPng(48, 0xFFFF00), ImageKind::Ico, 48, 48},
        {"jpeg markers", bytes::jpegMarkers(640, 480), ImageKind::Jpeg, 640, 480},
        {"emf", bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0xFF0000).stretchDibits(4, 4, 8, 6, 0x00FF00).finish(),
         ImageKind::Emf, 0, 0},
    };
}

TEST(ImageCheck, ValidFilesPassWithTheirClaimedSize) {
    for (const Valid& v : validFiles()) {
        const ImageCheck c = check(v.file);
        EXPECT_TRUE(c.ok()) << v.name << ": " << describe(c);
        EXPECT_EQ(c.kind, v.kind) << v.name;
        // The structure of all but a JPEG ends with the file; a JPEG's check ends at its frame header.
        EXPECT_EQ(c.extent, v.kind == ImageKind::Jpeg ? 2 + 19 : v.file.size()) << v.name;
        if (v.kind != ImageKind::Emf) {
            ASSERT_TRUE(c.sized) << v.name;
            EXPECT_EQ(c.width, v.width) << v.name;
            EXPECT_EQ(c.height, v.height) << v.name;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(claimedImageSize(v.file.data(), v.file.size(), w, h)) << v.name;
            EXPECT_EQ(w, v.width) << v.name;
        }
    }
}

// A valid file stays valid with bytes after it, and any cut before the end of its structure (the
// check's extent) that is still recognised as the same kind fails.
TEST(ImageCheck, TrailingBytesAreIgnoredAndEveryCutFails) {
    for (const Valid& v : validFiles()) {
        Bytes longer = v.file;
        longer.insert(longer.end(), {0x3B, 0, 0, 0, 0xFF, 0xD9, 0x13});
        EXPECT_TRUE(check(longer).ok()) << v.name;
        const uint64_t extent = check(v.file).extent;
        for (size_t keep = 0; keep < extent; ++keep) {
            const ImageCheck c = checkImage(v.file.data(), keep);
            if (c.kind == v.kind) {
                EXPECT_FALSE(c.ok()) << v.name << " cut to " << keep;
                if (c.ok()) break;
            }
        }
    }
}

TEST(ImageCheck, UnknownBytesAreLeftToTheDecoder) {
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_TRUE(check(text).ok());
    EXPECT_EQ(check(text).kind, ImageKind::Unknown);
    EXPECT_TRUE(checkImage(nullptr, 0).ok());
    EXPECT_EQ(check({0xD7, 0xCD, 0xC6, 0x9A}).kind, ImageKind::Unknown);  // a placeable WMF
}

// --- metafiles ---------------------------------------------------------------------------------

// A record with an arbitrary size field and `body` words after it.
Bytes rawRecord(uint32_t type, uint32_t size, std::initializer_list<uint32_t> body = {}) {
    Bytes r;
    bytes::put32(r, type);
    bytes::put32(r, size);
    for (uint32_t v : body) bytes::put32(r, v);
    return r;
}

bytes::Emf drawing() { return std::move(bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0x0000FF)); }

struct EmfCase {
    const char* name;
    Bytes file;
    ImageFault fault;
};

std::vector<EmfCase> hostileMetafiles() {
    std::vector<EmfCase> cases;
    {
        // The third record's size is 13: players stepping by it never find the next record.
        bytes::Emf e(40, 30);
        e.record(bytes::EmrSelectObject, {bytes::kStockNullPen});
        e.raw(rawRecord(bytes::EmrSelectObject, 13, {bytes::kStockNullPen, 0}));
        cases.push_back({"third record of size 13", e.finish(), ImageFault::BadRecord});
    }
    cases.push_back({"a record of size 0", drawing().raw(rawRecord(0x12, 0, {0, 0})).finish(), ImageFault::BadRecord});
    cases.push_back({"a record of an undefined type", drawing().raw(rawRecord(0xDEADBEEF, 16, {7, 7})).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"a record of type 0", drawing().raw(rawRecord(0, 8)).finish(), ImageFault::BadRecord});
    cases.push_back({"a record of size 4", drawing().raw(rawRecord(0x12, 4, {0})).finish(), ImageFault::BadRecord});
    cases.push_back({"a record of size 0x7FFFFFF0", drawing().raw(rawRecord(0x12, 0x7FFFFFF0, {0})).finish(),
                     ImageFault::BadRecord});
    {
        Bytes f = drawing().finish();
        bytes::set32(f, bytes::kEmfTotalBytes, 0x7FFFFFFF);
        cases.push_back({"nBytes 0x7FFFFFFF", f, ImageFault::BadHeader});
        bytes::set32(f, bytes::kEmfTotalBytes, 0x7FFFFFFC);
        cases.push_back({"nBytes past the end", f, ImageFault::Truncated});
    }
    {
        Bytes f = drawing().finish();
        bytes::set32(f, bytes::kEmfHeaderSize, 8);
        cases.push_back({"header of size 8", f, ImageFault::BadHeader});
        bytes::set32(f, bytes::kEmfHeaderSize, 110);
        cases.push_back({"header of size 110", f, ImageFault::BadHeader});
        bytes::set32(f, bytes::kEmfHeaderSize, 0x10000);
        cases.push_back({"header larger than the file", f, ImageFault::BadHeader});
    }
    {
        Bytes f = drawing().finish();
        bytes::set32(f, bytes::kEmfSignature, 0x20202020);
        cases.push_back({"no signature", f, ImageFault::BadHeader});
    }
    {
        Bytes f = drawing().finish();
        bytes::set16(f, bytes::kEmfHandles, 0);
        cases.push_back({"no handle table", f, ImageFault::BadHeader});
    }
    cases.push_back({"no end record", drawing().finishWithoutEnd(), ImageFault::NoEnd});
    {
        Bytes f = drawing().finish();
        f.resize(f.size() - 4);
        bytes::set32(f, bytes::kEmfTotalBytes, uint32_t(f.size()));
        cases.push_back({"end record cut inside nBytes", f, ImageFault::BadRecord});
    }
    cases.push_back({"a second header", drawing().raw(rawRecord(1, 88, std::initializer_list<uint32_t>(
                                                                          {0, 0, 0, 0, 0, 0, 0, 0, 0x464D4520, 0, 0,
                                                                           0, 0, 0, 0, 0, 0, 0, 0, 0})))
                                        .finish(),
                     ImageFault::BadRecord});
    // Bitmap records whose parts lie outside the record, or whose bits are fewer than the rows.
    auto dibits = [](size_t field, uint32_t value) {
        std::vector<uint32_t> body = bytes::Emf::stretchDibitsBody(0, 0, 8, 6, 0xFF00FF);
        body[(field - 8) / 4] = value;
        return bytes::Emf(40, 30).record(bytes::EmrStretchDibits, body).finish();
    };
    cases.push_back({"StretchDIBits bits outside", dibits(bytes::kStretchBitsAt, 0x10000), ImageFault::BadRecord});
    cases.push_back({"StretchDIBits bits past the end", dibits(bytes::kStretchBitsBytes, 1000), ImageFault::BadRecord});
    cases.push_back({"StretchDIBits header outside", dibits(bytes::kStretchInfoAt, 0xFFFFFFF0), ImageFault::BadRecord});
    cases.push_back({"StretchDIBits header too short", dibits(bytes::kStretchInfoBytes, 8), ImageFault::BadRecord});
    cases.push_back({"StretchDIBits bits fewer than the rows", dibits(bytes::kStretchBitsBytes, 100),
                     ImageFault::BadRecord});
    cases.push_back({"StretchDIBits bitmap 60000 wide in 144 bytes", dibits(80 + 4, 60000), ImageFault::BadRecord});
    {
        std::vector<uint32_t> body = bytes::Emf::stretchDibitsBody(0, 0, 8, 6, 0xFF00FF);
        body[(80 + 4 - 8) / 4] = 30000;  // width
        body[(80 + 8 - 8) / 4] = 30000;  // height
        cases.push_back({"StretchDIBits bitmap claiming 30000 x 30000",
                         bytes::Emf(40, 30).record(bytes::EmrStretchDibits, body).finish(),
                         ImageFault::TooManyPixels});
    }
    {
        // BitBlt: 25 words of fixed part, the source's bitmap info at 84 pointing outside.
        std::vector<uint32_t> body(23, 0);
        body[(84 - 8) / 4] = 400;  // offBmiSrc
        body[(88 - 8) / 4] = 40;   // cbBmiSrc
        cases.push_back({"BitBlt source outside", bytes::Emf(40, 30).record(bytes::EmrBitBlt, body).finish(),
                         ImageFault::BadRecord});
        std::vector<uint32_t> plain(23, 0);  // no source bitmap at all: a pattern fill
        cases.push_back({"BitBlt without a source is fine", bytes::Emf(40, 30).record(bytes::EmrBitBlt, plain).finish(),
                         ImageFault::None});
    }
    {
        // SetDIBitsToDevice carries only its scans: 2 of 6 rows is enough there.
        std::vector<uint32_t> body = {0, 0, 7, 5, 0, 0, 0, 0, 8, 6, 76, 40, 116, 2 * 24, 0, 0, 2};
        std::vector<uint32_t> info = {40, 8, 6, 1 | 24 << 16, 0, 0, 0, 0, 0, 0};
        body.insert(body.end(), info.begin(), info.end());
        body.insert(body.end(), 12, 0);
        cases.push_back({"SetDIBitsToDevice with its scans", bytes::Emf(40, 30).record(bytes::EmrSetDibitsToDevice, body).finish(),
                         ImageFault::None});
        body[(72 - 8) / 4] = 3;  // three scans in the bits of two
        cases.push_back({"SetDIBitsToDevice with more scans than bits",
                         bytes::Emf(40, 30).record(bytes::EmrSetDibitsToDevice, body).finish(), ImageFault::BadRecord});
    }
    // Object indexes outside the handle table (two slots: 0 is the metafile, 1 is free).
    cases.push_back({"brush made in slot 2 of 2", bytes::Emf(40, 30, 2).record(bytes::EmrCreateBrushIndirect, {2, 0, 0, 0}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"brush made in slot 0", bytes::Emf(40, 30, 2).record(bytes::EmrCreateBrushIndirect, {0, 0, 0, 0}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"select slot 7 of 2", bytes::Emf(40, 30, 2).record(bytes::EmrSelectObject, {7}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"delete slot 0", bytes::Emf(40, 30, 2).record(bytes::EmrDeleteObject, {0}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"select a stock object", bytes::Emf(40, 30, 1).record(bytes::EmrSelectObject, {0x80000004u}).finish(),
                     ImageFault::None});
    // Counts reaching past the record.
    cases.push_back({"polyline of 1000 points in 2", bytes::Emf(40, 30).record(bytes::EmrPolyline, {0, 0, 9, 9, 1000, 1, 1, 5, 5}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"polyline of 2 points", bytes::Emf(40, 30).record(bytes::EmrPolyline, {0, 0, 9, 9, 2, 1, 1, 5, 5}).finish(),
                     ImageFault::None});
    cases.push_back({"polypolyline counting 9 of 2 points",
                     bytes::Emf(40, 30).record(bytes::EmrPolyPolyline, {0, 0, 9, 9, 1, 2, 9, 1, 1, 5, 5}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"text out with its string outside",
                     bytes::Emf(40, 30).record(bytes::EmrExtTextOutW, {0, 0, 9, 9, 1, 0, 0, 0, 0, 50, 900, 0, 0, 0, 0, 0, 0, 0})
                         .finish(),
                     ImageFault::BadRecord});
    cases.push_back({"gradient naming vertex 5 of 2",
                     bytes::Emf(40, 30)
                         .record(bytes::EmrGradientFill, {0, 0, 9, 9, 2, 1, 0, /* vertices */ 0, 0, 0, 0, 9, 9, 0, 0, /* rectangle */ 0, 5})
                         .finish(),
                     ImageFault::BadRecord});
    cases.push_back({"EMF+ record of size 6 in a comment",
                     bytes::Emf(40, 30).record(bytes::EmrGdiComment, {16, 0x2B464D45u, 0x4001, 6, 0}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"EMF+ records in a comment",
                     bytes::Emf(40, 30).record(bytes::EmrGdiComment, {16, 0x2B464D45u, 0x4001, 12, 0}).finish(),
                     ImageFault::None});
    cases.push_back({"comment longer than its record", bytes::Emf(40, 30).record(bytes::EmrGdiComment, {900, 0}).finish(),
                     ImageFault::BadRecord});
    return cases;
}

TEST(ImageCheck, HostileMetafilesGetTheirFault) {
    for (const EmfCase& c : hostileMetafiles()) {
        const ImageCheck v = check(c.file);
        EXPECT_EQ(v.kind, ImageKind::Emf) << c.name;
        EXPECT_EQ(v.fault, c.fault) << c.name << ": got " << describe(v);
    }
}

TEST(ImageCheck, AMetafileOfTooManyRecordsIsRefused) {
    bytes::Emf e(40, 30);
    for (uint32_t i = 0; i < kMaxMetafileRecords; ++i) e.record(59, {});  // EMR_BEGINPATH, 8 bytes
    const ImageCheck c = check(e.finish());
    EXPECT_EQ(c.fault, ImageFault::TooManyRecords) << describe(c);
    EXPECT_EQ(c.records, kMaxMetafileRecords);

    bytes::Emf fewer(40, 30);
    for (uint32_t i = 0; i + 2 < kMaxMetafileRecords; ++i) fewer.record(59, {});
    EXPECT_TRUE(check(fewer.finish()).ok());
}

// --- claimed sizes -----------------------------------------------------------------------------

TEST(ImageCheck, AJpegClaimBehindLongMetadataIsFound) {
    // 320 KiB of APP1 before a frame header claiming 20000 x 20000: far beyond any fixed window.
    const Bytes bomb = bytes::jpegMarkers(20000, 20000, 320 * 1024);
    const ImageCheck c = check(bomb);
    EXPECT_EQ(c.fault, ImageFault::TooManyPixels) << describe(c);
    EXPECT_EQ(c.width, 20000u);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(claimedImageSize(bomb.data(), bomb.size(), w, h));
    EXPECT_EQ(h, 20000u);

    // Stray bytes between segments are skipped, as the decoder skips them.
    Bytes stray = bytes::jpegMarkers(20000, 20000, 1000);
    stray.insert(stray.begin() + 2, {0x00, 0x13, 0x37});
    EXPECT_EQ(check(stray).fault, ImageFault::TooManyPixels);
    // The same with a sane size is fine.
    EXPECT_TRUE(check(bytes::jpegMarkers(4000, 3000, 320 * 1024)).ok());

    struct Broken { const char* name; Bytes file; ImageFault fault; };
    Bytes cut = bytes::jpegMarkers(20, 20, 200000);
    cut.resize(100000);
    Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0};
    Bytes zeroWide = bytes::jpegMarkers(0, 20);
    const Broken broken[] = {{"cut inside the metadata", cut, ImageFault::Truncated},
                             {"a scan before the frame", scanFirst, ImageFault::BadStructure},
                             {"zero width", zeroWide, ImageFault::BadHeader},
                             {"only the start marker", {0xFF, 0xD8}, ImageFault::Truncated}};
    for (const Broken& b : broken) EXPECT_EQ(check(b.file).fault, b.fault) << b.name << ": " << describe(check(b.file));
}

TEST(ImageCheck, EveryFormatsClaimIsHeldToThePixelLimit) {
    struct Case { const char* name; Bytes file; };
    std::vector<Case> cases;
    {
        Bytes png = bytes::pngFile(4, 4, 0);
        bytes::Bytes ihdr;
        bytes::put32be(ihdr, 20000);
        bytes::put32be(ihdr, 20000);
        std::copy(ihdr.begin(), ihdr.end(), png.begin() + 16);
        cases.push_back({"PNG header", png});  // its CRC no longer fits either: the claim is found first
    }
    {
        Bytes gif = bytes::gifFile(4, 4, 0);
        bytes::set16(gif, 6, 65535);
        bytes::set16(gif, 8, 65535);
        cases.push_back({"GIF logical screen", gif});
        Bytes frame = bytes::gifFile(4, 4, 0);
        bytes::set16(frame, 13 + 6 + 5, 30000);  // the image descriptor's width and height
        bytes::set16(frame, 13 + 6 + 7, 30000);
        cases.push_back({"GIF frame", frame});
    }
    {
        Bytes bmp = bytes::bmpFile(4, 4, 0);
        bytes::set32(bmp, 18, 60000);
        bytes::set32(bmp, 22, uint32_t(-60000));  // top-down
        cases.push_back({"BMP header", bmp});
    }
    {
        Bytes tif = bytes::tiffFile(4, 4, 0);
        const size_t ifd = bytes::get32(tif, 4);
        bytes::set32(tif, ifd + 2 + 8, 30000);       // width
        bytes::set32(tif, ifd + 2 + 12 + 8, 30000);  // height
        cases.push_back({"TIFF directory", tif});
    }
    {
        Bytes ico = bytes::icoFile(16, 0);
        bytes::set32(ico, 22 + 4, 20000);
        bytes::set32(ico, 22 + 8, 40000);  // twice the rows: colour and mask
        cases.push_back({"icon bitmap", ico});
        Bytes inner = bytes::icoWithPng(16, 0);
        bytes::Bytes size;
        bytes::put32be(size, 30000);
        std::copy(size.begin(), size.end(), inner.begin() + 22 + 16);
        std::copy(size.begin(), size.end(), inner.begin() + 22 + 20);
        cases.push_back({"icon PNG", inner});
    }
    for (const Case& c : cases) {
        const ImageCheck v = check(c.file);
        EXPECT_EQ(v.fault, ImageFault::TooManyPixels) << c.name << ": " << describe(v);
        EXPECT_TRUE(v.sized) << c.name;
    }
    // The limit itself passes.
    Bytes edge = bytes::jpegMarkers(16384, 16384);
    EXPECT_TRUE(check(edge).ok());
    edge = bytes::jpegMarkers(16384, 16385);
    EXPECT_EQ(check(edge).fault, ImageFault::TooManyPixels);
}

// --- cut and damaged files ---------------------------------------------------------------------

TEST(ImageCheck, CutAndDamagedFilesGetTheirFault) {
    struct Case { const char* name; Bytes file; ImageFault fault; };
    std::vector<Case> cases;
    {
        Bytes bmp = bytes::bmpFile(20, 10, 0x123456);
        bmp.resize(bmp.size() - 1);
        cases.push_back({"BMP one byte short", bmp, ImageFault::Truncated});
        Bytes tall = bytes::bmpFile(20, 10, 0x123456);
        bytes::set32(tall, 22, 10 + (1u << 20));  // a flipped bit in the height
        cases.push_back({"BMP taller than its rows", tall, ImageFault::Truncated});
        Bytes header = bytes::bmpFile(20, 10, 0);
        bytes::set32(header, 14, 41);
        cases.push_back({"BMP header of 41 bytes", header, ImageFault::BadHeader});
        Bytes zero = bytes::bmpFile(20, 10, 0);
        bytes::set32(zero, 18, 0);
        cases.push_back({"BMP zero wide", zero, ImageFault::BadHeader});
    }
    {
        Bytes gif = bytes::gifFile(20, 10, 0);
        Bytes noTrailer(gif.begin(), gif.end() - 1);
        cases.push_back({"GIF without its trailer", noTrailer, ImageFault::NoEnd});
        Bytes half(gif.begin(), gif.begin() + long(gif.size() / 2));
        cases.push_back({"GIF cut in its data", half, ImageFault::Truncated});
        Bytes stray = gif;
        stray.insert(stray.end() - 1, 0x99);
        cases.push_back({"GIF with a stray block", stray, ImageFault::BadStructure});
    }
    {
        Bytes png = bytes::pngFile(20, 10, 0);
        Bytes cut(png.begin(), png.end() - 12);  // no IEND
        cases.push_back({"PNG without IEND", cut, ImageFault::NoEnd});
        Bytes flipped = png;
        flipped[22] ^= 0x10;  // a bit of the height
        cases.push_back({"PNG with a flipped header bit", flipped, ImageFault::BadChecksum});
        Bytes data = png;
        data[50] ^= 1;
        cases.push_back({"PNG with a flipped data bit", data, ImageFault::BadChecksum});
    }
    {
        const Bytes tif = bytes::tiffFile(10, 10, 0);
        const size_t ifd = bytes::get32(tif, 4), entries = ifd + 2;
        Bytes strip = tif;
        bytes::set32(strip, entries + 5 * 12 + 8, 0x02000008);  // the strip's offset
        cases.push_back({"TIFF strip outside", strip, ImageFault::Truncated});
        Bytes count = tif;
        bytes::set32(count, entries + 3 * 12 + 4, 0x10000001);  // compression given 268 million times
        cases.push_back({"TIFF count flipped", count, ImageFault::Truncated});
        Bytes twice = tif;
        bytes::set16(twice, entries + 2 * 12, 259);  // bits per sample turned into a second compression
        cases.push_back({"TIFF tag given twice", twice, ImageFault::BadStructure});
        Bytes shortStrip = tif;
        bytes::set32(shortStrip, entries + 8 * 12 + 8, 100);  // strip bytes
        cases.push_back({"TIFF strip shorter than the rows", shortStrip, ImageFault::Truncated});
        Bytes cut(tif.begin(), tif.begin() + 200);
        cases.push_back({"TIFF cut before its directory", cut, ImageFault::Truncated});
        Bytes noStrips = tif;
        bytes::set16(noStrips, entries + 5 * 12, 300);  // strip offsets become another tag
        cases.push_back({"TIFF without strips", noStrips, ImageFault::BadStructure});
    }
    {
        Bytes ico = bytes::icoFile(16, 0);
        bytes::set32(ico, 6 + 8, 0x01000000);  // the entry's byte count
        cases.push_back({"icon entry past the end", ico, ImageFault::Truncated});
        Bytes inside = bytes::icoFile(16, 0);
        bytes::set32(inside, 6 + 12, 2);  // the entry starts inside the directory
        cases.push_back({"icon entry over the directory", inside, ImageFault::BadStructure});
        Bytes rows = bytes::icoFile(16, 0);
        bytes::set32(rows, 22 + 8, 2 * 200);
        cases.push_back({"icon bitmap taller than its bytes", rows, ImageFault::Truncated});
        Bytes png = bytes::icoWithPng(16, 0);
        png.back() ^= 1;  // the inner PNG's IEND CRC
        cases.push_back({"icon PNG damaged", png, ImageFault::BadChecksum});
    }
    for (const Case& c : cases) {
        const ImageCheck v = check(c.file);
        EXPECT_EQ(v.fault, c.fault) << c.name << ": " << describe(v);
    }
}

}  // namespace
