// Whole-process start-up figures: from CreateProcess to the picture's first pixels on screen.
//   first_picture  a 6000 x 4000 JPEG named on the command line
//   startup        a folder holding one 64 x 48 JPEG named on the command line
//   first_picture_webp, first_picture_jxl   a 6000 x 4000 WebP and JPEG XL named on the command
//                  line (made by tools/kind_fixtures.sh, found through VIMORA_KIND_FIXTURES)
// Each next to its floor, floor_show.exe: a bare program that starts GDI+, loads the picture, opens
// one window and draws it there, started and watched the same way in the same run (the two
// alternate, run by run, so that a busy machine weighs on both alike). The WebP and JPEG XL
// figures' floors, floor_webp_show.exe and floor_jxl_show.exe, decode with the same library as
// Vimora (threads on) and draw the pixels with one StretchDIBits.
//
//   bench_startup.exe [--runs N] [--folder PATH] [--only FIGURE] [--against OTHER_VIMORA_EXE]
//   bench_startup.exe --picture PATH [--name NAME] [--runs N]   (Vimora alone, first pixels and peak
//     working set per run: the peer-viewer comparison of tools/bench_feh.sh, with --all-marks every
//     start-up mark of each run beside them; with --full-decode, the
//     time of one whole-picture decode by our decoders in this process instead, and with
//     --reduce-to WxH that decode reduced band by band to that size as it comes)
//   bench_startup.exe --picture PATH --name NAME --floor FLOOR_EXE [--floor-input PATH] [--runs N]
//     (that picture against a floor of its own kind, alternately, as the figures below: the floor is
//     started with "FLOOR_INPUT CLIENT_WIDTH CLIENT_HEIGHT", FLOOR_INPUT the picture when not given)
//     (default 7 runs; medians of N runs, after a warm-up; FIGURE: one of the names below; another
//     build of the program, when given, runs in every round too, as "program=against")
//
// Vimora runs from a copy in a temp folder with no settings file, as on a first start (the file
// it writes at exit is removed before the next run), and in the "_returning" figure with the file
// the run before it left. The first pixels are seen from this process:
// the window's client area is sampled until one of a few points inside the fitted picture shows
// the picture's colour. Vimora also writes its own start-up marks (VIMORA_STARTUP_LOG); their
// medians, from process start, follow each figure as "startup.stage" lines.
//
// Figures: "startup.<figure> program=<vimora|floor> median_ms=... min_ms=... max_ms=... runs=N"
// and "startup.<figure> ratio=<vimora median / floor median>".
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "display/file_copy.h"
#include "display/picture.h"
#include "image/decode.h"
#include "support/harness.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

void fail(const std::string& what) {
    std::printf("startup.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

std::string environment(const char* name) {
    char buffer[1024] = {};
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string();
}

// ---- the fixtures ----

// The pictures' colour, far from the black of an empty window, the greys of a frame and a status
// bar and the white of a fresh surface; a little noise keeps the large JPEG as costly to decode
// as a photograph of its size.
constexpr uint32_t kPictureColour = 0xD040B0;
constexpr int kNoise = 24;      // pixel values vary by up to this much around the colour
constexpr int kTolerance = 56;  // what a sample may differ from the colour (noise, JPEG, scaling)

bool writeNoisyJpeg(const std::string& path, int w, int h) {
    Gdiplus::Bitmap bitmap(w, h, PixelFormat24bppRGB);
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return false;
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const int base = int((kPictureColour >> (8 * c)) & 0xFF);  // B, G, R in memory order
                const int v = base + int((seed >> 24) % (2 * kNoise + 1)) - kNoise;
                row[3 * x + c] = uint8_t(std::min(255, std::max(0, v)));
            }
        }
    }
    bitmap.UnlockBits(&data);
    return test::saveBitmap(bitmap, path, test::ImageFormat::Jpeg, 90);
}

struct Fixture {
    const char* figure;
    const char* description;
    int width, height;
    std::string picture;  // the file
    std::string opened;   // what Vimora's command line names
};

// Made once under %TEMP%\vimora-startup-bench (or --folder PATH) and kept; a marker says they are whole.
void makeFixtures(const std::string& base, Fixture& large, Fixture& small) {
    large.picture = test::joinPath(base, "large\\photo.jpg");
    large.opened = large.picture;
    small.picture = test::joinPath(base, "small\\tiny.jpg");
    small.opened = test::joinPath(base, "small");
    const std::string marker = test::joinPath(base, ".complete");
    if (test::fileExists(marker)) return;
    test::removeTree(base);
    if (!test::makeFolders(test::joinPath(base, "large")) || !test::makeFolders(test::joinPath(base, "small")))
        fail("could not make the fixture folders under " + base);
    const double t0 = nowMs();
    if (!writeNoisyJpeg(large.picture, large.width, large.height)) fail("could not write the large JPEG");
    if (!writeNoisyJpeg(small.picture, small.width, small.height)) fail("could not write the small JPEG");
    test::writeText(marker, "");
    std::printf("startup.fixtures generated_ms=%.0f large_bytes=%lld\n", nowMs() - t0,
                static_cast<long long>(test::fileSize(large.picture)));
    std::fflush(stdout);
}

// ---- watching a process for its first pixels ----

struct WindowSearch {
    DWORD processId;
    const char* className;  // the floor's window; null: Vimora's main dialog (owned by its "Vimora" window)
    HWND found;
};

BOOL CALLBACK findProcessWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->processId) return TRUE;
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    bool match;
    if (search->className) {
        match = std::strcmp(name, search->className) == 0;
    } else {
        char owner[64] = {};
        HWND ownerWindow = GetWindow(window, GW_OWNER);
        if (ownerWindow) GetClassNameA(ownerWindow, owner, sizeof owner);
        match = std::strcmp(name, "#32770") == 0 && std::strcmp(owner, "Vimora") == 0;
    }
    if (!match) return TRUE;
    search->found = window;
    return FALSE;
}

HWND findWindowOf(DWORD processId, const char* className) {
    WindowSearch search{processId, className, nullptr};
    EnumWindows(findProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The part of the client area a picture is drawn into: above a status bar, when there is one.
RECT pictureArea(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    HWND bar = FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr);
    if (bar && IsWindowVisible(bar)) {
        RECT r = {};
        GetWindowRect(bar, &r);
        client.bottom -= r.bottom - r.top;
    }
    return client;
}

bool closeTo(COLORREF seen, uint32_t rgb) {
    if (seen == CLR_INVALID) return false;
    const int r = GetRValue(seen), g = GetGValue(seen), b = GetBValue(seen);
    return std::abs(r - int((rgb >> 16) & 0xFF)) <= kTolerance && std::abs(g - int((rgb >> 8) & 0xFF)) <= kTolerance &&
           std::abs(b - int(rgb & 0xFF)) <= kTolerance;
}

// A copy of what the screen shows of a window's client rectangle, 32 bpp, top row first.
class Capture {
public:
    Capture() : dc_(CreateCompatibleDC(nullptr)) {}
    ~Capture() {
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The pixels of `area` (client coordinates); null when they could not be copied.
    const uint32_t* take(HWND window, const RECT& area) {
        const int w = area.right - area.left, h = area.bottom - area.top;
        if (w <= 0 || h <= 0 || !dc_) return nullptr;
        if (w != width_ || h != height_) {
            if (bitmap_) DeleteObject(bitmap_);
            BITMAPINFO info = bench::topDown32(w, h);
            void* bits = nullptr;
            bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (!bitmap_) return nullptr;
            SelectObject(dc_, bitmap_);
            bits_ = static_cast<uint32_t*>(bits);
            width_ = w;
            height_ = h;
        }
        HDC source = GetDC(window);
        if (!source) return nullptr;
        const BOOL copied = BitBlt(dc_, 0, 0, w, h, source, area.left, area.top, SRCCOPY);
        ReleaseDC(window, source);
        GdiFlush();
        return copied ? bits_ : nullptr;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

// True when a few pixels of the picture area show the picture's colour: a transition's first
// lines count as much as a whole picture.
bool pictureOnScreen(HWND window, Capture& capture) {
    if (!IsWindowVisible(window)) return false;
    const RECT area = pictureArea(window);
    const uint32_t* pixels = capture.take(window, area);
    if (!pixels) return false;
    const size_t n = size_t(capture.width()) * size_t(capture.height());
    int matching = 0;
    for (size_t i = 0; i < n; ++i)
        if (closeTo(RGB((pixels[i] >> 16) & 0xFF, (pixels[i] >> 8) & 0xFF, pixels[i] & 0xFF), kPictureColour) &&
            ++matching >= 8)
            return true;
    return false;
}

struct Started {
    HANDLE process = nullptr;
    DWORD processId = 0;
};

Started startProcess(const std::string& exe, const std::string& arguments, const std::string& directory) {
    std::string line = "\"" + exe + "\" " + arguments;
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    Started s;
    if (!CreateProcessA(exe.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                        &info))
        return s;
    CloseHandle(info.hThread);
    s.process = info.hProcess;
    s.processId = info.dwProcessId;
    return s;
}

struct Seen {
    double firstPixelsMs = 0;
    RECT area = {};  // the picture area of the window once the picture showed
    double peakMiB = 0;  // the process's peak working set once the picture showed
};

double peakWorkingSetMiB(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// The LGPL codec DLLs beside the program's copy, as it ships (the HEIC decoder loads them from there).
void copyCodecDlls(const test::TempDir& dir) {
    const std::string exe = test::programUnderTest();
    const size_t slash = exe.find_last_of('\\');
    if (slash == std::string::npos) return;
    for (const char* dll : {"libheif.dll", "libde265.dll"})
        CopyFileA((exe.substr(0, slash + 1) + dll).c_str(), dir.path(dll).c_str(), FALSE);
}

// From just before CreateProcess to the first pixels; then the window is closed and the process
// awaited (killed, and the figure refused, when it does not end).
Seen watch(const std::string& exe, const std::string& arguments, const std::string& directory, const char* className,
           const Fixture& f, const char* who) {
    const double t0 = nowMs();
    Started s = startProcess(exe, arguments, directory);
    if (!s.process) fail(std::string("could not start ") + who);
    HWND window = nullptr;
    Capture capture;
    Seen seen;
    for (;;) {
        if (nowMs() - t0 > 60000 || WaitForSingleObject(s.process, 0) == WAIT_OBJECT_0) {
            TerminateProcess(s.process, 255);
            fail(std::string(who) + " showed no picture (" + f.figure + ")");
        }
        if (!window) window = findWindowOf(s.processId, className);
        if (window && pictureOnScreen(window, capture)) {
            seen.firstPixelsMs = nowMs() - t0;
            seen.area = pictureArea(window);
            break;
        }
        Sleep(1);
    }
    // What the process holds once its picture is on screen, after the decode and the reduction
    // (and any decode again the first paint asked for) had their time.
    Sleep(300);
    seen.peakMiB = peakWorkingSetMiB(s.process);
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(s.process, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(s.process, 255);
        fail(std::string(who) + " did not end after its window was closed");
    }
    CloseHandle(s.process);
    return seen;
}

// ---- Vimora's own marks ----

// "<name> <ticks> <ticks per second>" lines, times of the performance counter, which every
// process of the system shares.
std::vector<std::pair<std::string, double>> readMarks(const std::string& path, double t0) {
    std::vector<std::pair<std::string, double>> marks;
    const std::string text = test::readText(path);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        char name[64] = {};
        long long ticks = 0, frequency = 0;
        if (std::sscanf(line.c_str(), "%63s %lld %lld", name, &ticks, &frequency) == 3 && frequency > 0)
            marks.emplace_back(name, double(ticks) * 1000.0 / double(frequency) - t0);
    }
    return marks;
}

struct Figure {
    std::vector<double> vimora, floor, against;
    std::vector<std::string> stageOrder;
    std::map<std::string, std::vector<double>> stages;
};

// One figure: Vimora with `options` before the path on its command line, against the floor.
// `against`, when given, is another build of Vimora.exe run the same way in each round, for
// comparing two builds on a busy machine. With `returning`, each run finds the settings file the
// one before it left (the warm-up writes the first), as every start after the first one does.
void runFigure(const Fixture& f, const std::string& name, const std::string& options, bool returning,
               const std::string& floorExe, const std::string& against, int runs) {
    test::TempDir dir("bench_startup");
    test::Program vimora(dir.path());
    if (!vimora.copied()) fail("could not copy the program (set VIMORA_EXE)");
    test::TempDir otherDir("bench_startup_other");
    const std::string otherExe = otherDir.path("Vimora.exe");
    if (!against.empty() && !CopyFileA(against.c_str(), otherExe.c_str(), FALSE)) fail("could not copy " + against);
    const std::string settings = dir.path("vimora.ini");
    const std::string log = dir.path("startup.log");
    const std::string vimoraArguments = (options.empty() ? "" : options + " ") + "\"" + f.opened + "\"";

    Figure figure;
    RECT area = {};
    for (int run = 0; run <= runs; ++run) {  // run 0 warms up and measures the window for the floor
        if (!returning || run == 0) DeleteFileA(settings.c_str());
        DeleteFileA(log.c_str());
        SetEnvironmentVariableA("VIMORA_STARTUP_LOG", log.c_str());
        const double t0 = nowMs();
        Seen ours = watch(vimora.exePath(), vimoraArguments, dir.path(), nullptr, f, "Vimora");
        SetEnvironmentVariableA("VIMORA_STARTUP_LOG", nullptr);
        if (run == 0) area = ours.area;
        const int fw = area.right - area.left, fh = area.bottom - area.top;
        const std::string floorArguments = "\"" + f.picture + "\" " + std::to_string(fw) + " " + std::to_string(fh);
        Seen bare = watch(floorExe, floorArguments, dir.path(), "VimoraFloor", f, "the floor");
        Seen other;
        if (!against.empty()) {
            if (!returning || run == 0) DeleteFileA(otherDir.path("vimora.ini").c_str());
            other = watch(otherExe, vimoraArguments, otherDir.path(), nullptr, f, "the other Vimora");
        }
        if (run == 0) continue;
        if (!against.empty()) figure.against.push_back(other.firstPixelsMs);
        figure.vimora.push_back(ours.firstPixelsMs);
        figure.floor.push_back(bare.firstPixelsMs);
        for (const auto& mark : readMarks(log, t0)) {
            if (!figure.stages.count(mark.first)) figure.stageOrder.push_back(mark.first);
            figure.stages[mark.first].push_back(mark.second);
        }
        figure.stages["first_pixels_seen"].push_back(ours.firstPixelsMs);
    }
    DeleteFileA(settings.c_str());

    const Summary ours = summarise(figure.vimora), bare = summarise(figure.floor);
    const char* figureName = name.c_str();
    const std::string keys = std::string("picture=") + f.description + " options=" + (options.empty() ? "none" : options) +
                             " settings=" + (returning ? "kept" : "none") + " window=" +
                             std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top);
    for (const auto& [who, s] : {std::make_pair("vimora", ours), std::make_pair("floor", bare)})
        std::printf("startup.%s program=%s %s median_ms=%.1f min_ms=%.1f max_ms=%.1f runs=%zu\n", figureName, who,
                    keys.c_str(), s.median, s.min, s.max, s.runs);
    if (!against.empty()) {
        const Summary other = summarise(figure.against);
        std::printf("startup.%s program=against %s median_ms=%.1f min_ms=%.1f max_ms=%.1f runs=%zu\n", figureName,
                    keys.c_str(), other.median, other.min, other.max, other.runs);
    }
    std::printf("startup.%s ratio=%.2f\n", figureName, bare.median > 0 ? ours.median / bare.median : 0.0);
    figure.stageOrder.push_back("first_pixels_seen");
    for (const std::string& name : figure.stageOrder) {
        const Summary s = summarise(figure.stages[name]);
        std::printf("startup.stage figure=%s stage=%s median_ms=%.1f min_ms=%.1f max_ms=%.1f runs=%zu\n", figureName,
                    name.c_str(), s.median, s.min, s.max, s.runs);
    }
    std::fflush(stdout);
}

// Vimora alone on a picture made elsewhere (the peer-viewer comparison, tools/bench_feh.sh, which
// alternates it run by run with the peer): one line per run, "startup.<name> program=vimora
// first_pixels_ms=... peak_mib=...". The picture must show kPictureColour.
void runPicture(const std::string& picture, const std::string& name, int runs, bool allMarks) {
    test::TempDir dir("bench_startup_picture");
    test::Program vimora(dir.path());
    if (!vimora.copied()) fail("could not copy the program (set VIMORA_EXE)");
    copyCodecDlls(dir);
    Fixture f{name.c_str(), "given", 0, 0, picture, picture};
    const std::string settings = dir.path("vimora.ini");
    for (int run = 0; run < runs; ++run) {
        // A first start's settings, but for the formats: PNG and BMP are off by default.
        test::writeText(settings, "[Vimora]\r\nversion=1.95\r\n\r\n[Formats]\r\nbmp=TRUE\r\njpg=TRUE\r\npng=TRUE\r\n");
        const std::string log = dir.path("startup.log");
        DeleteFileA(log.c_str());
        SetEnvironmentVariableA("VIMORA_STARTUP_LOG", log.c_str());
        const double t0 = nowMs();
        Seen seen = watch(vimora.exePath(), "-notransitions \"" + picture + "\"", dir.path(), nullptr, f, "Vimora");
        SetEnvironmentVariableA("VIMORA_STARTUP_LOG", nullptr);
        std::string stages;
        for (const auto& mark : readMarks(log, t0))
            if (allMarks || mark.first == "entry" || mark.first == "first_show" || mark.first == "window_shown" ||
                mark.first == "picture_painted" || mark.first.compare(0, 6, "early_") == 0)
                stages += " " + mark.first + "_ms=" + std::to_string(int(mark.second + 0.5));
        std::printf("startup.%s program=vimora first_pixels_ms=%.1f peak_mib=%.1f window=%ldx%ld%s\n", name.c_str(),
                    seen.firstPixelsMs, seen.peakMiB, seen.area.right - seen.area.left, seen.area.bottom - seen.area.top,
                    stages.c_str());
        std::fflush(stdout);
    }
    DeleteFileA(settings.c_str());
}

// The floor of the large pictures' figures: one decode of the whole picture at full size by our own
// decoders, in this process, from a copy already in memory.
void runFullDecode(const std::string& picture, const std::string& name, int runs, int reduceW, int reduceH) {
    ComPtr<FileCopy> copy(copyWholeFile(picture.c_str(), kMaxPictureFileBytes));
    if (!copy) fail("could not read " + picture);
    for (int run = 0; run < runs; ++run) {
        DecodedImage out;
        DecodeRequest request;
        if (reduceW > 0 && reduceH > 0) {
            // Reduced band by band as it is decoded, as a picture over the budget is.
            request.budgetBytes = 1;
            request.reduceToWidth = reduceW;
            request.reduceToHeight = reduceH;
        }
        const double t0 = nowMs();
        const DecodeStatus status = decodeImage(copy->data(), size_t(copy->size()), request, out);
        const double ms = nowMs() - t0;
        if (status != DecodeStatus::Ok) fail("our decoders did not decode " + picture);
        std::printf("startup.%s program=%s ms=%.1f size=%dx%d\n", name.c_str(),
                    request.budgetBytes ? "banded_decode" : "full_decode", ms, out.width, out.height);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::string base, only, against, picture, pictureName = "given", floorGiven, floorInput;
    bool fullDecode = false, allMarks = false;
    int reduceW = 0, reduceH = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) base = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else if (!std::strcmp(argv[i], "--against") && i + 1 < argc) against = bench::fromUnixPath(argv[++i]);
        else if (!std::strcmp(argv[i], "--picture") && i + 1 < argc) picture = bench::fromUnixPath(argv[++i]);
        else if (!std::strcmp(argv[i], "--name") && i + 1 < argc) pictureName = argv[++i];
        else if (!std::strcmp(argv[i], "--full-decode")) fullDecode = true;
        else if (!std::strcmp(argv[i], "--all-marks")) allMarks = true;
        else if (!std::strcmp(argv[i], "--floor") && i + 1 < argc) floorGiven = bench::fromUnixPath(argv[++i]);
        else if (!std::strcmp(argv[i], "--floor-input") && i + 1 < argc) floorInput = bench::fromUnixPath(argv[++i]);
        else if (!std::strcmp(argv[i], "--reduce-to") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &reduceW, &reduceH);
    }
    if (!picture.empty() && !floorGiven.empty()) {
        // A picture made elsewhere against a floor of its kind, alternately, as the figures above.
        const Fixture f{pictureName.c_str(), "given", 0, 0, floorInput.empty() ? picture : floorInput, picture};
        runFigure(f, pictureName, "-notransitions", false, floorGiven, against, runs);
        return 0;
    }
    if (!picture.empty()) {
        if (fullDecode)
            runFullDecode(picture, pictureName, runs, reduceW, reduceH);
        else
            runPicture(picture, pictureName, runs, allMarks);
        return 0;
    }
    if (base.empty()) base = test::joinPath(environment("TEMP").empty() ? "." : environment("TEMP"), "vimora-startup-bench");
    std::string floors = bench::fromUnixPath(environment("VIMORA_BENCH_FLOORS"));
    if (floors.empty()) {
        const std::string exe = test::programUnderTest();
        floors = exe.substr(0, exe.find_last_of('\\') == std::string::npos ? 0 : exe.find_last_of('\\'));
    }
    auto floorProgram = [&](const char* name) {
        const std::string exe = test::joinPath(floors, name);
        if (!test::fileExists(exe)) fail("no floor program at " + exe + " (set VIMORA_BENCH_FLOORS)");
        return exe;
    };

    test::ensureGdiplus();
    Fixture large{"first_picture", "jpeg-6000x4000", 6000, 4000, {}, {}};
    Fixture small{"startup", "jpeg-64x48-folder", 64, 48, {}, {}};
    makeFixtures(base, large, small);
    const std::string kinds = bench::fromUnixPath(environment("VIMORA_KIND_FIXTURES"));
    Fixture webp{"first_picture_webp", "webp-6000x4000", 6000, 4000, test::joinPath(kinds, "photo.webp"), {}};
    Fixture jxl{"first_picture_jxl", "jxl-6000x4000", 6000, 4000, test::joinPath(kinds, "photo.jxl"), {}};
    webp.opened = webp.picture;
    jxl.opened = jxl.picture;
    // As a first start finds the settings, and without the transition that opens the first picture
    // (its first lines are its first pixels, and its pace is its own).
    struct Variant {
        const Fixture* fixture;
        std::string name, options;
        bool returning;
        const char* floor;
    };
    const std::string largeName = large.figure, smallName = small.figure;
    const Variant variants[] = {{&large, largeName, "", false, "floor_show.exe"},
                                {&large, largeName + "_notransitions", "-notransitions", false, "floor_show.exe"},
                                {&small, smallName, "", false, "floor_show.exe"},
                                {&small, smallName + "_notransitions", "-notransitions", false, "floor_show.exe"},
                                {&small, smallName + "_returning", "", true, "floor_show.exe"},
                                {&webp, webp.figure, "-notransitions", false, "floor_webp_show.exe"},
                                {&jxl, jxl.figure, "-notransitions", false, "floor_jxl_show.exe"}};
    for (const Variant& v : variants) {
        if (!only.empty() && only != v.name) continue;
        if ((v.fixture == &webp || v.fixture == &jxl) && kinds.empty()) {
            std::printf("startup.%s skipped: no VIMORA_KIND_FIXTURES (tools/bench.sh makes them)\n", v.name.c_str());
            continue;
        }
        runFigure(*v.fixture, v.name, v.options, v.returning, floorProgram(v.floor), against, runs);
    }
    return 0;
}
