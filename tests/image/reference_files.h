// The fixtures the host's reference encoders and decoders made at build time (tools/refsources.cpp,
// tools/reference_fixtures.sh), found through VIMORA_REFERENCE, and the comparison of our decoded
// pixels with a reference decoder's.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/decode.h"

namespace reference {

using Bytes = std::vector<uint8_t>;

// The folder, or empty when this build has no reference tools (the caller skips).
inline std::string folder() {
    const char* dir = std::getenv("VIMORA_REFERENCE");
    return dir ? std::string(dir) : std::string();
}

inline Bytes read(const std::string& name) {
    Bytes out;
    FILE* f = std::fopen((folder() + "/" + name).c_str(), "rb");
    if (!f) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return out;
}

// A reference decoder's output: PPM, PGM or PAM (RGB_ALPHA) of 8 or 16 bits, as straight 8-bit
// RGBA (16-bit samples rounded to the nearest 8-bit level).
struct Rgba {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // r, g, b, a
};

inline bool parseNetpbm(const Bytes& file, Rgba& out) {
    const std::string text(file.begin(), file.begin() + long(std::min<size_t>(file.size(), 256)));
    int channels = 0;
    size_t data = 0;
    unsigned w = 0, h = 0, maxval = 0;
    if (text.compare(0, 2, "P7") == 0) {
        const size_t end = text.find("ENDHDR\n");
        unsigned depth = 0;
        if (end == std::string::npos) return false;
        const char* p = text.c_str();
        if (std::sscanf(std::strstr(p, "WIDTH") + 5, "%u", &w) != 1 || std::sscanf(std::strstr(p, "HEIGHT") + 6, "%u", &h) != 1 ||
            std::sscanf(std::strstr(p, "DEPTH") + 5, "%u", &depth) != 1 || std::sscanf(std::strstr(p, "MAXVAL") + 6, "%u", &maxval) != 1)
            return false;
        channels = int(depth);
        data = end + 7;
    } else if (text.compare(0, 2, "P6") == 0 || text.compare(0, 2, "P5") == 0) {
        int used = 0;
        if (std::sscanf(text.c_str() + 2, "%u %u %u%n", &w, &h, &maxval, &used) != 3) return false;
        channels = text[1] == '6' ? 3 : 1;
        data = size_t(2 + used + 1);
    } else {
        return false;
    }
    if ((maxval != 255 && maxval != 65535) || (channels != 1 && channels != 3 && channels != 4)) return false;
    const size_t sampleBytes = maxval == 255 ? 1 : 2;
    if (file.size() < data + size_t(w) * h * size_t(channels) * sampleBytes) return false;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.pixels.resize(size_t(w) * h * 4);
    const uint8_t* s = file.data() + data;
    auto sample = [&](int c) {
        if (sampleBytes == 1) return s[c];
        const uint32_t v = uint32_t(s[2 * c]) << 8 | s[2 * c + 1];
        return uint8_t((v * 255 + 32767) / 65535);
    };
    for (size_t i = 0; i < size_t(w) * h; ++i, s += size_t(channels) * sampleBytes) {
        uint8_t* d = &out.pixels[i * 4];
        d[0] = sample(0);
        d[1] = channels >= 3 ? sample(1) : d[0];
        d[2] = channels >= 3 ? sample(2) : d[0];
        d[3] = channels == 4 ? sample(3) : 255;
    }
    return true;
}

inline Rgba readNetpbm(const std::string& name) {
    Rgba out;
    EXPECT_TRUE(parseNetpbm(read(name), out)) << name;
    return out;
}

// The largest difference between our premultiplied BGRA and the reference premultiplied the way
// our decoders do it; -1 when the sizes differ.
inline int largestDifference(const uint8_t* bgra, int32_t width, int32_t height, const Rgba& ref) {
    if (width != ref.width || height != ref.height) return -1;
    int worst = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint8_t* d = bgra + i * 4;
        const uint8_t* r = &ref.pixels[i * 4];
        const uint32_t a = r[3];
        const int want[4] = {int((r[2] * a + 127) / 255), int((r[1] * a + 127) / 255), int((r[0] * a + 127) / 255), int(a)};
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(d[c]) - want[c]));
    }
    return worst;
}

}  // namespace reference

#define SKIP_WITHOUT_REFERENCE()                                                               \
    do {                                                                                       \
        if (reference::folder().empty()) GTEST_SKIP() << "no reference fixtures in this build"; \
    } while (0)
