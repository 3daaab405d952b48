// What decoding from the in-memory copy of a file costs against decoding from the file, for a
// large JPEG (6000 x 4000, 24 MP): the load time, the memory the picture holds once loaded, the
// peak on the way, and the time to draw it into a 1280 x 1024 surface. Three ways:
//   file     the decoder reads the file itself (it may keep it open)
//   copy     the loader as it is: the file read whole, closed, decoded from a stream over the
//            copy, which lives as long as the picture
//   bitmap   the same, then drawn into an independent bitmap of its own, the copy and the first
//            image freed
// Each run is a child process of its own, so its peak is its own.
//
//   bench_picture_source.exe [--runs N]   (default 5; medians)
//
// One line per way: "source.<way> size=6000x4000 file_mib=... load_median_ms=... held_mib=...
// peak_mib=... draw_median_ms=... runs=N". Memory is committed memory above the process's own
// before the load; "held" is what the loaded picture keeps.
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/file_copy.h"
#include "display/picture.h"
#include "support/harness.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

double mib(SIZE_T bytes) { return double(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS counters() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c;
}

std::wstring widen(const std::string& s) {
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], int(w.size()));
    w.resize(n > 0 ? size_t(n - 1) : 0);
    return w;
}

// One measured load in this process: "load_ms held_mib peak_mib draw_ms" on stdout.
int measureOne(const std::string& way, const std::string& path) {
    test::ensureGdiplus();
    const SIZE_T before = counters().PagefileUsage;
    // The peak counter is not kept everywhere (Wine reports the present figure): the highest of
    // it and what is held at the fullest moment of each way.
    SIZE_T fullest = 0;
    Gdiplus::Image* image = nullptr;
    Picture picture;
    const double t0 = nowMs();
    if (way == "file") {
        const std::wstring wide = widen(path);
        image = new Gdiplus::Image(wide.c_str());
    } else {
        loadPicture(picture, path.c_str());
        if (pictureEmpty(picture)) return 2;
        if (way == "bitmap") {
            Gdiplus::Image* source = picture.image.get();
            Gdiplus::Bitmap* own = new Gdiplus::Bitmap(int(source->GetWidth()), int(source->GetHeight()),
                                                       source->GetPixelFormat());
            {
                Gdiplus::Graphics g(own);
                g.DrawImage(source, 0, 0, int(source->GetWidth()), int(source->GetHeight()));
            }
            fullest = counters().PagefileUsage;  // the copy, its decoded image and the new bitmap
            releasePicture(picture);
            image = own;
        } else {
            image = picture.image.get();
        }
    }
    const double t1 = nowMs();
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return 2;
    const PROCESS_MEMORY_COUNTERS loaded = counters();

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 1280, 1024);
    HGDIOBJ old = SelectObject(dc, surface);
    const double t2 = nowMs();
    {
        Gdiplus::Graphics g(dc);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.DrawImage(image, 0, 0, 1280, 853);
    }
    const double t3 = nowMs();
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    const SIZE_T peak = std::max({SIZE_T(counters().PeakPagefileUsage), fullest, SIZE_T(loaded.PagefileUsage)});
    std::printf("%.1f %.1f %.1f %.1f\n", t1 - t0, mib(loaded.PagefileUsage - before), mib(peak - before), t3 - t2);
    std::fflush(stdout);
    if (way == "copy") releasePicture(picture);
    else delete image;
    return 0;
}

// Runs this program again for one measured load; false when it failed.
bool runChild(const std::string& way, const std::string& path, double (&figures)[4]) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self + "\" --measure " + way + " \"" + path + "\"";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = writeEnd;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child);
    CloseHandle(writeEnd);
    std::string out;
    if (started) {
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
        WaitForSingleObject(child.hProcess, 120000);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    CloseHandle(readEnd);
    return started && std::sscanf(out.c_str(), "%lf %lf %lf %lf", &figures[0], &figures[1], &figures[2], &figures[3]) == 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) return measureOne(argv[2], argv[3]);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    test::ensureGdiplus();
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = test::joinPath(temp, "vimora-source-bench");
    const std::string path = test::joinPath(folder, "large.jpg");
    if (!test::fileExists(path) &&
        !test::writeImage(path, test::ImageFormat::Jpeg, 6000, 4000, test::Pattern::checker(0x2080C0, 0xE0A040, 3))) {
        std::printf("source.error could not write the JPEG\n");
        return 1;
    }
    const double fileMib = double(test::fileSize(path)) / (1024.0 * 1024.0);
    for (const char* way : {"file", "copy", "bitmap"}) {
        std::vector<double> load, held, peak, draw;
        for (int run = 0; run < runs; ++run) {
            double f[4];
            if (!runChild(way, path, f)) {
                std::printf("source.error the %s load failed\n", way);
                return 1;
            }
            load.push_back(f[0]);
            held.push_back(f[1]);
            peak.push_back(f[2]);
            draw.push_back(f[3]);
        }
        std::printf("source.%s size=6000x4000 file_mib=%.1f load_median_ms=%.0f held_mib=%.1f peak_mib=%.1f "
                    "draw_median_ms=%.0f runs=%d\n",
                    way, fileMib, median(load), median(held), median(peak), median(draw), runs);
        std::fflush(stdout);
    }
    return 0;
}
