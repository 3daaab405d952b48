// WebP through the decoders' front, on lossless files written here bit by bit: decoded exactly,
// reduced over the budget, and the structure check's refusals (a cut file, a size past the pixel limit, chunks that run past the RIFF). Window-free:
// the native build runs it under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bits packed from the least significant end, as the lossless bitstream reads them.
struct BitWriter {
    Bytes bytes;
    uint32_t used = 0;
    void put(uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            if (value >> i & 1) bytes.back() |= uint8_t(1u << (used % 8));
        }
    }
};

// A lossless WebP whose every channel takes one of two values per pixel: no transforms, no colour
// cache, and a simple prefix code of one or two 8-bit symbols per channel (the smaller symbol
// gets the code 0). `pick(x, y, channel)` chooses the value (0 or 1) of channel 0..3 = B, G, R, A.
struct TwoLevelPicture {
    int w, h;
    uint8_t levels[4][2];  // per channel B, G, R, A; equal levels give a one-symbol code
    bool alpha;
    uint8_t value(int x, int y, int channel) const {
        const int bit = channel == 1 ? (x ^ y) & 1 : channel == 2 ? (x / 2 + y) & 1 : channel == 0 ? (x + y / 3) & 1 : y & 1;
        return levels[channel][bit];
    }
};

Bytes losslessWebp(const TwoLevelPicture& p) {
    BitWriter bits;
    bits.put(0x2F, 8);
    bits.put(uint32_t(p.w - 1), 14);
    bits.put(uint32_t(p.h - 1), 14);
    bits.put(p.alpha ? 1 : 0, 1);
    bits.put(0, 3);  // version
    bits.put(0, 1);  // no transform
    bits.put(0, 1);  // no colour cache
    bits.put(0, 1);  // no meta prefix codes
    auto simpleCode = [&](uint8_t a, uint8_t b) {
        bits.put(1, 1);  // simple
        const bool two = a != b;
        bits.put(two ? 1 : 0, 1);
        bits.put(1, 1);  // 8-bit symbols
        bits.put(std::min(a, b), 8);
        if (two) bits.put(std::max(a, b), 8);
    };
    const int order[4] = {1, 2, 0, 3};  // green, red, blue, alpha
    for (int c : order) simpleCode(p.levels[c][0], p.levels[c][1]);
    simpleCode(0, 0);  // distance: never used
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            for (int c : order) {
                const uint8_t lo = p.levels[c][0], hi = p.levels[c][1];
                if (lo != hi) bits.put(p.value(x, y, c) == std::max(lo, hi) ? 1 : 0, 1);
            }
    Bytes data = bits.bytes;
    const uint32_t length = uint32_t(data.size());
    if (data.size() & 1) data.push_back(0);
    Bytes file(20 + data.size());
    std::memcpy(file.data(), "RIFF\0\0\0\0WEBPVP8L", 16);
    for (int i = 0; i < 4; ++i) file[16 + i] = uint8_t(length >> (8 * i));
    std::copy(data.begin(), data.end(), file.begin() + 20);
    const uint32_t riff = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(riff >> (8 * i));
    return file;
}

uint8_t premultiplied(uint32_t c, uint32_t a) { return uint8_t((c * a + 127) / 255); }

void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(WebpDecode, LosslessIsExact) {
    const TwoLevelPicture opaque{37, 21, {{10, 200}, {0, 255}, {77, 78}, {255, 255}}, false};
    const TwoLevelPicture translucent{16, 9, {{10, 60}, {0, 128}, {30, 30}, {255, 128}}, true};
    for (const TwoLevelPicture& p : {opaque, translucent}) {
        SCOPED_TRACE(p.alpha ? "with alpha" : "opaque");
        const Bytes file = losslessWebp(p);
        ASSERT_TRUE(checkImage(file.data(), file.size()).ok());
        ImageInfo info;
        ASSERT_EQ(probeImage(file.data(), file.size(), info), DecodeStatus::Ok);
        EXPECT_EQ(info.kind, ImageKind::Webp);
        EXPECT_EQ(info.width, p.w);
        EXPECT_EQ(info.height, p.h);
        EXPECT_EQ(info.bitsPerPixel, p.alpha ? 32 : 24);
        DecodedImage out;
        ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), out), DecodeStatus::Ok);
        ASSERT_EQ(out.width, p.w);
        ASSERT_EQ(out.height, p.h);
        EXPECT_EQ(out.opaque, !p.alpha);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const uint8_t* d = &out.pixels[(size_t(y) * p.w + x) * 4];
                const uint8_t a = p.value(x, y, 3);
                ASSERT_EQ(d[3], a) << x << "," << y;
                for (int c = 0; c < 3; ++c) ASSERT_NEAR(d[c], premultiplied(p.value(x, y, c), a), 1) << x << "," << y << " " << c;
            }
    }
}

TEST(WebpDecode, OverTheBudgetItIsReducedAsTheOthersAre) {
    const int w = 64, h = 48;
    const Bytes file = losslessWebp({w, h, {{10, 200}, {0, 255}, {77, 78}, {255, 255}}, false});
    DecodeRequest request;
    request.budgetBytes = 1000;
    request.reduceToWidth = 16;
    request.reduceToHeight = 12;
    DecodedImage out;
    ASSERT_EQ(decodeImage(file.data(), file.size(), request, out), DecodeStatus::Ok);
    EXPECT_EQ(out.width, 16);
    EXPECT_EQ(out.height, 12);
    EXPECT_EQ(out.fullWidth, w);
    EXPECT_EQ(out.fullHeight, h);
}

TEST(WebpDecode, CutHostileAndMisshapenFilesAreRefused) {
    const int w = 40, h = 30;
    const Bytes good = losslessWebp({w, h, {{10, 60}, {0, 128}, {30, 30}, {255, 128}}, true});
    ASSERT_GT(good.size(), 40u);
    struct Case {
        const char* name;
        Bytes file;
        ImageFault fault;
    };
    Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
    Bytes header(good.begin(), good.begin() + 16);
    // An extended header whose canvas is 100000 x 100000, ahead of a small picture.
    Bytes huge = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
                  0x10, 0, 0, 0, 0x9F, 0x86, 0x01, 0x9F, 0x86, 0x01};
    huge.insert(huge.end(), good.begin() + 12, good.end());
    putLe32(huge, 4, uint32_t(huge.size() - 8));
    // The chunk claims more than the RIFF holds.
    Bytes longChunk = good;
    putLe32(longChunk, 16, uint32_t(good.size()));
    // Nothing but an EXIF chunk: no picture.
    Bytes noPicture = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'E', 'X', 'I', 'F', 2, 0, 0, 0, 1, 2};
    putLe32(noPicture, 4, uint32_t(noPicture.size() - 8));
    const Case cases[] = {
        {"cut", cut, ImageFault::Truncated},
        {"header only", header, ImageFault::Truncated},
        {"huge", huge, ImageFault::TooManyPixels},
        {"long chunk", longChunk, ImageFault::BadStructure},
        {"no picture", noPicture, ImageFault::BadStructure},
    };
    ASSERT_TRUE(checkImage(good.data(), good.size()).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck check = checkImage(c.file.data(), c.file.size());
        EXPECT_EQ(check.kind, ImageKind::Webp);
        EXPECT_EQ(check.fault, c.fault);
        DecodedImage out;
        EXPECT_EQ(decodeImage(c.file.data(), c.file.size(), DecodeRequest(), out), DecodeStatus::Refused);
        EXPECT_EQ(out.pixels, nullptr);
    }
    uint32_t cw = 0, ch = 0;
    ASSERT_TRUE(claimedImageSize(huge.data(), 30, cw, ch));  // the size shows from the head alone
    EXPECT_EQ(cw, 100000u);
    EXPECT_EQ(ch, 100000u);
}

}  // namespace
