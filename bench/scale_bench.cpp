// Figures for our own reduction: a synthetic 6000 x 4000 picture fitted into 1280 x 1024 by the box
// and the Lanczos3 reductions on one thread and more, from several source layouts, next to GDI+ drawing
// the same pixels at that size (the platform's path) and to their floors: one plain pass that reads
// every source byte, starting the threads, and the older two-step reduction (our box by a whole
// factor to within 2x to 4x of the target, then Lanczos3 on what is left). The row-streaming reducer
// fed the same picture in bands of 16 rows, and a 16384 x 16384 picture the same way.
//
// Then the quality table: a photo-like picture, small text and a zone plate of 2400 x 1600, reduced
// to 10 % ... 99 %, each result's PSNR against a Lanczos3 computed in doubles at the exact ratio
// (tests/image/downscale_reference.h), ours beside the two-step path, with the time of each.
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
#include "image/downscale_reference.h"
#include "display/geometry.h"
#include "bench_kit.h"
#include "two_step.h"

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

bool twoStep(const ConstPixels& source, const Pixels& target, unsigned threads, AlphaOutput alpha, ScaleKernel kernel) {
    return bench::twoStepReduction(source, target, threads, alpha, kernel);
}

// The thread counts timed: one, two, four, what the program uses, and every core of this machine.
std::vector<unsigned> threadCounts(unsigned allThreads) {
    std::vector<unsigned> counts = {1u, 2u, 4u, allThreads, std::max(1u, std::thread::hardware_concurrency())};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

// The reduction's own figures for one source.
void reductionFigures(const char* figure, Reduction reduce, const std::vector<uint8_t>& bits, PixelLayout layout,
                      const char* content, Size fit, unsigned allThreads, int runs) {
    const ConstPixels source{bits.data(), kSourceWidth, kSourceHeight, ptrdiff_t(kSourceWidth) * bytesPerPixel(layout),
                             layout};
    std::vector<uint8_t> out(size_t(fit.width) * fit.height * 4), check(out.size());
    const Pixels target{out.data(), fit.width, fit.height, ptrdiff_t(fit.width) * 4};
    char keys[160];
    for (unsigned threads : threadCounts(allThreads)) {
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

// The reduction a JPEG decoded at a quarter of its size needs, 1500 x 1000 to the fit: small enough
// that starting threads would cost as much as the work (the floor_threads figure), so the kept
// helper threads matter.
void smallReduction(unsigned allThreads, int runs) {
    constexpr int32_t w = 1500, h = 1000;
    const std::vector<uint8_t> bits = downscale_reference::photo(w, h, 3);
    const ConstPixels source{bits.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Bgra32};
    std::vector<uint8_t> out(size_t(1280) * 853 * 4);
    const Pixels target{out.data(), 1280, 853, 1280 * 4};
    for (unsigned threads : {1u, allThreads}) {
        const Summary s = timeRuns(runs, [&] {
            if (!downscaleLanczos3(source, target, threads)) fail("the reduction refused its input");
        });
        printSummary("lanczos3_small", "layout=bgra32 source=1500x1000 target=1280x853 threads=" + std::to_string(threads), s);
    }
}

// The streaming reducer on one thread, handed the picture in bands of 16 rows.
void streamFigures(const std::vector<uint8_t>& bits, PixelLayout layout, Size fit, int runs) {
    const ptrdiff_t stride = ptrdiff_t(kSourceWidth) * bytesPerPixel(layout);
    std::vector<uint8_t> out(size_t(fit.width) * fit.height * 4), whole(out.size());
    const Pixels target{out.data(), fit.width, fit.height, ptrdiff_t(fit.width) * 4};
    size_t workBytes = 0;
    const Summary s = timeRuns(runs, [&] {
        RowReducer reducer(kSourceWidth, kSourceHeight, layout, target);
        for (int32_t y = 0; y < kSourceHeight; y += 16) {
            const ConstPixels band{bits.data() + ptrdiff_t(y) * stride, kSourceWidth, std::min(16, kSourceHeight - y),
                                   stride, layout};
            if (!reducer.push(band)) fail("the streaming reducer refused a band");
        }
        if (reducer.rowsMade() != fit.height) fail("the streaming reducer left rows unmade");
        workBytes = reducer.workBytes();
    });
    const ConstPixels source{bits.data(), kSourceWidth, kSourceHeight, stride, layout};
    if (!downscaleLanczos3(source, Pixels{whole.data(), fit.width, fit.height, ptrdiff_t(fit.width) * 4}, 1))
        fail("the reduction refused its input");
    char keys[200];
    std::snprintf(keys, sizeof keys, "layout=%s source=%dx%d target=%dx%d band_rows=16 threads=1 work_kib=%zu same_bytes=%s",
                  layoutName(layout), kSourceWidth, kSourceHeight, fit.width, fit.height, workBytes / 1024,
                  out == whole ? "yes" : "no");
    printSummary("lanczos3_stream", keys, s);
}

// A picture too large to hold, 16384 x 16384 (1 GiB at 32 bpp), handed to the streaming reducer in
// bands of 16 rows as a decoder would, to the 1280 x 1280 fit: the cost is the reduction and the
// memory it holds a few rows. Beside it, the floor of one pass over the same bytes. The bands are one
// 16-row buffer filled once (a decoder's output buffer), so only the reduction is timed.
void hugeStream(int runs) {
    constexpr int32_t w = 16384, h = 16384, band = 16, tw = 1280, th = 1280;
    std::vector<uint8_t> rows(size_t(w) * band * 4);
    for (int32_t y = 0; y < band; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &rows[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 7 + y * 3);
            p[1] = uint8_t(x ^ y);
            p[2] = uint8_t((x * x) >> 5);
            p[3] = 255;
        }
    std::vector<uint8_t> out(size_t(tw) * th * 4);
    size_t workBytes = 0;
    const Summary s = timeRuns(runs, [&] {
        RowReducer reducer(w, h, PixelLayout::Pbgra32, Pixels{out.data(), tw, th, ptrdiff_t(tw) * 4});
        const ConstPixels bandRows{rows.data(), w, band, ptrdiff_t(w) * 4, PixelLayout::Pbgra32};
        for (int32_t y = 0; y < h; y += band)
            if (!reducer.push(bandRows)) fail("the streaming reducer refused a band");
        if (reducer.rowsMade() != th) fail("the streaming reducer left rows unmade");
        workBytes = reducer.workBytes();
    });
    char keys[200];
    std::snprintf(keys, sizeof keys, "layout=pbgra32 source=%dx%d target=%dx%d band_rows=%d threads=1 work_kib=%zu picture_mib=%d",
                  w, h, tw, th, band, workBytes / 1024, int(uint64_t(w) * h * 4 >> 20));
    printSummary("lanczos3_stream_huge", keys, s);
    volatile uint64_t sink = 0;
    const Summary floor = timeRuns(runs, [&] {
        uint64_t sum = 0;
        for (int32_t y = 0; y < h; y += band) {
            const uint64_t* words = reinterpret_cast<const uint64_t*>(rows.data());
            for (size_t i = 0, n = rows.size() / 8; i < n; ++i) sum += words[i];
        }
        sink = sink + sum;
    });
    printSummary("floor_read_huge", "bytes=1073741824 threads=1", floor);
}

double psnrOf(const std::vector<uint8_t>& bgra, const std::vector<uint8_t>& reference, int32_t w, int32_t h) {
    return psnr(ConstPixels{bgra.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Pbgra32},
                ConstPixels{reference.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Pbgra32});
}

// PSNR against the double-precision reference and the time of ours and of the two-step path, for each
// picture and drawn size.
void qualityTable(unsigned threads, int runs) {
    using namespace downscale_reference;
    constexpr int32_t w = 2400, h = 1600;
    constexpr double kTargetDb = 40.0;
    struct Picture {
        const char* name;
        std::vector<uint8_t> bgra;
    };
    const Picture pictures[] = {{"photo", photo(w, h, 7)}, {"text", text(w, h, 11)}, {"zone_plate", zonePlate(w, h)}};
    for (const Picture& p : pictures) {
        const ConstPixels source{p.bgra.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Bgra32};
        for (int percent : {10, 20, 32, 50, 60, 66, 90, 99}) {
            const int32_t tw = w * percent / 100, th = h * percent / 100;
            const std::vector<uint8_t> reference = rounded(reduce(source, tw, th));
            std::vector<uint8_t> ours(reference.size()), floor(reference.size());
            const Pixels oursTarget{ours.data(), tw, th, ptrdiff_t(tw) * 4}, floorTarget{floor.data(), tw, th, ptrdiff_t(tw) * 4};
            const Summary oursTime = timeRuns(runs, [&] {
                if (!downscaleLanczos3(source, oursTarget, threads)) fail("the reduction refused its input");
            });
            const Summary floorTime = timeRuns(runs, [&] {
                if (!twoStep(source, floorTarget, threads, AlphaOutput::Premultiplied, ScaleKernel::Fastest))
                    fail("the two-step reduction refused its input");
            });
            const double oursDb = psnrOf(ours, reference, tw, th), floorDb = psnrOf(floor, reference, tw, th);
            std::printf("scale.quality picture=%s source=%dx%d percent=%d target=%dx%d threads=%u reference=lanczos3_double "
                        "ours_db=%.1f two_step_db=%.1f ours_ms=%.1f two_step_ms=%.1f target_at_least_db=%.0f met=%s\n",
                        p.name, w, h, percent, tw, th, threads, std::min(oursDb, 99.0), std::min(floorDb, 99.0),
                        oursTime.median, floorTime.median, kTargetDb, oursDb >= kTargetDb ? "yes" : "no");
            std::fflush(stdout);
        }
    }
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
        reductionFigures("lanczos3_two_step", twoStep, bgra, PixelLayout::Bgra32, "opaque", fit, allThreads, runs);
        streamFigures(bgra, PixelLayout::Bgra32, fit, runs);
        printSummary("gdiplus_draw", "layout=bgra32 mode=high_quality_bicubic threads=1", gdiplusDraw(bgra, fit, runs));
        char keys[64];
        std::snprintf(keys, sizeof keys, "layout=bgra32 compositing=source_copy threads=%u", allThreads);
        printSummary("box_then_draw", keys, boxThenDraw(bgra, fit, allThreads, runs));
    }
    {
        const std::vector<uint8_t> translucent = syntheticPicture(PixelLayout::Bgra32, true);
        reductionFigures("box", downscaleBox, translucent, PixelLayout::Bgra32, "translucent", fit, allThreads, runs);
        reductionFigures("lanczos3", downscaleLanczos3, translucent, PixelLayout::Bgra32, "translucent", fit, allThreads,
                         runs);
    }
    {
        const std::vector<uint8_t> bgr = syntheticPicture(PixelLayout::Bgr24, false);
        reductionFigures("box", downscaleBox, bgr, PixelLayout::Bgr24, "opaque", fit, allThreads, runs);
        reductionFigures("lanczos3", downscaleLanczos3, bgr, PixelLayout::Bgr24, "opaque", fit, allThreads, runs);
    }
    smallReduction(allThreads, runs);
    hugeStream(std::max(1, runs / 3));
    qualityTable(allThreads, std::max(1, runs / 2));
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
