// JPEG XL through the decoders' front, on files the host's encoder made from our pictures, against
// the host's own decoder: lossless exactly, lossy within 2 levels, bare and in the container, with
// alpha, gray, 16-bit, turned by the orientation, an animation's first frame. And the structure
// check's refusals before the library sees a file: cut headers, boxes past the end, huge sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "image/decode.h"
#include "image/exif.h"
#include "image/jxl_decode.h"
#include "image/reference_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Our pixels turned upright as the viewer turns them, for a reference decoder that turns them itself.
std::vector<uint8_t> upright(const DecodedImage& out, int orientation, int32_t& width, int32_t& height) {
    const OrientationTransform t = uprightTransform(orientation);
    const NaturalSize turned = orientedSize(NaturalSize{uint32_t(out.width), uint32_t(out.height)}, t);
    width = int32_t(turned.width);
    height = int32_t(turned.height);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    const ConstPixels from{out.pixels.get(), out.width, out.height, ptrdiff_t(out.width) * 4, PixelLayout::Pbgra32};
    EXPECT_TRUE(orientPixels(from, Pixels{pixels.data(), width, height, ptrdiff_t(width) * 4}, t));
    return pixels;
}

TEST(JxlDecode, MatchesTheReferenceDecoder) {
    SKIP_WITHOUT_REFERENCE();
    struct Case {
        const char* file;
        const char* reference;
        int tolerance;
        bool opaque;
        int orientation;
        int32_t storedWidth, storedHeight;
        int32_t bits;
    };
    const Case cases[] = {
        {"jxl_lossless.jxl", "jxl_lossless.ppm", 0, true, 1, 300, 200, 24},
        {"jxl_lossless_box.jxl", "jxl_lossless_box.ppm", 0, true, 1, 300, 200, 24},
        {"jxl_lossy.jxl", "jxl_lossy.ppm", 2, true, 1, 300, 200, 24},
        {"jxl_lossy_box.jxl", "jxl_lossy_box.ppm", 2, true, 1, 300, 200, 24},
        {"jxl_alpha.jxl", "jxl_alpha.pam", 0, false, 1, 64, 48, 32},
        {"jxl_alpha_lossy.jxl", "jxl_alpha_lossy.pam", 2, false, 1, 64, 48, 32},
        {"jxl_gray.jxl", "jxl_gray.pgm", 0, true, 1, 61, 37, 8},
        {"jxl_deep.jxl", "jxl_deep.ppm", 1, true, 1, 40, 30, 24},  // 16-bit, rounded to 8 by each side
        // Stored as the camera held it; the orientation says a quarter turn clockwise.
        {"jxl_oriented.jxl", "jxl_oriented.ppm", 0, true, 6, 48, 32, 24},
        // A recompressed JPEG whose Exif box says the same: turned once, not twice.
        {"jxl_oriented_jpeg.jxl", "jxl_oriented_jpeg.ppm", 2, true, 6, 48, 32, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = reference::read(c.file);
        ASSERT_FALSE(file.empty());
        const ImageCheck check = checkImage(file.data(), file.size());
        EXPECT_TRUE(check.ok()) << imageFaultName(check.fault);
        EXPECT_EQ(check.kind, ImageKind::Jxl);
        EXPECT_EQ(int32_t(check.width), c.storedWidth);
        EXPECT_EQ(int32_t(check.height), c.storedHeight);
        ImageInfo info;
        ASSERT_EQ(probeImage(file.data(), file.size(), info), DecodeStatus::Ok);
        EXPECT_EQ(info.kind, ImageKind::Jxl);
        EXPECT_EQ(info.width, c.storedWidth);
        EXPECT_EQ(info.height, c.storedHeight);
        EXPECT_EQ(info.orientation, c.orientation);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(exifOrientation(file.data(), file.size()), 0);  // the Exif box is not a second say

        DecodedImage out;
        ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), out), DecodeStatus::Ok);
        EXPECT_EQ(out.width, c.storedWidth);
        EXPECT_EQ(out.height, c.storedHeight);
        EXPECT_EQ(out.fullWidth, c.storedWidth);
        EXPECT_EQ(out.opaque, c.opaque);
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> turned = upright(out, c.orientation, w, h);
        const reference::Rgba ref = reference::readNetpbm(c.reference);
        const int worst = reference::largestDifference(turned.data(), w, h, ref);
        EXPECT_GE(worst, 0) << "size " << w << "x" << h << " against " << ref.width << "x" << ref.height;
        EXPECT_LE(worst, c.tolerance);
    }
    // Lossless is the picture we drew, not only what the other decoder says.
    const Bytes file = reference::read("jxl_lossless.jxl");
    DecodedImage out;
    ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), out), DecodeStatus::Ok);
    EXPECT_EQ(reference::largestDifference(out.pixels.get(), out.width, out.height, reference::readNetpbm("photo.ppm")), 0);
}

TEST(JxlDecode, AnAnimationShowsItsFirstFrame) {
    SKIP_WITHOUT_REFERENCE();
    const Bytes file = reference::read("jxl_anim.jxl");
    ASSERT_FALSE(file.empty());
    DecodedImage out;
    ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), out), DecodeStatus::Ok);
    ASSERT_EQ(out.width, 20);
    ASSERT_EQ(out.height, 16);
    // The first frame's four-colour pattern, without the second frame's white patch.
    const uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t rgb = palette[(x / 5 + y / 4) % 4];
            const uint8_t* p = &out.pixels[(size_t(y) * 20 + x) * 4];
            ASSERT_EQ(p[0], rgb & 0xFF) << x << "," << y;
            ASSERT_EQ(p[1], rgb >> 8 & 0xFF) << x << "," << y;
            ASSERT_EQ(p[2], rgb >> 16) << x << "," << y;
            ASSERT_EQ(p[3], 255);
        }
}

TEST(JxlDecode, OverTheBudgetItIsReducedAndAPartIsCutAsForTheOthers) {
    SKIP_WITHOUT_REFERENCE();
    const Bytes file = reference::read("jxl_lossy_box.jxl");
    DecodeRequest request;
    request.budgetBytes = 10000;
    request.reduceToWidth = 30;
    request.reduceToHeight = 20;
    DecodedImage out;
    ASSERT_EQ(decodeImage(file.data(), file.size(), request, out), DecodeStatus::Ok);
    EXPECT_EQ(out.width, 30);
    EXPECT_EQ(out.height, 20);
    EXPECT_EQ(out.fullWidth, 300);
    EXPECT_EQ(out.fullHeight, 200);
    EXPECT_TRUE(out.opaque);

    // A part of it alone, for a view too large to hold whole: the whole decode's pixels there.
    DecodedImage whole;
    ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), whole), DecodeStatus::Ok);
    DecodeRequest part;
    part.regionX = 70;
    part.regionY = 45;
    part.regionWidth = 101;
    part.regionHeight = 33;
    DecodedImage cut;
    ASSERT_EQ(decodeImage(file.data(), file.size(), part, cut), DecodeStatus::Ok);
    ASSERT_EQ(cut.width, 101);
    ASSERT_EQ(cut.height, 33);
    for (int32_t y = 0; y < cut.height; ++y)
        ASSERT_EQ(std::memcmp(cut.pixels.get() + size_t(y) * 101 * 4, whole.pixels.get() + (size_t(45 + y) * 300 + 70) * 4, 101 * 4), 0)
            << "row " << y;
    part.regionX = 250;  // past the right edge
    EXPECT_EQ(decodeImage(file.data(), file.size(), part, cut), DecodeStatus::Refused);
}

// Bits from the least significant end, as the codestream is read.
struct BitWriter {
    Bytes bytes;
    uint32_t used = 0;
    void put(uint64_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            if (value >> i & 1) bytes.back() |= uint8_t(1u << (used % 8));
        }
    }
};

// A bare codestream's signature and a size header of any size (30-bit dimensions), then filler.
Bytes codestreamClaiming(uint32_t width, uint32_t height) {
    BitWriter bits;
    bits.put(0, 1);           // not a multiple of 8
    bits.put(3, 2);           // 30 bits
    bits.put(height - 1, 30);
    bits.put(0, 3);           // no ratio: the width follows
    bits.put(3, 2);
    bits.put(width - 1, 30);
    Bytes file(2 + bits.bytes.size() + 64, 0);
    file[0] = 0xFF;
    file[1] = 0x0A;
    std::copy(bits.bytes.begin(), bits.bytes.end(), file.begin() + 2);
    return file;
}

void putBe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// The container's boxes: [offset, type] of each after the signature.
std::vector<std::pair<size_t, std::string>> boxesOf(const Bytes& file) {
    std::vector<std::pair<size_t, std::string>> out;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
        out.push_back({at, std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8)});
        if (size < 8) break;
        at += size;
    }
    return out;
}

TEST(JxlDecode, HostileFilesAreRefusedBeforeTheLibrary) {
    SKIP_WITHOUT_REFERENCE();
    const Bytes bare = reference::read("jxl_lossy.jxl");
    const Bytes boxed = reference::read("jxl_lossy_box.jxl");
    const Bytes split = reference::read("jxl_oriented_jpeg.jxl");  // jxlp parts, jbrd and brob boxes
    ASSERT_GT(bare.size(), 100u);
    const auto boxes = boxesOf(boxed);
    ASSERT_EQ(boxes.size(), 2u);  // ftyp, jxlc
    ASSERT_EQ(boxes[1].second, "jxlc");
    const auto parts = boxesOf(split);
    ASSERT_GE(parts.size(), 3u);
    ASSERT_EQ(parts[1].second, "jxlp");

    Bytes pastTheEnd = boxed;  // the codestream box claims more than the file holds
    putBe32(pastTheEnd, boxes[1].first, uint32_t(boxed.size()));
    Bytes hugeBox = boxed;  // a 64-bit box size near 2^64
    {
        Bytes header = {0, 0, 0, 1, 'j', 'x', 'l', 'c', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0};
        hugeBox.erase(hugeBox.begin() + long(boxes[1].first), hugeBox.begin() + long(boxes[1].first) + 8);
        hugeBox.insert(hugeBox.begin() + long(boxes[1].first), header.begin(), header.end());
    }
    Bytes tinyBox = boxed;  // a box smaller than its own header
    putBe32(tinyBox, boxes[1].first, 7);
    Bytes noFtyp = boxed;
    noFtyp.erase(noFtyp.begin() + long(boxes[0].first), noFtyp.begin() + long(boxes[1].first));
    Bytes partsOutOfOrder = split;
    putBe32(partsOutOfOrder, parts[1].first + 8, 1);
    Bytes headerless(boxed.begin(), boxed.begin() + long(boxes[1].first) + 8 + 3);  // cut inside the size header
    // An Exif box whose offset points past its own end, ahead of the codestream.
    Bytes badExif(boxed.begin(), boxed.begin() + long(boxes[1].first));
    for (int b : std::initializer_list<int>{0, 0, 0, 14, 'E', 'x', 'i', 'f', 0, 0, 0, 9, 'I', 'I'}) badExif.push_back(uint8_t(b));
    badExif.insert(badExif.end(), boxed.begin() + long(boxes[1].first), boxed.end());
    // A codestream box that does not hold a codestream.
    Bytes notACodestream = boxed;
    notACodestream[boxes[1].first + 8] = 0xFF;
    notACodestream[boxes[1].first + 9] = 0xD8;

    struct Case {
        const char* name;
        Bytes file;
        ImageFault fault;
    };
    const Case cases[] = {
        {"bare, cut in its size header", Bytes(bare.begin(), bare.begin() + 3), ImageFault::Truncated},
        {"bare, 100000 x 100000", codestreamClaiming(100000, 100000), ImageFault::TooManyPixels},
        {"bare, one row over the pixel limit", codestreamClaiming(16384, 16385), ImageFault::TooManyPixels},
        {"box past the end", pastTheEnd, ImageFault::Truncated},
        {"64-bit box size past the end", hugeBox, ImageFault::Truncated},
        {"box smaller than its header", tinyBox, ImageFault::BadStructure},
        {"no ftyp", noFtyp, ImageFault::BadStructure},
        {"parts out of order", partsOutOfOrder, ImageFault::BadStructure},
        {"container cut in the size header", headerless, ImageFault::Truncated},
        {"Exif offset past its box", badExif, ImageFault::BadStructure},
        {"not a codestream", notACodestream, ImageFault::BadHeader},
        {"container cut in the codestream", Bytes(boxed.begin(), boxed.begin() + long(boxed.size() / 2)), ImageFault::Truncated},
        {"split container cut in its last part", Bytes(split.begin(), split.end() - 9), ImageFault::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck check = checkImage(c.file.data(), c.file.size());
        EXPECT_EQ(check.kind, ImageKind::Jxl);
        EXPECT_EQ(imageFaultName(check.fault), std::string(imageFaultName(c.fault)));
        ImageInfo info;
        EXPECT_EQ(probeImage(c.file.data(), c.file.size(), info), DecodeStatus::Refused);
        DecodedImage out;
        EXPECT_EQ(decodeImage(c.file.data(), c.file.size(), DecodeRequest(), out), DecodeStatus::Refused);
        EXPECT_EQ(out.pixels, nullptr);
    }
    // The largest picture allowed passes the check (the library then finds no picture in the filler).
    const Bytes largest = codestreamClaiming(16384, 16384);
    const ImageCheck check = checkImage(largest.data(), largest.size());
    EXPECT_TRUE(check.ok());
    EXPECT_EQ(check.width, 16384u);
    DecodedImage out;
    EXPECT_EQ(decodeImage(largest.data(), largest.size(), DecodeRequest(), out), DecodeStatus::Failed);
    // A bare codestream cut after its header passes the check, which reads no further; the library
    // then runs out of input and the load fails.
    const Bytes cut(bare.begin(), bare.begin() + long(bare.size() / 2));
    EXPECT_TRUE(checkImage(cut.data(), cut.size()).ok());
    EXPECT_EQ(decodeImage(cut.data(), cut.size(), DecodeRequest(), out), DecodeStatus::Failed);
    EXPECT_EQ(out.pixels, nullptr);
}

// Every cut of a real file fails cleanly, whether the check or the library notices.
TEST(JxlDecode, EveryCutOfARealFileFailsWithoutPixels) {
    SKIP_WITHOUT_REFERENCE();
    for (const char* name : {"jxl_alpha.jxl", "jxl_oriented_jpeg.jxl"}) {
        const Bytes file = reference::read(name);
        ASSERT_FALSE(file.empty());
        for (size_t keep = 0; keep < file.size(); keep += std::max<size_t>(1, file.size() / 97)) {
            const Bytes cut(file.begin(), file.begin() + long(keep));
            DecodedImage out;
            const DecodeStatus s = decodeImage(cut.data(), cut.size(), DecodeRequest(), out);
            EXPECT_TRUE(s == DecodeStatus::Refused || s == DecodeStatus::Failed || s == DecodeStatus::NotOurs) << name << " cut to " << keep;
            EXPECT_EQ(out.pixels, nullptr);
        }
    }
}

// The library's parallel steps go through our runner, which stops at the cancel flag; and decodes
// on several threads at once each get a runner to themselves (one shared runner is not safe).
TEST(JxlDecode, CancelStopsItAndDecodesAtOnceDoNotShareARunner) {
    SKIP_WITHOUT_REFERENCE();
    const Bytes file = reference::read("jxl_lossy.jxl");
    ASSERT_FALSE(file.empty());
    std::atomic<bool> cancel{true};
    JxlPicture picture;
    EXPECT_EQ(decodeJxlPicture(file.data(), file.size(), &cancel, picture), DecodeStatus::Cancelled);
    EXPECT_EQ(picture.pixels, nullptr);

    DecodedImage first;
    ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), first), DecodeStatus::Ok);
    const size_t bytes = size_t(first.width) * size_t(first.height) * 4;
    constexpr int kThreads = 4;
    DecodedImage outs[kThreads];
    DecodeStatus statuses[kThreads];
    std::vector<std::thread> threads;
    for (int round = 0; round < 3; ++round) {
        threads.clear();
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] { statuses[i] = decodeImage(file.data(), file.size(), DecodeRequest(), outs[i]); });
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < kThreads; ++i) {
            ASSERT_EQ(statuses[i], DecodeStatus::Ok);
            EXPECT_EQ(std::memcmp(outs[i].pixels.get(), first.pixels.get(), bytes), 0) << "thread " << i;
        }
    }
}

// The colours the file gives its pixels in, for the conversion: code points for an encoded colour
// space other than sRGB (the pixels left as they are when managing is off), nothing for sRGB.
TEST(JxlDecode, ItsColourSpaceGoesToTheConversion) {
    SKIP_WITHOUT_REFERENCE();
    struct Case {
        const char* file;
        bool cicp;
        uint16_t primaries, transfer;
    };
    const Case cases[] = {
        {"jxl_lossless.jxl", false, 1, 13},
        {"jxl_lossy.jxl", false, 1, 13},
        {"jxl_p3.jxl", true, 12, 13},
        {"jxl_p3_lossy.jxl", true, 12, 13},
        {"jxl_pq.jxl", true, 9, 16},
    };
    const reference::Rgba drawn = reference::readNetpbm("photo.ppm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = reference::read(c.file);
        ASSERT_FALSE(file.empty());
        DecodeRequest request;
        request.colour.manage = false;
        DecodedImage out;
        ASSERT_EQ(decodeImage(file.data(), file.size(), request, out), DecodeStatus::Ok);
        EXPECT_TRUE(out.colour.icc.empty());
        EXPECT_EQ(out.colour.hasCicp, c.cicp);
        if (c.cicp) {
            EXPECT_EQ(out.colour.primaries, c.primaries);
            EXPECT_EQ(out.colour.transfer, c.transfer);
        }
        // The samples as stored, in their own colour space.
        EXPECT_LE(reference::largestDifference(out.pixels.get(), out.width, out.height, drawn), 8);
    }
}

}  // namespace
