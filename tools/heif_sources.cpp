// The host half of the AVIF and HEIC fixtures (tools/heif_fixtures.sh): writes the small source
// pictures the host's encoders take, and puts encoded pictures together into the files no host
// encoder writes (a HEIC grid, a turn and a mirror). Built with the host's compiler from the same
// container code as the program's; never part of the Windows build.
//
//   heif_sources pictures DIR                       colour.png alpha.png deep.png (16-bit) tile{0..3}.png whole.png
//   heif_sources grid OUT ROWS COLUMNS W H TILE...   a grid of the tiles' primary pictures
//   heif_sources turn OUT IN IROT IMIR               IN's picture with irot IROT and imir IMIR (-1: none)
//   heif_sources coded OUT IN                        the coded bytes of IN's primary picture alone
//                                                    (the AV1 OBUs of an AVIF, for the benchmark's floor)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/heif_bytes.h"

using bytes::Bytes;

namespace {

bool save(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

bool load(const std::string& path, Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    b.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) b.insert(b.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// A PNG of 8- or 16-bit samples (RGB or RGBA), stored deflate. `sample(x, y, c)` is 0..65535.
template <typename Sample>
Bytes png(uint32_t w, uint32_t h, bool alpha, bool deep, Sample sample) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    bytes::put32be(ihdr, w);
    bytes::put32be(ihdr, h);
    ihdr.push_back(deep ? 16 : 8);
    ihdr.push_back(alpha ? 6 : 2);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    bytes::pngChunk(out, "IHDR", ihdr);
    Bytes raw;
    const int channels = alpha ? 4 : 3;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint32_t v = sample(x, y, c);
                if (deep) raw.push_back(uint8_t(v >> 8));
                raw.push_back(uint8_t(deep ? v : v >> 8));
            }
    }
    bytes::pngChunk(out, "IDAT", bytes::zlibStored(raw));
    bytes::pngChunk(out, "IEND", Bytes());
    return out;
}

// Smooth colour (no sharp chroma edges, where decoders' chroma upsampling may differ) with a dark
// corner block, so a turn or a mirror shows.
uint32_t colourSample(uint32_t x, uint32_t y, int c, uint32_t w, uint32_t h) {
    if (x < w / 4 && y < h / 4) return c == 0 ? 0xE000 : 0x2000;
    switch (c) {
    case 0: return 0x1000 + x * 0xD000 / w;
    case 1: return 0x1800 + y * 0xC000 / h;
    default: return 0x8000 + (x + y) * 0x6000 / (w + h);
    }
}

int pictures(const std::string& dir) {
    const uint32_t w = 64, h = 48;
    auto colour = [&](uint32_t x, uint32_t y, int c) { return colourSample(x, y, c, w, h); };
    auto alpha = [&](uint32_t x, uint32_t y, int c) { return c == 3 ? 0x0800 + x * 0xF700 / (w - 1) : colourSample(x, y, c, w, h); };
    bool ok = save(dir + "/colour.png", png(w, h, false, false, colour)) &&
              save(dir + "/alpha.png", png(w, h, true, false, alpha)) &&
              save(dir + "/deep.png", png(w, h, false, true, colour));
    // A 128 x 128 picture cut into four 64 x 64 tiles (whole coding blocks), for the HEIC grid.
    for (int t = 0; t < 4 && ok; ++t) {
        const uint32_t ox = (t % 2) * 64, oy = (t / 2) * 64;
        ok = save(dir + "/tile" + std::to_string(t) + ".png",
                  png(64, 64, false, false, [&](uint32_t x, uint32_t y, int c) { return colourSample(ox + x, oy + y, c, 128, 128); }));
    }
    // A whole picture for avifenc to cut into its own grid: cells of at least 64 x 64.
    ok = ok && save(dir + "/whole.png", png(128, 128, false, false, [&](uint32_t x, uint32_t y, int c) { return colourSample(x, y, c, 128, 128); }));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "pictures") == 0) return pictures(argv[2]);
    if (argc >= 8 && std::strcmp(argv[1], "grid") == 0) {
        std::vector<Bytes> tiles;
        for (int i = 7; i < argc; ++i) {
            tiles.emplace_back();
            if (!load(argv[i], tiles.back())) return 1;
        }
        Bytes out;
        if (!bytes::heifGridOf(tiles, uint32_t(std::atoi(argv[3])), uint32_t(std::atoi(argv[4])), uint32_t(std::atoi(argv[5])),
                               uint32_t(std::atoi(argv[6])), out))
            return 1;
        return save(argv[2], out) ? 0 : 1;
    }
    if (argc == 6 && std::strcmp(argv[1], "turn") == 0) {
        Bytes in, out;
        if (!load(argv[3], in)) return 1;
        std::vector<Bytes> extra;
        if (std::atoi(argv[4]) >= 0) extra.push_back(bytes::irotBox(uint32_t(std::atoi(argv[4]))));
        if (std::atoi(argv[5]) >= 0) extra.push_back(bytes::imirBox(uint32_t(std::atoi(argv[5]))));
        if (!bytes::heifWithProperties(in, extra, out)) return 1;
        return save(argv[2], out) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "coded") == 0) {
        Bytes in;
        bytes::HeifItemSpec item;
        if (!load(argv[3], in) || !bytes::takeHeifPrimary(in, item)) return 1;
        return save(argv[2], item.data) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: heif_sources pictures DIR | grid OUT ROWS COLUMNS W H TILE... | turn OUT IN IROT IMIR | coded OUT IN\n");
    return 2;
}
