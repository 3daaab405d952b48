// Figures for animations: the whole program plays an animated GIF and an animated WebP (400 x 300,
// eight frames of one colour each, delays from 20 to 100 ms, for ever), and a 1600 x 1200 GIF of
// the same frames drawn reduced in a 640 x 480 window, then a slideshow of the three, and this
// program, from a
// second process, reads the colour at the picture's centre off the screen as fast as it can, so
// each frame's time on the screen is measured where it is presented; meanwhile a thread sends
// WM_NULL to the window every 2 ms for the longest wait for an answer. The floor: the same
// measurement of a bare program built the same way (this one, started with --bare) that paints
// the same colours from a timer at the same delays.
//
//   bench_animation.exe [--runs N] [--seconds S]      (default 3 runs of 8 s each)
//
// Each figure is one line, "animation.<program> key=value ...", times in milliseconds: the frames
// measured, the median and the largest difference between a frame's time on the screen and its
// delay, the frames off by more than 10 ms, frames out of order, and the longest wait for an
// answer. The first frame seen and the last are left out (their start or end is not seen).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "resources/ids.h"
#include "support/harness.h"
#include "support/image_bytes.h"
#include "bench_kit.h"

namespace {

using bench::nowMs;

// The frames: colours (0xRRGGBB, exact in a GIF palette and a lossless WebP) and delays.
const uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080};
const uint32_t kDelays[] = {40, 60, 100, 30, 50, 70, 20, 90};
constexpr int kFrames = 8;
constexpr int kWidth = 400, kHeight = 300;
constexpr int kLargeWidth = 1600, kLargeHeight = 1200;
constexpr char kFloorClass[] = "VimoraAnimationFloor";

void fail(const std::string& what) {
    std::printf("animation.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

int frameOf(uint32_t rgb) {
    for (int i = 0; i < kFrames; ++i)
        if (kColours[i] == rgb) return i;
    return -1;
}

// ---- the floor: a bare window painting the colours from a timer ----

int floorFrame = 0;
double floorDue = 0;

LRESULT CALLBACK floorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        const uint32_t c = kColours[floorFrame];
        HBRUSH brush = CreateSolidBrush(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        RECT r = {0, 0, kWidth, kHeight};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_TIMER: {
        // The same clock work as the program's: each frame from when the one before was due.
        const double now = nowMs();
        if (now + 0.5 < floorDue) {
            SetTimer(window, 1, UINT(std::max(1.0, floorDue - now + 0.5)), nullptr);
            return 0;
        }
        floorFrame = (floorFrame + 1) % kFrames;
        floorDue += kDelays[floorFrame];
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        SetTimer(window, 1, UINT(std::max(1.0, floorDue - nowMs() + 0.5)), nullptr);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int runBareWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = floorProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kFloorClass;
    RegisterClassA(&wc);
    RECT r = {0, 0, kWidth, kHeight};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, kFloorClass, "floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    floorDue = nowMs() + kDelays[0];
    SetTimer(window, 1, kDelays[0], nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// ---- the measurement ----

struct Run {
    std::vector<double> error;  // each whole frame's time on the screen less its delay
    size_t outOfOrder = 0;
    double longestWait = 0;
    size_t unanswered = 0;
};

// Reads the colour at the window's client centre off the screen for `seconds`, every change with
// its time, while another thread times WM_NULL answers.
Run measure(HWND window, double seconds) {
    Run run;
    std::atomic<bool> done{false};
    std::thread answers([&] {
        while (!done.load()) {
            const double t0 = nowMs();
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) ++run.unanswered;
            run.longestWait = std::max(run.longestWait, nowMs() - t0);
            Sleep(2);
        }
    });
    RECT client = {};
    GetClientRect(window, &client);
    POINT centre = {kWidth / 2, kHeight / 2};
    if (client.right < kWidth || client.bottom < kHeight) centre = POINT{client.right / 2, client.bottom / 2};
    ClientToScreen(window, &centre);
    HDC screen = GetDC(nullptr);
    struct Change {
        double t;
        int frame;
    };
    std::vector<Change> changes;
    int last = -2;
    const double end = nowMs() + seconds * 1000.0;
    while (nowMs() < end) {
        const COLORREF c = GetPixel(screen, centre.x, centre.y);
        const double t = nowMs();
        const uint32_t rgb = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        const int frame = frameOf(rgb);
        if (frame != last) {
            changes.push_back({t, frame});
            last = frame;
        }
    }
    ReleaseDC(nullptr, screen);
    done.store(true);
    answers.join();
    // Whole frames only: from the second change on, each up to the next.
    for (size_t i = 1; i + 1 < changes.size(); ++i) {
        const int f = changes[i].frame;
        if (f < 0) continue;
        if (changes[i + 1].frame != (f + 1) % kFrames) ++run.outOfOrder;
        run.error.push_back(changes[i + 1].t - changes[i].t - double(kDelays[f]));
    }
    return run;
}

void printFigure(const char* program, const std::vector<Run>& runs, double seconds) {
    std::vector<double> absolute;
    size_t outOfOrder = 0, unanswered = 0, over = 0;
    double worst = 0, longestWait = 0;
    for (const Run& r : runs) {
        for (double e : r.error) {
            absolute.push_back(std::fabs(e));
            worst = std::max(worst, std::fabs(e));
            if (std::fabs(e) > 10) ++over;
        }
        outOfOrder += r.outOfOrder;
        unanswered += r.unanswered;
        longestWait = std::max(longestWait, r.longestWait);
    }
    const bench::Summary s = bench::summarise(absolute);
    std::printf("animation.%s frames=%zu delay_error_median_ms=%.1f delay_error_max_ms=%.1f frames_off_10ms=%zu "
                "out_of_order=%zu longest_wait_ms=%.1f timeouts=%zu runs=%zu seconds=%.0f\n",
                program, absolute.size(), s.median, worst, over, outOfOrder, longestWait, unanswered, runs.size(), seconds);
    std::fflush(stdout);
}

Run floorRun(double seconds) {
    bench::BareProgram bare(kFloorClass);
    if (!bare.started()) fail("could not start the bare program");
    if (!bare.window()) fail("the bare program shows no window");
    Sleep(500);
    Run result = measure(bare.window(), seconds);
    bare.end();
    return result;
}

// The program on `file`, or with `folder` set on a slideshow of the folder at `interval` ms.
Run programRun(const std::string& file, double seconds, bool wrap = true, const std::string& folder = "",
               int interval = 0) {
    test::TempDir dir("bench_animation");
    test::Program vimora(dir.path());
    if (!vimora.copied()) fail("could not copy the program (set VIMORA_EXE)");
    const std::string slideshow = folder.empty() ? "slide=FALSE"
                                                 : "slide=TRUE\r\ntimer=" + std::to_string(interval) +
                                                       "\r\n\r\n[Folder]\r\nfolder=" + folder + "\r\nsubfolders=FALSE";
    test::writeText(dir.path("vimora.ini"),
                    "[Slideshow]\r\n" + slideshow + "\r\n\r\n[Formats]\r\ngif=TRUE\r\nwebp=TRUE\r\n\r\n[Image]\r\nwrap=" +
                        std::string(wrap ? "TRUE" : "FALSE") + "\r\n\r\n[Transitions]\r\n"
                    "transitions=FALSE\r\n\r\n[Window Options]\r\nstatusbar=FALSE\r\n\r\n[Window Position]\r\nleft=0\r\n"
                    "top=0\r\nright=640\r\nbottom=480\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n");
    if (!vimora.start(folder.empty() ? "\"" + file + "\"" : "", true, 30000)) fail("the program did not start");
    HWND window = vimora.mainWindow();
    if (!window) fail("the program shows no main window");
    Sleep(500);
    Run r = measure(window, seconds);
    vimora.close();
    if (vimora.waitExit(30000) != 0) fail("the program did not exit cleanly");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    double seconds = 8;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bare")) return runBareWindow();
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::max(1.0, std::atof(argv[++i]));
    }
    test::TempDir fixtures("bench_animation_files");
    std::vector<bytes::GifFrame> gif, large;
    std::vector<bytes::WebpFrame> webp;
    std::vector<uint32_t> palette(kColours, kColours + kFrames);
    for (int i = 0; i < kFrames; ++i) {
        bytes::GifFrame f;
        f.w = kWidth;
        f.h = kHeight;
        f.indexes.assign(size_t(kWidth) * kHeight, uint8_t(i));
        f.delay = kDelays[i] / 10;
        gif.push_back(f);
        f.w = kLargeWidth;
        f.h = kLargeHeight;
        f.indexes.assign(size_t(kLargeWidth) * kLargeHeight, uint8_t(i));
        large.push_back(f);
        webp.push_back({0, 0, kWidth, kHeight, 0xFF000000u | kColours[i], kDelays[i], false, false});
    }
    const std::string gifPath = fixtures.path("eight.gif"), webpPath = fixtures.path("eight.webp");
    const std::string largePath = fixtures.path("large.gif");
    if (!test::writeFile(gifPath, bytes::gifAnimation(kWidth, kHeight, palette, gif, 0)) ||
        !test::writeFile(largePath, bytes::gifAnimation(kLargeWidth, kLargeHeight, palette, large, 0)) ||
        !test::writeFile(webpPath, bytes::webpAnimation(kWidth, kHeight, 0, webp)))
        fail("could not write the animations");

    std::vector<Run> floor, gifRuns, webpRuns, largeRuns, slideshowRuns;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(floorRun(seconds));
        gifRuns.push_back(programRun(gifPath, seconds));
        webpRuns.push_back(programRun(webpPath, seconds));
        largeRuns.push_back(programRun(largePath, seconds, false));
        slideshowRuns.push_back(programRun("", seconds, true, fixtures.path(), 1500));
    }
    printFigure("floor", floor, seconds);
    printFigure("gif", gifRuns, seconds);
    printFigure("webp", webpRuns, seconds);
    printFigure("gif_1600x1200_reduced", largeRuns, seconds);
    // A slideshow of the three, a new one every 1.5 s: the answers throughout (the frame times
    // there include the changes of picture, so only the waits are given).
    double longest = 0;
    size_t unanswered = 0;
    for (const Run& r : slideshowRuns) {
        longest = std::max(longest, r.longestWait);
        unanswered += r.unanswered;
    }
    std::printf("animation.slideshow interval_ms=1500 pictures=3 longest_wait_ms=%.1f timeouts=%zu runs=%zu seconds=%.0f\n",
                longest, unanswered, slideshowRuns.size(), seconds);
    return 0;
}
