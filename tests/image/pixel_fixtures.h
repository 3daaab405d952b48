// Pictures in memory for the reduction tests: a stride of their own, a sentinel in the padding, and
// random contents. Window-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/pixels.h"

namespace pixel_fixtures {

// A picture in memory with a stride of its own and a sentinel in the padding.
struct Image {
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    int bpp = 4;
    PixelLayout layout = PixelLayout::Bgra32;
    std::vector<uint8_t> bytes;

    Image(int32_t w, int32_t h, PixelLayout l = PixelLayout::Bgra32, int padding = 0)
        : width(w), height(h), bpp(bytesPerPixel(l)), layout(l) {
        stride = ptrdiff_t(w) * bpp + padding;
        bytes.assign(size_t(stride) * size_t(h), 0xEE);
    }
    uint8_t* at(int32_t x, int32_t y) { return bytes.data() + ptrdiff_t(y) * stride + ptrdiff_t(x) * bpp; }
    const uint8_t* at(int32_t x, int32_t y) const {
        return bytes.data() + ptrdiff_t(y) * stride + ptrdiff_t(x) * bpp;
    }
    // b, g, r, a; a is dropped for the 24-bit layout
    void set(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
        uint8_t* p = at(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        if (bpp == 4) p[3] = a;
    }
    ConstPixels view() const { return ConstPixels{bytes.data(), width, height, stride, layout}; }
    Pixels target() { return Pixels{bytes.data(), width, height, stride}; }
};

inline uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline Image randomImage(int32_t w, int32_t h, uint32_t seed, PixelLayout layout, bool randomAlpha, int padding = 0) {
    Image img(w, h, layout, padding);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t a = randomAlpha ? uint8_t(nextRandom(seed)) : 255;
            if (randomAlpha && nextRandom(seed) % 4 == 0) a = nextRandom(seed) % 2 ? 255 : 0;
            uint8_t c[3];
            for (uint8_t& v : c) v = uint8_t(nextRandom(seed));
            if (layout == PixelLayout::Pbgra32)
                for (uint8_t& v : c) v = uint8_t((v * a + 127) / 255);
            img.set(x, y, c[0], c[1], c[2], a);
        }
    }
    return img;
}

}  // namespace pixel_fixtures
