// Figures for our own reduction: a synthetic 6000 x 4000 picture fitted into 1280 x 1024 by the box
// and the Lanczos3 reductions on one thread and more, from several source layouts, next to GDI+ drawing
// the same pixels at that size (the platform's path) and to their floors: one plain pass that reads
// every source byte, and starting the threads.
//
//   bench_scale_bench.exe [--runs N]   (default 7; medians of N runs, after one warm-up)
//
// Each figure is one line, "scale.<figure> key=value ...", times in milliseconds.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "image/downscale.h"
#include "display/geometry.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

constexpr int32_t kSourceWidth = 6000, kSourceHeight = 4000;
constexpr int32_t kClientWidth = 1280, kClientHeight = 1024;

// One warm-up, then `runs` timed calls.
Summary timeRuns(int runs, const std::function<void()>& work) {
    work();
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        work();
        samples.push_back(nowMs() - start);
    }
    return summarise(std::move(samples));
}

void printSummary(const char* figure, const std::string& keys, const Summary& s) {
    std::printf("scale.%s %s median_ms=%.1f min_ms=%.1f max_ms=%.1f runs=%zu\n", figure, keys.c_str(), s.median, s.min,
                s.max, s.runs);
    std::fflush(stdout);
}

void fail(const std::string& what) {
    std::printf("scale.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// A photograph's worth of fine detail: a zone plate (every frequency up to the pixel pitch, the
// pattern that shows aliasing as moire) over smooth colour, with noise.
std::vector<uint8_t> syntheticPicture(PixelLayout layout, bool translucent) {
    const int bpp = bytesPerPixel(layout);
    std::vector<uint8_t> bits(size_t(kSourceWidth) * kSourceHeight * bpp);
    uint32_t noise = 12345;
    const double cx = kSourceWidth / 2.0, cy = kSourceHeight / 2.0, k = 3.14159265 / (2.0 * kSourceWidth);
    for (int32_t y = 0; y < kSourceHeight; ++y) {
        uint8_t* row = bits.data() + size_t(y) * kSourceWidth * bpp;
        for (int32_t x = 0; x < kSourceWidth; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double zone = 0.5 + 0.5 * std::cos(k * (dx * dx + dy * dy));
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            uint8_t* p = row + size_t(x) * bpp;
            p[0] = uint8_t(std::clamp(int(zone * 200) + n, 0, 255));
            p[1] = uint8_t(std::clamp(int(x * 255 / kSourceWidth) + n, 0, 255));
            p[2] = uint8_t(std::clamp(int(y * 255 / kSourceHeight) + n, 0, 255));
            if (bpp == 4) p[3] = translucent ? uint8_t(128 + 127 * std::sin(x * 0.01)) : 255;
        }
    }
    return bits;
}

const char* layoutName(PixelLayout l) {
    switch (l) {
    case PixelLayout::Bgra32: return "bgra32";
    case PixelLayout::Pbgra32: return "pbgra32";
    case PixelLayout::Bgrx32: return "bgrx32";
    case PixelLayout::Bgr24: return "bgr24";
    }
    return "?";
}

using Reduction = bool (*)(const ConstPixels&, const Pixels&, unsigned, AlphaOutput, ScaleKernel);

// The reduction's own figures for one source.
void reductionFigures(const char* figure, Reduction reduce, const std::vector<uint8_t>& bits, PixelLayout layout,
                      const char* content, Size fit, unsigned allThreads, int runs) {
    const ConstPixels source{bits.data(), kSourceWidth, kSourceHeight, ptrdiff_t(kSourceWidth) * bytesPerPixel(layout),
                             layout};
    std::vector<uint8_t> out(size_t(fit.width) * fit.height * 4), check(out.size());
    const Pixels target{out.data(), fit.width, fit.height, ptrdiff_t(fit.width) * 4};
    char keys[160];
    for (unsigned threads : {1u, 2u, 4u, allThreads}) {
        const Summary s = timeRuns(runs, [&] {
            if (!reduce(source, target, threads, AlphaOutput::Premultiplied, ScaleKernel::Fastest))
                fail("the reduction refused its input");
        });
        std::snprintf(keys, sizeof keys, "layout=%s content=%s source=%dx%d target=%dx%d threads=%u",
                      layoutName(layout), content, kSourceWidth, kSourceHeight, fit.width, fit.height, threads);
        printSummary(figure, keys, s);
        if (threads == 1) std::memcpy(check.data(), out.data(), out.size());
    }
    if (out != check) fail("the threaded reduction differs from the single-threaded one");
}

// Today's path: GDI+ draws the whole 32-bpp source into a fit-sized surface in high-quality bicubic.
Summary gdiplusDraw(std::vector<uint8_t>& bits, Size fit, int runs) {
    Gdiplus::Bitmap source(kSourceWidth, kSourceHeight, kSourceWidth * 4, PixelFormat32bppARGB, bits.data());
    Gdiplus::Bitmap surface(fit.width, fit.height, PixelFormat32bppPARGB);
    if (source.GetLastStatus() != Gdiplus::Ok || surface.GetLastStatus() != Gdiplus::Ok) fail("no GDI+ bitmaps");
    return timeRuns(runs, [&] {
        Gdiplus::Graphics g(&surface);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        if (g.DrawImage(&source, 0, 0, fit.width, fit.height) != Gdiplus::Ok) fail("DrawImage failed");
    });
}

// Ours: the reduction to the fit, then GDI+ copies that 1:1 onto the same kind of surface (an opaque
// picture: a plain copy, no blending).
Summary boxThenDraw(const std::vector<uint8_t>& bits, Size fit, unsigned threads, int runs) {
    const ConstPixels source{bits.data(), kSourceWidth, kSourceHeight, ptrdiff_t(kSourceWidth) * 4, PixelLayout::Bgra32};
    std::vector<uint8_t> reduced(size_t(fit.width) * fit.height * 4);
    Gdiplus::Bitmap reducedBitmap(fit.width, fit.height, fit.width * 4, PixelFormat32bppPARGB, reduced.data());
    Gdiplus::Bitmap surface(fit.width, fit.height, PixelFormat32bppPARGB);
    return timeRuns(runs, [&] {
        if (!downscaleBox(source, Pixels{reduced.data(), fit.width, fit.height, ptrdiff_t(fit.width) * 4}, threads))
            fail("the reduction refused its input");
        Gdiplus::Graphics g(&surface);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        if (g.DrawImage(&reducedBitmap, 0, 0, fit.width, fit.height) != Gdiplus::Ok) fail("DrawImage failed");
    });
}

// The floor: one pass over every source byte, which any reduction has to make.
Summary readFloor(const std::vector<uint8_t>& bits, int runs) {
    volatile uint64_t sink = 0;
    return timeRuns(runs, [&] {
        const uint64_t* words = reinterpret_cast<const uint64_t*>(bits.data());
        uint64_t sum = 0;
        for (size_t i = 0, n = bits.size() / 8; i < n; ++i) sum += words[i];
        sink = sink + sum;
    });
}

// The floor the threads add: starting and joining as many empty threads as the reduction starts.
Summary threadFloor(unsigned threads, int runs) {
    return timeRuns(runs, [&] {
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < threads; ++i) helpers.emplace_back([] {});
        for (std::thread& t : helpers) t.join();
    });
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) fail("GDI+ did not start");

    const Rect client{0, 0, kClientWidth, kClientHeight};
    const Size fit = fitSize(NaturalSize{uint32_t(kSourceWidth), uint32_t(kSourceHeight)}, client, 0, true, true, false);
    const unsigned allThreads = scaleThreadsFor(uint64_t(kSourceWidth) * kSourceHeight);
    std::printf("scale.setup source=%dx%d client=%dx%d fit=%dx%d cores=%u threads=%u runs=%d\n", kSourceWidth,
                kSourceHeight, kClientWidth, kClientHeight, fit.width, fit.height, std::thread::hardware_concurrency(),
                allThreads, runs);
    std::fflush(stdout);

    {
        std::vector<uint8_t> bgra = syntheticPicture(PixelLayout::Bgra32, false);
        printSummary("floor_read", "bytes=" + std::to_string(bgra.size()) + " threads=1", readFloor(bgra, runs));
        printSummary("floor_threads", "threads=" + std::to_string(allThreads), threadFloor(allThreads, runs));
        reductionFigures("box", downscaleBox, bgra, PixelLayout::Bgra32, "opaque", fit, allThreads, runs);
        reductionFigures("lanczos3", downscaleLanczos3, bgra, PixelLayout::Bgra32, "opaque", fit, allThreads, runs);
        printSummary("gdiplus_draw", "layout=bgra32 mode=high_quality_bicubic threads=1", gdiplusDraw(bgra, fit, runs));
        char keys[64];
        std::snprintf(keys, sizeof keys, "layout=bgra32 compositing=source_copy threads=%u", allThreads);
        printSummary("box_then_draw", keys, boxThenDraw(bgra, fit, allThreads, runs));
    }
    {
        const std::vector<uint8_t> translucent = syntheticPicture(PixelLayout::Bgra32, true);
        reductionFigures("box", downscaleBox, translucent, PixelLayout::Bgra32, "translucent", fit, allThreads, runs);
    }
    {
        const std::vector<uint8_t> bgr = syntheticPicture(PixelLayout::Bgr24, false);
        reductionFigures("box", downscaleBox, bgr, PixelLayout::Bgr24, "opaque", fit, allThreads, runs);
        reductionFigures("lanczos3", downscaleLanczos3, bgr, PixelLayout::Bgr24, "opaque", fit, allThreads, runs);
    }
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
