// The reduction's reference and the pictures it is judged on, shared by the tests and the benchmarks:
// a separable Lanczos3 in doubles at the exact ratio (support three source pixels times the ratio on
// each side, the picture mirrored about its edge pixels, in premultiplied alpha), and synthetic pictures
// that show what a reduction gets wrong: a photo's smooth colour, noise and edges, small text, fine
// stripes and a zone plate (every frequency up to the pixel pitch). Window-free.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/pixels.h"

namespace downscale_reference {

inline double lanczos3(double t) {
    t = std::fabs(t);
    if (t < 1e-12) return 1;
    if (t >= 3) return 0;
    const double pi = 3.14159265358979323846;
    return 3 * std::sin(pi * t) * std::sin(pi * t / 3) / (pi * t * pi * t);
}

// Source pixel x of a picture `extent` wide mirrored about its first and last pixels.
inline int mirrored(int x, int extent) {
    if (extent == 1) return 0;
    const int period = 2 * (extent - 1);
    x %= period;
    if (x < 0) x += period;
    return x < extent ? x : period - x;
}

// The normalised weight target pixel j of `to` takes from each pixel of `from`.
inline std::vector<double> weightsFor(int j, int from, int to) {
    const double r = double(from) / to, centre = (j + 0.5) * r;
    std::vector<double> w(size_t(from), 0.0);
    double sum = 0;
    for (int x = int(std::floor(centre - 3 * r + 0.5)), end = int(std::floor(centre + 3 * r + 0.5)); x < end; ++x) {
        const double v = lanczos3((x + 0.5 - centre) / r);
        w[size_t(mirrored(x, from))] += v;
        sum += v;
    }
    for (double& v : w) v /= sum;
    return w;
}

// The source pixel as premultiplied blue, green, red, alpha.
inline void premultipliedPixel(const ConstPixels& src, int x, int y, double out[4]) {
    const uint8_t* p = src.row(y) + ptrdiff_t(x) * bytesPerPixel(src.layout);
    const bool opaque = src.layout == PixelLayout::Bgrx32 || src.layout == PixelLayout::Bgr24;
    const double a = opaque ? 255 : p[3];
    for (int c = 0; c < 3; ++c) out[c] = src.layout == PixelLayout::Bgra32 ? std::round(p[c] * a / 255.0) : p[c];
    out[3] = a;
}

// `src` reduced to tw x th: premultiplied blue, green, red, alpha per pixel, unrounded, each held to
// 0..255 and the colours to at most the alpha.
inline std::vector<double> reduce(const ConstPixels& src, int tw, int th) {
    std::vector<double> across(size_t(tw) * size_t(src.height) * 4, 0.0);
    for (int j = 0; j < tw; ++j) {
        const std::vector<double> wx = weightsFor(j, src.width, tw);
        for (int x = 0; x < src.width; ++x) {
            if (wx[size_t(x)] == 0) continue;
            for (int y = 0; y < src.height; ++y) {
                double p[4];
                premultipliedPixel(src, x, y, p);
                double* v = &across[(size_t(y) * tw + j) * 4];
                for (int c = 0; c < 4; ++c) v[c] += wx[size_t(x)] * p[c];
            }
        }
    }
    std::vector<double> out(size_t(tw) * size_t(th) * 4, 0.0);
    for (int i = 0; i < th; ++i) {
        const std::vector<double> wy = weightsFor(i, src.height, th);
        for (int y = 0; y < src.height; ++y) {
            if (wy[size_t(y)] == 0) continue;
            for (int j = 0; j < tw; ++j) {
                double* v = &out[(size_t(i) * tw + j) * 4];
                for (int c = 0; c < 4; ++c) v[c] += wy[size_t(y)] * across[(size_t(y) * tw + j) * 4 + c];
            }
        }
        for (int j = 0; j < tw; ++j) {
            double* v = &out[(size_t(i) * tw + j) * 4];
            v[3] = std::min(255.0, std::max(0.0, v[3]));
            for (int c = 0; c < 3; ++c) v[c] = std::min(v[3], std::max(0.0, v[c]));
        }
    }
    return out;
}

inline std::vector<uint8_t> rounded(const std::vector<double>& v) {
    std::vector<uint8_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = uint8_t(std::lround(v[i]));
    return out;
}

// ---- pictures, opaque BGRA top row first ----

inline uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline uint8_t level(double v) { return uint8_t(std::min(255.0, std::max(0.0, std::round(v)))); }

// Smooth colour across the frame, a few hard-edged shapes, a fine texture and noise.
inline std::vector<uint8_t> photo(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double c[3] = {120 + 90 * std::sin(5 * u + 2 * v), 100 + 80 * std::cos(3 * v - 4 * u),
                           130 + 70 * std::sin(7 * u * v + 1)};
            const double texture = 25 * std::sin(x * 0.9 + 3 * std::sin(y * 0.21)) * std::cos(y * 0.7);
            const bool disc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.04;
            const bool bar = u > 0.15 && u < 0.22;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const double n = double(nextRandom(seed) % 33) - 16;
                const double base = disc ? 235 - 40 * k : bar ? 20 + 10 * k : c[k];
                p[k] = level(base + texture + n);
            }
            p[3] = 255;
        }
    return px;
}

// Lines of dark glyphs on a light page: strokes one and two pixels wide, like small text in a screenshot.
inline std::vector<uint8_t> text(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 235, px[i + 1] = 240, px[i + 2] = 245, px[i + 3] = 255;
    const int glyphW = 6, glyphH = 9, lineH = 13;
    for (int top = 2; top + glyphH <= h; top += lineH)
        for (int left = 2; left + glyphW <= w; left += glyphW + 1) {
            if (nextRandom(seed) % 7 == 0) continue;  // a space
            const uint32_t shape = nextRandom(seed);
            for (int gy = 0; gy < glyphH; ++gy)
                for (int gx = 0; gx < glyphW; ++gx) {
                    // a few strokes: a vertical, a horizontal and a diagonal chosen by the shape's bits
                    const bool stroke = ((shape >> (gx % 5)) & 1 && gx % 3 == 0) || ((shape >> (8 + gy % 8)) & 1 && gy % 4 == 1) ||
                                        ((shape >> 20) & 1 && gx == gy * glyphW / glyphH);
                    if (!stroke) continue;
                    uint8_t* p = &px[(size_t(top + gy) * w + left + gx) * 4];
                    p[0] = 30, p[1] = 25, p[2] = 20;
                }
        }
    return px;
}

// Stripes `period` pixels apart (half dark, half light), running down (vertical) or across.
inline std::vector<uint8_t> stripes(int w, int h, int period, bool vertical) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = ((vertical ? x : y) % period) * 2 < period ? 10 : 245;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return px;
}

// cos(k r^2) from the centre, reaching the pixel pitch's own frequency at the nearer edge.
inline std::vector<uint8_t> zonePlate(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    const double cx = w / 2.0, cy = h / 2.0, edge = std::min(cx, cy), k = 3.14159265358979323846 / (2 * edge);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const uint8_t v = level(127.5 + 110 * std::cos(k * (dx * dx + dy * dy)));
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return px;
}

}  // namespace downscale_reference
