// Lossy WebP through the decoders' front, on files the host's encoder made from our pictures,
// within 2 levels of the host's own decoder: opaque, with alpha, and with ICCP and EXIF chunks
// around the picture (the chunk walk takes them; the pixels are those of the file without them).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/decode.h"
#include "image/reference_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool hasChunk(const Bytes& file, const char* type) {
    for (size_t at = 12; at + 8 <= file.size();) {
        if (std::equal(type, type + 4, file.begin() + long(at))) return true;
        const size_t length = size_t(file[at + 4]) | size_t(file[at + 5]) << 8 | size_t(file[at + 6]) << 16 | size_t(file[at + 7]) << 24;
        at += 8 + length + (length & 1);
    }
    return false;
}

TEST(WebpReference, LossyIsWithinTwoLevelsOfTheReferenceDecoder) {
    SKIP_WITHOUT_REFERENCE();
    struct Case {
        const char* file;
        const char* reference;
        bool opaque;
        int32_t width, height, bits;
        const char* chunks[3];
    };
    const Case cases[] = {
        {"webp_lossy.webp", "webp_lossy.ppm", true, 300, 200, 24, {"VP8 ", nullptr, nullptr}},
        {"webp_alpha.webp", "webp_alpha.pam", false, 64, 48, 32, {"VP8X", "ALPH", "VP8 "}},
        {"webp_meta.webp", "webp_lossy.ppm", true, 300, 200, 24, {"VP8X", "ICCP", "EXIF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = reference::read(c.file);
        ASSERT_FALSE(file.empty());
        for (const char* chunk : c.chunks) {
            if (!chunk) continue;
            EXPECT_TRUE(hasChunk(file, chunk)) << chunk;
        }
        const ImageCheck check = checkImage(file.data(), file.size());
        EXPECT_TRUE(check.ok()) << imageFaultName(check.fault);
        ImageInfo info;
        ASSERT_EQ(probeImage(file.data(), file.size(), info), DecodeStatus::Ok);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        DecodedImage out;
        ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), out), DecodeStatus::Ok);
        EXPECT_EQ(out.opaque, c.opaque);
        const int worst = reference::largestDifference(out.pixels.get(), out.width, out.height, reference::readNetpbm(c.reference));
        EXPECT_GE(worst, 0);
        EXPECT_LE(worst, 2);
    }
}

}  // namespace
