// Figures for decoding ahead: the latency of a slideshow change to a 24-megapixel JPEG that was
// decoded ahead, from the slide tick to the new picture on the screen with transitions off,
// beside the floor of a change decoded on the spot (this program decodes the next file through the
// decoder's own call, for the size the window draws it at, and draws it into the same window) in
// the same run; and the peak working set while a 24 MP JPEG is shown with a 24 MP successor held
// ahead, beside the same floor holding one picture at a time and a bare program that starts GDI+,
// loads the file and draws it.
//
//   bench_ahead.exe [--runs N] [--folder PATH]    (default 7; medians of N runs after one warm-up)
//
// Each memory figure is taken in a fresh process: the bare floor is floor_show.exe (beside the
// program under test, or in $VIMORA_BENCH_FLOORS; without it, this program started again with
// --child bare does the same), the one-at-a-time floor and the viewer in this program started again
// with --child spot|ahead,
// and Vimora.exe itself ($VIMORA_EXE) for the whole program. The images are generated once under
// %TEMP%\vimora-ahead-bench (or PATH) and kept.
//
// Each figure is one line, "ahead.<figure> key=value ...", times in milliseconds, memory in MiB.
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/navigation.h"
#include "control/window_state.h"
#include "core/viewer.h"
#include "display/decoder.h"
#include "display/picture.h"
#include "display/wrap.h"
#include "resources/ids.h"
#include "support/harness.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

void printSummary(const char* figure, const std::string& keys, const Summary& s, const char* unit = "ms") {
    std::printf("ahead.%s %s median_%s=%.1f min_%s=%.1f max_%s=%.1f runs=%zu\n", figure, keys.c_str(), unit, s.median,
                unit, s.min, unit, s.max, s.runs);
    std::fflush(stdout);
}

void fail(const std::string& what) {
    std::printf("ahead.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

double peakWorkingSetMiB(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

template <typename Done>
bool pumpUntilQuick(Done done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= ms) return done();
        test::pumpMessages(0);
        Sleep(1);
    }
    return true;
}

// The window of the change figures and of the in-process memory figures: 1024 x 768 at (0, 0), no
// wrap, no status bar, no transitions; the slideshow runs with an interval that never comes (the
// ticks are sent by the figure) and no countdown, so every tick advances.
std::string settingsFor(const std::string& folder) {
    return "[Slideshow]\r\nslide=TRUE\r\ntimer=30000\r\ncountdown=FALSE\r\n\r\n[Folder]\r\nfolder=" + folder +
           "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Formats]\r\njpg=TRUE\r\n\r\n[Image]\r\nwrap=FALSE\r\n"
           "squeeze=TRUE\r\nshrink=TRUE\r\nstretch=FALSE\r\n\r\n[Transitions]\r\ntransitions=FALSE\r\n\r\n"
           "[Window Options]\r\nstatusbar=FALSE\r\nshowhide=FALSE\r\ntitle=TRUE\r\n\r\n[Window Position]\r\n"
           "left=0\r\ntop=0\r\nright=1024\r\nbottom=768\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n";
}

// The main window in this process on `folder`, once its first picture is shown.
struct InProcess {
    test::TempDir program{"bench_ahead"};
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;

    explicit InProcess(const std::string& folder) {
        test::MainWindowOptions options;
        options.programDirectory = program.path();
        options.settings = settingsFor(folder);
        options.settleMs = 0;
        options.waitForDecodes = false;
        window = std::make_unique<test::MainWindow>(options);
        v = window->viewer();
        if (!window->window() || !v) fail("no main window");
        if (!window->waitForDecodes(120000) || pictureEmpty(v->picture)) fail("the first picture was not shown");
        draw();
    }
    void draw() { RedrawWindow(window->window(), nullptr, nullptr, RDW_UPDATENOW); }
    // The slide tick, as the timer sends it.
    void tick() { SendMessageA(window->window(), WM_TIMER, TIMER_SLIDE, 0); }
};

// ---- the floor: decoded on the spot ----

// One change without a picture ahead: the file decoded here and now through the decoder's own call
// (the decoder thread makes each picture with it), for the plan the window draws at, then drawn
// where that plan puts it, into `dc`. `shown` must be empty: the caller lets the previous picture go
// first, so that there is one decoded picture at a time.
void decodeOnTheSpot(const char* path, const FitPlan& plan, HDC dc, Picture& shown) {
    DecodedPicture result;
    decodeFile(path, 0, result, true, &plan);
    if (!result.ok || pictureEmpty(result.picture)) fail(std::string("the floor could not decode ") + path);
    shown = std::move(result.picture);
    const Size drawn = plannedDrawSize(plan, naturalSize(shown));
    drawPictureAt(shown, dc, plan.area.left + (plan.area.width() - drawn.width) / 2,
                  plan.area.top + (plan.area.height() - drawn.height) / 2, drawn.width, drawn.height);
    GdiFlush();
}

// The window's plan as the viewer makes it for the next picture.
FitPlan planOf(const Viewer& viewer) {
    FitPlan plan;
    if (!fitPlanFor(viewer, windowPlaceOf(viewer), plan)) fail("the window has no plan");
    return plan;
}

const char* const kNames[] = {"a.jpg", "b.jpg", "c.jpg"};

// ---- slideshow change ----

void slideChange(const std::string& folder, const std::string& size, int runs) {
    std::vector<double> decoding, ahead;
    {
        InProcess p(folder);
        const FitPlan plan = planOf(*p.v);
        Picture shown;
        HDC dc = GetDC(p.window->window());
        for (int run = 0; run <= runs; ++run) {
            const std::string next = test::joinPath(folder, kNames[(run + 1) % 3]);
            // The viewer lets an old picture go on its decoder thread, outside the change.
            releasePicture(shown);
            const double t0 = nowMs();
            decodeOnTheSpot(next.c_str(), plan, dc, shown);
            const double t1 = nowMs();
            if (run > 0) decoding.push_back(t1 - t0);
        }
        ReleaseDC(p.window->window(), dc);
        releasePicture(shown);
    }
    {
        InProcess p(folder);
        for (int run = 0; run <= runs; ++run) {
            // The picture ahead is ready before the tick, as it is in a show of 1.5 s or more.
            if (!p.window->waitForDecodes(60000)) fail("the decode ahead did not end");
            if (!*pathHeldAhead(*p.v)) fail("nothing was held ahead");
            const std::string before = shownPath(*p.v);
            const double t0 = nowMs();
            p.tick();
            p.draw();
            const double t1 = nowMs();
            if (shownPath(*p.v) == before || pictureEmpty(p.v->picture)) fail("the tick did not change the picture");
            if (run > 0) ahead.push_back(t1 - t0);
        }
    }
    std::vector<double> load;
    for (int run = 0; run <= runs; ++run) {
        Picture picture;
        const double t0 = nowMs();
        loadPicture(picture, test::joinPath(folder, "a.jpg").c_str());
        const double t1 = nowMs();
        if (pictureEmpty(picture)) fail("loadPicture refused the JPEG");
        releasePicture(picture);
        if (run > 0) load.push_back(t1 - t0);
    }
    const std::string keys = "format=jpeg size=" + size + " window=1024x768 transitions=off";
    const Summary d = summarise(decoding), a = summarise(ahead);
    printSummary("slide_change", "mode=decode floor=on-the-spot " + keys, d);
    printSummary("slide_change", "mode=ahead " + keys, a);
    printSummary("load", keys, summarise(load));
    std::printf("ahead.slide_change_ratio ahead_over_decode=%.2f target=0.30\n", d.median > 0 ? a.median / d.median : 0);
    std::fflush(stdout);
}

// ---- peak working set ----

// A child: the bare floor. GDI+, one window, the file loaded and drawn fitted into 1024 x 768.
double bareChild(const std::string& image) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) fail("no GDI+");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BareShow";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "BareShow", "bare", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) fail("no bare window");
    test::pumpMessages(0);
    {
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, image.c_str(), -1, wide, MAX_PATH);
        Gdiplus::Image picture(wide);
        if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetWidth() == 0) fail("the bare load failed");
        const double scale = std::min(1024.0 / picture.GetWidth(), 768.0 / picture.GetHeight());
        const int w = int(picture.GetWidth() * scale), h = int(picture.GetHeight() * scale);
        HDC dc = GetDC(window);
        {
            Gdiplus::Graphics graphics(dc);
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            graphics.DrawImage(&picture, (1024 - w) / 2, (768 - h) / 2, w, h);
        }
        ReleaseDC(window, dc);
        test::pumpMessages(200);
    }
    DestroyWindow(window);
    Gdiplus::GdiplusShutdown(token);
    return peakWorkingSetMiB(GetCurrentProcess());
}

// A child: the floor of one picture at a time, fitted into a bare 1024 x 768 window: a decoded on
// the spot and drawn, then let go and b in its place.
double spotChild(const std::string& folder) {
    test::ensureGdiplus();
    FitPlan plan;
    plan.area = Rect{0, 0, 1024, 768};
    plan.squeeze = plan.shrink = true;
    HWND window = CreateWindowExA(0, "STATIC", "spot", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) fail("no window for the floor");
    test::pumpMessages(0);
    Picture shown;
    HDC dc = GetDC(window);
    for (const char* name : {"a.jpg", "b.jpg"}) {
        releasePicture(shown);
        decodeOnTheSpot(test::joinPath(folder, name).c_str(), plan, dc, shown);
    }
    ReleaseDC(window, dc);
    test::pumpMessages(200);
    releasePicture(shown);
    DestroyWindow(window);
    return peakWorkingSetMiB(GetCurrentProcess());
}

// A child: the viewer in this process showing a and holding b ahead; then one tick shows b from
// what was held and the next picture is held again.
double viewerChild(const std::string& folder) {
    test::ensureGdiplus();
    InProcess p(folder);
    if (!p.window->waitForDecodes(120000)) fail("the decode ahead did not end");
    if (!*pathHeldAhead(*p.v)) fail("nothing was held ahead");
    p.tick();
    if (!p.window->waitForDecodes(120000)) fail("the tick's decodes did not end");
    p.draw();
    test::pumpMessages(200);
    return peakWorkingSetMiB(GetCurrentProcess());
}

// floor_show.exe, where the benchmarks keep their floors; empty when there is none.
std::string floorProgram() {
    char buffer[1024] = {};
    DWORD n = GetEnvironmentVariableA("VIMORA_BENCH_FLOORS", buffer, sizeof buffer);
    std::string floors = n > 0 && n < sizeof buffer ? bench::fromUnixPath(buffer) : std::string();
    if (floors.empty()) {
        const std::string exe = test::programUnderTest();
        const size_t slash = exe.find_last_of('\\');
        floors = slash == std::string::npos ? std::string() : exe.substr(0, slash);
    }
    const std::string path = test::joinPath(floors, "floor_show.exe");
    return test::fileExists(path) ? path : std::string();
}

// Starts the command `line`; fails the benchmark, naming `what`, when it cannot. The caller owns
// the process handle (the thread handle is closed here).
PROCESS_INFORMATION startProcess(const std::string& line, const char* what) {
    std::vector<char> mutableLine(line.begin(), line.end());
    mutableLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        fail(std::string("could not start ") + what);
    CloseHandle(info.hThread);
    return info;
}

// The floor program on the image in a 1024 x 768 client: its peak once it has drawn the picture
// and waits for input.
double floorPeak(const std::string& floor, const std::string& image) {
    std::string line = "\"" + floor + "\" \"" + image + "\" 1024 768";
    PROCESS_INFORMATION info = startProcess(line, "the floor program");
    // Its window is painted before its message loop first waits.
    WaitForInputIdle(info.hProcess, 120000);
    Sleep(300);
    const double peak = peakWorkingSetMiB(info.hProcess);
    struct Search {
        DWORD process;
        HWND found;
    } search{info.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            Search* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != s->process) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    if (peak <= 0) fail("no memory figure for the floor program");
    return peak;
}

std::string selfPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

// Runs this program as a child in `mode` on `target` and reads the figure it writes.
double childPeak(const std::string& mode, const std::string& target) {
    test::TempDir dir("bench_ahead_child");
    const std::string out = dir.path("peak.txt");
    std::string line = "\"" + selfPath() + "\" --child " + mode + " \"" + target + "\" \"" + out + "\"";
    PROCESS_INFORMATION info = startProcess(line, "a child");
    DWORD waited = WaitForSingleObject(info.hProcess, 300000);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    if (waited != WAIT_OBJECT_0 || code != 0) fail("the " + mode + " child failed");
    const double peak = std::atof(test::readText(out).c_str());
    if (peak <= 0) fail("the " + mode + " child wrote no figure");
    return peak;
}

// The whole program on the folder: its first picture and the one ahead, one Next (shown from what
// was held) and the picture after it held again; its peak working set then.
double programPeak(const std::string& folder) {
    test::TempDir dir("bench_ahead_program");
    test::Program vimora(dir.path());
    if (!vimora.copied()) fail("could not copy the program (set VIMORA_EXE)");
    test::writeText(dir.path("vimora.ini"), settingsFor(folder));
    if (!vimora.start("", true, 120000)) fail("the program did not start");
    if (!vimora.waitForDecodes(120000)) fail("the program's first decodes did not end");
    if (!vimora.sendCommand(CMD_NEXT, 120000)) fail("the program did not take Next");
    Sleep(300);
    const double peak = peakWorkingSetMiB(vimora.process());
    vimora.close();
    vimora.waitExit(30000);
    return peak;
}

void peakMemory(const std::string& folder, const std::string& size, int runs) {
    const std::string image = test::joinPath(folder, "a.jpg");
    const std::string floor = floorProgram();
    std::vector<double> bare, spot, ahead, program;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(floor.empty() ? childPeak("bare", image) : floorPeak(floor, image));
        spot.push_back(childPeak("spot", folder));
        ahead.push_back(childPeak("ahead", folder));
        program.push_back(programPeak(folder));
    }
    const std::string keys = "images=jpeg-" + size + " window=1024x768";
    const Summary b = summarise(bare), o = summarise(spot), a = summarise(ahead), p = summarise(program);
    printSummary("peak_working_set", std::string("mode=bare floor=") + (floor.empty() ? "child" : "floor_show") + " " + keys, b,
                 "mib");
    printSummary("peak_working_set", "mode=on-the-spot floor=one-picture " + keys, o, "mib");
    printSummary("peak_working_set", "mode=viewer-ahead " + keys, a, "mib");
    printSummary("peak_working_set", "mode=program-ahead " + keys, p, "mib");
    if (b.median > 0)
        std::printf("ahead.peak_ratio ahead_over_bare=%.2f spot_over_bare=%.2f program_over_bare=%.2f target=2.10\n",
                    a.median / b.median, o.median / b.median, p.median / b.median);
    std::fflush(stdout);
}

const int kWidth = 6000, kHeight = 4000;

// Three different 24 MP JPEGs, so that every tick shows a new one; made once and kept.
std::string makeFixtures(const std::string& base) {
    const std::string folder = test::joinPath(base, "jpeg");
    const std::string marker = test::joinPath(base, ".complete");
    if (test::fileExists(marker)) return folder;
    test::removeTree(base);
    const double t0 = nowMs();
    const test::Pattern patterns[] = {test::Pattern::gradient(0x204080, 0xF0C020),
                                      test::Pattern::quadrants(0xC02020, 0x2060C0, 0x20A040, 0xE0E0E0),
                                      test::Pattern::gradient(0x80F040, 0x402080, false)};
    for (int i = 0; i < 3; ++i)
        if (!test::writeImage(test::joinPath(folder, kNames[i]), test::ImageFormat::Jpeg, kWidth, kHeight, patterns[i]))
            fail("could not write the large JPEGs");
    test::writeText(marker, "");
    std::printf("ahead.fixtures generated_ms=%.0f\n", nowMs() - t0);
    return folder;
}

int runChild(const std::string& mode, const std::string& target, const std::string& out) {
    double peak = 0;
    if (mode == "bare")
        peak = bareChild(target);
    else if (mode == "spot")
        peak = spotChild(target);
    else if (mode == "ahead")
        peak = viewerChild(target);
    else
        fail("unknown child mode " + mode);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f\n", peak);
    return test::writeText(out, text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && !std::strcmp(argv[1], "--child")) return runChild(argv[2], argv[3], argv[4]);
    int runs = 7;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) base = argv[++i];
    }
    if (base.empty()) {
        const char* temp = std::getenv("TEMP");
        base = test::joinPath(temp ? temp : ".", "vimora-ahead-bench");
    }
    test::ensureGdiplus();
    const std::string folder = makeFixtures(base);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    slideChange(folder, size, runs);
    peakMemory(folder, size, std::max(1, std::min(runs, 3)));
    return 0;
}
