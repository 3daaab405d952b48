// The folder scan: the breadth-first traversal, the peek worker and the entry of one file.
#include "exhibit/scan.h"

#include <process.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/narrow_text.h"
#include "core/random.h"
#include "core/text.h"
#include "core/viewer.h"
#include "display/status.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

// What the traversal reads of the settings, taken once at its start. On the worker the window
// thread is still blocked on the scan event at that moment, so nothing races with it; a format
// toggled during the scan takes effect at the next one.
struct ScanOptions {
    SettingFields formats;
    bool subfolders = false;
    bool hidden = false;
    bool peek = false;
};

ScanOptions scanOptionsOf(const Viewer& viewer) {
    ScanOptions o;
    o.formats = viewer;
    o.subfolders = viewer.subfolders != 0;
    o.hidden = viewer.hidden != 0;
    o.peek = viewer.peek != 0;
    return o;
}

FileTime fromFILETIME(const FILETIME& t) { return FileTime{t.dwLowDateTime, t.dwHighDateTime}; }

bool isDotName(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The folder's path joined with a name, when the whole is a path the platform opens (at most 259
// UTF-16 units); false otherwise, and nothing is ever cut.
bool joinPath(char (&out)[kPathSize], const char* folder, const char* name) {
    if (!copyText(out, folder) || !appendText(out, name) || !isPathInLimit(out)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// One folder (its path ends in a backslash): qualifying files into `found`, subfolders to the
// back of the queue. A name whose path would be beyond the path limit is passed over, never cut.
// The search is the wide one: the narrow search's record holds 260 bytes of name, and a name of
// up to 255 characters takes up to 765 bytes in UTF-8 (it would come back cut).
void enumerateFolder(const char* folder, const ScanOptions& options, std::deque<std::string>& queue,
                     std::vector<ExhibitEntry>& found) {
    char pattern[kPathSize];
    wchar_t widePattern[kPathSize];
    if (!joinPath(pattern, folder, "*") || !widePathFromNarrow(pattern, widePattern)) return;
    WIN32_FIND_DATAW item;
    ScopedFind find(FindFirstFileW(widePattern, &item));
    if (!find.valid()) return;
    char name[kPathSize];
    do {
        if (!narrowNameFromWide(item.cFileName, name)) continue;
        if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!options.subfolders || isDotName(name)) continue;
            if (!options.hidden && (item.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
            char subfolder[kPathSize];
            if (joinPath(subfolder, folder, name)) queue.emplace_back(subfolder);
        } else if (isExhibitFormat(options.formats, name)) {
            found.emplace_back();
            ExhibitEntry& entry = found.back();
            if (!joinPath(entry.path, folder, name)) {
                found.pop_back();
                continue;
            }
            entry.created = fromFILETIME(item.ftCreationTime);
            entry.modified = fromFILETIME(item.ftLastWriteTime);
            entry.accessed = fromFILETIME(item.ftLastAccessTime);
        }
    } while (FindNextFileW(find.get(), &item));
}

// Lets the caller of scanExhibit continue; at most once per scan.
void signalScanDone(Viewer& viewer) {
    HANDLE event = viewer.scanDoneEvent;
    if (!event) return;
    viewer.scanDoneEvent = nullptr;  // before the signal: the caller closes the event once woken
    SetEvent(event);
}

void traverseTree(Viewer& viewer, const char* rootPath, bool onWorker) {
    std::deque<std::string> queue;
    // A root beyond the path limit is not read at all: cut, it would be another folder.
    if (rootPath && isPathInLimit(rootPath)) queue.emplace_back(rootPath);

    HCURSOR previousCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    seedRandom(GetTickCount());
    const ScanOptions options = scanOptionsOf(viewer);
    std::size_t lastReported = 0;

    // The worker's note of how much of the exhibit it left in order, and under which settings,
    // so that the next folder is merged in instead of the whole exhibit being sorted again.
    bool ordered = false;
    std::size_t orderedCount = 0;
    int32_t orderedSort = 0, orderedSortby = 0;

    std::vector<ExhibitEntry> found;
    while (!queue.empty()) {
        char folder[kPathSize];
        bool fits = copyPathInLimit(folder, queue.front().c_str());
        queue.pop_front();
        std::size_t length = std::strlen(folder);
        if (fits && (length == 0 || folder[length - 1] != '\\')) fits = appendText(folder, "\\");

        found.clear();
        if (fits) enumerateFolder(folder, options, queue, found);

        std::size_t count;
        bool changed;
        {
            // Append, re-sort and re-select in one step: the window thread sees the exhibit in
            // order, with the file it last chose still current.
            ExhibitLock lock(viewer);
            std::vector<ExhibitEntry>& entries = viewer.entries;
            std::size_t before = entries.size();
            entries.insert(entries.end(), found.begin(), found.end());
            count = entries.size();
            changed = options.peek && count != lastReported;
            if (changed) {
                bool prefixInOrder = ordered && before == orderedCount && orderedSort == viewer.sort &&
                                     orderedSortby == viewer.sortby;
                // Access times change while images are shown: look rather than trust the note.
                if (prefixInOrder && viewer.sortby == SortByAccessed)
                    prefixInOrder = entriesInOrder(entries, before, viewer.sort, viewer.sortby);
                resortAfterAppendLocked(viewer, prefixInOrder ? before : 0);
                ordered = true;
                orderedCount = count;
                orderedSort = viewer.sort;
                orderedSortby = viewer.sortby;
            }
        }

        if (viewer.scanStop.load()) {
            viewer.scanStop.store(false);
            break;  // the folders still queued are dropped
        }
        if (changed) {
            lastReported = count;
            int shown = static_cast<int>(count);
            if (onWorker) {
                // The worker never waits for the window thread: the count goes by value.
                if (viewer.window) PostMessageA(viewer.window, WM_VIMORA_SCANCOUNT, static_cast<WPARAM>(shown), 0);
            } else {
                onScanCount(viewer, shown);
            }
            signalScanDone(viewer);
        }
    }
    signalScanDone(viewer);
    SetCursor(previousCursor);

    // Everything the completion needs is read before scanRunning drops: from then on the
    // Viewer may be gone (stopScan returns and shut-down frees it).
    bool nonEmpty;
    {
        ExhibitLock lock(viewer);
        nonEmpty = !viewer.entries.empty();
    }
    HWND window = viewer.window;
    int completion = 0;
    if (options.peek && viewer.peekrewind && nonEmpty)
        completion = CMD_FIRST;
    else if (viewer.statusBar && nonEmpty)  // an empty result is the caller's to report, once
        completion = CMD_CURRENT;
    if (onWorker) viewer.scanRunning.store(false);
    if (completion && window) PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(completion), 0);
}

struct WorkerStart {
    Viewer* viewer;
    std::string root;
};

void __cdecl scanWorker(void* parameter) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
    Viewer* viewer = start->viewer;
    std::string root = std::move(start->root);
    start.reset();
    traverseTree(*viewer, root.c_str(), true);
}

}  // namespace

ExhibitEntry makeEntryFromFile(const char* path) {
    ExhibitEntry entry;
    if (!path || !copyPathInLimit(entry.path, path)) {
        entry.path[0] = '\0';
        return entry;
    }
    ScopedHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return entry;
    FILETIME created, accessed, modified;
    if (GetFileTime(file.get(), &created, &accessed, &modified)) {
        entry.created = fromFILETIME(created);
        entry.accessed = fromFILETIME(accessed);
        entry.modified = fromFILETIME(modified);
    }
    return entry;
}

void scanFolderTree(Viewer& viewer, const char* rootPath) { traverseTree(viewer, rootPath, false); }

bool scanExhibit(Viewer& viewer, const char* rootPath, bool append) {
    if (!append) {
        ExhibitLock lock(viewer);
        viewer.current = 0;
        viewer.entries.clear();
    }
    bool onWorker = viewer.peek && viewer.subfolders;
    if (onWorker) {
        viewer.scanRunning.store(true);
        viewer.scanStop.store(false);
        ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        viewer.scanDoneEvent = event.get();
        bool started = false;
        if (event) {
            std::unique_ptr<WorkerStart> start(
                new WorkerStart{&viewer, rootPath ? std::string(rootPath) : std::string()});
            started = _beginthread(scanWorker, 0, start.get()) != static_cast<uintptr_t>(-1);
            if (started) start.release();  // the worker owns it now
        }
        if (started) {
            // The exhibit lock is not held here: the worker takes it for every folder.
            WaitForSingleObject(event.get(), INFINITE);
        } else {
            viewer.scanRunning.store(false);
            viewer.scanDoneEvent = nullptr;
        }
    } else {
        traverseTree(viewer, rootPath, false);
    }

    bool empty;
    {
        ExhibitLock lock(viewer);
        empty = viewer.entries.empty();
    }
    if (empty) {
        char text[256];
        loadText(IDS_NO_JPG_FILES, text, sizeof text);
        std::string message = text;
        message += rootPath ? rootPath : "";
        messageBox(message.c_str(), MB_ICONINFORMATION);
        return false;
    }
    if (!onWorker) sortExhibit(viewer, true);
    return true;
}

void stopScan(Viewer& viewer) {
    if (!viewer.scanRunning.load()) return;
    viewer.scanStop.store(true);
    while (viewer.scanRunning.load()) Sleep(10);
    viewer.scanStop.store(false);
}

bool scanRefuses(const Viewer& viewer, int command) {
    return viewer.scanRunning.load() && isRefusedWhileScanning(command);
}

void onScanCount(Viewer& viewer, int count) {
    if (!viewer.statusBar) return;
    char text[16];
    std::snprintf(text, sizeof text, "\t%d", count);
    setStatusPart(viewer, kStatusPartCount, text);
}
