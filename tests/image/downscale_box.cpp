// The box reduction against a plain reference (each target pixel integrated over its source area in
// floating point), stripes, transparent edges, strides, layouts and thread counts. Without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/downscale.h"
#include "pixel_fixtures.h"

namespace {

using pixel_fixtures::Image;
using pixel_fixtures::nextRandom;
using pixel_fixtures::randomImage;

// The reference: premultiplied averages over the exact covered area, in doubles.
struct Average {
    double c[3], a;
};
Average referenceAverage(const Image& src, int32_t w, int32_t h, int32_t i, int32_t j) {
    const double x0 = double(j) * src.width / w, x1 = double(j + 1) * src.width / w;
    const double y0 = double(i) * src.height / h, y1 = double(i + 1) * src.height / h;
    Average sum{{0, 0, 0}, 0};
    double area = 0;
    for (int32_t y = int32_t(std::floor(y0)); y < int32_t(std::ceil(y1)); ++y) {
        const double wy = std::min(double(y + 1), y1) - std::max(double(y), y0);
        for (int32_t x = int32_t(std::floor(x0)); x < int32_t(std::ceil(x1)); ++x) {
            const double wx = std::min(double(x + 1), x1) - std::max(double(x), x0);
            const uint8_t* p = src.at(x, y);
            const bool opaque = src.layout == PixelLayout::Bgr24 || src.layout == PixelLayout::Bgrx32;
            const double a = opaque ? 255 : p[3];
            for (int k = 0; k < 3; ++k)
                sum.c[k] += wx * wy * (src.layout == PixelLayout::Bgra32 ? p[k] * a / 255.0 : double(p[k]));
            sum.a += wx * wy * a;
            area += wx * wy;
        }
    }
    for (double& v : sum.c) v /= area;
    sum.a /= area;
    return sum;
}

// Every target pixel within `tolerance` levels of the reference.
void expectMatchesReference(const Image& src, const Image& out, AlphaOutput alpha, const std::string& what) {
    int mismatches = 0;
    for (int32_t i = 0; i < out.height; ++i) {
        for (int32_t j = 0; j < out.width; ++j) {
            const Average r = referenceAverage(src, out.width, out.height, i, j);
            const uint8_t* p = out.at(j, i);
            if (std::fabs(p[3] - r.a) > 1.0 && mismatches++ < 5) ADD_FAILURE() << what << " alpha at " << j << "," << i;
            for (int k = 0; k < 3; ++k) {
                double want = r.c[k], tolerance = 1.0;
                if (alpha == AlphaOutput::Straight) {
                    if (r.a < 128) continue;  // too little alpha for the colour to be well defined
                    want = r.c[k] * 255.0 / r.a;
                    tolerance = 2.0;
                }
                if (std::fabs(p[k] - want) > tolerance && mismatches++ < 5)
                    ADD_FAILURE() << what << " channel " << k << " at " << j << "," << i << ": " << int(p[k])
                                  << " want " << want;
            }
        }
    }
    EXPECT_EQ(0, mismatches) << what;
}

// Reduces with the vector loops and checks the plain loops give the same bytes.
Image reduce(const Image& src, int32_t w, int32_t h, unsigned threads = 1,
             AlphaOutput alpha = AlphaOutput::Premultiplied, int padding = 0) {
    Image out(w, h, PixelLayout::Bgra32, padding), portable(w, h, PixelLayout::Bgra32, padding);
    EXPECT_TRUE(downscaleBox(src.view(), out.target(), threads, alpha)) << w << "x" << h;
    EXPECT_TRUE(downscaleBox(src.view(), portable.target(), threads, alpha, ScaleKernel::Portable));
    EXPECT_EQ(portable.bytes, out.bytes) << "the vector and plain loops differ at " << w << "x" << h;
    return out;
}

// ---- stripes ----

Image stripes(int32_t w, int32_t h, bool vertical) {
    Image img(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t v = ((vertical ? x : y) % 2) ? 255 : 0;
            img.set(x, y, v, v, v);
        }
    return img;
}

TEST(DownscaleStripes, OnePixelStripesReducedByFourAreFlatMidGrey) {
    for (bool vertical : {true, false}) {
        const Image out = reduce(stripes(64, 48, vertical), 16, 12);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 16; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int v = out.at(x, y)[k];
                    ASSERT_TRUE(v == 127 || v == 128) << (vertical ? "columns" : "rows") << " at " << x << "," << y
                                                      << ": " << v;
                }
    }
}

TEST(DownscaleStripes, ANonWholeRatioLeavesNoStripes) {
    // 3.5 source pixels per target pixel: each covers 1.5 or 2 of one colour, never a whole stripe.
    for (bool vertical : {true, false}) {
        const Image src = stripes(56, 56, vertical);
        const Image out = reduce(src, 16, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const int v = out.at(x, y)[1];
                EXPECT_GE(v, 109) << x << "," << y;  // 1.5 / 3.5 of white
                EXPECT_LE(v, 146) << x << "," << y;  // 2 / 3.5
            }
        expectMatchesReference(src, out, AlphaOutput::Premultiplied, "stripes by 3.5");
    }
}

TEST(DownscaleStripes, CheckerboardsOfEveryRatioAverageOut) {
    // A one-pixel checker has no frequency a box of two or more pixels on a side can pass on.
    Image src(90, 60);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 90; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            src.set(x, y, v, v, v);
        }
    for (int32_t w : {45, 30, 25, 13, 7}) {
        const int32_t h = w * 2 / 3;
        const Image out = reduce(src, w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) EXPECT_NEAR(127.5, out.at(x, y)[0], 32.0) << w << " at " << x << "," << y;
        expectMatchesReference(src, out, AlphaOutput::Premultiplied, "checker to " + std::to_string(w));
    }
}

// ---- transparency ----

// Red on the left, fully transparent on the right, the edge inside a target pixel: 2.5 source columns
// per target column, so column 0 is red, 1 is one and a half red (alpha 0.6 x 255), 2 and 3 are clear.
void expectRedEdgeWithoutFringe(uint8_t hiddenColour) {
    Image src(10, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 10; ++x)
            x < 4 ? src.set(x, y, 0, 0, 255, 255) : src.set(x, y, hiddenColour, hiddenColour, hiddenColour, 0);
    const Image straight = reduce(src, 4, 2, 1, AlphaOutput::Straight);
    const Image premultiplied = reduce(src, 4, 2, 1, AlphaOutput::Premultiplied);
    const int expectedAlpha[4] = {255, 153, 0, 0};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* s = straight.at(x, y);
            const uint8_t* p = premultiplied.at(x, y);
            EXPECT_EQ(expectedAlpha[x], s[3]) << x;
            EXPECT_EQ(expectedAlpha[x], p[3]) << x;
            if (s[3]) {
                EXPECT_EQ(255, s[2]) << "straight red at " << x;
                EXPECT_EQ(0, s[1]) << x;
                EXPECT_EQ(0, s[0]) << x;
            }
            EXPECT_EQ(p[3], p[2]) << "premultiplied red equals its alpha at " << x;
            EXPECT_EQ(0, p[1]) << x;
            EXPECT_EQ(0, p[0]) << x;
        }
    }
}

TEST(DownscaleAlpha, AnOpaqueRedEdgeOnTransparentPixelsGetsNoFringe) {
    // The hidden colour of the transparent pixels, black or the white many PNG writers leave there,
    // must not show.
    {
        SCOPED_TRACE("transparent black");
        expectRedEdgeWithoutFringe(0);
    }
    {
        SCOPED_TRACE("transparent white");
        expectRedEdgeWithoutFringe(255);
    }
}

TEST(DownscaleAlpha, PremultipliedAndStraightSourcesAgree) {
    const Image straightSource = randomImage(75, 41, 7, PixelLayout::Bgra32, true);
    Image premultipliedSource(75, 41, PixelLayout::Pbgra32);
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 75; ++x) {
            const uint8_t* p = straightSource.at(x, y);
            auto pm = [&](int k) { return uint8_t((p[k] * p[3] * 2 + 255) / 510); };
            premultipliedSource.set(x, y, pm(0), pm(1), pm(2), p[3]);
        }
    for (AlphaOutput alpha : {AlphaOutput::Premultiplied, AlphaOutput::Straight}) {
        const Image a = reduce(straightSource, 20, 11, 1, alpha), b = reduce(premultipliedSource, 20, 11, 1, alpha);
        EXPECT_EQ(a.bytes, b.bytes);
    }
}

TEST(DownscaleAlpha, NearlyOpaqueAreasAreStillDividedByTheirAlpha) {
    // Mostly opaque with a few translucent pixels, so many target pixels average to an alpha that
    // rounds to 255 without every covered pixel being opaque: their colour must still be divided by
    // the true alpha, on every path (here a whole number of columns per target column, 14 to 14 and
    // 28 to 14). The reduce helper holds the vector loops to the plain ones.
    uint32_t seed = 77;
    for (const auto& size : {std::pair<int, int>{14, 23}, {7, 23}, {14, 5}}) {
        Image src(14, 42);
        for (int32_t y = 0; y < 42; ++y)
            for (int32_t x = 0; x < 14; ++x) {
                const uint8_t a = nextRandom(seed) % 8 ? 255 : uint8_t(nextRandom(seed));
                src.set(x, y, uint8_t(nextRandom(seed)), uint8_t(nextRandom(seed)), uint8_t(nextRandom(seed)), a);
            }
        const Image out = reduce(src, size.first, size.second, 1, AlphaOutput::Straight);
        expectMatchesReference(src, out, AlphaOutput::Straight, "nearly opaque");
    }
}

TEST(DownscaleAlpha, RandomTranslucentPicturesMatchTheReference) {
    struct Case {
        int32_t w, h, tw, th;
    };
    const Case cases[] = {{64, 64, 16, 16}, {101, 67, 29, 23}, {300, 7, 41, 3}, {13, 200, 5, 33}, {50, 50, 49, 1},
                          {40, 90, 40, 37}};
    uint32_t seed = 11;
    for (const Case& c : cases) {
        for (PixelLayout layout : {PixelLayout::Bgra32, PixelLayout::Pbgra32}) {
            const Image src = randomImage(c.w, c.h, seed++, layout, true, 4);
            for (AlphaOutput alpha : {AlphaOutput::Premultiplied, AlphaOutput::Straight}) {
                const Image out = reduce(src, c.tw, c.th, 1, alpha);
                expectMatchesReference(src, out, alpha,
                                       std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.tw) +
                                           "x" + std::to_string(c.th) +
                                           (layout == PixelLayout::Pbgra32 ? " premultiplied in" : " straight in") +
                                           (alpha == AlphaOutput::Straight ? ", straight out" : ", premultiplied out"));
            }
        }
    }
}

// ---- sizes, strides, layouts ----

TEST(DownscaleSizes, OpaqueRandomPicturesMatchTheReferenceAtManySizes) {
    struct Case {
        int32_t w, h, tw, th;
    };
    const Case cases[] = {{6000, 4, 1280, 1}, {640, 480, 640, 480}, {640, 480, 639, 479}, {97, 89, 1, 1},
                          {97, 89, 97, 1},   {97, 89, 1, 89},     {1, 1, 1, 1},         {255, 3, 254, 2},
                          {1000, 10, 3, 7}};
    uint32_t seed = 3;
    for (const Case& c : cases) {
        const Image src = randomImage(c.w, c.h, seed++, PixelLayout::Bgra32, false, 12);
        expectMatchesReference(src, reduce(src, c.tw, c.th), AlphaOutput::Premultiplied,
                               std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.tw) + "x" +
                                   std::to_string(c.th));
    }
}

TEST(DownscaleSizes, TheSameSizeIsACopyAndOnePixelIsTheMean) {
    const Image src = randomImage(37, 23, 5, PixelLayout::Bgra32, false);
    EXPECT_EQ(src.bytes, reduce(src, 37, 23).bytes);
    Image two(2, 2);
    two.set(0, 0, 0, 0, 0);
    two.set(1, 0, 100, 10, 255);
    two.set(0, 1, 200, 20, 255);
    two.set(1, 1, 100, 30, 255);
    const Image one = reduce(two, 1, 1);
    EXPECT_EQ(100, one.at(0, 0)[0]);
    EXPECT_EQ(15, one.at(0, 0)[1]);
    EXPECT_EQ(191, one.at(0, 0)[2]);  // 765 / 4 = 191.25
    EXPECT_EQ(255, one.at(0, 0)[3]);
}

TEST(DownscaleSizes, StridesPaddingAndBottomUpRows) {
    const Image tight = randomImage(83, 61, 9, PixelLayout::Bgra32, true);
    Image padded(83, 61, PixelLayout::Bgra32, 28);
    for (int32_t y = 0; y < 61; ++y) std::memcpy(padded.at(0, y), tight.at(0, y), 83 * 4);
    const Image expected = reduce(tight, 19, 14);
    // Padding bytes of the source are not pixels; padding of the target is not written.
    Image out = reduce(padded, 19, 14, 1, AlphaOutput::Premultiplied, 5);
    for (int32_t y = 0; y < 14; ++y) {
        EXPECT_EQ(0, std::memcmp(expected.at(0, y), out.at(0, y), 19 * 4)) << y;
        for (int b = 0; b < 5; ++b) EXPECT_EQ(0xEE, out.at(0, y)[19 * 4 + b]) << "target padding, row " << y;
    }
    // The same rows stored bottom-up and seen through a negative stride, written bottom-up too.
    Image flipped(83, 61, PixelLayout::Bgra32, 3);
    for (int32_t y = 0; y < 61; ++y) std::memcpy(flipped.at(0, 60 - y), tight.at(0, y), 83 * 4);
    ConstPixels view = flipped.view();
    view.bits = flipped.at(0, 60);
    view.stride = -flipped.stride;
    Image upsideDown(19, 14);
    Pixels target = upsideDown.target();
    target.bits = upsideDown.at(0, 13);
    target.stride = -upsideDown.stride;
    ASSERT_TRUE(downscaleBox(view, target, 3));
    for (int32_t y = 0; y < 14; ++y) EXPECT_EQ(0, std::memcmp(expected.at(0, y), upsideDown.at(0, 13 - y), 19 * 4)) << y;
}

TEST(DownscaleSizes, OpaqueLayoutsGiveTheSamePixels) {
    const Image bgra = randomImage(59, 47, 21, PixelLayout::Bgra32, false, 8);
    Image bgrx(59, 47, PixelLayout::Bgrx32, 1), bgr(59, 47, PixelLayout::Bgr24, 3);
    uint32_t seed = 99;
    for (int32_t y = 0; y < 47; ++y)
        for (int32_t x = 0; x < 59; ++x) {
            const uint8_t* p = bgra.at(x, y);
            bgrx.set(x, y, p[0], p[1], p[2], uint8_t(nextRandom(seed)));  // the fourth byte is noise
            bgr.set(x, y, p[0], p[1], p[2]);
        }
    for (AlphaOutput alpha : {AlphaOutput::Premultiplied, AlphaOutput::Straight}) {
        const Image want = reduce(bgra, 17, 9, 1, alpha);
        EXPECT_EQ(want.bytes, reduce(bgrx, 17, 9, 1, alpha).bytes);
        EXPECT_EQ(want.bytes, reduce(bgr, 17, 9, 2, alpha).bytes);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 17; ++x) EXPECT_EQ(255, want.at(x, y)[3]);
    }
}

TEST(DownscaleSizes, RefusesWhatItCannotDoAndWritesNothing) {
    const Image src = randomImage(20, 10, 1, PixelLayout::Bgra32, false);
    Image out(10, 5);
    const std::vector<uint8_t> before = out.bytes;
    auto refused = [&](ConstPixels s, Pixels t) {
        EXPECT_FALSE(downscaleBox(s, t, 4));
        EXPECT_EQ(before, out.bytes);
    };
    ConstPixels s = src.view();
    Pixels t = out.target();
    refused(s, Pixels{out.bytes.data(), 21, 5, 21 * 4});  // wider than the source
    refused(s, Pixels{out.bytes.data(), 10, 11, 10 * 4});  // taller
    refused(s, Pixels{out.bytes.data(), 0, 5, 40});
    refused(s, Pixels{nullptr, 10, 5, 40});
    refused(s, Pixels{out.bytes.data(), 10, 5, 39});  // a stride shorter than a row
    ConstPixels shortRows = s;
    shortRows.stride = 79;
    refused(shortRows, t);
    ConstPixels empty = s;
    empty.height = 0;
    refused(empty, t);
    ConstPixels unknown = s;
    unknown.layout = PixelLayout(17);
    refused(unknown, t);
    ConstPixels huge = s;
    huge.width = 1 << 25;
    huge.height = 1 << 24;
    huge.stride = ptrdiff_t(1) << 27;
    refused(huge, t);  // refused on its size before a byte is read
}

TEST(DownscaleSizes, APictureMillionsOfRowsTallTakesWideSums) {
    // More rows than 2^32 / 255, with no common divisor with the target: 32-bit sums would overflow.
    const int32_t h = 16843011;  // odd, so reducing to 2 rows keeps every row's own unit
    std::vector<uint8_t> column(size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = &column[size_t(y) * 4];
        p[0] = y < h / 2 ? 0 : 200;  // blue: 0 above the middle, 200 below
        p[1] = uint8_t(y % 2 ? 255 : 0);
        p[2] = 77;
        p[3] = 255;
    }
    const ConstPixels source{column.data(), 1, h, 4, PixelLayout::Bgra32};
    for (ScaleKernel kernel : {ScaleKernel::Fastest, ScaleKernel::Portable}) {
        uint8_t out[2 * 4] = {};
        ASSERT_TRUE(downscaleBox(source, Pixels{out, 1, 2, 4}, 2, AlphaOutput::Premultiplied, kernel));
        // The middle row is cut in half between the two; blue is 0 or 200 on either side of it.
        EXPECT_EQ(0, out[0]);
        EXPECT_EQ(200, out[4]);
        EXPECT_NEAR(127.5, out[1], 0.6);
        EXPECT_NEAR(127.5, out[5], 0.6);
        EXPECT_EQ(77, out[2]);
        EXPECT_EQ(255, out[7]);
    }
}

// ---- threads ----

TEST(DownscaleThreads, EveryThreadCountGivesTheSameBytes) {
    const Image src = randomImage(731, 457, 31, PixelLayout::Bgra32, true, 4);
    for (AlphaOutput alpha : {AlphaOutput::Premultiplied, AlphaOutput::Straight}) {
        const Image one = reduce(src, 211, 97, 1, alpha);
        for (unsigned threads : {0u, 2u, 3u, 8u, 97u, 500u}) EXPECT_EQ(one.bytes, reduce(src, 211, 97, threads, alpha).bytes) << threads;
    }
    const Image fewRows = reduce(src, 40, 3, 1);
    EXPECT_EQ(fewRows.bytes, reduce(src, 40, 3, 16).bytes);  // more threads than rows
}

TEST(DownscaleThreads, SmallPicturesStayOnOneThread) {
    EXPECT_EQ(1u, scaleThreadsFor(640 * 480));
    const unsigned big = scaleThreadsFor(6000u * 4000u);
    EXPECT_GE(big, 1u);
    EXPECT_LE(big, kMaxScaleThreads);
}

// ---- planning and quality ----

TEST(ReductionPlan, ReducesOnlyBelowHalfAndLandsWithinTwiceTheTarget) {
    struct Case {
        NaturalSize natural;
        Size drawn;
        Size exact, tail;
    };
    const Case cases[] = {
        {{6000, 4000}, {1280, 853}, {1280, 853}, {1500, 1000}},  // k = 4 and 4
        {{4000, 3000}, {1280, 960}, {1280, 960}, {1333, 1000}},  // k = 3 and 3
        {{2000, 1000}, {1000, 500}, {0, 0}, {0, 0}},             // exactly half: the platform's
        {{2000, 1000}, {999, 499}, {999, 499}, {1000, 500}},
        {{2000, 1000}, {3000, 1500}, {0, 0}, {0, 0}},            // enlarged
        {{5000, 100}, {500, 90}, {500, 90}, {500, 100}},         // below half on one axis
        {{100, 100}, {0, 50}, {0, 0}, {0, 0}},
        {{0, 100}, {10, 10}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exact, reductionSize(c.natural, c.drawn, ReductionMode::Exact))
            << c.natural.width << "x" << c.natural.height << " to " << c.drawn.width << "x" << c.drawn.height;
        const Size tail = reductionSize(c.natural, c.drawn, ReductionMode::PlatformTail);
        EXPECT_EQ(c.tail, tail) << c.natural.width << "x" << c.natural.height;
        if (tail.width) {
            EXPECT_GE(tail.width, std::min<int32_t>(c.drawn.width, int32_t(c.natural.width)));
            EXPECT_LT(tail.width, 2 * c.drawn.width);
            EXPECT_LT(tail.height, 2 * c.drawn.height);
        }
    }
}

TEST(Quality, PsnrOfKnownDifferences) {
    const Image a = randomImage(40, 30, 2, PixelLayout::Bgra32, false);
    EXPECT_TRUE(std::isinf(psnr(a.view(), a.view())));
    Image b = a;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            uint8_t* p = b.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = p[k] < 255 ? p[k] + 1 : 254;
            p[3] = 0;  // alpha does not count
        }
    EXPECT_NEAR(48.13, psnr(a.view(), b.view()), 0.01);  // every channel off by one
    Image c(40, 30, PixelLayout::Bgr24);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) std::memcpy(c.at(x, y), a.at(x, y), 3);
    EXPECT_TRUE(std::isinf(psnr(a.view(), c.view())));
    EXPECT_LT(psnr(a.view(), Image(40, 29).view()), 0);
}

}  // namespace
