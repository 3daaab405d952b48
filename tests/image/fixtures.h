// Picture files built by the tests for the decoders: PNG of every colour type, depth and
// interlacing, GIF frames with transparency, interlacing and odd code sizes, BMP of each depth, and
// JPEG through libjpeg's own encoder (gray, colour, CMYK and YCCK, progressive, arithmetic, restart
// markers). Window-free, so the native build shares them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A PNG of `samples`: width x height pixels of `channels` samples (1 gray, 2 gray + alpha,
// 3 RGB, 4 RGBA, 1 palette index) of `depth` bits each, top row first, one value per sample.
struct PngSpec {
    uint32_t width = 1, height = 1;
    int colorType = 2, depth = 8;
    bool interlaced = false;
    std::vector<uint32_t> samples;
    Bytes palette;  // RGB triples
    Bytes trns;     // the chunk's body, as stored
    Bytes icc;      // an ICC profile for an iCCP chunk, when not empty
};
Bytes pngBytes(const PngSpec& spec);
// Channels per pixel of a PNG colour type.
int pngChannels(int colorType);

// A GIF: a logical screen, a global table, and frames each with an optional transparent index.
// Each pixel of a frame is its own LZW code (a clear code whenever the table would grow), so any
// minimum code size can be written.
struct GifFrame {
    uint16_t left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    int transparent = -1;
    std::vector<uint8_t> indices;  // width x height, top row first (as shown, not as stored)
    int codeSize = 0;              // 0: from the table size
};
struct GifSpec {
    uint16_t width = 1, height = 1;
    std::vector<uint32_t> palette;  // 0xRRGGBB, padded to a power of two
    std::vector<GifFrame> frames;
};
Bytes gifBytes(const GifSpec& spec);

// A BMP with a 40-byte header: `bits` 1, 4, 8 (with `palette`, 0xRRGGBB), 16 (5-5-5), 24 or 32,
// from `values` (indices, or 0xRRGGBB) top row first, stored bottom-up unless topDown.
Bytes bmpBytes(uint32_t width, uint32_t height, int bits, const std::vector<uint32_t>& values,
               const std::vector<uint32_t>& palette = {}, bool topDown = false);

// A JPEG through libjpeg from `samples` (width x height x components, top row first).
enum class JpegSpace { Gray, YCbCr, Rgb, Cmyk, Ycck };
struct JpegSpec {
    uint32_t width = 8, height = 8;
    JpegSpace space = JpegSpace::YCbCr;
    int quality = 95;
    bool progressive = false, arithmetic = false;
    int restartRows = 0;  // restart markers every this many MCU rows
    bool subsample = true;  // 2x2 chroma for YCbCr and YCCK
    bool manyScans = false;  // progressive, two scans per coefficient of each component (379 for colour)
    std::vector<uint8_t> samples;
    Bytes icc;  // an ICC profile, written in APP2 segments by the library, when not empty
};
Bytes jpegBytes(const JpegSpec& spec);

// Smooth photo-like colour samples (gradients and slow waves) of `components` per pixel.
std::vector<uint8_t> photoSamples(uint32_t width, uint32_t height, int components);

}  // namespace fixtures
