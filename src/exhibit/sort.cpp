// The Win32 side of sorting: the exhibit under its lock, the status refresh, the access-time
// stamp and the sort commands. The rules themselves are in exhibit_rules.cpp.
#include "exhibit/sort.h"

#include "core/viewer.h"
#include "display/status.h"
#include "resources/ids.h"

namespace {

// The status bar shows the new position; never from the scan worker, which only posts.
void refreshStatusAfterSort(Viewer& viewer) {
    if (viewer.settings.peek && !viewer.scanRunning.load()) updateStatusBar(viewer);
}

const ExhibitFiles& filesOf(Exhibit& exhibit) {
    // The store's files are fixed once added; only the order and current need the lock.
    Exhibit::Hold ex(exhibit);
    return ex->files;
}

// Puts a new order together outside the lock, from the order as it stood, and swaps it in; made
// again should the exhibit change meanwhile (a scan worker merging a folder). A worker that keeps
// changing it wins twice at most: the third time the order is made under the lock.
template <typename Make>
void replaceOrder(Viewer& viewer, bool keepCurrent, Make make) {
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<std::vector<uint32_t>> base;
        uint32_t generation;
        int32_t sort, sortby;
        {
            ExhibitLock ex(viewer);
            if (attempt >= 2) {
                make(ex->files, ex->orderToChange(), ex->sort, ex->sortby);
                ++ex->generation;
                if (keepCurrent) ex->reselect();
                return;
            }
            base = ex->order;
            generation = ex->generation;
            sort = ex->sort;
            sortby = ex->sortby;
        }
        // While we hold it, `base` is replaced, never changed; its files never move.
        auto fresh = std::make_shared<std::vector<uint32_t>>(*base);
        make(filesOf(viewer.exhibit), *fresh, sort, sortby);
        ExhibitLock ex(viewer);
        if (ex->generation != generation) continue;
        base.reset();
        ex->order = std::move(fresh);
        ++ex->generation;
        if (keepCurrent) ex->reselect();
        return;
    }
}

}  // namespace

void sortExhibit(Viewer& viewer, bool keepCurrent) {
    {
        ExhibitLock ex(viewer);
        ex->sort = viewer.settings.sort;
        ex->sortby = viewer.settings.sortby;
    }
    replaceOrder(viewer, keepCurrent, [](const ExhibitFiles& files, std::vector<uint32_t>& order, int32_t sort,
                                         int32_t sortby) { orderFiles(files, order, sort, sortby); });
    refreshStatusAfterSort(viewer);
}

void shuffleExhibit(Viewer& viewer) {
    // Current is left where it is: the next step chooses.
    uint32_t current;
    {
        ExhibitLock ex(viewer);
        current = ex->current;
    }
    replaceOrder(viewer, false,
                 [](const ExhibitFiles&, std::vector<uint32_t>& order, int32_t, int32_t) { shuffleOrder(order); });
    ExhibitLock ex(viewer);
    ex->current = current;
}

void chooseEntryLocked(ExhibitState& exhibit, uint32_t index) { exhibit.choose(index); }

void touchAccessTimeLocked(ExhibitState& exhibit, uint32_t index) {
    if (index >= exhibit.count()) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    exhibit.files.touch(exhibit.fileAt(index), FileTime{now.dwLowDateTime, now.dwHighDateTime}.value());
}

// The exhibit's own copy of the order is written under its lock because a running scan worker
// reads it for its next merge.
void chooseSortOrder(Viewer& viewer, int32_t order) {
    viewer.settings.sort = order;
    {
        ExhibitLock ex(viewer);
        ex->sort = order;
    }
    if (!viewer.scanRunning.load()) sortExhibit(viewer, true);
}

void chooseSortKey(Viewer& viewer, int32_t key) {
    viewer.settings.sortby = key;
    {
        ExhibitLock ex(viewer);
        ex->sortby = key;
    }
    bool random = viewer.settings.sort != SortForward && viewer.settings.sort != SortReverse;
    if (!viewer.scanRunning.load() && !random) sortExhibit(viewer, true);
}

void toggleReshuffle(Viewer& viewer) { toggleFlag(viewer.settings.loopshuffle); }

void sortOrderCommand(Viewer& viewer, int command) { chooseSortOrder(viewer, SortForward + (command - CMD_SORT_FORWARD)); }

void sortKeyCommand(Viewer& viewer, int command) { chooseSortKey(viewer, SortByName + (command - CMD_SORT_NAME)); }
