/*
 * Shrinks rows of 8-bit colour by averaging boxes of source pixels. boxStart splits each axis into
 * adjoining boxes; reduceArea finds the column boxes once, then for each output row adds up the
 * source rows of its box and divides by the box's area. Memory beyond the output is a few arrays
 * about as long as one output row.
 */
#include "display/reduce.h"

#include <algorithm>
#include <vector>

int32_t boxStart(int32_t d, int32_t in, int32_t out) {
    // The product is taken in 64 bits, as d * in can exceed 32. With in = 10 and out = 4 the
    // starts are 0, 2, 5, 7, 10: boxes of 2, 3, 2 and 3.
    return static_cast<int32_t>(int64_t(d) * in / out);
}

bool reduceArea(const PixelRows& source, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                int32_t bottom, uint32_t* out) {
    const int32_t bpp = source.bytesPerPixel;
    if (!source.bits || !out || (bpp != 3 && bpp != 4)) return false;
    if (width <= 0 || height <= 0 || width > source.width || height > source.height) return false;
    if (left < 0 || left >= right || right > width || top < 0 || top >= bottom || bottom > height) return false;

    const int32_t columns = right - left;
    // Where each output column's box starts in the source row, and one over each box's width.
    std::vector<int32_t> start(static_cast<size_t>(columns) + 1);
    std::vector<double> inverseWidth(static_cast<size_t>(columns));
    // Counted from the whole reduction's column, left + c, so a part computed alone has the same
    // pixels as in the full picture.
    for (int32_t c = 0; c <= columns; ++c) start[size_t(c)] = boxStart(left + c, source.width, width);
    for (int32_t c = 0; c < columns; ++c) inverseWidth[size_t(c)] = 1.0 / double(start[size_t(c) + 1] - start[size_t(c)]);

    // Sums of blue, green and red per output column over the rows of one box.
    std::vector<uint64_t> sums(static_cast<size_t>(columns) * 3);
    for (int32_t y = top; y < bottom; ++y) {
        const int32_t firstRow = boxStart(y, source.height, height);
        const int32_t endRow = boxStart(y + 1, source.height, height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t r = firstRow; r < endRow; ++r) {
            const uint8_t* row = source.bits + std::ptrdiff_t(r) * source.stride;
            uint64_t* sum = sums.data();
            for (int32_t c = 0; c < columns; ++c, sum += 3) {
                const uint8_t* p = row + std::ptrdiff_t(start[size_t(c)]) * bpp;
                const uint8_t* end = row + std::ptrdiff_t(start[size_t(c) + 1]) * bpp;
                uint64_t b = 0, g = 0, red = 0;
                for (; p < end; p += bpp) {
                    b += p[0];
                    g += p[1];
                    red += p[2];
                }
                sum[0] += b;
                sum[1] += g;
                sum[2] += red;
            }
        }
        const double inverseHeight = 1.0 / double(endRow - firstRow);
        uint32_t* line = out + std::ptrdiff_t(y - top) * columns;
        const uint64_t* sum = sums.data();
        for (int32_t c = 0; c < columns; ++c, sum += 3) {
            const double scale = inverseWidth[size_t(c)] * inverseHeight;
            // Adding 0.5 rounds to nearest: a sum of 7 over a 2 x 2 box is 1.75, stored as 2; a
            // full 255 stays 255.
            const uint32_t b = uint32_t(double(sum[0]) * scale + 0.5);
            const uint32_t g = uint32_t(double(sum[1]) * scale + 0.5);
            const uint32_t red = uint32_t(double(sum[2]) * scale + 0.5);
            line[c] = 0xFF000000u | (red << 16) | (g << 8) | b;
        }
    }
    return true;
}
