// The row-streaming reducer: the bytes of the whole-picture reduction whatever the rows are handed in
// by, each target row written as soon as its rows are in, a few rows of memory for a huge picture, and
// what it refuses. Without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/downscale.h"
#include "pixel_fixtures.h"

namespace {

using pixel_fixtures::Image;
using pixel_fixtures::randomImage;

// The source's rows [first, first + count) as a view of their own.
ConstPixels rowsOf(const Image& src, int32_t first, int32_t count) {
    ConstPixels v = src.view();
    v.bits = src.at(0, first);
    v.height = count;
    return v;
}

TEST(RowReducer, GivesTheWholeReductionsBytesForAnyBands) {
    struct Case {
        int32_t w, h, tw, th;
        PixelLayout layout;
        bool alpha;
        AlphaOutput output;
    };
    const Case cases[] = {
        {120, 90, 37, 29, PixelLayout::Bgra32, true, AlphaOutput::Premultiplied},
        {120, 90, 37, 29, PixelLayout::Bgra32, true, AlphaOutput::Straight},
        {64, 300, 13, 31, PixelLayout::Bgr24, false, AlphaOutput::Premultiplied},
        {50, 50, 50, 50, PixelLayout::Pbgra32, true, AlphaOutput::Premultiplied},  // the same size
        {33, 200, 1, 1, PixelLayout::Bgrx32, false, AlphaOutput::Premultiplied},
        {99, 70, 98, 69, PixelLayout::Bgra32, false, AlphaOutput::Premultiplied},  // just under 1
    };
    uint32_t seed = 3;
    for (const Case& c : cases) {
        const Image src = randomImage(c.w, c.h, seed++, c.layout, c.alpha, 5);
        Image whole(c.tw, c.th);
        ASSERT_TRUE(downscaleLanczos3(src.view(), whole.target(), 3, c.output));
        for (int32_t band : {1, 2, 7, 16, c.h}) {
            const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " to " +
                                     std::to_string(c.tw) + "x" + std::to_string(c.th) + " in bands of " +
                                     std::to_string(band);
            Image streamed(c.tw, c.th);
            RowReducer reducer(c.w, c.h, c.layout, streamed.target(), c.output);
            ASSERT_TRUE(reducer.ready()) << what;
            int32_t made = 0;
            for (int32_t y = 0; y < c.h; y += band) {
                ASSERT_TRUE(reducer.push(rowsOf(src, y, std::min(band, c.h - y)))) << what;
                EXPECT_GE(reducer.rowsMade(), made) << what;
                made = reducer.rowsMade();
                // A row reported made is final: it already holds the whole reduction's bytes.
                for (int32_t i = 0; i < made; ++i)
                    ASSERT_EQ(0, std::memcmp(whole.at(0, i), streamed.at(0, i), size_t(c.tw) * 4)) << what << ", row " << i;
            }
            EXPECT_EQ(c.h, reducer.rowsTaken()) << what;
            EXPECT_EQ(c.th, reducer.rowsMade()) << what;
            EXPECT_EQ(whole.bytes, streamed.bytes) << what;
        }
    }
}

TEST(RowReducer, WritesEachRowOnceItsLastSourceRowIsIn) {
    // Reduced by 4 down, a target row needs source rows up to about 4 x (i + 1) + 10: the top half of
    // the picture gives nearly the top half of the rows, long before the end.
    const Image src = randomImage(40, 400, 5, PixelLayout::Bgr24, false);
    Image out(10, 100);
    RowReducer reducer(40, 400, PixelLayout::Bgr24, out.target());
    ASSERT_TRUE(reducer.push(rowsOf(src, 0, 200)));
    EXPECT_GE(reducer.rowsMade(), 46);
    EXPECT_LE(reducer.rowsMade(), 50);
    ASSERT_TRUE(reducer.push(rowsOf(src, 200, 199)));
    EXPECT_LT(reducer.rowsMade(), 100);  // the last row reaches the bottom edge
    ASSERT_TRUE(reducer.push(rowsOf(src, 399, 1)));
    EXPECT_EQ(100, reducer.rowsMade());
}

TEST(RowReducer, AHugePictureCostsAFewRowsOfTheTarget) {
    Image out(1280, 1280);
    RowReducer reducer(16384, 16384, PixelLayout::Pbgra32, out.target());
    ASSERT_TRUE(reducer.ready());
    // 6 x 12.8 + 1 rows of 1280 16-bit pixels, one source row spread for the vector loop and the
    // weights (in pairs for the vector loops too): under 4 MiB, where the picture itself is 1 GiB.
    EXPECT_LT(reducer.workBytes(), size_t(4) << 20);
    EXPECT_GT(reducer.workBytes(), size_t(77) * 1280 * 8);
}

TEST(RowReducer, RefusesWhatDoesNotFit) {
    const Image src = randomImage(20, 10, 1, PixelLayout::Bgra32, false);
    Image out(5, 5);
    const std::vector<uint8_t> before = out.bytes;
    EXPECT_FALSE(RowReducer(20, 10, PixelLayout::Bgra32, Pixels{out.bytes.data(), 21, 5, 84}).ready());  // wider
    EXPECT_FALSE(RowReducer(0, 10, PixelLayout::Bgra32, out.target()).ready());
    EXPECT_FALSE(RowReducer(20, 10, PixelLayout::Bgra32, Pixels{nullptr, 5, 5, 20}).ready());

    RowReducer reducer(20, 10, PixelLayout::Bgra32, out.target());
    ASSERT_TRUE(reducer.ready());
    ConstPixels narrow = rowsOf(src, 0, 2);
    narrow.width = 19;
    EXPECT_FALSE(reducer.push(narrow));
    ConstPixels other = rowsOf(src, 0, 2);
    other.layout = PixelLayout::Pbgra32;
    EXPECT_FALSE(reducer.push(other));
    ConstPixels shortStride = rowsOf(src, 0, 2);
    shortStride.stride = 79;
    EXPECT_FALSE(reducer.push(shortStride));
    EXPECT_EQ(0, reducer.rowsTaken());
    ASSERT_TRUE(reducer.push(rowsOf(src, 0, 6)));
    EXPECT_FALSE(reducer.push(rowsOf(src, 0, 5)));  // past the last row
    EXPECT_EQ(6, reducer.rowsTaken());
    ASSERT_TRUE(reducer.push(rowsOf(src, 6, 4)));
    EXPECT_EQ(5, reducer.rowsMade());
    EXPECT_FALSE(reducer.push(rowsOf(src, 0, 1)));
}

}  // namespace

// The reducer on a thread of its own: whatever batches the decoder writes its rows in (one row,
// the JPEG decoder's 16 across the bands' edges, a band at once), the bytes are the whole
// reduction's, straight alpha premultiplied on the way; and a decoder that runs ahead of the bands
// or out of order is refused, not given memory the thread still reads.
TEST(BandReducer, GivesTheWholeReductionsBytesForAnyBatches) {
    struct Case {
        int32_t w, h, tw, th;
        PixelLayout layout;
        bool alpha;
    };
    const Case cases[] = {
        {120, 300, 37, 91, PixelLayout::Bgra32, true},    // straight alpha, premultiplied by the reducer
        {90, 257, 30, 64, PixelLayout::Pbgra32, true},    // a last band of one row
        {64, 40, 13, 9, PixelLayout::Pbgra32, false},     // two bands at most: no thread
        {77, 1000, 76, 999, PixelLayout::Bgra32, false},  // many bands, barely reduced
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        const Image src = randomImage(c.w, c.h, seed++, c.layout, c.alpha, 5);
        Image whole(c.tw, c.th);
        ASSERT_TRUE(downscaleLanczos3(src.view(), whole.target(), 1));
        const size_t rowBytes = size_t(c.w) * 4;
        for (int32_t batch : {1, 16, 5, BandReducer::kBandRows}) {
            const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " in batches of " + std::to_string(batch);
            Image streamed(c.tw, c.th);
            BandReducer reducer(c.w, c.h, c.layout, streamed.target());
            ASSERT_TRUE(reducer.ready()) << what;
            for (int32_t y = 0; y < c.h; y += batch) {
                const int32_t n = std::min(batch, c.h - y);
                for (int32_t r = y; r < y + n; ++r) {
                    uint8_t* into = reducer.row(r);
                    ASSERT_NE(nullptr, into) << what << ", row " << r;
                    std::memcpy(into, src.at(0, r), rowBytes);
                }
                ASSERT_TRUE(reducer.rowsDone(y, n)) << what;
            }
            ASSERT_TRUE(reducer.finish()) << what;
            EXPECT_EQ(c.th, reducer.rowsMade()) << what;
            EXPECT_EQ(whole.bytes, streamed.bytes) << what;
        }
    }
}

TEST(BandReducer, RefusesRowsAheadOfTheBandsOrOutOfOrder) {
    const int32_t k = BandReducer::kBandRows;
    Image out(10, 50);
    BandReducer reducer(40, 10 * k, PixelLayout::Pbgra32, out.target());
    ASSERT_TRUE(reducer.ready());
    EXPECT_NE(nullptr, reducer.row(2 * k - 1));  // the next band's half is free
    EXPECT_EQ(nullptr, reducer.row(2 * k));      // the first band's half: it is not handed over yet
    EXPECT_EQ(nullptr, reducer.row(10 * k));     // past the picture
    EXPECT_FALSE(reducer.rowsDone(1, 1));        // row 0 first
    EXPECT_FALSE(reducer.finish());              // not all rows in
}
