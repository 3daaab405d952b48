// The Lanczos3 reduction against a Lanczos3 in doubles at the exact ratio, and what a filter must keep: flat colours exact, stripes gone, transparent edges without fringes, the same bytes
// from every kernel and thread count. Without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "image/downscale.h"
#include "downscale_reference.h"
#include "pixel_fixtures.h"

namespace {

using pixel_fixtures::Image;
using pixel_fixtures::randomImage;

// Reduces with the vector loops on several threads and checks the plain loops on one give the same.
Image lanczos(const Image& src, int32_t w, int32_t h, AlphaOutput alpha = AlphaOutput::Premultiplied,
              unsigned threads = 3) {
    Image out(w, h, PixelLayout::Bgra32, 4), portable(w, h, PixelLayout::Bgra32, 4);
    EXPECT_TRUE(downscaleLanczos3(src.view(), out.target(), threads, alpha)) << w << "x" << h;
    EXPECT_TRUE(downscaleLanczos3(src.view(), portable.target(), 1, alpha, ScaleKernel::Portable));
    EXPECT_EQ(portable.bytes, out.bytes) << "kernels or thread counts differ at " << w << "x" << h;
    return out;
}

// Every channel of `out` within one level of the reference reduction of `src`.
void expectMatchesReference(const Image& src, const Image& out, const std::string& what) {
    const std::vector<double> want = downscale_reference::reduce(src.view(), out.width, out.height);
    int mismatches = 0;
    for (int i = 0; i < out.height; ++i)
        for (int j = 0; j < out.width; ++j)
            for (int c = 0; c < 4; ++c) {
                const double w = want[(size_t(i) * out.width + j) * 4 + c];
                if (std::fabs(out.at(j, i)[c] - w) > 1.0 && mismatches++ < 5)
                    ADD_FAILURE() << what << ": channel " << c << " at " << j << "," << i << " is "
                                  << int(out.at(j, i)[c]) << ", want " << w;
            }
    EXPECT_EQ(0, mismatches) << what;
}

Image fromBgra(const std::vector<uint8_t>& px, int32_t w, int32_t h, PixelLayout layout = PixelLayout::Bgra32) {
    Image img(w, h, layout, 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = &px[(size_t(y) * w + x) * 4];
            img.set(x, y, p[0], p[1], p[2], p[3]);
        }
    return img;
}

// The pictures a reduction gets wrong first, at the drawn sizes that matter from 10 % to 100 % and a
// few odd ones, against a Lanczos3 computed in doubles at the exact ratio.
TEST(DownscaleLanczos, MatchesADoublePrecisionLanczos3AtEveryRatio) {
    using namespace downscale_reference;
    const int32_t w = 150, h = 100;
    struct Picture {
        const char* name;
        Image image;
    };
    const Picture pictures[] = {
        {"photo", fromBgra(photo(w, h, 9), w, h)},
        {"text", fromBgra(text(w, h, 4), w, h)},
        {"stripes", fromBgra(stripes(w, h, 3, true), w, h)},
        {"zone plate", fromBgra(zonePlate(w, h), w, h)},
        {"translucent", randomImage(w, h, 77, PixelLayout::Bgra32, true, 4)},
    };
    const double ratios[] = {0.1, 0.2, 0.25, 0.32, 0.5, 0.6, 0.66, 0.9, 0.99, 1.0};
    for (const Picture& p : pictures)
        for (double ratio : ratios) {
            const int32_t tw = std::max(1, int32_t(w * ratio)), th = std::max(1, int32_t(h * ratio));
            expectMatchesReference(p.image, lanczos(p.image, tw, th),
                                   std::string(p.name) + " to " + std::to_string(tw) + "x" + std::to_string(th));
        }
    struct Odd {
        int32_t w, h, tw, th;
    };
    const Odd odd[] = {
        {61, 47, 1, 1},     // one pixel
        {200, 9, 1, 9},     // one column
        {9, 200, 9, 1},     // one row
        {1, 50, 1, 7},      // a one-pixel-wide source
        {1000, 3, 999, 3},  // just under 1
        {101, 37, 100, 36},
        {300, 40, 37, 13},  // a different ratio on each axis
    };
    uint32_t seed = 40;
    for (const Odd& c : odd) {
        ++seed;
        const Image src = randomImage(c.w, c.h, seed, PixelLayout::Bgra32, seed % 2 == 0, 8);
        expectMatchesReference(src, lanczos(src, c.tw, c.th),
                               std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.tw) + "x" +
                                   std::to_string(c.th));
    }
}

TEST(DownscaleLanczos, TheSameSizeIsACopyAndAFlatColourStaysExact) {
    const Image src = randomImage(45, 31, 2, PixelLayout::Bgra32, false);
    const Image same = lanczos(src, 45, 31);
    for (int32_t y = 0; y < 31; ++y) EXPECT_EQ(0, std::memcmp(src.at(0, y), same.at(0, y), 45 * 4)) << y;

    for (const auto& size : {std::pair<int, int>{200, 150}, {77, 13}, {9, 9}}) {
        Image flat(size.first, size.second);
        for (int32_t y = 0; y < flat.height; ++y)
            for (int32_t x = 0; x < flat.width; ++x) flat.set(x, y, 12, 130, 250, 200);
        for (const auto& to : {std::pair<int, int>{size.first / 3 + 1, size.second / 5 + 1}, {1, 1}}) {
            const Image out = lanczos(flat, to.first, to.second, AlphaOutput::Straight);
            for (int32_t y = 0; y < out.height; ++y)
                for (int32_t x = 0; x < out.width; ++x) {
                    const uint8_t* p = out.at(x, y);
                    ASSERT_EQ(200, p[3]) << x << "," << y;
                    // Premultiplied to 8 bits and back: within one level of the colour.
                    EXPECT_NEAR(12, p[0], 1);
                    EXPECT_NEAR(130, p[1], 1);
                    EXPECT_NEAR(250, p[2], 1);
                }
        }
    }
}

TEST(DownscaleLanczos, OnePixelStripesComeOutFlatGrey) {
    for (int factor : {4, 3, 7}) {
        for (bool vertical : {true, false}) {
            Image src(24 * factor, 16 * factor);
            for (int32_t y = 0; y < src.height; ++y)
                for (int32_t x = 0; x < src.width; ++x) {
                    const uint8_t v = ((vertical ? x : y) % 2) ? 255 : 0;
                    src.set(x, y, v, v, v);
                }
            const Image out = lanczos(src, 24, 16);
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 24; ++x) {
                    // The picture is mirrored about its edge pixels, so the stripes run on in phase
                    // past the edge and the filter cancels them to the last pixel.
                    EXPECT_NEAR(127.5, out.at(x, y)[1], 2.0)
                        << "by " << factor << (vertical ? ", columns" : ", rows") << " at " << x << "," << y;
                }
        }
    }
}

TEST(DownscaleLanczos, AnOpaqueRedEdgeOnTransparentPixelsGetsNoFringe) {
    for (uint8_t hidden : {uint8_t(0), uint8_t(255)}) {
        Image src(60, 12);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 60; ++x)
                x < 26 ? src.set(x, y, 0, 0, 255, 255) : src.set(x, y, hidden, hidden, hidden, 0);
        const Image straight = lanczos(src, 13, 3, AlphaOutput::Straight);
        const Image premultiplied = lanczos(src, 13, 3, AlphaOutput::Premultiplied);
        for (int32_t x = 0; x < 13; ++x) {
            const uint8_t* s = straight.at(x, 1);
            const uint8_t* p = premultiplied.at(x, 1);
            if (s[3]) {
                EXPECT_EQ(255, s[2]) << "straight red at " << x;
                EXPECT_EQ(0, s[1]) << x;
                EXPECT_EQ(0, s[0]) << x;
            }
            EXPECT_EQ(p[3], p[2]) << "premultiplied red equals its alpha at " << x;
            EXPECT_EQ(0, p[0] | p[1]) << x;
        }
        EXPECT_EQ(255, straight.at(0, 1)[3]);
        EXPECT_EQ(0, straight.at(12, 1)[3]);
    }
}

TEST(DownscaleLanczos, OpaqueLayoutsGiveTheSamePixels) {
    const Image bgra = randomImage(70, 50, 8, PixelLayout::Bgra32, false, 4);
    Image bgr(70, 50, PixelLayout::Bgr24, 2), bgrx(70, 50, PixelLayout::Bgrx32);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 70; ++x) {
            const uint8_t* p = bgra.at(x, y);
            bgr.set(x, y, p[0], p[1], p[2]);
            bgrx.set(x, y, p[0], p[1], p[2], uint8_t(x * 7 + y));
        }
    const Image want = lanczos(bgra, 16, 11);
    EXPECT_EQ(want.bytes, lanczos(bgr, 16, 11).bytes);
    EXPECT_EQ(want.bytes, lanczos(bgrx, 16, 11).bytes);
}

TEST(DownscaleLanczos, TwoReductionsAtOnceEachGetTheirOwnBytes) {
    // The decoder thread and the window thread may reduce at the same time: one takes the kept helper
    // threads, the other starts its own.
    const Image a = randomImage(300, 200, 21, PixelLayout::Bgra32, true), b = randomImage(240, 320, 22, PixelLayout::Bgr24, false);
    Image wantA(70, 45), wantB(61, 80);
    ASSERT_TRUE(downscaleLanczos3(a.view(), wantA.target(), 1));
    ASSERT_TRUE(downscaleLanczos3(b.view(), wantB.target(), 1));
    auto repeat = [](const Image& src, const Image& want, int* differing) {
        for (int i = 0; i < 30; ++i) {
            Image out(want.width, want.height);
            if (!downscaleLanczos3(src.view(), out.target(), 4) || out.bytes != want.bytes) ++*differing;
        }
    };
    int differingA = 0, differingB = 0;
    std::thread other(repeat, std::cref(b), std::cref(wantB), &differingB);
    repeat(a, wantA, &differingA);
    other.join();
    EXPECT_EQ(0, differingA);
    EXPECT_EQ(0, differingB);
}

TEST(DownscaleLanczos, RefusesWhatTheBoxRefuses) {
    const Image src = randomImage(20, 10, 1, PixelLayout::Bgra32, false);
    Image out(21, 5);
    const std::vector<uint8_t> before = out.bytes;
    EXPECT_FALSE(downscaleLanczos3(src.view(), out.target(), 2));  // wider than the source
    ConstPixels shortRows = src.view();
    shortRows.stride = 79;
    EXPECT_FALSE(downscaleLanczos3(shortRows, Pixels{out.bytes.data(), 10, 5, 40}, 2));
    EXPECT_EQ(before, out.bytes);
}

TEST(DownscaleLanczos, TheBoxStepLeavesTwoToFourTimesForTheFilter) {
    struct Case {
        int32_t w, h, tw, th;
        Size middle;
    };
    const Case cases[] = {
        {6000, 4000, 1280, 853, {3000, 2000}},
        {4000, 3000, 1280, 960, {4000, 3000}},  // under 4x: no box step
        {10000, 100, 1000, 100, {2000, 100}},
        {7, 7, 1, 1, {2, 2}},
        {5, 5, 5, 5, {5, 5}},
        {0, 5, 1, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        const Size m = lanczosPrefilterSize(c.w, c.h, c.tw, c.th);
        EXPECT_EQ(c.middle, m) << c.w << "x" << c.h << " to " << c.tw << "x" << c.th;
        if (m.width && c.tw * 4 <= c.w) {
            EXPECT_GE(m.width, 2 * c.tw);
            EXPECT_LT(m.width, 4 * c.tw);
        }
    }
}

}  // namespace
