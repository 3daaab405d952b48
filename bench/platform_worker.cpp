// What the platform decoders' worker process adds per picture: a TIFF decoded whole and a
// metafile played at 800 x 600, through the warm worker, beside the same decode made by the
// platform in this process (the floor), in the same run; and the worker's cold start.
//   bench_platform_worker [Vimora.exe]   (default: the Vimora.exe beside this program)
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_kit.h"
#include "image/platform_process.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;

// The floor: the platform's decode of the same bytes here, to the same 32-bit pixels.
bool decodeHere(const Bytes& file, int w, int h, std::vector<uint8_t>& pixels) {
    IStream* stream = SHCreateMemStream(file.data(), UINT(file.size()));
    if (!stream) return false;
    bool ok = false;
    {
        Gdiplus::Image image(stream);
        if (image.GetLastStatus() == Gdiplus::Ok) {
            if (w <= 0) w = int(image.GetWidth());
            if (h <= 0) h = int(image.GetHeight());
            pixels.assign(size_t(w) * size_t(h) * 4, 0);
            Gdiplus::Bitmap canvas(w, h, w * 4, PixelFormat32bppPARGB, pixels.data());
            Gdiplus::Graphics g(&canvas);
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            ok = g.DrawImage(&image, 0, 0, w, h) == Gdiplus::Ok;
        }
    }
    stream->Release();
    return ok;
}

Bytes drawing() {
    bytes::Emf e(800, 600);
    for (uint32_t i = 0; i < 200; ++i)
        e.fill(1, int32_t(i * 3 % 700), int32_t(i * 7 % 500), int32_t(i * 3 % 700 + 90), int32_t(i * 7 % 500 + 80),
               0x102030u * (i % 7 + 1));
    return e.finish();
}

}  // namespace

int main(int argc, char** argv) {
    std::string program;
    if (argc > 1) {
        program = bench::fromUnixPath(argv[1]);
    } else {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        program = self;
        program = program.substr(0, program.find_last_of('\\') + 1) + "Vimora.exe";
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    setPlatformWorkerProgram(program.c_str());

    struct Case {
        const char* name;
        Bytes file;
        PlatformKind kind;
        int w, h;
    } cases[] = {
        {"tiff 1024x768 whole", bytes::tiffFile(1024, 768, 0x336699), PlatformKind::Raster, 0, 0},
        {"emf at 800x600", drawing(), PlatformKind::Metafile, 800, 600},
    };
    // The cold start: the first job of a fresh worker.
    {
        const double start = bench::nowMs();
        PlatformPicture p;
        const PlatformOutcome o =
            decodeOnPlatform(cases[0].file.data(), cases[0].file.size(), cases[0].kind, 0, 0, 0, nullptr, p);
        std::printf("worker cold start + first job: %.1f ms (%s)\n", bench::nowMs() - start,
                    o == PlatformOutcome::Ok ? "ok" : "FAILED");
    }
    const int runs = 21;
    for (const Case& c : cases) {
        std::vector<double> here, worker;
        for (int i = 0; i < runs; ++i) {
            std::vector<uint8_t> pixels;
            double t = bench::nowMs();
            decodeHere(c.file, c.w, c.h, pixels);
            here.push_back(bench::nowMs() - t);
            PlatformPicture p;
            t = bench::nowMs();
            decodeOnPlatform(c.file.data(), c.file.size(), c.kind, c.w, c.h, 0, nullptr, p);
            worker.push_back(bench::nowMs() - t);
        }
        const bench::Summary a = bench::summarise(here), b = bench::summarise(worker);
        std::printf("%-22s in this process (floor) %7.2f ms   through the worker %7.2f ms   added %6.2f ms  (median of %d)\n",
                    c.name, a.median, b.median, b.median - a.median, runs);
    }
    // The leak loop: a TIFF the platform fails on, loaded again and again, here and through the
    // worker; what this process commits afterwards, per thousand failed loads.
    {
        Bytes unknown = bytes::tiffFile(64, 64, 0x808080);
        for (size_t at = bytes::get32(unknown, 4) + 2; at + 12 <= unknown.size(); at += 12)
            if (unknown[at] == (259 & 0xFF) && unknown[at + 1] == (259 >> 8)) bytes::set16(unknown, at + 8, 40000);
        auto committed = [] {
            PROCESS_MEMORY_COUNTERS c = {};
            c.cb = sizeof c;
            GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
            return double(c.PagefileUsage) / 1024;
        };
        const int loads = 1000;
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 50; ++i) decodeHere(unknown, 0, 0, pixels);
        double before = committed();
        for (int i = 0; i < loads; ++i) decodeHere(unknown, 0, 0, pixels);
        const double here = committed() - before;
        PlatformPicture p;
        for (int i = 0; i < 50; ++i) decodeOnPlatform(unknown.data(), unknown.size(), PlatformKind::Raster, 0, 0, 0, nullptr, p);
        before = committed();
        const double start = bench::nowMs();
        for (int i = 0; i < loads; ++i) decodeOnPlatform(unknown.data(), unknown.size(), PlatformKind::Raster, 0, 0, 0, nullptr, p);
        const double spent = bench::nowMs() - start;
        std::printf("failed TIFF loads       in this process (floor) %+8.0f KiB committed   through the worker %+8.0f KiB "
                    "(per %d loads; %.2f ms a load, %u workers started)\n",
                    here, committed() - before, loads, spent / loads, platformWorkerFacts().starts);
    }
    stopPlatformWorker();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
