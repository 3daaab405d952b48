// Plain views of pixel rows in memory, as GDI+ hands them out from a locked bitmap or a DIB section
// holds them. Window-free: the reduction and the orientation work on these and nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

// How the bytes of one source pixel are laid out, lowest address first.
enum class PixelLayout {
    Bgra32,   // blue, green, red, alpha; the colour not multiplied by alpha (GDI+ 32bppARGB)
    Pbgra32,  // blue, green, red, alpha; the colour already multiplied by alpha (GDI+ 32bppPARGB)
    Bgrx32,   // blue, green, red and a byte to ignore: opaque (GDI+ 32bppRGB)
    Bgr24,    // blue, green, red: opaque (GDI+ 24bppRGB)
};

// Bytes per pixel of a layout: 3 or 4.
inline int bytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Bgr24 ? 3 : 4; }

// Rows of pixels to read. `stride` is the distance in bytes from one row to the next and may be
// negative (a bottom-up bitmap seen from its top row); its size must be at least width x bytes per pixel.
struct ConstPixels {
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    PixelLayout layout = PixelLayout::Bgra32;
    const uint8_t* row(int32_t y) const { return bits + ptrdiff_t(y) * stride; }
};

// Rows of 32-bpp blue, green, red, alpha pixels to write, the same way round.
struct Pixels {
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    uint8_t* row(int32_t y) const { return bits + ptrdiff_t(y) * stride; }
};
