// Reducing a picture by area averaging: each output pixel is the mean of the source pixels its box
// covers. Window-free. The drawing of a large photograph fitted into a window uses it instead of the
// platform's scaler, which here costs time in proportion to the source and first converts all of it
// into a second full-size copy.
#pragma once
#include <cstddef>
#include <cstdint>

// Rows of 8-bit channels in blue, green, red order: 3 bytes a pixel, or 4 with the last ignored.
struct PixelRows {
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next (may be negative)
    int32_t bytesPerPixel = 3;
};

// The source columns [boxStart(d), boxStart(d + 1)) make output column d of `out` columns out of `in`
// (out <= in): none is left out, none is counted twice, each box holds at least one.
int32_t boxStart(int32_t d, int32_t in, int32_t out);

// Writes the part [left, right) x [top, bottom) of the width x height reduction of `source` into `out`
// as opaque 0xFFRRGGBB pixels, (right - left) a row, top row first. False, with nothing written, unless
// 0 < width <= source.width, 0 < height <= source.height, 0 <= left < right <= width and
// 0 <= top < bottom <= height, the source has pixels and 3 or 4 bytes a pixel.
bool reduceArea(const PixelRows& source, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                int32_t bottom, uint32_t* out);
