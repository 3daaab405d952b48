// Our own reader of the common uncompressed BMP forms, row by row, so that a picture near the
// pixel limit can be reduced as it is read. Window-free.
#pragma once
#include <cstddef>
#include <cstdint>

// Where a BMP's pixels lie and how to read them. Taken: a BITMAPINFOHEADER or later header with
// 1, 4 or 8-bit palettes, 16-bit (5-5-5) or 24 or 32-bit samples uncompressed, or 16 or 32-bit
// samples with bit-field masks. Compressed (RLE, JPEG, PNG) and OS/2 files are left to the
// platform. 32-bit samples are opaque, as the platform reads them.
struct BmpLayout {
    int32_t width = 0, height = 0;
    int32_t bits = 0;
    int32_t reportedBits = 0;  // the depth the platform reports
    bool bottomUp = true;
    uint64_t pixelsAt = 0, stride = 0;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    uint32_t paletteAt = 0, paletteCount = 0;
};

// False for a file this reader does not take or whose pixels lie outside [data, data + size).
bool readBmpLayout(const uint8_t* data, size_t size, BmpLayout& layout);
// Row y from the top as width opaque BGRA pixels into out.
void bmpRow(const uint8_t* data, const BmpLayout& layout, int32_t y, uint8_t* out);
// The same from the row's own bytes (layout.stride of them) and the colour table (where the file's
// bytes are read in parts): `palette` holds layout.paletteCount entries.
void bmpRowFrom(const uint8_t* row, const uint8_t* palette, const BmpLayout& layout, uint8_t* out);
