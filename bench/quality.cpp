// Figures for fitting a large photo into the window: the fit-and-draw step of a 6000 x 4000 JPEG and
// a 4000 x 3000 PNG into a 1280 x 1024 client as the paint does it (layoutPicture onto a surface
// compatible with the screen), next to the bare platform draw of the same decoded image in the same
// run; and the scaling quality of both: PSNR of exactly the drawn rectangle against ImageMagick's
// default resize of the same file to the same size. The PNG once more with an opaque alpha channel,
// for the 32-bpp path.
//
//   bench_quality.exe [--runs N] [--fixtures DIR]   (default 7; medians of N runs, after one warm-up)
//
// Then the reduction table: the PNG photo, a page of small text and a zone plate, decoded by GDI+ and
// reduced by our Lanczos3 to 10 % ... 99 % of their size, each result's PSNR against ImageMagick's
// Lanczos resize of the same file to the same size, beside the older two-step path (box, then
// Lanczos) and GDI+'s high-quality bicubic draw, with the time of ours and of the two-step path.
//
// The photos and their references are made by tools/quality_fixtures.sh with the host's ImageMagick
// (tools/bench.sh runs it and passes the folder in VIMORA_QUALITY_FIXTURES); without them the
// program says so and stops.
//
// Each figure is one line, "quality.<figure> key=value ...", times in milliseconds.
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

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

#include "core/viewer.h"
#include "image/downscale.h"
#include "display/geometry.h"
#include "display/picture.h"
#include "display/wrap.h"
#include "support/harness.h"
#include "bench_kit.h"
#include "two_step.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

constexpr int kClientWidth = 1280, kClientHeight = 1024;
constexpr double kTargetRatio = 0.5, kTargetDb = 40.0;

// One warm-up, then `runs` timed calls; `prepare` runs before each call, outside the timing.
Summary timeRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    prepare();
    work();
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double start = nowMs();
        work();
        samples.push_back(nowMs() - start);
    }
    return summarise(std::move(samples));
}

void printSummary(const char* figure, const std::string& keys, const Summary& s) {
    std::printf("quality.%s %s median_ms=%.1f min_ms=%.1f max_ms=%.1f runs=%zu\n", figure, keys.c_str(), s.median,
                s.min, s.max, s.runs);
    std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& what) {
    std::printf("quality.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

double workingSetMib() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return double(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The paint's off-screen canvas: a bitmap compatible with the screen in a memory dc.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        if (!dc_ || !bitmap_) fail("no canvas");
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    void clear() const { PatBlt(dc_, 0, 0, w_, h_, BLACKNESS); }
    // The rectangle's pixels, 32-bpp top row first.
    std::vector<uint8_t> read(int x, int y, int w, int h) const {
        std::vector<uint8_t> all(size_t(w_) * h_ * 4), part(size_t(w) * h * 4);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w_;
        info.bmiHeader.biHeight = -h_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SelectObject(dc_, old_);  // GetDIBits wants the bitmap out of the dc
        const int rows = GetDIBits(dc_, bitmap_, 0, UINT(h_), all.data(), &info, DIB_RGB_COLORS);
        SelectObject(dc_, bitmap_);
        if (rows != h_) fail("could not read the canvas back");
        for (int r = 0; r < h; ++r)
            std::memcpy(&part[size_t(r) * w * 4], &all[(size_t(y + r) * w_ + x) * 4], size_t(w) * 4);
        return part;
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The reference resize, 24-bpp top row first.
struct Reference {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
    ConstPixels view() const {
        return ConstPixels{bgr.data(), width, height, ptrdiff_t(width) * 3, PixelLayout::Bgr24};
    }
};

Reference readReference(const std::string& path) {
    Gdiplus::Bitmap bitmap(widen(path).c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) fail("no reference " + path + " (run tools/quality_fixtures.sh)");
    Reference r;
    r.width = int(bitmap.GetWidth());
    r.height = int(bitmap.GetHeight());
    r.bgr.resize(size_t(r.width) * r.height * 3);
    Gdiplus::Rect all(0, 0, r.width, r.height);
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        fail("could not read " + path);
    for (int y = 0; y < r.height; ++y)
        std::memcpy(&r.bgr[size_t(y) * r.width * 3], static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                    size_t(r.width) * 3);
    bitmap.UnlockBits(&data);
    return r;
}

double psnrOf(const std::vector<uint8_t>& drawn, int w, int h, const Reference& ref) {
    return psnr(ConstPixels{drawn.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Bgrx32}, ref.view());
}

void measure(const std::string& folder, const char* name, const char* reference, int runs) {
    const std::string path = folder + "\\" + name;
    const Reference ref = readReference(path + ".ref.png");

    Picture picture;
    loadPicture(picture, path.c_str());
    if (pictureEmpty(picture)) fail(std::string("the viewer could not load ") + path);
    const NaturalSize natural = naturalSize(picture);
    const Rect client{0, 0, kClientWidth, kClientHeight};
    const Size fit = fitSize(natural, client, 0, true, true, false);
    if (fit.width != ref.width || fit.height != ref.height)
        fail("the reference for " + std::string(name) + " is " + std::to_string(ref.width) + "x" +
             std::to_string(ref.height) + ", the viewer draws " + std::to_string(fit.width) + "x" +
             std::to_string(fit.height));
    char keys[200];
    std::snprintf(keys, sizeof keys, "file=%s source=%ux%u bpp=%d drawn=%dx%d", name, natural.width, natural.height,
                  bitsPerPixel(picture), fit.width, fit.height);
    const std::string base = keys;

    Canvas canvas(kClientWidth, kClientHeight);
    // Ours: the paint's own step, the first time the picture is drawn at this size (the reduction
    // is made), and again (a repaint takes the kept reduction).
    const double before = workingSetMib();
    const Summary first = timeRuns(
        runs,
        [&] {
            canvas.clear();
            picture.reduced.reset();
        },
        [&] { layoutPicture(picture, client, canvas.dc(), 0, true, true, false, LayoutCentered); });
    const double after = workingSetMib();
    const int x = picture.x, y = picture.y;
    if (picture.width != fit.width || picture.height != fit.height) fail("the layout drew another size");
    const std::vector<uint8_t> ours = canvas.read(x, y, fit.width, fit.height);
    const Summary repaint = timeRuns(
        runs, [&] { canvas.clear(); },
        [&] { layoutPicture(picture, client, canvas.dc(), 0, true, true, false, LayoutCentered); });

    // The platform's draw of the same decoded image into the same rectangle, as the paint did it before.
    const Summary platform = timeRuns(
        runs, [&] { canvas.clear(); },
        [&] {
            Gdiplus::Graphics g(canvas.dc());
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            g.DrawImage(picture.image.get(), x, y, fit.width, fit.height);
        });
    const std::vector<uint8_t> theirs = canvas.read(x, y, fit.width, fit.height);

    printSummary("fit_draw", base + " way=ours_first_draw threads=" +
                                 std::to_string(scaleThreadsFor(uint64_t(natural.width) * natural.height)),
                 first);
    printSummary("fit_draw", base + " way=ours_repaint", repaint);
    printSummary("fit_draw", base + " way=gdiplus_draw_image mode=high_quality_bicubic", platform);
    const double ratio = first.median / platform.median;
    std::printf("quality.fit_draw_ratio %s ours_over_gdiplus=%.2f target_at_most=%.2f met=%s\n", base.c_str(), ratio,
                kTargetRatio, ratio <= kTargetRatio ? "yes" : "no");
    const double oursDb = psnrOf(ours, fit.width, fit.height, ref);
    const double theirsDb = psnrOf(theirs, fit.width, fit.height, ref);
    std::printf("quality.psnr %s reference=%s ours_db=%.1f gdiplus_db=%.1f target_at_least_db=%.1f met=%s\n",
                base.c_str(), reference, oursDb, theirsDb, kTargetDb, oursDb >= kTargetDb ? "yes" : "no");
    const double reducedMib = double(fit.width) * fit.height * 4 / (1024.0 * 1024.0);
    const double decodedMib = double(natural.width) * natural.height * bitsPerPixel(picture) / 8 / (1024.0 * 1024.0);
    std::printf("quality.memory %s decoded_mib=%.1f kept_reduction_mib=%.1f working_set_growth_mib=%.1f\n",
                base.c_str(), decodedMib, reducedMib, after - before);
    std::fflush(stdout);
    releasePicture(picture);
}

// The file's pixels as GDI+ decodes them, 32-bpp straight alpha top row first.
struct Decoded {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;
    ConstPixels view() const { return ConstPixels{bgra.data(), width, height, ptrdiff_t(width) * 4, PixelLayout::Bgra32}; }
};

Decoded decode(const std::string& path) {
    Gdiplus::Bitmap bitmap(widen(path).c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) fail("could not decode " + path + " (run tools/quality_fixtures.sh)");
    Decoded d;
    d.width = int32_t(bitmap.GetWidth());
    d.height = int32_t(bitmap.GetHeight());
    d.bgra.resize(size_t(d.width) * d.height * 4);
    Gdiplus::Rect all(0, 0, d.width, d.height);
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        fail("could not read " + path);
    for (int32_t y = 0; y < d.height; ++y)
        std::memcpy(&d.bgra[size_t(y) * d.width * 4], static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                    size_t(d.width) * 4);
    bitmap.UnlockBits(&data);
    return d;
}

// GDI+'s best draw of the decoded pixels at w x h, read back as 32-bpp.
std::vector<uint8_t> gdiplusResize(Decoded& d, int32_t w, int32_t h) {
    Gdiplus::Bitmap source(d.width, d.height, d.width * 4, PixelFormat32bppARGB, d.bgra.data());
    std::vector<uint8_t> out(size_t(w) * h * 4);
    Gdiplus::Bitmap surface(w, h, w * 4, PixelFormat32bppARGB, out.data());
    Gdiplus::Graphics g(&surface);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(&source, Gdiplus::Rect(0, 0, w, h), 0, 0, d.width, d.height, Gdiplus::UnitPixel);
    return out;
}

void reductionTable(const std::string& folder, const char* name, int runs) {
    Decoded d = decode(folder + "\\" + name);
    const unsigned threads = scaleThreadsFor(uint64_t(d.width) * uint64_t(d.height));
    for (int percent : {10, 20, 32, 50, 60, 66, 90, 99}) {
        const int32_t w = d.width * percent / 100, h = d.height * percent / 100;
        const Reference ref = readReference(folder + "\\" + name + "." + std::to_string(percent) + ".ref.png");
        if (ref.width != w || ref.height != h) fail(std::string("the reference for ") + name + " has another size");
        std::vector<uint8_t> ours(size_t(w) * h * 4), floor(ours.size());
        const Pixels oursTarget{ours.data(), w, h, ptrdiff_t(w) * 4}, floorTarget{floor.data(), w, h, ptrdiff_t(w) * 4};
        const Summary oursTime = timeRuns(runs, [] {}, [&] {
            if (!downscaleLanczos3(d.view(), oursTarget, threads)) fail("the reduction refused its input");
        });
        const Summary floorTime = timeRuns(runs, [] {}, [&] {
            if (!bench::twoStepReduction(d.view(), floorTarget, threads)) fail("the two-step reduction refused its input");
        });
        const std::vector<uint8_t> platform = gdiplusResize(d, w, h);
        const double oursDb = psnrOf(ours, w, h, ref), floorDb = psnrOf(floor, w, h, ref);
        std::printf("quality.reduction file=%s source=%dx%d percent=%d target=%dx%d threads=%u reference=imagemagick_lanczos "
                    "ours_db=%.1f two_step_db=%.1f gdiplus_bicubic_db=%.1f ours_ms=%.1f two_step_ms=%.1f "
                    "target_at_least_db=%.1f met=%s\n",
                    name, d.width, d.height, percent, w, h, threads, oursDb, floorDb, psnrOf(platform, w, h, ref),
                    oursTime.median, floorTime.median, kTargetDb, oursDb >= kTargetDb ? "yes" : "no");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::string folder;
    if (const char* env = std::getenv("VIMORA_QUALITY_FIXTURES")) folder = env;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--fixtures") && i + 1 < argc) folder = argv[++i];
    }
    if (folder.empty()) fail("no fixtures: run tools/quality_fixtures.sh DIR and pass --fixtures DIR");
    test::ensureGdiplus();
    std::printf("quality.setup client=%dx%d cores=%u runs=%d fixtures=%s\n", kClientWidth, kClientHeight,
                std::thread::hardware_concurrency(), runs, folder.c_str());
    std::fflush(stdout);
    measure(folder, "photo.jpg", "imagemagick_default_resize", runs);
    measure(folder, "photo.png", "imagemagick_default_resize", runs);
    // The same PNG decoded to 32-bpp ARGB; ImageMagick's default for a picture with alpha is another
    // filter, so its reference is made with Lanczos named.
    measure(folder, "photo-alpha.png", "imagemagick_lanczos_resize", runs);
    for (const char* name : {"photo.png", "text.png", "zone.png"}) reductionTable(folder, name, std::max(1, runs / 2));
    return 0;
}
