// Folder scan figures: throughput of the full scan (with its sorting) against a bare
// breadth-first FindFirstFileA walk over the same generated tree, and the time until
// scanExhibit lets the caller continue with peek on, for a large and a small tree that share
// their first folder. Each figure is the median of several runs.
//
//   bench_scan_bench.exe [--runs N] [--folder PATH]
//
// The trees are generated once under %TEMP%\vimora-scan-bench (or PATH) and kept for later runs.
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

// The reference: the same breadth-first order and enumeration calls, nothing kept.
size_t bareWalk(const std::string& root) {
    std::deque<std::string> queue{root};
    size_t files = 0;
    while (!queue.empty()) {
        std::string folder = queue.front();
        queue.pop_front();
        if (folder.back() != '\\') folder += '\\';
        WIN32_FIND_DATAA item;
        HANDLE find = FindFirstFileA((folder + "*").c_str(), &item);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (std::strcmp(item.cFileName, ".") && std::strcmp(item.cFileName, ".."))
                    queue.push_back(folder + item.cFileName);
            } else {
                ++files;
            }
        } while (FindNextFileA(find, &item));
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
    ExhibitLock lock(v);
    return v.entries.size();
}

void waitForWorker(Viewer& v) {
    while (v.scanRunning.load()) Sleep(0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) base = argv[++i];
    }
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
                    ExhibitLock lock(*v);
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
        folderEntries = v->entries;
    }
    auto resortFigure = [&](bool merge) {
        return timeRuns(runs, [&] {
            std::vector<ExhibitEntry> exhibit;
            for (int f = 0; f < kLargeFolders; ++f) {
                size_t before = exhibit.size();
                for (ExhibitEntry e : folderEntries) {
                    char prefix[8];
                    std::snprintf(prefix, sizeof prefix, "%03d", (f * 37) % kLargeFolders);
                    std::memcpy(e.path + large.size() + 2, prefix, 3);  // ...\fNNN\ of another folder
                    exhibit.push_back(e);
                }
                if (merge) orderAppendedEntries(exhibit, before, SortForward, SortByName);
                else orderEntries(exhibit, SortForward, SortByName);
            }
        });
    };
    double merged = resortFigure(true), full = resortFigure(false);
    std::printf("scan.resort_in_memory merge_ms=%.1f full_sort_each_folder_ms=%.1f\n", merged, full);
    return 0;
}
