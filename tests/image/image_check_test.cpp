// The structure check on hand-built files: valid ones of every kind pass with their claimed size,
// and each hostile form (metafile records that hang or corrupt the player, claims hidden behind
// metadata, cut files the decoder keeps) gets its fault. Window-free: the native build runs it too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/image_check.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;

// Hands the whole buffer over. Where a shorter length is wanted, as in the loop over cuts,
// checkImage is called directly with that length, so no copy is made for each cut.
ImageCheck check(const Bytes& b) { return checkImage(b.data(), b.size()); }

// Puts kind and fault into words for the messages of failed expectations, so a wrong result says
// what came instead of what was wanted.
std::string describe(const ImageCheck& c) {
    return std::string(imageKindName(c.kind)) + " / " + imageFaultName(c.fault);
}

// One well-formed file with the kind and size the check must report. For the EMF entry width and
// height are zero placeholders that the tests do not compare.
struct Valid {
    const char* name;
    Bytes file;
    ImageKind kind;
    uint32_t width, height;
};

// Builds the files afresh on each call. Apart from the square icons and the EMF, width and height
// differ in each entry, so a reader that swapped the two would be noticed.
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

// Compares kind, extent and size for each valid file. The JPEG's 2 + 19 is the two-byte start
// marker plus a frame header of three components: 2 marker bytes and a length of 8 + 3 * 3 = 17.
TEST(ImageCheck, ValidFilesPassWithTheirClaimedSize) {
    for (const Valid& v : validFiles()) {
        const ImageCheck c = check(v.file);
        EXPECT_TRUE(c.ok()) << v.name << ": " << describe(c);
        EXPECT_EQ(c.kind, v.kind) << v.name;
        // The structure of all but a JPEG ends with the file; a JPEG's check ends at its frame header.
        EXPECT_EQ(c.extent, v.kind == ImageKind::Jpeg ? 2 + 19 : v.file.size()) << v.name;
        if (v.kind != ImageKind::Emf) {
            // An ASSERT, since width and height mean nothing without the flag. It leaves the whole
            // test, so the files after a failing one are not looked at in that run.
            ASSERT_TRUE(c.sized) << v.name;
            EXPECT_EQ(c.width, v.width) << v.name;
            EXPECT_EQ(c.height, v.height) << v.name;
            // The claimed size can also be asked for without the structure check, and both ways
            // must agree on the width.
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
        // The tail holds 0x3B, the GIF trailer, and FF D9, the JPEG end marker, so bytes that look
        // like another end after the real one must not change the verdict.
        longer.insert(longer.end(), {0x3B, 0, 0, 0, 0xFF, 0xD9, 0x13});
        EXPECT_TRUE(check(longer).ok()) << v.name;
        // The extent is taken from the uncut file and not from its length, because a JPEG cut
        // after its frame header still passes: there the loop runs over lengths 0 to 20 only.
        const uint64_t extent = check(v.file).extent;
        for (size_t keep = 0; keep < extent; ++keep) {
            const ImageCheck c = checkImage(v.file.data(), keep);
            // A very short prefix may no longer be recognised as this kind, and unknown bytes pass
            // without a fault, so such lengths say nothing about the structure check and are
            // skipped.
            if (c.kind == v.kind) {
                EXPECT_FALSE(c.ok()) << v.name << " cut to " << keep;
                // One wrong pass is enough to report. Without the break a lenient check could
                // print a failure for each remaining length.
                if (c.ok()) break;
            }
        }
    }
}

// Bytes of no known kind are not a fault: the result is ok with kind Unknown, and a null pointer
// with length 0 is accepted in the same way.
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
    // The size is written as given and may disagree with what follows. Size 13 with two body words
    // really takes 4 + 4 + 8 = 16 bytes.
    Bytes r;
    bytes::put32(r, type);
    bytes::put32(r, size);
    for (uint32_t v : body) bytes::put32(r, v);
    return r;
}

// Returned by value, so each case starts from a fresh, valid drawing and whatever it appends stays
// its own.
bytes::Emf drawing() { return std::move(bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0x0000FF)); }

// A metafile and the one fault expected of it. ImageFault::None marks a valid neighbour of a bad
// case.
struct EmfCase {
    const char* name;
    Bytes file;
    ImageFault fault;
};

// Each case departs from a valid metafile in as little as possible, so that the expected fault can
// be pinned to one rule. Several bad records have a valid twin expecting None, which would fail if
// the check simply refused that record type.
std::vector<EmfCase> hostileMetafiles() {
    std::vector<EmfCase> cases;
    {
        // The third record's size is 13: players stepping by it never find the next record.
        bytes::Emf e(40, 30);
        // The header is the first record and this valid select is the second, which makes the raw
        // one below the third.
        e.record(bytes::EmrSelectObject, {bytes::kStockNullPen});
        e.raw(rawRecord(bytes::EmrSelectObject, 13, {bytes::kStockNullPen, 0}));
        cases.push_back({"third record of size 13", e.finish(), ImageFault::BadRecord});
    }
    // Stepping by a size of 0 would stay on the same record for good, so a size below the 8 bytes
    // of type and size has to be refused before the walk moves on.
    cases.push_back({"a record of size 0", drawing().raw(rawRecord(0x12, 0, {0, 0})).finish(), ImageFault::BadRecord});
    // The size of 16 fits the two words written, so the type alone is at fault here.
    cases.push_back({"a record of an undefined type", drawing().raw(rawRecord(0xDEADBEEF, 16, {7, 7})).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"a record of type 0", drawing().raw(rawRecord(0, 8)).finish(), ImageFault::BadRecord});
    cases.push_back({"a record of size 4", drawing().raw(rawRecord(0x12, 4, {0})).finish(), ImageFault::BadRecord});
    // 0x7FFFFFF0 is a multiple of four, so alignment does not catch it. The refusal has to come
    // from comparing the size with the bytes left.
    cases.push_back({"a record of size 0x7FFFFFF0", drawing().raw(rawRecord(0x12, 0x7FFFFFF0, {0})).finish(),
                     ImageFault::BadRecord});
    {
        Bytes f = drawing().finish();
        // 0x7FFFFFFF is not a multiple of four, which makes the header itself wrong. The value set
        // next, 0x7FFFFFFC, is a multiple of four and merely larger than the file, hence Truncated
        // instead of BadHeader.
        bytes::set32(f, bytes::kEmfTotalBytes, 0x7FFFFFFF);
        cases.push_back({"nBytes 0x7FFFFFFF", f, ImageFault::BadHeader});
        bytes::set32(f, bytes::kEmfTotalBytes, 0x7FFFFFFC);
        cases.push_back({"nBytes past the end", f, ImageFault::Truncated});
    }
    {
        Bytes f = drawing().finish();
        // Three ways for the header's own size to be wrong: 8 is shorter than the fixed 88 bytes,
        // 110 is not a multiple of four, and 0x10000 is aligned but reaches past the file. The
        // same buffer is reused because each write replaces the last.
        bytes::set32(f, bytes::kEmfHeaderSize, 8);
        cases.push_back({"header of size 8", f, ImageFault::BadHeader});
        bytes::set32(f, bytes::kEmfHeaderSize, 110);
        cases.push_back({"header of size 110", f, ImageFault::BadHeader});
        bytes::set32(f, bytes::kEmfHeaderSize, 0x10000);
        cases.push_back({"header larger than the file", f, ImageFault::BadHeader});
    }
    {
        Bytes f = drawing().finish();
        // The test expects the kind to be Emf for this case too, so recognising a metafile must
        // not depend on the signature. Otherwise the file would come out as Unknown and pass.
        bytes::set32(f, bytes::kEmfSignature, 0x20202020);
        cases.push_back({"no signature", f, ImageFault::BadHeader});
    }
    {
        Bytes f = drawing().finish();
        // Slot 0 stands for the metafile itself, so a valid table has at least one slot. A
        // one-slot table is accepted in the stock object case below.
        bytes::set16(f, bytes::kEmfHandles, 0);
        cases.push_back({"no handle table", f, ImageFault::BadHeader});
    }
    cases.push_back({"no end record", drawing().finishWithoutEnd(), ImageFault::NoEnd});
    {
        Bytes f = drawing().finish();
        // Lowering nBytes along with the file keeps the total consistent, so Truncated does not
        // apply. The end record is still there but claims four bytes more than are left, which is
        // BadRecord and not NoEnd.
        f.resize(f.size() - 4);
        bytes::set32(f, bytes::kEmfTotalBytes, uint32_t(f.size()));
        cases.push_back({"end record cut inside nBytes", f, ImageFault::BadRecord});
    }
    // The record is well formed by itself: 8 bytes plus 20 words make the 88 it claims, and the
    // signature stands at its usual offset of 40. Only its place after the first header is wrong.
    cases.push_back({"a second header", drawing().raw(rawRecord(1, 88, std::initializer_list<uint32_t>(
                                                                          {0, 0, 0, 0, 0, 0, 0, 0, 0x464D4520, 0, 0,
                                                                           0, 0, 0, 0, 0, 0, 0, 0, 0})))
                                        .finish(),
                     ImageFault::BadRecord});
    // Bitmap records whose parts lie outside the record, or whose bits are fewer than the rows.
    auto dibits = [](size_t field, uint32_t value) {
        // Field offsets count from the start of the record, while the body begins after the 8
        // bytes of type and size. Offset 80 + 4, the bitmap's width, is therefore word (84 - 8) /
        // 4 = 19.
        std::vector<uint32_t> body = bytes::Emf::stretchDibitsBody(0, 0, 8, 6, 0xFF00FF);
        body[(field - 8) / 4] = value;
        return bytes::Emf(40, 30).record(bytes::EmrStretchDibits, body).finish();
    };
    cases.push_back({"StretchDIBits bits outside", dibits(bytes::kStretchBitsAt, 0x10000), ImageFault::BadRecord});
    cases.push_back({"StretchDIBits bits past the end", dibits(bytes::kStretchBitsBytes, 1000), ImageFault::BadRecord});
    // Added in 32 bits, 0xFFFFFFF0 + 40 wraps round to 24 and would seem to lie inside the record,
    // so the range test must not let the sum wrap.
    cases.push_back({"StretchDIBits header outside", dibits(bytes::kStretchInfoAt, 0xFFFFFFF0), ImageFault::BadRecord});
    cases.push_back({"StretchDIBits header too short", dibits(bytes::kStretchInfoBytes, 8), ImageFault::BadRecord});
    // Eight pixels of 24 bits make a row of 24 bytes, and six rows need 144. The 100 bytes claimed
    // here lie inside the record but do not cover the rows.
    cases.push_back({"StretchDIBits bits fewer than the rows", dibits(bytes::kStretchBitsBytes, 100),
                     ImageFault::BadRecord});
    // 60000 x 6 is only 360,000 pixels, well below the pixel limit, so the fault must come from
    // the rows needing far more than 144 bytes.
    cases.push_back({"StretchDIBits bitmap 60000 wide in 144 bytes", dibits(80 + 4, 60000), ImageFault::BadRecord});
    {
        // 900 million pixels exceed the limit, and the 144 bytes are too few as well. Expecting
        // TooManyPixels fixes the order: the claim is judged before the bits are measured.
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
        // With 23 body words the record is 100 bytes long, so bitmap info at 400 starts beyond its
        // end.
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
        // The 17 fixed words and the 8 bytes before them end at 76, where this 40-byte info
        // begins. The bits then start at 116, and the 12 words appended next are two rows of 24
        // bytes.
        std::vector<uint32_t> info = {40, 8, 6, 1 | 24 << 16, 0, 0, 0, 0, 0, 0};
        body.insert(body.end(), info.begin(), info.end());
        body.insert(body.end(), 12, 0);
        cases.push_back({"SetDIBitsToDevice with its scans", bytes::Emf(40, 30).record(bytes::EmrSetDibitsToDevice, body).finish(),
                         ImageFault::None});
        // Word 16 is the scan count. Three scans need 72 bytes while the record still declares 48,
        // so the count has to be checked against the bits and not only against the bitmap's
        // height.
        body[(72 - 8) / 4] = 3;  // three scans in the bits of two
        cases.push_back({"SetDIBitsToDevice with more scans than bits",
                         bytes::Emf(40, 30).record(bytes::EmrSetDibitsToDevice, body).finish(), ImageFault::BadRecord});
    }
    // Object indexes outside the handle table (two slots: 0 is the metafile, 1 is free).
    cases.push_back({"brush made in slot 2 of 2", bytes::Emf(40, 30, 2).record(bytes::EmrCreateBrushIndirect, {2, 0, 0, 0}).finish(),
                     ImageFault::BadRecord});
    // Slot 0 is inside the table but belongs to the metafile, so a plain test against the slot
    // count would let this through. Deleting it is refused for the same reason.
    cases.push_back({"brush made in slot 0", bytes::Emf(40, 30, 2).record(bytes::EmrCreateBrushIndirect, {0, 0, 0, 0}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"select slot 7 of 2", bytes::Emf(40, 30, 2).record(bytes::EmrSelectObject, {7}).finish(),
                     ImageFault::BadRecord});
    cases.push_back({"delete slot 0", bytes::Emf(40, 30, 2).record(bytes::EmrDeleteObject, {0}).finish(),
                     ImageFault::BadRecord});
    // The top bit marks a stock object, which is not an index into the table. It must pass even
    // with a single slot.
    cases.push_back({"select a stock object", bytes::Emf(40, 30, 1).record(bytes::EmrSelectObject, {0x80000004u}).finish(),
                     ImageFault::None});
    // Counts reaching past the record.
    cases.push_back({"polyline of 1000 points in 2", bytes::Emf(40, 30).record(bytes::EmrPolyline, {0, 0, 9, 9, 1000, 1, 1, 5, 5}).finish(),
                     ImageFault::BadRecord});
    // The same words with the true count: two points of 8 bytes each fit exactly, where 1000
    // points would need 8000 bytes.
    cases.push_back({"polyline of 2 points", bytes::Emf(40, 30).record(bytes::EmrPolyline, {0, 0, 9, 9, 2, 1, 1, 5, 5}).finish(),
                     ImageFault::None});
    // The total of 2 points fits the record, but the one line's own count says 9. Checking the
    // total alone would miss it, so the separate counts must be held to it.
    cases.push_back({"polypolyline counting 9 of 2 points",
                     bytes::Emf(40, 30).record(bytes::EmrPolyPolyline, {0, 0, 9, 9, 1, 2, 9, 1, 1, 5, 5}).finish(),
                     ImageFault::BadRecord});
    // The record is 8 + 18 * 4 = 80 bytes long, so a string at offset 900 lies outside whatever
    // its 50 characters take.
    cases.push_back({"text out with its string outside",
                     bytes::Emf(40, 30).record(bytes::EmrExtTextOutW, {0, 0, 9, 9, 1, 0, 0, 0, 0, 50, 900, 0, 0, 0, 0, 0, 0, 0})
                         .finish(),
                     ImageFault::BadRecord});
    // Both counts fit the record. What is wrong is an index inside the data: with two vertices
    // only 0 and 1 can be named.
    cases.push_back({"gradient naming vertex 5 of 2",
                     bytes::Emf(40, 30)
                         .record(bytes::EmrGradientFill, {0, 0, 9, 9, 2, 1, 0, /* vertices */ 0, 0, 0, 0, 9, 9, 0, 0, /* rectangle */ 0, 5})
                         .finish(),
                     ImageFault::BadRecord});
    // The 16 data bytes are the 4 of the EMF+ signature and one 12-byte record head. A size of 6
    // is less than that head, and the next case differs only in giving 12.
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
        // The kind is compared as well, so a file that was not recognised cannot be mistaken for a
        // metafile that passed.
        EXPECT_EQ(v.kind, ImageKind::Emf) << c.name;
        EXPECT_EQ(v.fault, c.fault) << c.name << ": got " << describe(v);
    }
}

TEST(ImageCheck, AMetafileOfTooManyRecordsIsRefused) {
    bytes::Emf e(40, 30);
    // Header and end record come on top of these, so the file holds two records more than the
    // limit. The reported count stops at the limit and does not run on to the total.
    for (uint32_t i = 0; i < kMaxMetafileRecords; ++i) e.record(59, {});  // EMR_BEGINPATH, 8 bytes
    const ImageCheck c = check(e.finish());
    EXPECT_EQ(c.fault, ImageFault::TooManyRecords) << describe(c);
    EXPECT_EQ(c.records, kMaxMetafileRecords);

    bytes::Emf fewer(40, 30);
    // Two fewer than the limit, which header and end record fill up exactly: a metafile of
    // precisely kMaxMetafileRecords records passes.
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
    // The size can be read even though the check refuses the file, so a caller can still learn
    // what was claimed.
    ASSERT_TRUE(claimedImageSize(bomb.data(), bomb.size(), w, h));
    EXPECT_EQ(h, 20000u);

    // Stray bytes between segments are skipped, as the decoder skips them.
    Bytes stray = bytes::jpegMarkers(20000, 20000, 1000);
    // Offset 2 is just behind the start marker, so the stray bytes stand where the first segment's
    // marker is expected.
    stray.insert(stray.begin() + 2, {0x00, 0x13, 0x37});
    EXPECT_EQ(check(stray).fault, ImageFault::TooManyPixels);
    // The same with a sane size is fine.
    EXPECT_TRUE(check(bytes::jpegMarkers(4000, 3000, 320 * 1024)).ok());

    struct Broken { const char* name; Bytes file; ImageFault fault; };
    Bytes cut = bytes::jpegMarkers(20, 20, 200000);
    // 100,000 bytes end inside the 200,000 of metadata, so the frame header is gone and no size
    // can be found.
    cut.resize(100000);
    // The frame header behind the scan is well formed: length 11 is 8 plus one component of 3, for
    // 1 x 1 pixel. It comes too late, and the check must not go on past the scan to accept it.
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
        // The width stands at 16, after the 8-byte signature and the chunk's length and type, with
        // the height right behind it. Both are big-endian.
        std::copy(ihdr.begin(), ihdr.end(), png.begin() + 16);
        cases.push_back({"PNG header", png});  // its CRC no longer fits either: the claim is found first
    }
    {
        Bytes gif = bytes::gifFile(4, 4, 0);
        // 65535 is the most a 16-bit field can hold. Both sides at that value claim about 4.29
        // billion pixels.
        bytes::set16(gif, 6, 65535);
        bytes::set16(gif, 8, 65535);
        cases.push_back({"GIF logical screen", gif});
        Bytes frame = bytes::gifFile(4, 4, 0);
        // 13 bytes of header and screen description and a 6-byte colour table come before the
        // image descriptor, whose width is at its byte 5. The screen stays 4 x 4, so the frame's
        // own claim has to be judged.
        bytes::set16(frame, 13 + 6 + 5, 30000);  // the image descriptor's width and height
        bytes::set16(frame, 13 + 6 + 7, 30000);
        cases.push_back({"GIF frame", frame});
    }
    {
        Bytes bmp = bytes::bmpFile(4, 4, 0);
        bytes::set32(bmp, 18, 60000);
        // A negative height means rows stored from the top, so the check must take its magnitude.
        // Read as unsigned it would be a different, far larger number.
        bytes::set32(bmp, 22, uint32_t(-60000));  // top-down
        cases.push_back({"BMP header", bmp});
    }
    {
        Bytes tif = bytes::tiffFile(4, 4, 0);
        // Bytes 4 to 7 hold the directory's offset. After its two-byte count come entries of 12
        // bytes with the value at byte 8, width first and height second.
        const size_t ifd = bytes::get32(tif, 4);
        bytes::set32(tif, ifd + 2 + 8, 30000);       // width
        bytes::set32(tif, ifd + 2 + 12 + 8, 30000);  // height
        cases.push_back({"TIFF directory", tif});
    }
    {
        Bytes ico = bytes::icoFile(16, 0);
        // The icon's directory is 6 + 16 = 22 bytes, so the bitmap header starts at 22. The 40000
        // stands for 20000 rows of picture, which is still over the limit.
        bytes::set32(ico, 22 + 4, 20000);
        bytes::set32(ico, 22 + 8, 40000);  // twice the rows: colour and mask
        cases.push_back({"icon bitmap", ico});
        Bytes inner = bytes::icoWithPng(16, 0);
        bytes::Bytes size;
        bytes::put32be(size, 30000);
        // The inner PNG also starts at 22, and its width lies 16 bytes in. The directory entry is
        // left alone, so the size has to come from the picture itself.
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
    // 16384 x 16384 is 268,435,456 pixels and passes. One more row adds 16,384 and is refused, so
    // the limit is inclusive.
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
        // 20 x 1,048,586 is about 21 million pixels, allowed as a claim, so the missing rows are
        // what must be noticed.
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
        // The byte goes in before the trailer, where an extension, an image or the trailer must
        // begin. 0x99 introduces none of these.
        stray.insert(stray.end() - 1, 0x99);
        cases.push_back({"GIF with a stray block", stray, ImageFault::BadStructure});
    }
    {
        Bytes png = bytes::pngFile(20, 10, 0);
        Bytes cut(png.begin(), png.end() - 12);  // no IEND
        cases.push_back({"PNG without IEND", cut, ImageFault::NoEnd});
        Bytes flipped = png;
        // Byte 22 is the second lowest of the big-endian height, so 10 becomes 10 + 4096 = 4106.
        // That is a plausible size, and only the header's CRC shows the damage.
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
        // An entry's tag is at its byte 0, its count at 4 and its value at 8. The cases below each
        // change one of these fields in one entry of an otherwise intact file.
        bytes::set32(strip, entries + 5 * 12 + 8, 0x02000008);  // the strip's offset
        cases.push_back({"TIFF strip outside", strip, ImageFault::Truncated});
        Bytes count = tif;
        bytes::set32(count, entries + 3 * 12 + 4, 0x10000001);  // compression given 268 million times
        cases.push_back({"TIFF count flipped", count, ImageFault::Truncated});
        Bytes twice = tif;
        bytes::set16(twice, entries + 2 * 12, 259);  // bits per sample turned into a second compression
        cases.push_back({"TIFF tag given twice", twice, ImageFault::BadStructure});
        Bytes shortStrip = tif;
        // The strip still lies inside the file, so a bounds test alone would pass it. Its length
        // must also be compared with what the rows need.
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
        // Offset 2 is inside the file but before the end of the 22-byte directory, so a test
        // against the file's end does not catch it.
        bytes::set32(inside, 6 + 12, 2);  // the entry starts inside the directory
        cases.push_back({"icon entry over the directory", inside, ImageFault::BadStructure});
        Bytes rows = bytes::icoFile(16, 0);
        // The doubled height stands for 200 rows of 16 pixels, a small claim, but the file has the
        // bytes of 16 rows only.
        bytes::set32(rows, 22 + 8, 2 * 200);
        cases.push_back({"icon bitmap taller than its bytes", rows, ImageFault::Truncated});
        Bytes png = bytes::icoWithPng(16, 0);
        // The fault comes from the PNG held inside the icon, so an embedded picture must go
        // through the PNG check and not just have its bounds compared.
        png.back() ^= 1;  // the inner PNG's IEND CRC
        cases.push_back({"icon PNG damaged", png, ImageFault::BadChecksum});
    }
    for (const Case& c : cases) {
        const ImageCheck v = check(c.file);
        EXPECT_EQ(v.fault, c.fault) << c.name << ": " << describe(v);
    }
}

}  // namespace

// --- playback cost -------------------------------------------------------------------------------

namespace {

constexpr uint32_t kEmrSetWorldTransform = 35, kEmrEllipse = 42, kEmrPie = 47, kEmrArcTo = 55, kEmrAngleArc = 41;

// Record bodies are built from 32-bit words, so a float goes in as its bit pattern: 1.0f becomes
// 0x3F800000. A cast would store the rounded number instead, and memcpy avoids reading the float
// through another type.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// An EMF+ record: type, flags, its data.
void plusRecord(std::vector<uint32_t>& words, uint32_t type, uint32_t flags, const std::vector<uint32_t>& data) {
    // The type fills the low 16 bits and the flags the high 16. Of the two lengths that follow,
    // the first includes the 12-byte head and the second does not: five data words give 32 and 20.
    words.push_back(type | flags << 16);
    words.push_back(uint32_t(12 + data.size() * 4));
    words.push_back(uint32_t(data.size() * 4));
    words.insert(words.end(), data.begin(), data.end());
}

// A comment record carrying these EMF+ records after an EMF+ header record.
bytes::Emf& plusComment(bytes::Emf& e, const std::vector<uint32_t>& records) {
    std::vector<uint32_t> plus;
    plusRecord(plus, 0x4001, 0, {0xDBC01002u, 0, 96, 96});  // header: version, dual flag, dpi
    plus.insert(plus.end(), records.begin(), records.end());
    // The comment's length counts the signature and all EMF+ bytes but not itself. With the header
    // record alone that is 4 + 28 = 32. The record is added to the caller's metafile, which is
    // handed back for chaining.
    std::vector<uint32_t> body = {uint32_t(4 + plus.size() * 4), 0x2B464D45u};
    body.insert(body.end(), plus.begin(), plus.end());
    return e.record(bytes::EmrGdiComment, body);
}

}  // namespace

TEST(MetafileCost, WhatPlaybackWouldDoIsCountedAndTooMuchIsRefused) {
    struct Case {
        const char* name;
        Bytes file;
        ImageFault fault;
    };
    std::vector<Case> cases;
    {
        // 1,048,574 small ellipses fit the record limit and once held the window 25 s on every show.
        bytes::Emf e(400, 300);
        // With header and end record this is exactly the permitted number of records, so the
        // record limit passes and the cost has to refuse the file.
        for (uint32_t i = 0; i < kMaxMetafileRecords - 2; ++i) e.record(kEmrEllipse, {i % 390, 10, i % 390 + 4, 14});
        cases.push_back({"1,048,574 ellipses", e.finish(), ImageFault::TooCostly});
    }
    {
        // One gradient of 2^20 triangles over three vertices.
        std::vector<uint32_t> body = {0, 0, 400, 300, 3, 1u << 20, 2};
        for (uint32_t v = 0; v < 3; ++v) body.insert(body.end(), {v * 100, v * 50, 0xFF00, 0xFF000000u});
        // Each triangle is three indexes, 12 bytes, so one valid record of 12 MiB holds all the
        // work. Counting records would see only three, so the cost must look at the triangle
        // count.
        for (uint32_t t = 0; t < (1u << 20); ++t) body.insert(body.end(), {0, 1, 2});
        cases.push_back({"a gradient of 2^20 triangles", bytes::Emf(400, 300).record(bytes::EmrGradientFill, body).finish(),
                         ImageFault::TooCostly});
    }
    // The distance between the two is 4,294,967,294, more than a signed 32-bit number holds. The
    // size of such a box must be worked out in a wider type or it wraps to something small.
    const uint32_t low = uint32_t(INT32_MIN + 1), high = uint32_t(INT32_MAX);
    cases.push_back({"a pie over the whole coordinate range",
                     bytes::Emf(40, 30).record(kEmrPie, {low, low, high, high, 0, 0, 10, 10}).finish(),
                     ImageFault::TooCostly});
    cases.push_back({"an arc-to over the whole coordinate range",
                     bytes::Emf(40, 30).record(kEmrArcTo, {low, 0, high, 20, 0, 0, 10, 10}).finish(),
                     ImageFault::TooCostly});
    // The radius is unsigned. Taken as a signed number, 2^31 would be negative and seem to cost
    // nothing.
    cases.push_back({"an angle arc of radius 2^31",
                     bytes::Emf(40, 30).record(kEmrAngleArc, {20, 15, 0x80000000u, 0, floatBits(360)}).finish(),
                     ImageFault::TooCostly});
    // A small pie stretched by the world transform: what counts is its size once drawn.
    cases.push_back({"a small pie under a transform of 10^6",
                     bytes::Emf(40, 30)
                         .record(kEmrSetWorldTransform, {floatBits(1e6f), 0, 0, floatBits(1e6f), 0, 0})
                         .record(kEmrPie, {0, 0, 20, 20, 0, 0, 10, 10})
                         .finish(),
                     ImageFault::TooCostly});
    // Comparisons with NaN are false, so a bare test for a cost above the limit would let it
    // through. It has to be refused explicitly or by a test written the other way round.
    cases.push_back({"a transform that is not a number",
                     bytes::Emf(40, 30)
                         .record(kEmrSetWorldTransform, {0x7FC00000u, 0, 0, floatBits(1), 0, 0})
                         .record(kEmrEllipse, {0, 0, 20, 20})
                         .finish(),
                     ImageFault::TooCostly});
    {
        // What a drawing does: a few thousand shapes, a bitmap and a gradient pass.
        bytes::Emf e(400, 300);
        // Pies and ellipses in turn, in boxes of 90 x 90. Both get eight words, though an ellipse
        // needs just its box of four.
        for (uint32_t i = 0; i < 3000; ++i) e.record(i % 2 ? kEmrEllipse : kEmrPie, {i % 300, i % 200, i % 300 + 90, i % 200 + 90, 0, 0, 5, 5});
        e.stretchDibits(4, 4, 64, 48, 0x00FF00);
        std::vector<uint32_t> body = {0, 0, 400, 300, 3, 2, 2};
        for (uint32_t v = 0; v < 3; ++v) body.insert(body.end(), {v * 100, v * 50, 0xFF00, 0xFF000000u});
        body.insert(body.end(), {0, 1, 2, 2, 1, 0});
        e.record(bytes::EmrGradientFill, body);
        // Set after the other shapes, so it doubles only the last pie, from 400 x 300 to 800 x
        // 600. A moderate transform must not be refused for being there.
        e.record(kEmrSetWorldTransform, {floatBits(2), 0, 0, floatBits(2), 0, 0});
        e.record(kEmrPie, {0, 0, 400, 300, 0, 0, 10, 10});
        cases.push_back({"a drawing of 3,000 arcs", e.finish(), ImageFault::None});
    }
    for (const Case& c : cases) {
        const ImageCheck v = check(c.file);
        EXPECT_EQ(v.fault, c.fault) << c.name << ": got " << describe(v) << ", cost " << v.cost;
        if (c.fault == ImageFault::None) {
            // The file would also pass if nothing were counted. Demanding more than 64 for each of
            // 3,000 shapes, 192,000 in all, shows that the cost was really added up.
            EXPECT_GT(v.cost, 3000u * 64) << c.name;
            EXPECT_LE(v.cost, kMetafileCostLimit) << c.name;
        }
    }
}

// EMF+ objects: the ones the player has crashed on, or that carry a picture of their own, are
// refused; a drawing record must name an object made before it, of the kind it needs.
TEST(MetafileCost, OnlyTheEmfPlusObjectsWeTakeAndTheirUsesPass) {
    struct Case {
        const char* name;
        std::vector<uint32_t> records;
        ImageFault fault;
    };
    std::vector<Case> cases;
    // Joins records in the order given, which matters because an object has to be made before a
    // record that uses it.
    auto with = [](std::initializer_list<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    auto rec = [](uint32_t type, uint32_t flags, const std::vector<uint32_t>& data) {
        std::vector<uint32_t> w;
        plusRecord(w, type, flags, data);
        return w;
    };
    // In an object record the high byte of the flags gives the kind, 2 for a pen, and the low byte
    // the slot, here 3. The lines below name slot 3 in their own flags.
    const std::vector<uint32_t> pen = rec(0x4008, 0x0200 | 3, {0xDBC01002u, 0, 0, 0, floatBits(1), 0, 0xFF000000u});
    const std::vector<uint32_t> lines = rec(0x400D, 3, {2, 0, 0, 10, 10});
    cases.push_back({"a region object (flags 0x0430)", rec(0x4008, 0x0430, {0xDBC01002u, 0, 0x10000002u}),
                     ImageFault::Refused});
    cases.push_back({"an image object", rec(0x4008, 0x0501, {0xDBC01002u, 1, 1, 1, 4, 0x26200A, 0, 0}),
                     ImageFault::Refused});
    cases.push_back({"a custom line cap", rec(0x4008, 0x0901, {0xDBC01002u, 0}), ImageFault::Refused});
    // The slots run from 0 to 63, so 64 is the first one outside.
    cases.push_back({"an object id past the table", rec(0x4008, 0x0200 | 64, {0xDBC01002u, 0, 0, 0, floatBits(1), 0, 0}),
                     ImageFault::Refused});
    cases.push_back({"a pen, then lines drawn with it", with({pen, lines}), ImageFault::None});
    cases.push_back({"lines with a pen never made", lines, ImageFault::Refused});
    // Slot 5 is filled, but with a brush, and the drawing record names it as its pen. Asking only
    // whether the slot is in use would pass this, so the kind must be remembered with it.
    cases.push_back({"a path drawn with a pen slot that holds a brush",
                     with({rec(0x4008, 0x0100 | 5, {0xDBC01002u, 0, 0xFF00FF00u}),
                           rec(0x4008, 0x0300 | 6, {0xDBC01002u, 0, 0}), rec(0x4015, 6, {5})}),
                     ImageFault::Refused});
    cases.push_back({"a region filled", rec(0x4013, 0x8000 | 1, {0xFF000000u}), ImageFault::Refused});
    cases.push_back({"a clip to a region", rec(0x4034, 1, {}), ImageFault::Refused});
    // Flag 0x8000 says the first data word is the colour itself and not a brush slot, so the
    // record passes with no object made before it.
    cases.push_back({"a solid fill of rectangles", rec(0x400A, 0x8000, {0xFF00FF00u, 1, 0, 0, 10, 10}), ImageFault::None});
    cases.push_back({"a record type the format has not", rec(0x4100, 0, {}), ImageFault::Refused});
    for (const Case& c : cases) {
        // A new metafile for each case, so a pen made in one cannot satisfy the lines of another.
        bytes::Emf e(40, 30);
        const ImageCheck v = check(plusComment(e, c.records).finish());
        EXPECT_EQ(v.fault, c.fault) << c.name << ": got " << describe(v);
    }
}

// An icon whose 65,535 entries all name one PNG: each distinct image is checked once (it took
// 241 s per load), and entries that would walk one image's chunks over and over are refused.
TEST(IconCheck, EachDistinctImageIsCheckedOnce) {
    const Bytes png = bytes::pngFile(256, 256, 0x3366CC);
    Bytes ico;
    // The most entries the 16-bit count can give. The directory then takes 6 + 65,535 * 16 =
    // 1,048,566 bytes, and the single PNG lies right behind it.
    const uint32_t count = 65535;
    bytes::put16(ico, 0);
    bytes::put16(ico, 1);
    bytes::put16(ico, count);
    const uint32_t at = 6 + count * 16;
    for (uint32_t i = 0; i < count; ++i) {
        // Width, height, colour count and a reserved byte. A zero width or height stands for 256
        // in an icon entry, matching the PNG.
        ico.insert(ico.end(), {0, 0, 0, 0});
        bytes::put16(ico, 1);
        bytes::put16(ico, 32);
        bytes::put32(ico, uint32_t(png.size()));
        bytes::put32(ico, at);
    }
    ico.insert(ico.end(), png.begin(), png.end());
    const ImageCheck c = check(ico);
    EXPECT_TRUE(c.ok()) << describe(c);
    EXPECT_EQ(c.width, 256u);

    // Many PNG starts, each with its own header, all led through one run of 20,000 tiny chunks.
    Bytes shared;
    // Walked separately, 4,000 starts through 20,000 chunks would be 80 million steps from a file
    // of about half a megabyte.
    const uint32_t starts = 4000, tiny = 20000;
    Bytes chain;
    for (uint32_t i = 0; i < tiny; ++i) {
        const Bytes chunk = {0, 0, 0, 0, 't', 'E', 'X', 't'};
        chain.insert(chain.end(), chunk.begin(), chunk.end());
        bytes::put32be(chain, 0);  // an ancillary chunk's CRC is not checked
    }
    // Signature and IHDR take 8 + 25 = 33 bytes. What follows them is put once behind the chain,
    // so each start leads on to a complete picture.
    const Bytes tail(png.begin() + 33, png.end());  // the real IDAT and IEND
    bytes::put16(shared, 0);
    bytes::put16(shared, 1);
    bytes::put16(shared, starts);
    const uint32_t directory = 6 + starts * 16, headerBytes = 33 + 12;  // signature + IHDR + a leading chunk
    const uint32_t chainAt = directory + starts * headerBytes;
    const uint32_t total = chainAt + uint32_t(chain.size() + tail.size());
    for (uint32_t i = 0; i < starts; ++i) {
        shared.insert(shared.end(), {0, 0, 0, 0});
        bytes::put16(shared, 1);
        bytes::put16(shared, 32);
        const uint32_t start = directory + i * headerBytes;
        // Each entry reaches from its own start to the end of the file. No two share an offset or
        // a length, so remembering images already checked does not help here and the total work
        // has to be bounded.
        bytes::put32(shared, total - start);
        bytes::put32(shared, start);
    }
    for (uint32_t i = 0; i < starts; ++i) {
        const uint32_t start = directory + i * headerBytes;
        shared.insert(shared.end(), png.begin(), png.begin() + 33);
        // An ancillary chunk whose length runs to the shared chain.
        bytes::put32be(shared, chainAt - (start + 33 + 12));
        // The small first letter marks the chunk as ancillary, so it may be stepped over unread
        // and its zero CRC is not held against it.
        shared.insert(shared.end(), {'s', 'k', 'I', 'p'});
        bytes::put32be(shared, 0);
    }
    // The skip chunks overlap what follows them; only their lengths matter to the walk.
    shared.resize(chainAt);
    shared.insert(shared.end(), chain.begin(), chain.end());
    shared.insert(shared.end(), tail.begin(), tail.end());
    const ImageCheck d = check(shared);
    // The chunks are well formed and shared, so the refusal has to come from the amount of
    // walking, reported as TooCostly and not as a damaged picture.
    EXPECT_EQ(d.fault, ImageFault::TooCostly) << describe(d);
}
