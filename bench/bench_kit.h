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

// `f` (which returns milliseconds) run `runs` times, summarised.
template <typename F>
Summary timed(int runs, F f) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) samples.push_back(f());
    return summarise(samples);
}

// This program started again with --bare, as a floor, and the window of class `windowClass` it
// shows (null when none came within 10 s); closed and waited for by end().
class BareProgram {
public:
    explicit BareProgram(const char* windowClass) {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, sizeof self);
        std::string line = std::string("\"") + self + "\" --bare";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_)) return;
        started_ = true;
        for (int i = 0; i < 500 && !window_; ++i) {
            window_ = FindWindowA(windowClass, nullptr);
            if (!window_) Sleep(20);
        }
    }
    ~BareProgram() { end(); }
    BareProgram(const BareProgram&) = delete;
    BareProgram& operator=(const BareProgram&) = delete;
    bool started() const { return started_; }
    HWND window() const { return window_; }
    void end() {
        if (!started_) return;
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        started_ = false;
    }

private:
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
    HWND window_ = nullptr;
};

}  // namespace bench
