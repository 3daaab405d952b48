// Lossy WebP through the decoders' front, on files the host's encoder made from our pictures,
// within 2 levels of the host's own decoder: opaque, with alpha, and with ICCP and EXIF chunks
// around the picture (the chunk walk takes them; the pixels are those of the file without them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/decode.h"
#include "image/downscale.h"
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

// A smaller size asked for is decoded by the library's scaling: the extent covers the request within
// the picture's shape and size, and once reduced to the drawn size by our Lanczos it stays close to
// the full decode reduced the same way (at least 40 dB).
TEST(WebpReference, ScaledDecodeCoversTheRequestAndMatchesTheFullReduction) {
    SKIP_WITHOUT_REFERENCE();
    const Bytes file = reference::read("webp_lossy.webp");
    ASSERT_FALSE(file.empty());
    DecodedImage full;
    ASSERT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), full), DecodeStatus::Ok);
    const int32_t W = full.width, H = full.height;
    ASSERT_EQ(W, 300);
    ASSERT_EQ(H, 200);
    struct Case {
        const char* name;
        int32_t atLeastWidth, atLeastHeight;
        uint64_t budgetBytes;  // with reduceTo, the band path over it
        int32_t reduceToWidth, reduceToHeight;
        bool scaled;  // smaller than full size
    };
    const Case cases[] = {
        {"full", 0, 0, 0, 0, 0, false},
        {"half", 150, 100, 0, 0, 0, true},
        {"odd ratio, width tighter", 97, 31, 0, 0, 0, true},
        {"odd ratio, height tighter", 20, 133, 0, 0, 0, true},
        {"one pixel", 1, 1, 0, 0, 0, true},
        {"full width, low height", 300, 10, 0, 0, 0, false},
        {"larger than the picture", 640, 480, 0, 0, 0, false},
        {"over the budget", 150, 100, 1, 120, 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRequest request;
        request.atLeastWidth = c.atLeastWidth;
        request.atLeastHeight = c.atLeastHeight;
        request.budgetBytes = c.budgetBytes;
        request.reduceToWidth = c.reduceToWidth;
        request.reduceToHeight = c.reduceToHeight;
        DecodedImage out;
        ASSERT_EQ(decodeImage(file.data(), file.size(), request, out), DecodeStatus::Ok);
        EXPECT_EQ(out.fullWidth, W);
        EXPECT_EQ(out.fullHeight, H);
        EXPECT_TRUE(out.opaque);
        ASSERT_TRUE(out.pixels);
        if (c.budgetBytes) {
            EXPECT_TRUE(out.reducedWhileDecoding);
            ASSERT_EQ(out.width, c.reduceToWidth);
            ASSERT_EQ(out.height, c.reduceToHeight);
        } else {
            EXPECT_GE(out.width, std::min(c.atLeastWidth, W));
            EXPECT_GE(out.height, std::min(c.atLeastHeight, H));
            EXPECT_LE(out.width, W);
            EXPECT_LE(out.height, H);
            EXPECT_EQ(out.width < W, c.scaled);
            // The picture's shape, to the pixel rounded up.
            EXPECT_LE(std::abs(int64_t(out.width) * H - int64_t(out.height) * W), int64_t(std::max(W, H)));
        }
        if (!c.scaled) {
            ASSERT_EQ(out.width, W);
            EXPECT_TRUE(std::equal(out.pixels.get(), out.pixels.get() + size_t(W) * H * 4, full.pixels.get()));
            continue;
        }
        // Both reduced to the drawn size (the request; the band path's own size as it is).
        const int32_t dw = c.budgetBytes ? c.reduceToWidth : c.atLeastWidth;
        const int32_t dh = c.budgetBytes ? c.reduceToHeight : c.atLeastHeight;
        std::vector<uint8_t> fromScaled(size_t(dw) * dh * 4), fromFull(size_t(dw) * dh * 4);
        const ConstPixels scaledView{out.pixels.get(), out.width, out.height, ptrdiff_t(out.width) * 4, PixelLayout::Pbgra32};
        const ConstPixels fullView{full.pixels.get(), W, H, ptrdiff_t(W) * 4, PixelLayout::Pbgra32};
        if (c.budgetBytes) {
            std::copy(out.pixels.get(), out.pixels.get() + fromScaled.size(), fromScaled.begin());
        } else {
            ASSERT_TRUE(downscaleLanczos3(scaledView, Pixels{fromScaled.data(), dw, dh, ptrdiff_t(dw) * 4}, 1));
        }
        ASSERT_TRUE(downscaleLanczos3(fullView, Pixels{fromFull.data(), dw, dh, ptrdiff_t(dw) * 4}, 1));
        const double db = psnr(ConstPixels{fromScaled.data(), dw, dh, ptrdiff_t(dw) * 4, PixelLayout::Pbgra32},
                               ConstPixels{fromFull.data(), dw, dh, ptrdiff_t(dw) * 4, PixelLayout::Pbgra32});
        RecordProperty(std::string("psnr_") + std::to_string(dw) + "x" + std::to_string(dh), std::to_string(db));
        std::printf("scaled %dx%d -> %dx%d: %.2f dB against the full decode\n", out.width, out.height, dw, dh, db);
        EXPECT_GE(db, 40.0);
    }
}

}  // namespace
