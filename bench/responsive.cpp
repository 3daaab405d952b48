// Figures for how the window answers during a slideshow: the whole program shows a slideshow (1.5 s
// interval) over four 1200 x 900 pictures and one 6000 x 4000 JPEG, and this program, from a second
// process, sends WM_NULL to its main window every few milliseconds for a while; the figure is the
// longest wait for an answer. The same is measured with transitions off, and without the large JPEG
// (the transitions alone). The floor: the same probe against a bare program built the same way (this
// one, started with --bare) that does nothing but pump messages.
//
//   bench_responsive.exe [--runs N] [--seconds S] [--folder PATH] [--only large|small]
//
// (default 3 runs of 20 s of each; --only runs the floor and the slideshows with or without the JPEG)
//
// The pictures are generated once under %TEMP%\vimora-responsive-bench (or PATH) and kept.
//
// Each figure is one line, "responsive.<figure> key=value ...", times in milliseconds: the median,
// the least and the most of the runs' longest waits, and the pictures shown in the runs.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "support/harness.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

constexpr char kFloorClass[] = "VimoraResponsiveFloor";

void fail(const std::string& what) {
    std::printf("responsive.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// ---- the floor: a bare window that pumps messages ----

LRESULT CALLBACK floorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int runBareWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = floorProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kFloorClass;
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, kFloorClass, "floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// ---- the probe ----

struct Probe {
    double longest = 0;   // the longest wait for one answer
    size_t answers = 0;
    size_t unanswered = 0;  // probes that ran into the time-out
    size_t captions = 0;    // different captions seen: the pictures the slideshow showed
};

// Sends WM_NULL every 2 ms for `seconds`, timing each answer; reads the caption every 100 ms without
// sending anything.
Probe probe(HWND window, double seconds) {
    Probe p;
    std::set<std::wstring> captions;
    const double end = nowMs() + seconds * 1000.0;
    double nextCaption = 0;
    while (nowMs() < end) {
        const double t0 = nowMs();
        DWORD_PTR result = 0;
        const LRESULT ok = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        const double waited = nowMs() - t0;
        if (!ok) {
            if (!IsWindow(window)) break;
            ++p.unanswered;
        } else {
            ++p.answers;
        }
        p.longest = std::max(p.longest, waited);
        if (t0 >= nextCaption) {
            wchar_t text[512] = {};
            InternalGetWindowText(window, text, 512);
            captions.insert(text);
            nextCaption = t0 + 100;
        }
        Sleep(2);
    }
    p.captions = captions.size();
    return p;
}

void printFigure(const char* figure, const std::string& keys, const std::vector<Probe>& runs) {
    std::vector<double> longest;
    size_t unanswered = 0, captions = 0;
    for (const Probe& p : runs) {
        longest.push_back(p.longest);
        unanswered += p.unanswered;
        captions = std::max(captions, p.captions);
    }
    const Summary s = summarise(longest);
    std::printf("responsive.%s %s longest_wait_median_ms=%.1f min_ms=%.1f max_ms=%.1f timeouts=%zu pictures=%zu runs=%zu\n",
                figure, keys.c_str(), s.median, s.min, s.max, unanswered, captions, runs.size());
    std::fflush(stdout);
}

// ---- the runs ----

Probe floorRun(double seconds) {
    bench::BareProgram bare(kFloorClass);
    if (!bare.started()) fail("could not start the bare program");
    if (!bare.window()) fail("the bare program shows no window");
    Sleep(500);
    Probe result = probe(bare.window(), seconds);
    bare.end();
    return result;
}

std::string settingsFor(const std::string& folder, bool transitions) {
    return "[Slideshow]\r\nslide=TRUE\r\ntimer=1500\r\n\r\n[Folder]\r\nfolder=" + folder +
           "\r\nsubfolders=FALSE\r\n\r\n[Formats]\r\njpg=TRUE\r\n\r\n[Transitions]\r\ntransitions=" +
           (transitions ? "TRUE" : "FALSE") +
           "\r\n\r\n[Window Position]\r\nleft=0\r\ntop=0\r\nright=1024\r\nbottom=768\r\n\r\n"
           "[Settings]\r\nsavesettings=FALSE\r\n";
}

Probe slideshowRun(const std::string& folder, bool transitions, double seconds) {
    test::TempDir dir("bench_responsive");
    test::Program vimora(dir.path());
    if (!vimora.copied()) fail("could not copy the program (set VIMORA_EXE)");
    test::writeText(dir.path("vimora.ini"), settingsFor(folder, transitions));
    if (!vimora.start("", true, 30000)) fail("the program did not start");
    HWND window = vimora.mainWindow();
    if (!window) fail("the program shows no main window");
    Sleep(500);
    Probe p = probe(window, seconds);
    vimora.close();
    if (vimora.waitExit(30000) != 0) fail("the program did not exit cleanly");
    return p;
}

// ---- the pictures ----

struct Fixtures {
    std::string base;
    std::string path(const std::string& relative) const { return test::joinPath(base, relative); }
};

// A photo's worth of detail: smooth colour across the frame with grain in every pixel, so that the
// decoder has as much to do as for a camera's picture (a smooth pattern decodes several times faster).
bool writePhotoLikeJpeg(const std::string& path, int w, int h) {
    Gdiplus::Bitmap bitmap(w, h, PixelFormat24bppRGB);
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData bits = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &bits) != Gdiplus::Ok) return false;
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(bits.Scan0) + std::ptrdiff_t(y) * bits.Stride;
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int((noise >> 24) & 63) - 32;
            const int base[3] = {40 + 160 * x / w, 60 + 120 * y / h, 200 - 150 * (x + y) / (w + h)};
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = uint8_t(std::clamp(base[c] + grain, 0, 255));
        }
    }
    bitmap.UnlockBits(&bits);
    return test::saveBitmap(bitmap, path, test::ImageFormat::Jpeg, 90);
}

void makeFixtures(const Fixtures& f) {
    const std::string marker = f.path(".complete");
    if (test::fileExists(marker)) return;
    test::removeTree(f.base);
    const double t0 = nowMs();
    const test::Pattern patterns[] = {
        test::Pattern::gradient(0x204080, 0xF0C020), test::Pattern::quadrants(0xC02020, 0x2060C0, 0x20A040, 0xE0E0E0),
        test::Pattern::checker(0x336699, 0xFFCC00, 24), test::Pattern::gradient(0x802040, 0x20F0C0, false)};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "\\pic" + std::to_string(i + 1) + ".jpg";
        if (!test::writeImage(f.path("with_large") + name, test::ImageFormat::Jpeg, 1200, 900, patterns[i]) ||
            !test::writeImage(f.path("small_only") + name, test::ImageFormat::Jpeg, 1200, 900, patterns[i]))
            fail("could not write the 1200 x 900 pictures");
    }
    if (!writePhotoLikeJpeg(f.path("with_large\\pic5.jpg"), 6000, 4000)) fail("could not write the 6000 x 4000 JPEG");
    test::writeText(marker, "");
    std::printf("responsive.fixtures generated_ms=%.0f\n", nowMs() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    double seconds = 20;
    Fixtures fixtures;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bare")) return runBareWindow();
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::max(1.0, std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) fixtures.base = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    }
    const bool large = only != "small", small = only != "large";
    if (fixtures.base.empty()) {
        const char* temp = std::getenv("TEMP");
        fixtures.base = test::joinPath(temp ? temp : ".", "vimora-responsive-bench");
    }
    test::ensureGdiplus();
    makeFixtures(fixtures);

    const std::string period = "interval_ms=1500 probe_s=" + std::to_string(int(seconds));
    std::printf("responsive.fixtures large_jpeg_kib=%.0f\n", double(test::fileSize(fixtures.path("with_large\\pic5.jpg"))) / 1024.0);
    std::vector<Probe> floor, on, off, smallOn, smallOff;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(floorRun(seconds));
        if (large) {
            on.push_back(slideshowRun(fixtures.path("with_large"), true, seconds));
            off.push_back(slideshowRun(fixtures.path("with_large"), false, seconds));
        }
        if (small) {
            smallOn.push_back(slideshowRun(fixtures.path("small_only"), true, seconds));
            smallOff.push_back(slideshowRun(fixtures.path("small_only"), false, seconds));
        }
    }
    printFigure("floor", "program=bare " + period, floor);
    if (large) {
        printFigure("slideshow", "transitions=on images=4x1200x900+6000x4000 " + period, on);
        printFigure("slideshow", "transitions=off images=4x1200x900+6000x4000 " + period, off);
    }
    if (small) {
        printFigure("slideshow", "transitions=on images=4x1200x900 " + period, smallOn);
        printFigure("slideshow", "transitions=off images=4x1200x900 " + period, smallOff);
    }
    return 0;
}
