// The Win32 side of sorting: the exhibit under its lock, the status refresh, the access-time
// stamp and the sort commands. The rules themselves are in exhibit_rules.cpp.
#include "exhibit/sort.h"

#include "core/viewer.h"
#include "display/status.h"
#include "resources/ids.h"

namespace {

void reselectCurrentLocked(Viewer& viewer) {
    int32_t found = findEntryByPath(viewer.entries, viewer.currentPath);
    if (found >= 0) viewer.current = static_cast<uint32_t>(found);
}

// The status bar shows the new position; never from the scan worker, which only posts.
void refreshStatusAfterSort(Viewer& viewer) {
    if (viewer.settings.peek && !viewer.scanRunning.load()) updateStatusBar(viewer);
}

}  // namespace

void sortExhibit(Viewer& viewer, bool keepCurrent) {
    {
        ExhibitLock lock(viewer);
        orderEntries(viewer.entries, viewer.settings.sort, viewer.settings.sortby);
        ++viewer.exhibitGeneration;
        if (keepCurrent) reselectCurrentLocked(viewer);
    }
    refreshStatusAfterSort(viewer);
}

void resortAfterAppendLocked(Viewer& viewer, std::size_t sortedCount) {
    orderAppendedEntries(viewer.entries, sortedCount, viewer.settings.sort, viewer.settings.sortby);
    ++viewer.exhibitGeneration;
    reselectCurrentLocked(viewer);
}

void shuffleExhibit(Viewer& viewer) {
    ExhibitLock lock(viewer);
    shuffleEntries(viewer.entries);
    ++viewer.exhibitGeneration;
}

void chooseEntryLocked(Viewer& viewer, uint32_t index) {
    if (index >= viewer.entries.size()) return;
    viewer.current = index;
    copyText(viewer.currentPath, viewer.entries[index].path);
}

void touchAccessTimeLocked(Viewer& viewer, uint32_t index) {
    if (index >= viewer.entries.size()) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    viewer.entries[index].accessed = FileTime{now.dwLowDateTime, now.dwHighDateTime};
}

// The order settings are written under the exhibit lock because a running scan worker reads
// them for its next re-sort.
void chooseSortOrder(Viewer& viewer, int32_t order) {
    {
        ExhibitLock lock(viewer);
        viewer.settings.sort = order;
    }
    if (!viewer.scanRunning.load()) sortExhibit(viewer, true);
}

void chooseSortKey(Viewer& viewer, int32_t key) {
    {
        ExhibitLock lock(viewer);
        viewer.settings.sortby = key;
    }
    bool random = viewer.settings.sort != SortForward && viewer.settings.sort != SortReverse;
    if (!viewer.scanRunning.load() && !random) sortExhibit(viewer, true);
}

void toggleReshuffle(Viewer& viewer) { toggleFlag(viewer.settings.loopshuffle); }

void sortOrderCommand(Viewer& viewer, int command) { chooseSortOrder(viewer, SortForward + (command - CMD_SORT_FORWARD)); }

void sortKeyCommand(Viewer& viewer, int command) { chooseSortKey(viewer, SortByName + (command - CMD_SORT_NAME)); }
