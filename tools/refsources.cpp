// Writes the pictures the host's reference encoders turn into the WebP and JPEG XL fixtures
// (tools/reference_fixtures.sh): smooth photo-like samples in PPM, PGM and PAM, a 16-bit PPM, a
// PNG and a JPEG that carry an EXIF orientation, a two-frame GIF, and the ICC profile and EXIF
// block put into a WebP. All drawn by the tests' own writers.
//   refsources <folder>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "image/fixtures.h"
#include "support/image_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool write(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A PPM (3 channels), PGM (1) or PAM (4, RGB_ALPHA) of 8-bit samples, or 16-bit ones when
// `maxval` is 65535 (two bytes each, high first).
Bytes netpbm(uint32_t w, uint32_t h, int channels, const std::vector<uint32_t>& samples, uint32_t maxval = 255) {
    std::string head;
    if (channels == 4)
        head = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    else
        head = std::string(channels == 1 ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n" +
               std::to_string(maxval) + "\n";
    Bytes out(head.begin(), head.end());
    for (uint32_t v : samples) {
        if (maxval > 255) out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

std::vector<uint32_t> widened(const std::vector<uint8_t>& samples) { return {samples.begin(), samples.end()}; }

// Photo samples with an alpha that runs from clear through every level to opaque, with clear and
// opaque patches, so premultiplication and the opaque flag are both at stake.
std::vector<uint32_t> translucent(uint32_t w, uint32_t h) {
    const std::vector<uint8_t> rgb = fixtures::photoSamples(w, h, 3);
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            out.insert(out.end(), {rgb[i], rgb[i + 1], rgb[i + 2]});
            uint32_t a = (x * 255 / (w - 1) + y * 3) % 256;
            if (y < h / 4) a = 255;
            if (x < w / 8) a = 0;
            out.push_back(a);
        }
    return out;
}

// The PNG of photo samples with an eXIf chunk before its data.
Bytes pngWithOrientation(uint32_t w, uint32_t h, uint16_t orientation) {
    fixtures::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = 2;
    spec.samples = widened(fixtures::photoSamples(w, h, 3));
    Bytes png = fixtures::pngBytes(spec);
    Bytes chunk;
    bytes::pngChunk(chunk, "eXIf", bytes::exifBlock(orientation));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
    return png;
}

Bytes jpegWithOrientation(uint32_t w, uint32_t h, uint16_t orientation) {
    fixtures::JpegSpec spec;
    spec.width = w;
    spec.height = h;
    spec.quality = 90;
    spec.samples = fixtures::photoSamples(w, h, 3);
    return bytes::withSegmentAfterApp0(fixtures::jpegBytes(spec), bytes::exifSegment(bytes::exifBlock(orientation)));
}

// Two whole frames a tenth of a second each: a four-colour pattern, then the same with a white
// patch over its middle. (The writer gives a frame its delay with its transparent index: an
// unused one here.)
Bytes twoFrameGif() {
    fixtures::GifSpec spec;
    spec.width = 20;
    spec.height = 16;
    spec.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
    fixtures::GifFrame first;
    first.transparent = 7;
    first.width = 20;
    first.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) first.indices.push_back(uint8_t((x / 5 + y / 4) % 4));
    fixtures::GifFrame second = first;
    for (int y = 4; y < 12; ++y)
        for (int x = 5; x < 15; ++x) second.indices[size_t(y) * 20 + x] = 3;
    spec.frames = {first, second};
    return fixtures::gifBytes(spec);
}

// A small display profile: the 128-byte header and an empty tag table (the decoders carry the
// bytes; nothing here reads them as colour).
Bytes iccProfile() {
    Bytes p(132, 0);
    p[3] = 132;  // the profile's size, big-endian
    p[8] = 4;    // version 4.0
    auto put = [&](size_t at, const char* text) { std::copy(text, text + 4, p.begin() + long(at)); };
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: refsources <folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const uint32_t pw = 300, ph = 200;
    std::vector<uint32_t> deep;
    for (uint8_t v : fixtures::photoSamples(40, 30, 3)) deep.push_back(uint32_t(v) * 257 + (v * 37u) % 251);
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"photo.ppm", netpbm(pw, ph, 3, widened(fixtures::photoSamples(pw, ph, 3)))},
        {"alpha.pam", netpbm(64, 48, 4, translucent(64, 48))},
        {"gray.pgm", netpbm(61, 37, 1, widened(fixtures::photoSamples(61, 37, 1)))},
        {"deep.ppm", netpbm(40, 30, 3, deep, 65535)},
        {"oriented.png", pngWithOrientation(48, 32, 6)},
        {"oriented.jpg", jpegWithOrientation(48, 32, 6)},
        {"anim.gif", twoFrameGif()},
        {"profile.icc", iccProfile()},
        {"exif.bin", bytes::exifBlock(1)},
    };
    for (const auto& f : files) {
        if (!write(dir + f.name, f.bytes)) {
            std::fprintf(stderr, "refsources: cannot write %s%s\n", dir.c_str(), f.name);
            return 1;
        }
    }
    return 0;
}
