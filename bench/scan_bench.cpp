// Folder scan figures: throughput of the full scan (with its sorting) against a bare
// breadth-first FindFirstFileW walk over the same generated tree, and the time until
// scanExhibit lets the caller continue with peek on, for a large and a small tree that share
// their first folder. Each figure is the median of several runs.
//
//   bench_scan_bench.exe [--runs N] [--folder PATH]
//   bench_scan_bench.exe --million PATH [--runs N] [--exe VIMORA_EXE]
//
// The trees are generated once under %TEMP%\vimora-scan-bench (or PATH) and kept for later runs.
// With --million, PATH is the tree tools/make_scan_tree.sh writes (1,000 folders of 1,000 files,
// 600 pictures each): the scan complete beside the bare walk in Name and Random order, the
// longest wait for the exhibit lock while the worker merges, the exhibit's bytes per entry beyond
// the names' own, and the whole program started on the tree: its first pixels and, once the scan
// is over, its peak working set (tools/bench_million.sh puts feh's beside it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include <psapi.h>

#include "core/viewer.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "bench_kit.h"

namespace {

using bench::median;
using bench::nowMs;
using bench::Summary;
using bench::summarise;

constexpr int kLargeFolders = 200;
constexpr int kFilesPerFolder = 500;   // 400 images (jpg, gif, bmp), 100 others (txt, png)
constexpr int kImagesPerFolder = 400;

double timeRuns(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double start = nowMs();
        run();
        times.push_back(nowMs() - start);
    }
    return median(times);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// root\fNNN, each with kFilesPerFolder files; a marker file says the tree is complete.
bool makeTree(const std::string& root, int folders) {
    std::string marker = root + "\\complete.marker";
    if (exists(marker)) return true;
    CreateDirectoryA(root.c_str(), nullptr);
    static const char* kinds[] = {".jpg", ".gif", ".bmp", ".jpeg", ".txt", ".png"};
    for (int f = 0; f < folders; ++f) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "\\f%03d", f);
        std::string dir = root + folder;
        CreateDirectoryA(dir.c_str(), nullptr);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const char* ext = i < kImagesPerFolder ? kinds[i % 4] : kinds[4 + i % 2];
            char name[64];
            std::snprintf(name, sizeof name, "\\photo_%05d%s", (i * 7919) % 100000, ext);
            std::string path = dir + name;
            HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) return false;
            CloseHandle(h);
        }
    }
    HANDLE h = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The reference: the same breadth-first order and the same wide enumeration calls, nothing kept.
size_t bareWalk(const std::string& root) {
    std::deque<std::wstring> queue{std::wstring(root.begin(), root.end())};
    size_t files = 0;
    while (!queue.empty()) {
        std::wstring folder = queue.front();
        queue.pop_front();
        if (folder.back() != L'\\') folder += L'\\';
        WIN32_FIND_DATAW item;
        HANDLE find = FindFirstFileW((folder + L"*").c_str(), &item);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (std::wcscmp(item.cFileName, L".") && std::wcscmp(item.cFileName, L".."))
                    queue.push_back(folder + item.cFileName);
            } else {
                ++files;
            }
        } while (FindNextFileW(find, &item));
        FindClose(find);
    }
    return files;
}

std::unique_ptr<Viewer> benchViewer(bool peek) {
    auto v = std::make_unique<Viewer>();
    v->settings.peek = peek;
    v->settings.subfolders = 1;
    return v;
}

size_t entryCount(Viewer& v) {
    ExhibitLock ex(v);
    return ex->count();
}

// Looks every millisecond: a waiting thread that spins would take a core from the scan's two.
void waitForWorker(Viewer& v) {
    while (v.scanRunning.load()) Sleep(1);
}

// ---- the million-file tree ----

// The longest the window thread waited for the exhibit lock while the worker ran. The thread takes
// it again as soon as it has let it go, so it waits through nearly every hold the worker makes:
// the longest wait is the longest hold. (It slows the scan: the scan's time is taken apart.)
double longestLockWait(Viewer& v) {
    double worst = 0;
    while (v.scanRunning.load()) {
        double start = nowMs();
        {
            ExhibitLock ex(v);
            worst = std::max(worst, nowMs() - start);
        }
        SwitchToThread();
    }
    return worst;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner != search->processId || std::strcmp(name, "#32770") || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

// Whether the window's client area shows the first picture's colour (0x3070B0) anywhere.
bool showsThePicture(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return false;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = bench::topDown32(w, h);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool seen = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY)) {
            GdiFlush();
            const uint32_t* p = static_cast<const uint32_t*>(bits);
            int matching = 0;
            for (size_t i = 0; i < size_t(w) * size_t(h) && matching < 8; ++i) {
                const int r = (p[i] >> 16) & 0xFF, g = (p[i] >> 8) & 0xFF, b = p[i] & 0xFF;
                if (std::abs(r - 0x30) <= 8 && std::abs(g - 0x70) <= 8 && std::abs(b - 0xB0) <= 8) ++matching;
            }
            seen = matching >= 8;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return seen;
}

struct WholeRun {
    double firstPixelsMs = -1;
    double idleAfterMs = -1;  // when its working set last grew: its scan is over
    double peakMiB = 0;
};

// The whole program started on `root` from a copy in its own folder (no settings saved, the
// slideshow held): first pixels, then its peak working set once it has stopped growing.
WholeRun runWholeProgram(const std::string& exe, const std::string& root) {
    WholeRun run;
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "vimora-million-run";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string copy = folder + "\\Vimora.exe";
    if (!CopyFileA(exe.c_str(), copy.c_str(), FALSE)) return run;
    const std::string ini = folder + "\\vimora.ini";
    FILE* f = std::fopen(ini.c_str(), "wb");
    if (!f) return run;
    std::fputs("[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nsubfolders=TRUE\r\npeek=TRUE\r\n\r\n"
               "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n", f);
    std::fclose(f);
    std::string line = "\"" + copy + "\" \"" + root + "\"";
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    const double t0 = nowMs();
    if (!CreateProcessA(copy.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info))
        return run;
    CloseHandle(info.hThread);
    HWND window = nullptr;
    // The scan is over once the working set has stood still for 3 s (the exhibit grows with every
    // folder, and nothing else runs with the slideshow held).
    size_t lastSet = 0;
    double lastChange = nowMs();
    while (nowMs() - t0 < 180000 && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
        if (!window) {
            WindowSearch search{info.dwProcessId, nullptr};
            EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
            window = search.found;
        }
        if (run.firstPixelsMs < 0 && window && showsThePicture(window)) run.firstPixelsMs = nowMs() - t0;
        PROCESS_MEMORY_COUNTERS now = {};
        now.cb = sizeof now;
        if (GetProcessMemoryInfo(info.hProcess, &now, sizeof now)) {
            const size_t set = now.WorkingSetSize;
            if (set > lastSet + 256 * 1024 || set + 256 * 1024 < lastSet) {
                lastSet = set;
                lastChange = nowMs();
            }
        }
        if (run.firstPixelsMs >= 0 && nowMs() - lastChange > 3000) {
            run.idleAfterMs = lastChange - t0;
            break;
        }
        Sleep(run.firstPixelsMs < 0 ? 1 : 20);
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(info.hProcess, &counters, sizeof counters))
        run.peakMiB = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    DeleteFileA(copy.c_str());
    DeleteFileA(ini.c_str());
    RemoveDirectoryA(folder.c_str());
    return run;
}

int millionFigures(const std::string& root, int runs, const std::string& exe) {
    size_t walked = bareWalk(root);  // warms the caches
    std::printf("million.tree root=%s files=%zu\n", root.c_str(), walked);
    // The floor and the two scans alternate, run by run, so that a busy machine weighs on all alike.
    std::vector<double> bare, times[2], waits[2];
    size_t count = 0, bytes = 0, names = 0;
    const int32_t sorts[2] = {SortForward, SortRandom};
    for (int r = 0; r < runs; ++r) {
        double start = nowMs();
        walked = bareWalk(root);
        bare.push_back(nowMs() - start);
        for (int k = 0; k < 2; ++k) {
            auto v = benchViewer(true);
            v->settings.sort = sorts[k];
            start = nowMs();
            scanExhibit(*v, root.c_str(), false);
            waitForWorker(*v);
            times[k].push_back(nowMs() - start);
            {
                ExhibitLock ex(*v);
                count = ex->count();
                // What the exhibit takes from the heap: the files' records, the folders, the name
                // pool (block slack included) and the order.
                if (k == 0) bytes = ex->files.bytes() + ex->order->capacity() * sizeof(uint32_t);
                names = ex->files.nameBytes();
            }
            // The lock's longest wait in a run of its own: the thread that measures it slows the scan.
            auto probed = benchViewer(true);
            probed->settings.sort = sorts[k];
            scanExhibit(*probed, root.c_str(), false);
            waits[k].push_back(longestLockWait(*probed));
        }
    }
    const double floor = median(bare);
    std::printf("million.bare_walk median_ms=%.0f files=%zu runs=%d\n", floor, walked, runs);
    for (int k = 0; k < 2; ++k) {
        const char* name = k == 0 ? "name" : "random";
        const double t = median(times[k]);
        std::printf("million.scan_%s median_ms=%.0f entries=%zu bare_walk_ms=%.0f ratio=%.2f\n", name, t, count, floor,
                    t / floor);
        std::printf("million.lock_wait_%s longest_ms=%.2f\n", name, median(waits[k]));
    }
    std::printf("million.random_vs_name ratio=%.2f\n", median(times[1]) / median(times[0]));
    if (count > 0)
        std::printf("million.bytes_per_entry beyond_names=%.1f names=%.1f exhibit_mib=%.1f\n",
                    double(bytes - names) / double(count), double(names) / double(count), bytes / 1048576.0);
    if (exe.empty()) return 0;
    std::vector<double> first, peak, idle;
    for (int r = 0; r <= runs; ++r) {  // run 0 warms up and is not counted
        WholeRun w = runWholeProgram(exe, root);
        if (w.firstPixelsMs < 0) {
            std::printf("million.error the program showed no picture\n");
            return 1;
        }
        if (r == 0) continue;
        first.push_back(w.firstPixelsMs);
        peak.push_back(w.peakMiB);
        idle.push_back(w.idleAfterMs);
    }
    std::printf("million.program first_pixels_ms=%.0f scan_over_ms=%.0f peak_mib=%.1f runs=%d\n", median(first),
                median(idle), median(peak), runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string base, million, exe;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) base = argv[++i];
        else if (!std::strcmp(argv[i], "--million") && i + 1 < argc) million = bench::fromUnixPath(argv[++i]);
        else if (!std::strcmp(argv[i], "--exe") && i + 1 < argc) exe = bench::fromUnixPath(argv[++i]);
    }
    if (!million.empty()) return millionFigures(million, runs, exe);
    if (base.empty()) {
        char temp[MAX_PATH + 1] = {};
        GetTempPathA(sizeof temp, temp);
        base = std::string(temp) + "vimora-scan-bench";
    }
    CreateDirectoryA(base.c_str(), nullptr);
    std::string large = base + "\\large", small = base + "\\small";
    double made = nowMs();
    if (!makeTree(large, kLargeFolders) || !makeTree(small, 2)) {
        std::printf("scan.error could not create the trees under %s\n", base.c_str());
        return 1;
    }
    std::printf("scan.tree folders=%d files=%d images=%d generated_ms=%.0f runs=%d\n", kLargeFolders,
                kLargeFolders * kFilesPerFolder, kLargeFolders * kImagesPerFolder, nowMs() - made, runs);

    size_t walked = bareWalk(large);  // warms the file system's caches for every figure below
    size_t expectedEntries = static_cast<size_t>(kLargeFolders) * kImagesPerFolder;

    double bare = timeRuns(runs, [&] { walked = bareWalk(large); });
    double filesPerSecond = walked / (bare / 1000.0);
    std::printf("scan.bare_walk median_ms=%.1f files=%zu files_per_s=%.0f\n", bare, walked, filesPerSecond);

    size_t got = 0;
    double peekOff = timeRuns(runs, [&] {
        auto v = benchViewer(false);
        scanExhibit(*v, large.c_str(), false);
        got = entryCount(*v);
    });
    std::printf("scan.full_peek_off median_ms=%.1f entries=%zu files_per_s=%.0f relative_to_bare=%.2f\n", peekOff, got,
                walked / (peekOff / 1000.0), bare / peekOff);

    double peekOn = timeRuns(runs, [&] {
        auto v = benchViewer(true);
        scanExhibit(*v, large.c_str(), false);
        waitForWorker(*v);
        got = entryCount(*v);
    });
    std::printf("scan.full_peek_on median_ms=%.1f entries=%zu files_per_s=%.0f relative_to_bare=%.2f\n", peekOn, got,
                walked / (peekOn / 1000.0), bare / peekOn);
    if (got != expectedEntries) std::printf("scan.warning entries=%zu expected=%zu\n", got, expectedEntries);

    for (int32_t sort : {1, 2}) {
        double t = timeRuns(runs, [&] {
            auto v = benchViewer(true);
            v->settings.sort = sort;
            scanExhibit(*v, large.c_str(), false);
            waitForWorker(*v);
        });
        std::printf("scan.full_peek_on_%s median_ms=%.1f relative_to_bare=%.2f\n", sort == 1 ? "reverse" : "random", t,
                    bare / t);
    }

    // How long the window thread can wait for the exhibit lock while the worker appends and
    // re-sorts: the longest single wait seen by a thread that takes the lock in a loop.
    for (int32_t sort : {0, 1, 2}) {
        std::vector<double> longest;
        for (int r = 0; r < runs; ++r) {
            auto v = benchViewer(true);
            v->settings.sort = sort;
            scanExhibit(*v, large.c_str(), false);
            double worst = 0;
            while (v->scanRunning.load()) {
                double start = nowMs();
                {
                    ExhibitLock ex(*v);
                    worst = std::max(worst, nowMs() - start);
                }
                Sleep(1);
            }
            longest.push_back(worst);
        }
        std::printf("scan.lock_wait_%s longest_ms=%.2f\n", sort == 0 ? "forward" : sort == 1 ? "reverse" : "random",
                    median(longest));
    }

    auto firstImage = [&](const std::string& root) {
        return timeRuns(runs, [&] {
            auto v = benchViewer(true);
            scanExhibit(*v, root.c_str(), false);
            // Timed up to here; the rest of the tree is not part of the figure.
            stopScan(*v);
        });
    };
    firstImage(small);
    double firstLarge = firstImage(large);
    double firstSmall = firstImage(small);
    std::printf("scan.first_image large_ms=%.2f small_ms=%.2f ratio=%.2f\n", firstLarge, firstSmall,
                firstLarge / firstSmall);

    // The per-folder re-sort in memory: merging each new folder against sorting the whole
    // exhibit again, for the same 200 folders of 400 entries.
    std::vector<ExhibitEntry> folderEntries;
    {
        auto v = benchViewer(false);
        v->settings.subfolders = 0;
        scanExhibit(*v, (large + "\\f000").c_str(), false);
        ExhibitLock ex(*v);
        for (size_t p = 0; p < ex->count(); ++p) {
            ExhibitEntry e;
            ex->pathAt(p, e.path);
            folderEntries.push_back(e);
        }
    }
    auto resortFigure = [&](bool merge) {
        return timeRuns(runs, [&] {
            ExhibitState exhibit;
            std::vector<uint32_t> out, before;
            for (int f = 0; f < kLargeFolders; ++f) {
                std::vector<uint32_t> run;
                for (ExhibitEntry e : folderEntries) {
                    char prefix[8];
                    std::snprintf(prefix, sizeof prefix, "%03d", (f * 37) % kLargeFolders);
                    std::memcpy(e.path + large.size() + 2, prefix, 3);  // ...\fNNN\ of another folder
                    run.push_back(exhibit.files.addPath(e.path, 0, 0, 0));
                }
                std::vector<uint32_t>& order = *exhibit.order;
                if (merge) {
                    mergeRun(exhibit.files, order, run, SortForward, SortByName, out, before);
                    order.swap(out);
                } else {
                    order.insert(order.end(), run.begin(), run.end());
                    orderFiles(exhibit.files, order, SortForward, SortByName);
                }
            }
        });
    };
    double merged = resortFigure(true), full = resortFigure(false);
    std::printf("scan.resort_in_memory merge_ms=%.1f full_sort_each_folder_ms=%.1f\n", merged, full);
    return 0;
}
