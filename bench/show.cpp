// Figures for showing images: the latency of an image change (decode, fit and draw) for a large
// JPEG and PNG, the peak working set of the program while it shows a large image, and the time to
// the first image on a small and a large tree with and without peek; and 100 % on a 24 MP JPEG,
// to its full-resolution pixels on the screen, beside a bare full-size decode.
//
//   bench_show.exe [--runs N] [--folder PATH] [--only change|zoom|memory|first]
//     (default 7; medians of N runs, after one warm-up)
//
// The images and trees are generated once under %TEMP%\vimora-show-bench (or PATH) and kept.
//
// Each figure is one line, "show.<figure> key=value ...", times in milliseconds, memory in MiB.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/navigation.h"
#include "core/holders.h"
#include "core/viewer.h"
#include "display/file_copy.h"
#include "display/picture.h"
#include "image/decode.h"
#include "resources/ids.h"
#include "support/harness.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

// "show.<figure> <keys> median_<unit>=... min_<unit>=... max_<unit>=... runs=N"
void printSummary(const char* figure, const std::string& keys, const Summary& s, const char* unit = "ms") {
    std::printf("show.%s %s median_%s=%.1f min_%s=%.1f max_%s=%.1f runs=%zu\n", figure, keys.c_str(), unit, s.median,
                unit, s.min, unit, s.max, s.runs);
    std::fflush(stdout);
}

void fail(const std::string& what) {
    std::printf("show.error %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// Pumps this thread's messages until done() or the time runs out; polls every millisecond.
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

std::string settingsFor(const std::string& folder, bool subfolders, bool peek) {
    return "[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" + folder +
           "\r\nsubfolders=" + (subfolders ? "TRUE" : "FALSE") + "\r\npeek=" + (peek ? "TRUE" : "FALSE") +
           "\r\n\r\n[Formats]\r\nbmp=TRUE\r\njpg=TRUE\r\npng=TRUE\r\n\r\n[Image]\r\nwrap=FALSE\r\nsqueeze=TRUE\r\nshrink=TRUE\r\nstretch=FALSE\r\n\r\n"
           "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Window Options]\r\nstatusbar=FALSE\r\nshowhide=FALSE\r\n"
           "title=TRUE\r\n\r\n[Window Position]\r\nleft=0\r\ntop=0\r\nright=1024\r\nbottom=768\r\n\r\n"
           "[Settings]\r\nsavesettings=FALSE\r\n";
}

// Cancels any message box or dialog with an OK button that comes up in this process (not the main
// window, a dialog too); a figure that met one is refused.
class NoDialogs {
public:
    NoDialogs() {
        test::DialogRule any;
        any.controlText = "OK";
        any.button = IDCANCEL;
        any.times = -1;
        answers_.add(any);
    }
    void check(const char* figure) const {
        for (const test::AnsweredDialog& d : answers_.answered())
            fail(std::string(figure) + ": a dialog came up: \"" + d.caption + "\" " + d.text);
    }

private:
    test::DialogAnswerer answers_;
};

std::string currentPathOf(Viewer& v) {
    ExhibitLock ex(v);
    return ex->currentPath;
}

size_t entryCount(Viewer& v) {
    ExhibitLock ex(v);
    return ex->count();
}

// ---- image change latency ----

// Moves the file's write time `hours` hours on from now.
bool laterWriteTime(const char* path, int hours) {
    ScopedHandle file(CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  0, nullptr));
    if (!file.valid()) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER later;
    later.LowPart = now.dwLowDateTime;
    later.HighPart = now.dwHighDateTime;
    later.QuadPart += uint64_t(hours) * 36000000000ull;
    const FILETIME written = {later.LowPart, later.HighPart};
    return SetFileTime(file.get(), nullptr, nullptr, &written) != 0;
}

// Next in a folder of two large images, alternating: the command shows the next image, then the
// pending paint is run at once. Also the load alone (loadPicture), for its share.
// The main window on `folder`, once it shows its first image.
std::unique_ptr<test::MainWindow> windowShowing(const std::string& folder, const test::TempDir& program,
                                                const NoDialogs& noDialogs, const char* figure) {
    test::MainWindowOptions options;
    options.programDirectory = program.path();
    options.settings = settingsFor(folder, false, false);
    options.settleMs = 0;
    std::unique_ptr<test::MainWindow> window(new test::MainWindow(options));
    Viewer* v = window->viewer();
    if (!window->window() || !v) fail("no main window");
    if (!pumpUntilQuick([&] { return !pictureEmpty(v->picture) && !v->scanRunning.load(); }, 60000)) {
        noDialogs.check(figure);
        fail(std::string(figure) + ": the first image was not shown");
    }
    return window;
}

void changeLatency(const std::string& folder, const char* format, const std::string& size, int runs) {
    NoDialogs noDialogs;
    test::TempDir program("bench_change");
    std::unique_ptr<test::MainWindow> shown = windowShowing(folder, program, noDialogs, "change");
    test::MainWindow& window = *shown;
    Viewer* v = window.viewer();
    RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW);

    std::vector<double> change;
    for (int run = 0; run <= runs; ++run) {
        // The other image has been decoded ahead meanwhile. Each Next must decode, fit and draw its
        // image: a later write time makes the one held ahead stale, as for a file changed on disk.
        if (!window.waitForDecodes(60000)) fail(std::string("the decode ahead of the ") + format + " did not end");
        const std::string before = currentPathOf(*v);
        if (*pathHeldAhead(*v) && !laterWriteTime(pathHeldAhead(*v), run + 1)) fail("could not touch the next image");
        const double t0 = nowMs();
        window.commandWithoutWaiting(CMD_NEXT);
        // Until the new image is shown; the decode ahead it then asks for is not part of the change.
        const std::string next = currentPathOf(*v);
        if (!pumpUntilQuick([&] { return shownPath(*v) == next; }, 60000)) fail(std::string("the ") + format + " did not arrive");
        RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW);
        const double t1 = nowMs();
        if (currentPathOf(*v) == before || pictureEmpty(v->picture)) fail(std::string("Next did not change the ") + format);
        if (run > 0) change.push_back(t1 - t0);  // run 0 warms up
    }
    const std::string path = currentPathOf(*v);
    window.close();
    noDialogs.check("change");

    std::vector<double> load;
    for (int run = 0; run <= runs; ++run) {
        Picture picture;
        const double t0 = nowMs();
        loadPicture(picture, path.c_str());
        const double t1 = nowMs();
        if (pictureEmpty(picture)) fail(std::string("loadPicture refused the ") + format);
        releasePicture(picture);
        if (run > 0) load.push_back(t1 - t0);
    }
    const std::string keys = std::string("format=") + format + " size=" + size + " window=1024x768";
    printSummary("change", keys, summarise(change));
    printSummary("load", keys, summarise(load));
}

// ---- 100 % on a large photo ----

// The photo is shown fitted (decoded at the scale drawn), then 100 %: from the command to its
// full-resolution pixels painted on the screen (decoded again on the decoder thread from the copy
// the picture kept), beside one bare full-size decode by our decoders of the same bytes in this
// process, the two alternating run by run.
void zoomToFull(const std::string& folder, const std::string& size, int runs) {
    NoDialogs noDialogs;
    test::TempDir program("bench_zoom");
    std::unique_ptr<test::MainWindow> shown = windowShowing(folder, program, noDialogs, "zoom_100");
    test::MainWindow& window = *shown;
    Viewer* v = window.viewer();
    if (v->picture.image) {
        std::printf("show.zoom_100 skipped=the platform decodes JPEG in this build\n");
        return;
    }
    std::vector<double> zoom, bare;
    for (int run = 0; run <= runs; ++run) {
        // The other photo of the folder, fitted and decoded at the fitted scale, before each 100 %.
        window.command(CMD_NEXT);
        RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW);
        if (!window.waitForDecodes() || pictureEmpty(v->picture)) fail("the photo's decodes did not end");
        const NaturalSize natural = naturalSize(v->picture);
        if (uint32_t(v->picture.own.size.width) == natural.width) fail("the fitted photo was decoded whole");
        ComPtr<FileCopy> copy(copyWholeFile(currentPathOf(*v).c_str(), kMaxPictureFileBytes));
        if (!copy) fail("could not read the photo");
        const double t0 = nowMs();
        window.command(CMD_ZOOM_100);
        RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW);
        if (!pumpUntilQuick([&] {
                return uint32_t(v->picture.own.size.width) == natural.width &&
                       uint32_t(v->picture.own.size.height) == natural.height;
            }, 60000))
            fail("100 % did not bring the full-resolution pixels");
        RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW);
        const double t1 = nowMs();
        DecodedImage out;
        const double b0 = nowMs();
        if (decodeImage(copy->data(), size_t(copy->size()), DecodeRequest{}, out) != DecodeStatus::Ok)
            fail("the bare decode failed");
        const double b1 = nowMs();
        out.pixels.reset();
        if (run == 0) continue;  // warms up
        zoom.push_back(t1 - t0);
        bare.push_back(b1 - b0);
    }
    window.close();
    noDialogs.check("zoom_100");
    const std::string keys = "format=jpeg size=" + size + " window=1024x768";
    const Summary z = summarise(zoom), b = summarise(bare);
    printSummary("zoom_100", keys + " program=vimora", z);
    printSummary("zoom_100", keys + " program=full_decode", b);
    std::printf("show.zoom_100 ratio=%.2f\n", b.median > 0 ? z.median / b.median : 0.0);
    std::fflush(stdout);
}

// ---- peak working set ----

struct Memory {
    double peakWorkingSet = 0;
};

// The whole program on a folder: started, left to show the first image, Next once, then measured.
Memory programMemory(const std::string& imageFolder) {
    test::TempDir dir("bench_memory");
    test::Program vimora(dir.path());
    if (!vimora.copied()) fail("could not copy the program (set VIMORA_EXE)");
    test::writeText(dir.path("vimora.ini"), settingsFor(imageFolder, false, false));
    if (!vimora.start("", true, 30000)) fail("the program did not start");
    Sleep(2500);
    vimora.sendCommand(CMD_NEXT, 30000);
    Sleep(1500);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    Memory m;
    if (GetProcessMemoryInfo(vimora.process(), &counters, sizeof counters))
        m.peakWorkingSet = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    vimora.close();
    vimora.waitExit(30000);
    return m;
}

void peakMemory(const std::string& folder, const std::string& label, int runs) {
    std::vector<double> peak;
    for (int run = 0; run < runs; ++run) {
        Memory m = programMemory(folder);
        if (m.peakWorkingSet <= 0) fail("no memory counters for the program");
        peak.push_back(m.peakWorkingSet);
    }
    printSummary("peak_working_set", std::string("images=") + label, summarise(peak), "mib");
}

// ---- time to the first image ----

// folders x files copies of one small JPEG: in each folder the first is a copy, the others hard links
// to it (a file takes only so many links), or copies where links cannot be made.
bool makeLinkedTree(const std::string& root, int folders, int files, const std::string& source) {
    for (int f = 0; f < folders; ++f) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "\\f%03d", f);
        const std::string dir = root + folder;
        if (!test::makeFolders(dir)) return false;
        std::string first;
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "\\img%05d.jpg", i);
            const std::string path = dir + name;
            if (first.empty()) {
                if (!CopyFileA(source.c_str(), path.c_str(), FALSE)) return false;
                first = path;
            } else if (!CreateHardLinkA(path.c_str(), first.c_str(), nullptr) &&
                       !CopyFileA(first.c_str(), path.c_str(), FALSE)) {
                return false;
            }
        }
    }
    return true;
}

struct FirstImage {
    double firstMs = 0, scanMs = 0;
    size_t entries = 0;
};

// From creating the main window to the first image on the screen, and to the end of the scan.
FirstImage firstImage(const std::string& tree, bool peek) {
    NoDialogs noDialogs;
    test::TempDir program("bench_first");
    test::MainWindowOptions options;
    options.programDirectory = program.path();
    options.settings = settingsFor(tree, true, peek);
    options.settleMs = 0;
    options.waitForDecodes = false;  // the figure waits for the first image itself
    FirstImage r;
    const double t0 = nowMs();
    test::MainWindow window(options);
    Viewer* v = window.viewer();
    if (!window.window() || !v) fail("no main window");
    if (!pumpUntilQuick([&] { return !pictureEmpty(v->picture); }, 300000)) {
        noDialogs.check("first_image");
        fail("no first image");
    }
    RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW);
    r.firstMs = nowMs() - t0;
    if (!pumpUntilQuick([&] { return !v->scanRunning.load(); }, 600000)) fail("the scan did not end");
    r.scanMs = nowMs() - t0;
    r.entries = entryCount(*v);
    window.close();
    noDialogs.check("first_image");
    return r;
}

void timeToFirstImage(const std::string& tree, const char* label, size_t files, bool peek, int runs) {
    firstImage(tree, peek);  // warm-up: the tree in the file cache
    std::vector<double> first, scan;
    for (int run = 0; run < runs; ++run) {
        FirstImage r = firstImage(tree, peek);
        if (r.entries != files) fail("the scan found " + std::to_string(r.entries) + " of " + std::to_string(files));
        first.push_back(r.firstMs);
        scan.push_back(r.scanMs);
    }
    const std::string keys = std::string("tree=") + label + " files=" + std::to_string(files) +
                             " peek=" + (peek ? "on" : "off");
    printSummary("first_image", keys, summarise(first));
    printSummary("scan_done", keys, summarise(scan));
}

// The images and trees, made once under %TEMP%\vimora-show-bench (or --folder PATH) and kept for
// later runs; a marker file says they are complete.
struct Fixtures {
    std::string base;
    std::string path(const std::string& relative) const { return test::joinPath(base, relative); }
};

const int kLargeWidth = 6000, kLargeHeight = 4000;
struct LargePair {
    const char* format;
    test::ImageFormat kind;
};
const LargePair kLargePairs[] = {{"jpeg", test::ImageFormat::Jpeg}, {"png", test::ImageFormat::Png}};
struct TreeShape {
    const char* label;
    int folders, files;
};
const TreeShape kTrees[] = {{"small", 10, 10}, {"large", 100, 1000}};

void makeFixtures(const Fixtures& f, bool trees) {
    const std::string marker = f.path(trees ? ".complete" : ".pictures");
    if (test::fileExists(marker) || test::fileExists(f.path(".complete"))) return;
    test::removeTree(f.base);
    const double t0 = nowMs();
    // Two different large images of each format, so that every Next loads and draws a new one.
    for (const LargePair& p : kLargePairs) {
        const char* ext = test::extensionOf(p.kind);
        const std::string folder = f.path(p.format);
        if (!test::writeImage(folder + "\\a" + ext, p.kind, kLargeWidth, kLargeHeight,
                              test::Pattern::gradient(0x204080, 0xF0C020)) ||
            !test::writeImage(folder + "\\b" + ext, p.kind, kLargeWidth, kLargeHeight,
                              test::Pattern::quadrants(0xC02020, 0x2060C0, 0x20A040, 0xE0E0E0)))
            fail(std::string("could not write the large ") + p.format + " images");
    }
    if (!test::writeImage(f.path("small\\a.jpg"), test::ImageFormat::Jpeg, 640, 480,
                          test::Pattern::gradient(0x204080, 0xF0C020)) ||
        !test::writeImage(f.path("small\\b.jpg"), test::ImageFormat::Jpeg, 640, 480,
                          test::Pattern::checker(0x000000, 0xFFFFFF, 16)))
        fail("could not write the small images");
    const std::string tile = f.path("tile.jpg");
    if (!test::writeImage(tile, test::ImageFormat::Jpeg, 160, 120, test::Pattern::checker(0x336699, 0xFFCC00, 10)))
        fail("could not write the trees' image");
    for (const TreeShape& t : kTrees)
        if (trees && !makeLinkedTree(f.path(std::string("tree_") + t.label), t.folders, t.files, tile))
            fail(std::string("could not make the ") + t.label + " tree");
    test::writeText(marker, "");
    std::printf("show.fixtures generated_ms=%.0f\n", nowMs() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    Fixtures fixtures;
    std::string only;  // change, zoom, memory or first: that part alone
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) fixtures.base = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    }
    auto wanted = [&](const char* part) { return only.empty() || only == part; };
    if (fixtures.base.empty()) {
        const char* temp = std::getenv("TEMP");
        fixtures.base = test::joinPath(temp ? temp : ".", "vimora-show-bench");
    }
    test::ensureGdiplus();
    makeFixtures(fixtures, wanted("first"));

    const std::string size = std::to_string(kLargeWidth) + "x" + std::to_string(kLargeHeight);
    if (wanted("change"))
        for (const LargePair& p : kLargePairs) changeLatency(fixtures.path(p.format), p.format, size, runs);
    if (wanted("zoom")) zoomToFull(fixtures.path("jpeg"), size, runs);

    const int fewRuns = std::max(1, std::min(runs, 3));
    if (wanted("memory")) {
        peakMemory(fixtures.path("small"), "jpeg-640x480", fewRuns);
        peakMemory(fixtures.path("jpeg"), "jpeg-" + size, fewRuns);
    }

    for (const TreeShape& t : kTrees) {
        if (!wanted("first")) break;
        const std::string root = fixtures.path(std::string("tree_") + t.label);
        const size_t files = size_t(t.folders) * size_t(t.files);
        const int treeRuns = files > 10000 ? fewRuns : runs;
        timeToFirstImage(root, t.label, files, true, treeRuns);
        timeToFirstImage(root, t.label, files, false, treeRuns);
    }
    return 0;
}
