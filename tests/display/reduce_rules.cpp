// The area-averaging reduction: how the boxes split a row, what each output pixel is, and that a
// part computed alone is the same as that part of the whole. Window-free.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/reduce.h"

namespace {

// A source image held as blue, green, red (and a fourth byte when asked) rows.
struct Source {
    // Here bpp counts bytes per pixel, not bits. The rows in bytes are packed with no padding.
    int32_t width, height, bpp;
    std::vector<uint8_t> bytes;

    Source(int32_t w, int32_t h, int32_t bytesPerPixel = 3)
        : width(w), height(h), bpp(bytesPerPixel), bytes(size_t(w) * size_t(h) * size_t(bytesPerPixel)) {}
    // The colour is given as 0xRRGGBB and stored lowest byte first: 0x204060 becomes 60, 40, 20 in
    // memory. With three-byte pixels the fourth value is dropped.
    void set(int32_t x, int32_t y, uint32_t rgb, uint8_t fourth = 0) {
        uint8_t* p = &bytes[(size_t(y) * size_t(width) + size_t(x)) * size_t(bpp)];
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
        if (bpp == 4) p[3] = fourth;
    }
    // The result only points into bytes, so the Source has to outlive it.
    PixelRows rows() const {
        PixelRows r;
        r.bits = bytes.data();
        r.width = width;
        r.height = height;
        r.stride = std::ptrdiff_t(width) * bpp;
        r.bytesPerPixel = bpp;
        return r;
    }
};

// Asks for the whole target, so w and h must be sizes that reduceArea accepts. The filler value
// makes a pixel that was never written stand out in the comparisons.
std::vector<uint32_t> reduce(const PixelRows& rows, int32_t w, int32_t h) {
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0xDEADBEEF);
    EXPECT_TRUE(reduceArea(rows, w, h, 0, 0, w, h, out.data()));
    return out;
}

TEST(BoxStart, BoxesCoverEachSourceColumnOnce) {
    struct Case {
        int32_t in, out;
    };
    // The pairs include equal sizes, a single box over everything, and 1273 to 1272, where exactly
    // one box must take two columns.
    const Case cases[] = {{1, 1}, {5, 2}, {7, 7}, {100, 3}, {6000, 1272}, {4000, 848}, {16384, 1}, {1273, 1272}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, boxStart(0, c.in, c.out)) << c.in << "->" << c.out;
        // One past the last box gives the source width. As each box ends where the next begins,
        // both fixed ends and widths of at least 1 leave no gap or overlap.
        EXPECT_EQ(c.in, boxStart(c.out, c.in, c.out)) << c.in << "->" << c.out;
        for (int32_t d = 0; d < c.out; ++d) {
            // For 5 into 2 the widths are 2 and 3, and the upper limit is 5 / 2 + 1 = 3.
            const int32_t width = boxStart(d + 1, c.in, c.out) - boxStart(d, c.in, c.out);
            ASSERT_GE(width, 1) << c.in << "->" << c.out << " box " << d;
            // Boxes differ by at most one column: none takes a share of another's.
            ASSERT_LE(width, c.in / c.out + 1) << c.in << "->" << c.out << " box " << d;
        }
    }
}

TEST(ReduceArea, EachPixelIsTheMeanOfItsBox) {
    // 5 x 4 into 2 x 2: columns [0, 2) and [2, 5), rows [0, 2) and [2, 4).
    Source s(5, 4);
    // Red depends on the column, green on the row and blue on both, so a box edge in the wrong
    // place shows up in some channel.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) s.set(x, y, uint32_t(x * 10) << 16 | uint32_t(y * 20) << 8 | uint32_t(x + y));
    const std::vector<uint32_t> out = reduce(s.rows(), 2, 2);
    struct Expected {
        int32_t x0, x1, y0, y1;
    };
    const Expected boxes[] = {{0, 2, 0, 2}, {2, 5, 0, 2}, {0, 2, 2, 4}, {2, 5, 2, 4}};
    for (int i = 0; i < 4; ++i) {
        const Expected& b = boxes[i];
        double red = 0, green = 0, blue = 0;
        int n = 0;
        for (int32_t y = b.y0; y < b.y1; ++y)
            for (int32_t x = b.x0; x < b.x1; ++x, ++n) {
                red += x * 10;
                green += y * 20;
                blue += x + y;
            }
        // Adding 0.5 before the cut to an integer rounds halves up. Box 1 has means of 30, 10 and
        // 3.5, which gives 0xFF1E0A04.
        const uint32_t want = 0xFF000000u | uint32_t(red / n + 0.5) << 16 | uint32_t(green / n + 0.5) << 8 |
                              uint32_t(blue / n + 0.5);
        EXPECT_EQ(want, out[size_t(i)]) << "box " << i << std::hex << " got " << out[size_t(i)];
    }
}

TEST(ReduceArea, ChannelsStayInPlaceAndTheImageKeepsItsOrientation) {
    // Quadrants of four colours halved: each output pixel is one whole quadrant.
    Source s(4, 4);
    const uint32_t quadrant[4] = {0xFF0000, 0x0000FF, 0x00FF00, 0x808080};
    // The index picks the quadrant: x = 3, y = 1 gives 0 * 2 + 1, the top right one.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) s.set(x, y, quadrant[(y / 2) * 2 + x / 2]);
    const std::vector<uint32_t> out = reduce(s.rows(), 2, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0xFF000000u | quadrant[i], out[size_t(i)]) << i;
}

TEST(ReduceArea, SameSizeCopiesAndRoundsHalvesUp) {
    Source s(3, 2);
    const uint32_t colours[6] = {0x010203, 0xFFFFFF, 0x000000, 0x7F8081, 0x102030, 0xABCDEF};
    for (int i = 0; i < 6; ++i) s.set(i % 3, i / 3, colours[i]);
    const std::vector<uint32_t> same = reduce(s.rows(), 3, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(0xFF000000u | colours[i], same[size_t(i)]) << i;

    // 1 and 2 average to 1.5, shown as 2; 0 and 255 to 127.5, shown as 128.
    Source pair(2, 1);
    pair.set(0, 0, 0x010000);
    pair.set(1, 0, 0x02FFFF);
    EXPECT_EQ(0xFF028080u, reduce(pair.rows(), 1, 1)[0]);
}

TEST(ReduceArea, FourBytePixelsIgnoreTheFourthAndRowsMayRunUpwards) {
    Source s(4, 2, 4);
    for (int32_t x = 0; x < 4; ++x) {
        s.set(x, 0, 0x204060, 0xFF);  // the fourth byte must not leak into any channel
        s.set(x, 1, 0x6080A0, 0x00);
    }
    // Each box takes two columns and both rows, so red is the mean of 0x20 and 0x60, which is
    // 0x40.
    const std::vector<uint32_t> both = reduce(s.rows(), 2, 1);
    EXPECT_EQ(0xFF406080u, both[0]);
    EXPECT_EQ(0xFF406080u, both[1]);

    // The same rows given bottom row first through a negative stride: the output turns over with them.
    PixelRows upward = s.rows();
    upward.bits = s.bytes.data() + upward.stride;  // row 1 first
    // Negated only after the old stride has been used to find the last row. From there the
    // negative step leads back to row 0 and stays inside the buffer.
    upward.stride = -upward.stride;
    const std::vector<uint32_t> flipped = reduce(upward, 4, 2);
    EXPECT_EQ(0xFF6080A0u, flipped[0]);
    // The output is 4 pixels wide, so index 4 begins its second row.
    EXPECT_EQ(0xFF204060u, flipped[4]);
}

TEST(ReduceArea, APartIsThatPartOfTheWhole) {
    Source s(37, 23);
    // A fixed start value gives the same picture on every run.
    uint32_t seed = 7;
    for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, one byte for each colour channel.
            s.set(x, y, seed >> 8);
        }
    const int32_t w = 11, h = 7;
    const std::vector<uint32_t> whole = reduce(s.rows(), w, h);
    struct Part {
        int32_t left, top, right, bottom;
    };
    // Both end corners, an inner block, a full-width strip and a full-height column, so parts
    // touch every border as well as none.
    const Part parts[] = {{0, 0, 1, 1}, {3, 2, 9, 6}, {10, 6, 11, 7}, {0, 3, 11, 4}, {5, 0, 6, 7}};
    for (const Part& p : parts) {
        const int32_t pw = p.right - p.left, ph = p.bottom - p.top;
        std::vector<uint32_t> out(size_t(pw) * size_t(ph));
        // The target stays w x h while only the part's edges vary, so the boxes fall where they
        // did for the whole.
        ASSERT_TRUE(reduceArea(s.rows(), w, h, p.left, p.top, p.right, p.bottom, out.data()));
        // The part is packed to its own width while the whole keeps rows of 11: the first pixel of
        // the part at 3,2 is compared with whole[2 * 11 + 3].
        for (int32_t y = 0; y < ph; ++y)
            for (int32_t x = 0; x < pw; ++x)
                ASSERT_EQ(whole[size_t(p.top + y) * w + size_t(p.left + x)], out[size_t(y) * pw + size_t(x)])
                    << "part at " << p.left << "," << p.top << " pixel " << x << "," << y;
    }
}

TEST(ReduceArea, RefusesWhatItCannotDoAndWritesNothing) {
    Source s(8, 6);
    const PixelRows rows = s.rows();
    PixelRows noBits = rows;
    noBits.bits = nullptr;
    PixelRows twoBytes = rows;
    twoBytes.bytesPerPixel = 2;
    struct Case {
        const char* what;
        PixelRows rows;
        int32_t w, h, left, top, right, bottom;
    };
    const Case cases[] = {
        {"wider than the source", rows, 9, 6, 0, 0, 9, 6},
        {"taller than the source", rows, 8, 7, 0, 0, 8, 7},
        {"no width", rows, 0, 6, 0, 0, 0, 6},
        {"negative height", rows, 8, -1, 0, 0, 8, 1},
        {"empty part", rows, 4, 3, 2, 1, 2, 3},
        {"part outside", rows, 4, 3, 0, 0, 5, 3},
        {"part before the start", rows, 4, 3, -1, 0, 2, 3},
        {"part below", rows, 4, 3, 0, 2, 4, 4},
        {"no pixels", noBits, 4, 3, 0, 0, 4, 3},
        {"two bytes a pixel", twoBytes, 4, 3, 0, 0, 4, 3},
    };
    for (const Case& c : cases) {
        // Holds the largest part any case names, 8 x 7 = 56 pixels, so even a call that wrongly
        // wrote would mostly land where the check below sees it.
        std::vector<uint32_t> out(64, 0x12345678);
        EXPECT_FALSE(reduceArea(c.rows, c.w, c.h, c.left, c.top, c.right, c.bottom, out.data())) << c.what;
        for (uint32_t v : out) ASSERT_EQ(0x12345678u, v) << c.what;
    }
    // The rest of the request is an ordinary 8 x 6 to 4 x 3 reduction, so the null output is the
    // only ground for refusal.
    EXPECT_FALSE(reduceArea(rows, 4, 3, 0, 0, 4, 3, nullptr));
}

}  // namespace
