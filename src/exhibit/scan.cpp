// The folder scan: the breadth-first traversal, the peek worker and the entry of one file.
#include "exhibit/scan.h"

#include <process.h>

#include <atomic>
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
#include "exhibit/opening.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

// What the traversal reads of the settings, copied on the window thread when the scan starts:
// the worker never reads them from the Viewer, where the window thread may change them
// meanwhile. A flag toggled during the scan takes effect at the next one. (The sort order is
// not here: the worker's re-sorts follow the current one, read under the exhibit lock.)
struct ScanOptions {
    SettingFields formats;
    bool subfolders = false;
    bool hidden = false;
    bool peek = false;
    bool peekrewind = false;
};

ScanOptions scanOptionsOf(const Viewer& viewer) {
    ScanOptions o;
    o.formats = viewer.settings;
    o.subfolders = viewer.settings.subfolders != 0;
    o.hidden = viewer.settings.hidden != 0;
    o.peek = viewer.settings.peek != 0;
    o.peekrewind = viewer.settings.peekrewind != 0;
    return o;
}

// Where one traversal reports: on the worker by posted messages only, tagged with its job;
// on the calling (window) thread directly, through `countHere`.
struct Reporting {
    bool onWorker = false;
    HWND window = nullptr;
    HANDLE firstFolder = nullptr;  // the worker's: set once, after the first folder that counted
    uint32_t tag = 0;
    std::atomic<bool>* running = nullptr;  // the worker's: lowered before the completion is posted
    bool statusBar = false;  // the calling thread's: whether Current follows at the end
    void (*countHere)(void* context, int count) = nullptr;
    void* context = nullptr;
};

// Scan workers of the process still running (a test hook for "nothing runs after shut-down").
std::atomic<int> liveWorkers{0};

// A shut-down waits this long for the worker; a folder read never holds it up for more than one
// item, so only a stalled file system (a network drive) can reach it.
constexpr DWORD kShutDownWaitMs = 5000;

FileTime fromFILETIME(const FILETIME& t) { return FileTime{t.dwLowDateTime, t.dwHighDateTime}; }
uint64_t valueOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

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

// What one folder gave: its files' names one after another, each terminated, and their times.
struct FolderFindings {
    struct Found {
        uint32_t name;  // in `names`
        uint32_t length;
        uint64_t created, modified, accessed;
    };
    std::string names;
    std::vector<Found> files;
    void clear() {
        names.clear();
        files.clear();
    }
};

// One folder as the walk read it: its path and its files' wide names and times, not looked at yet.
struct FolderBatch {
    struct RawFile {
        uint32_t name;  // in `names`
        FILETIME created, modified, accessed;
    };
    char folder[kPathSize] = {};  // ends in a backslash
    std::wstring names;            // each terminated
    std::vector<RawFile> files;
};

// One folder (its path ends in a backslash): its files into `batch`, subfolders to the back of
// the queue. The search is the wide one: the narrow search's record holds 260 bytes of name, and a
// name of up to 255 characters takes up to 765 bytes in UTF-8 (it would come back cut).
// The stop request is looked at for every item, so a folder of many thousand files does not
// hold it up; false when it came (the folder's findings are then dropped whole).
bool readFolder(const ScanOptions& options, const std::atomic<bool>& stop, std::deque<std::string>& queue,
                FolderBatch& batch) {
    char pattern[kPathSize];
    wchar_t widePattern[kPathSize];
    if (!joinPath(pattern, batch.folder, "*") || !widePathFromNarrow(pattern, widePattern)) return true;
    WIN32_FIND_DATAW item;
    ScopedFind find(FindFirstFileW(widePattern, &item));
    if (!find.valid()) return true;
    char name[kPathSize];
    char path[kPathSize];
    do {
        if (stop.load(std::memory_order_relaxed)) return false;
        if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!options.subfolders || !narrowNameFromWide(item.cFileName, name) || isDotName(name)) continue;
            if (!options.hidden && (item.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
            if (joinPath(path, batch.folder, name)) queue.emplace_back(path);
        } else {
            batch.files.push_back(FolderBatch::RawFile{static_cast<uint32_t>(batch.names.size()), item.ftCreationTime,
                                                       item.ftLastWriteTime, item.ftLastAccessTime});
            batch.names.append(item.cFileName, std::wcslen(item.cFileName) + 1);
        }
    } while (FindNextFileW(find.get(), &item));
    return true;
}

// The walk's next folder from the front of the queue into `batch`. False when it was not read:
// `stopped` says whether the stop came inside it.
bool walkNext(const ScanOptions& options, const std::atomic<bool>& stop, std::deque<std::string>& queue,
              FolderBatch& batch, bool& stopped) {
    stopped = false;
    bool fits = copyPathInLimit(batch.folder, queue.front().c_str());
    queue.pop_front();
    std::size_t length = std::strlen(batch.folder);
    if (fits && (length == 0 || batch.folder[length - 1] != '\\')) fits = appendText(batch.folder, "\\");
    if (!fits) return false;
    if (!readFolder(options, stop, queue, batch)) {
        stopped = true;
        return false;
    }
    return true;
}

// The narrow form of a wide name. Plain ASCII reads the same in every code page and is copied as
// it is; anything else goes through the platform.
bool narrowName(const wchar_t* wide, char (&out)[kPathSize], std::size_t& length) {
    std::size_t i = 0;
    for (; wide[i] && wide[i] < 0x80 && i + 1 < kPathSize; ++i) out[i] = static_cast<char>(wide[i]);
    if (!wide[i]) {
        out[i] = '\0';
        length = i;
        return true;
    }
    if (!narrowNameFromWide(wide, out)) return false;
    length = std::strlen(out);
    return true;
}

// Whether a wide name's extension is one of the formats turned on: every extension is ASCII, so a
// name whose extension is not, or is longer than any, is none (and is never converted).
bool hasFormatExtension(const ScanOptions& options, const wchar_t* wide) {
    const wchar_t* dot = std::wcsrchr(wide, L'.');
    if (!dot) return false;
    char extension[8];
    std::size_t k = 0;
    for (const wchar_t* c = dot; *c; ++c) {
        if (*c >= 0x80 || k + 1 >= sizeof extension) return false;
        extension[k++] = static_cast<char>(*c);
    }
    extension[k] = '\0';
    return isExhibitFormat(options.formats, extension);
}

// The files of a batch that qualify: a name whose path would be beyond the path limit is passed
// over, never cut.
void takeFiles(const FolderBatch& batch, const ScanOptions& options, FolderFindings& found) {
    const std::size_t folderBytes = std::strlen(batch.folder);
    const std::size_t folderUnits = utf16LengthOfUtf8(batch.folder, folderBytes);
    char name[kPathSize];
    for (const FolderBatch::RawFile& f : batch.files) {
        const wchar_t* wide = batch.names.data() + f.name;
        std::size_t length = 0;
        if (!hasFormatExtension(options, wide) || !narrowName(wide, name, length)) continue;
        // The folder's path and the name make the whole path: its bytes and its units in the limit.
        if (folderBytes + length >= kPathSize || folderUnits + utf16LengthOfUtf8(name, length) > kPathUnits) continue;
        found.files.push_back(FolderFindings::Found{static_cast<uint32_t>(found.names.size()), static_cast<uint32_t>(length),
                                                    valueOf(f.created), valueOf(f.modified), valueOf(f.accessed)});
        found.names.append(name, length + 1);
    }
}

// The folders the worker's walk has read and its merge has not taken yet: a few at most, so the
// walk runs ahead of the merge but never far. Its own lock guards the list and the two flags.
class BatchQueue {
public:
    // False when the taker has gone: the walk ends.
    bool put(std::unique_ptr<FolderBatch> batch) {
        AcquireSRWLockExclusive(&lock_);
        while (items_.size() >= kAhead && !cancelled_) SleepConditionVariableSRW(&notFull_, &lock_, INFINITE, 0);
        const bool taken = !cancelled_;
        if (taken) items_.push_back(std::move(batch));
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&notEmpty_);
        return taken;
    }
    // The walk is over: what is queued is still taken.
    void finish() {
        AcquireSRWLockExclusive(&lock_);
        finished_ = true;
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&notEmpty_);
    }
    // The next folder, or null once the walk is over and everything was taken.
    std::unique_ptr<FolderBatch> take() {
        AcquireSRWLockExclusive(&lock_);
        while (items_.empty() && !finished_) SleepConditionVariableSRW(&notEmpty_, &lock_, INFINITE, 0);
        std::unique_ptr<FolderBatch> batch;
        if (!items_.empty()) {
            batch = std::move(items_.front());
            items_.pop_front();
        }
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&notFull_);
        return batch;
    }
    // The taker stops: the walk's next put returns false.
    void cancel() {
        AcquireSRWLockExclusive(&lock_);
        cancelled_ = true;
        items_.clear();
        ReleaseSRWLockExclusive(&lock_);
        WakeConditionVariable(&notFull_);
    }

private:
    static constexpr std::size_t kAhead = 4;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE notEmpty_ = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE notFull_ = CONDITION_VARIABLE_INIT;
    std::deque<std::unique_ptr<FolderBatch>> items_;
    bool finished_ = false;
    bool cancelled_ = false;
};

// The worker's walk, on a thread of its own so that reading the folders never waits for the
// merge: what it reads goes to the queue, folder by folder.
struct WalkStart {
    std::string root;
    ScanOptions options;
    const std::atomic<bool>* stop;
    BatchQueue* out;
};

unsigned __stdcall walkThread(void* parameter) {
    WalkStart& w = *static_cast<WalkStart*>(parameter);
    std::deque<std::string> queue;
    if (isPathInLimit(w.root.c_str())) queue.push_back(w.root);
    while (!queue.empty()) {
        auto batch = std::make_unique<FolderBatch>();
        bool stopped = false;
        if (!walkNext(w.options, *w.stop, queue, *batch, stopped)) {
            if (stopped) break;  // the folder in progress is dropped, and the queued ones
            continue;
        }
        if (!w.out->put(std::move(batch))) break;
    }
    w.out->finish();
    return 0;
}

// Lets the caller of scanExhibit continue; at most once per scan.
void signalFirstFolder(Reporting& reporting) {
    if (!reporting.firstFolder) return;
    SetEvent(reporting.firstFolder);
    reporting.firstFolder = nullptr;
}

// The worker's merge of each folder into the order, with the buffers it keeps from one folder to
// the next. The new order is put together without the lock and swapped in; the lock is taken
// only to add the folder's files, to take the order as it stands and to swap.
class FolderMerge {
public:
    explicit FolderMerge(Exhibit& exhibit) : exhibit_(exhibit) {}

    // Adds the run's files (already in the store) to the order; returns the new count.
    std::size_t merge(std::vector<uint32_t>& run) {
        std::shared_ptr<std::vector<uint32_t>> base;
        uint32_t generation = 0;
        int32_t sort = 0, sortby = 0;
        take(base, generation, sort, sortby);
        for (;;) {
            // The order stands as this worker left it, under the same keys: only the run is merged.
            bool inOrder = published_ && generation == publishedGeneration_ && sort == publishedSort_ &&
                           sortby == publishedSortby_;
            // Access times change while pictures are shown: look rather than trust the note.
            if (inOrder && sortby == SortByAccessed && (sort == SortForward || sort == SortReverse))
                inOrder = orderInOrder(files(), *base, base->size(), sort, sortby);
            // A folder whose files all come after the whole exhibit (the walk's usual case in name
            // order) is appended in place, in a short hold: into room the order has, while nobody
            // but this worker holds it. Otherwise a new order is made outside the lock, below.
            if (inOrder && base->capacity() >= base->size() + run.size() && runGoesLast(files(), *base, run, sort, sortby)) {
                Exhibit::Hold ex(exhibit_);
                if (ex->generation != generation) {
                    base = ex->order;
                    generation = ex->generation;
                    sort = ex->sort;
                    sortby = ex->sortby;
                    continue;
                }
                if (ex->order.use_count() == 2) {
                    base.reset();
                    std::vector<uint32_t>& order = ex->orderToChange();
                    const std::size_t n = order.size();
                    order.insert(order.end(), run.begin(), run.end());
                    ++ex->generation;
                    adoptCurrent(*ex, run, n);
                    note(ex->generation, sort, sortby);
                    return ex->count();
                }
            }
            std::shared_ptr<std::vector<uint32_t>> fresh = spare_ ? std::move(spare_) : std::make_shared<std::vector<uint32_t>>();
            // Room for the next folders to be appended in place.
            const std::size_t total = base->size() + run.size();
            if (fresh->capacity() < total) fresh->reserve(total + total / 2);
            bool mapped = false;
            if (inOrder) {
                mapped = mergeRun(files(), *base, run, sort, sortby, *fresh, before_);
            } else {
                fresh->assign(base->begin(), base->end());
                fresh->insert(fresh->end(), run.begin(), run.end());
                orderFiles(files(), *fresh, sort, sortby);
            }

            Exhibit::Hold ex(exhibit_);
            if (ex->generation != generation) {
                // The window thread changed the order meanwhile: merge into that one instead.
                spare_ = std::move(fresh);
                base = ex->order;
                generation = ex->generation;
                sort = ex->sort;
                sortby = ex->sortby;
                continue;
            }
            const std::size_t oldCount = base->size();
            const uint32_t oldCurrent = ex->current;
            const bool followed = ex->currentFile != kNoFile && oldCurrent < oldCount && (*base)[oldCurrent] == ex->currentFile;
            std::shared_ptr<std::vector<uint32_t>> old = std::move(ex->order);
            ex->order = std::move(fresh);
            ++ex->generation;
            reselect(*ex, run, followed, mapped, oldCurrent);
            note(ex->generation, sort, sortby);
            // Nobody else holds the old order now (others take it only under this lock): its buffer
            // takes the next merge.
            base.reset();
            if (old.use_count() == 1) spare_ = std::move(old);
            return ex->count();
        }
    }

private:
    // The store is one object for the life of the exhibit, and the files of an order this worker
    // was shown never move: read without the lock.
    const ExhibitFiles& files() const { return *files_; }

    void take(std::shared_ptr<std::vector<uint32_t>>& base, uint32_t& generation, int32_t& sort, int32_t& sortby) {
        Exhibit::Hold ex(exhibit_);
        files_ = &ex->files;
        base = ex->order;
        generation = ex->generation;
        sort = ex->sort;
        sortby = ex->sortby;
    }

    // This worker left the order so, under these keys.
    void note(uint32_t generation, int32_t sort, int32_t sortby) {
        publishedGeneration_ = generation;
        publishedSort_ = sort;
        publishedSortby_ = sortby;
        published_ = true;
    }

    // After an append at `at`: the file currentPath names becomes current when it is one of the run.
    static void adoptCurrent(ExhibitState& ex, const std::vector<uint32_t>& run, std::size_t at) {
        if (ex.currentFile != kNoFile || !ex.currentPath[0]) return;
        for (std::size_t k = 0; k < run.size(); ++k)
            if (ex.files.pathEquals(run[k], ex.currentPath)) {
                ex.currentFile = run[k];
                ex.current = static_cast<uint32_t>(at + k);
                return;
            }
    }

    // The file last chosen stays current: followed by its place when it was at `current`,
    // found in the run when it is new, looked for otherwise; when none is known current stays.
    void reselect(ExhibitState& ex, const std::vector<uint32_t>& run, bool followed, bool mapped, uint32_t oldCurrent) {
        if (ex.currentFile != kNoFile) {
            if (followed && mapped)
                ex.current = mergedPosition(before_, oldCurrent);
            else
                ex.reselect();
            return;
        }
        if (!ex.currentPath[0]) return;
        for (std::size_t k = 0; k < run.size(); ++k)
            if (ex.files.pathEquals(run[k], ex.currentPath)) {
                ex.currentFile = run[k];
                if (mapped)
                    ex.current = before_[k] + static_cast<uint32_t>(k);
                else
                    ex.reselect();
                return;
            }
    }

    Exhibit& exhibit_;
    const ExhibitFiles* files_ = nullptr;
    std::shared_ptr<std::vector<uint32_t>> spare_;
    std::vector<uint32_t> before_;
    bool published_ = false;
    uint32_t publishedGeneration_ = 0;
    int32_t publishedSort_ = 0, publishedSortby_ = 0;
};

// Adds one folder's findings to the store; their numbers into `run`. Under the caller's hold.
void addFindings(ExhibitState& ex, const char* folder, const FolderFindings& found, std::vector<uint32_t>& run) {
    run.clear();
    if (found.files.empty()) return;
    const uint32_t folderNumber = ex.files.addFolder(folder, std::strlen(folder));
    if (folderNumber == kNoFile) return;
    for (const FolderFindings::Found& f : found.files) {
        uint32_t n = ex.files.addFile(folderNumber, found.names.data() + f.name, f.length, f.created, f.modified, f.accessed);
        if (n == kNoFile) break;  // the store is full: the rest is not taken
        run.push_back(n);
    }
}

void traverseTree(Exhibit& exhibit, std::atomic<bool>& stop, const char* rootPath, const ScanOptions& options,
                  Reporting reporting) {
    // A root beyond the path limit is not read at all: cut, it would be another folder.
    const bool rootFits = rootPath && isPathInLimit(rootPath);

    HCURSOR previousCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    std::size_t lastReported = 0;
    // The worker keeps the exhibit in order folder by folder while its walk reads ahead on a
    // thread of its own; the calling thread reads, appends in the order found, and its caller
    // sorts once at the end.
    const bool merging = reporting.onWorker && options.peek;
    FolderMerge folderMerge(exhibit);
    BatchQueue batches;
    WalkStart walk{rootFits ? std::string(rootPath) : std::string(), options, &stop, &batches};
    ScopedHandle walker;
    if (merging && rootFits) walker.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, walkThread, &walk, 0, nullptr)));
    std::deque<std::string> queue;  // the walk read here (on the calling thread, or with no thread to spare)
    if (!walker && rootFits) queue.emplace_back(rootPath);
    // The next folder read: from the walk's thread, or read here.
    auto nextBatch = [&]() -> std::unique_ptr<FolderBatch> {
        if (walker) return batches.take();
        while (!queue.empty()) {
            auto batch = std::make_unique<FolderBatch>();
            bool stopped = false;
            if (walkNext(options, stop, queue, *batch, stopped)) return batch;
            if (stopped) break;
        }
        return nullptr;
    };

    FolderFindings found;
    std::vector<uint32_t> run;
    while (std::unique_ptr<FolderBatch> batch = nextBatch()) {
        if (stop.load()) break;  // the folders read but not taken are dropped
        found.clear();
        takeFiles(*batch, options, found);

        std::size_t count;
        {
            Exhibit::Hold ex(exhibit);
            addFindings(*ex, batch->folder, found, run);
            if (!merging && !run.empty()) {
                std::vector<uint32_t>& order = ex->orderToChange();
                order.insert(order.end(), run.begin(), run.end());
                ++ex->generation;
                if (ex->currentFile == kNoFile && ex->currentPath[0])
                    for (uint32_t n : run)
                        if (ex->files.pathEquals(n, ex->currentPath)) {
                            ex->currentFile = n;
                            break;
                        }
            }
            count = ex->count() + (merging ? run.size() : 0);
        }
        if (merging && !run.empty()) count = folderMerge.merge(run);
        const bool changed = options.peek && count != lastReported;

        if (stop.load()) break;  // the folders still queued are dropped
        if (changed) {
            lastReported = count;
            int shown = static_cast<int>(count);
            if (reporting.onWorker) {
                // The worker never waits for the window thread: the count goes by value.
                if (reporting.window)
                    PostMessageA(reporting.window, WM_VIMORA_SCANCOUNT, static_cast<WPARAM>(shown),
                                 static_cast<LPARAM>(reporting.tag));
            } else if (reporting.countHere) {
                reporting.countHere(reporting.context, shown);
            }
            signalFirstFolder(reporting);
        }
    }
    if (walker) {
        batches.cancel();
        WaitForSingleObject(walker.get(), INFINITE);  // it waits for nobody: it ends at once
    }
    // A stop is answered: the next scan starts afresh.
    stop.store(false);
    signalFirstFolder(reporting);
    SetCursor(previousCursor);

    bool nonEmpty;
    {
        Exhibit::Hold ex(exhibit);
        nonEmpty = !ex->empty();
    }
    // An empty result is the caller's to report, once. Current depends on the status bar, which
    // belongs to the window thread: the worker leaves that look to the window's handler.
    int completion = 0;
    if (options.peek && options.peekrewind && nonEmpty)
        completion = CMD_FIRST;
    else if (nonEmpty)
        completion = CMD_CURRENT;
    if (reporting.onWorker) {
        // The last touch of the job's flags: from here on only the copies are used.
        if (reporting.running) reporting.running->store(false);
        if (completion && reporting.window)
            PostMessageA(reporting.window, WM_VIMORA_SCANDONE, static_cast<WPARAM>(completion),
                         static_cast<LPARAM>(reporting.tag));
    } else {
        if (completion == CMD_CURRENT && !reporting.statusBar) completion = 0;
        if (completion && reporting.window) PostMessageA(reporting.window, WM_COMMAND, static_cast<WPARAM>(completion), 0);
    }
}

// What the worker is given: the exhibit, its own copy of the options, and the job's flags.
struct WorkerStart {
    Exhibit* exhibit;
    std::atomic<bool>* stop;
    std::string root;
    ScanOptions options;
    Reporting reporting;
};

unsigned __stdcall scanWorker(void* parameter) {
    {
        std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
        traverseTree(*start->exhibit, *start->stop, start->root.c_str(), start->options, start->reporting);
    }
    liveWorkers.fetch_sub(1);
    return 0;
}

// Waits on the window thread for `object` without freezing the window: sent messages are
// answered (another process's hand-off or WM_NULL) and windows repaint meanwhile. Input, timers
// and posted messages stay queued, so they run afterwards in the order they came, as they did
// when this wait blocked. The wait ends early when `over` says so after a message. True when
// the object was signalled; the exhibit lock is never held here.
template <typename Over>
bool waitPumping(Viewer& viewer, HANDLE object, DWORD ms, Over over) {
    // Our own handle: a nested shut-down may close the job's while this wait still uses it.
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), object, GetCurrentProcess(), &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return WaitForSingleObject(object, ms) == WAIT_OBJECT_0;
    ScopedHandle ownHandle(duplicate);
    HANDLE own = ownHandle.get();
    viewer.scanJob.waits.fetch_add(1);
    const DWORD began = GetTickCount();
    bool signalled = false;
    for (;;) {
        DWORD left = INFINITE;
        if (ms != INFINITE) {
            DWORD spent = GetTickCount() - began;
            if (spent >= ms) break;
            left = ms - spent;
        }
        DWORD woke = MsgWaitForMultipleObjects(1, &own, FALSE, left, QS_SENDMESSAGE | QS_PAINT);
        if (woke == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (woke != WAIT_OBJECT_0 + 1) break;  // timed out or failed
        // Each look answers the sent messages; a window that does not validate its paint
        // gets a few turns, not the whole wait.
        MSG msg;
        for (int turns = 0; turns < 16 && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++turns)
            DispatchMessageA(&msg);
        if (over()) break;
    }
    viewer.scanJob.waits.fetch_sub(1);
    return signalled;
}

// Stops the job's worker and joins it, within `ms`. True when no worker is left.
bool joinWorker(Viewer& viewer, DWORD ms) {
    ScanJob& job = viewer.scanJob;
    const DWORD began = GetTickCount();
    while (job.thread) {
        DWORD left = INFINITE;
        if (ms != INFINITE) {
            DWORD spent = GetTickCount() - began;
            if (spent >= ms) return false;
            left = ms - spent;
        }
        HANDLE thread = job.thread.get();
        // A worker that has ended already is only closed; the others are asked to stop.
        bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        if (!ended) {
            viewer.scanStop.store(true);
            ended = waitPumping(viewer, thread, left, [&] { return job.thread.get() != thread; });
        }
        if (job.thread.get() != thread) continue;  // a stop nested in this wait joined it already
        if (!ended) return false;
        job.thread.reset();
    }
    viewer.scanStop.store(false);
    return true;
}

// Starts the worker of a new job on rootPath; the previous job is already joined.
bool startWorker(Viewer& viewer, const char* rootPath, const ScanOptions& options) {
    ScanJob& job = viewer.scanJob;
    if (!job.firstFolder) job.firstFolder.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!job.firstFolder) return false;
    ResetEvent(job.firstFolder.get());
    if (++job.tag == 0) job.tag = 1;  // 0 marks a count that no worker sent
    job.stop = &viewer.scanStop;

    Reporting reporting;
    reporting.onWorker = true;
    reporting.window = viewer.window;
    reporting.firstFolder = job.firstFolder.get();
    reporting.tag = job.tag;
    reporting.running = &viewer.scanRunning;
    std::unique_ptr<WorkerStart> start(new WorkerStart{&viewer.exhibit, &viewer.scanStop,
                                                       rootPath ? std::string(rootPath) : std::string(), options, reporting});
    viewer.scanRunning.store(true);
    viewer.scanStop.store(false);
    liveWorkers.fetch_add(1);
    uintptr_t thread = _beginthreadex(nullptr, 0, scanWorker, start.get(), 0, nullptr);
    if (thread == 0) {
        liveWorkers.fetch_sub(1);
        viewer.scanRunning.store(false);
        return false;
    }
    start.release();  // the worker owns it now
    job.thread.reset(reinterpret_cast<HANDLE>(thread));
    return true;
}

}  // namespace

ScanJob::~ScanJob() {
    if (thread) {
        if (stop) stop->store(true);
        WaitForSingleObject(thread.get(), INFINITE);  // the worker never waits for anyone: it ends
    }
}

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

void readFolderTree(Viewer& viewer, const char* rootPath) {
    Reporting reporting;
    reporting.window = viewer.window;
    reporting.statusBar = viewer.statusBarWindow != nullptr;
    reporting.countHere = [](void* context, int count) { onScanCount(*static_cast<Viewer*>(context), count); };
    reporting.context = &viewer;
    traverseTree(viewer.exhibit, viewer.scanStop, rootPath, scanOptionsOf(viewer), reporting);
}

bool scanExhibit(Viewer& viewer, const char* rootPath, bool append) {
    ScanJob& job = viewer.scanJob;
    // After shut-down nothing starts (a dialog of the start-up may return once the window is gone).
    if (job.closed) return false;
    // One job at a time: a worker still running is stopped and joined before anything changes.
    stopScan(viewer);
    if (job.closed) return false;

    {
        ExhibitLock ex(viewer);
        if (!append) ex->clear();
        // The keys the worker merges by, until a sort command changes them.
        ex->sort = viewer.settings.sort;
        ex->sortby = viewer.settings.sortby;
    }
    const ScanOptions options = scanOptionsOf(viewer);
    // Seeded here, on the window thread, for the shuffles of the scan's re-sorts.
    seedRandom(GetTickCount());
    bool onWorker = options.peek && options.subfolders;
    if (onWorker) {
        if (startWorker(viewer, rootPath, options)) {
            const uint32_t tag = job.tag;
            // The exhibit lock is not held here: the worker takes it for every folder. A nested
            // shut-down ends the wait too.
            waitPumping(viewer, job.firstFolder.get(), INFINITE, [&] { return job.closed || job.tag != tag; });
            if (job.closed) return false;
        }
    } else {
        readFolderTree(viewer, rootPath);
    }

    if (exhibitEmpty(viewer)) {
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

void stopScan(Viewer& viewer) { joinWorker(viewer, INFINITE); }

bool closeScan(Viewer& viewer) {
    viewer.scanJob.closed = true;
    return joinWorker(viewer, kShutDownWaitMs);
}

bool scanClosed(const Viewer& viewer) { return viewer.scanJob.closed; }

bool scanWaiting(const Viewer& viewer) { return viewer.scanJob.waits.load() > 0; }

int liveScanWorkers() { return liveWorkers.load(); }


void onScanCount(Viewer& viewer, int count) {
    if (!viewer.statusBarWindow) return;
    char text[16];
    std::snprintf(text, sizeof text, "\t%d", count);
    setStatusPart(viewer, kStatusPartCount, text);
}

void onScanCountMessage(Viewer& viewer, uintptr_t count, intptr_t tag) {
    // A count of a job that has been replaced since would describe another exhibit.
    if (tag != 0 && static_cast<uint32_t>(tag) != viewer.scanJob.tag) return;
    onScanCount(viewer, static_cast<int>(count));
}

int onScanDone(Viewer& viewer, uintptr_t command, intptr_t tag) {
    if (static_cast<uint32_t>(tag) != viewer.scanJob.tag) return 0;  // a replaced job's
    if (command == CMD_FIRST) return CMD_FIRST;
    if (command == CMD_CURRENT && viewer.statusBarWindow) return CMD_CURRENT;
    return 0;
}
