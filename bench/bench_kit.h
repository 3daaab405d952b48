// What every benchmark program shares: the clock, and the median, least and most of a set of runs.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// The header of a 32-bit picture of w x h, top row first, for CreateDIBSection.
inline BITMAPINFO topDown32(int w, int h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Milliseconds on the performance counter.
inline double nowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

struct Summary {
    double median = 0, min = 0, max = 0;
    size_t runs = 0;
};

inline Summary summarise(std::vector<double> samples) {
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.min = samples.front();
    s.max = samples.back();
    s.runs = n;
    return s;
}

// A path as the benchmark was given it on the Linux side, as Windows names it under Wine.
inline std::string fromUnixPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;  // Wine maps the Unix root to drive Z:
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

inline double median(std::vector<double> samples) { return summarise(std::move(samples)).median; }

}  // namespace bench
