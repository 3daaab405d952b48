#include "control/navigation.h"

#include <windows.h>

#include <cstdio>

#include "control/control_rules.h"
#include "control/layers.h"
#include "control/timer.h"
#include "core/app.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/wrap.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

uint32_t exhibitCount(Viewer& viewer) {
    ExhibitLock lock(viewer);
    return static_cast<uint32_t>(viewer.entries.size());
}

// Copies the path of entry `current` into currentPath and into `path` for the loader, which
// runs without the lock. False when the exhibit has become empty meanwhile.
bool takeCurrentPath(Viewer& viewer, char (&path)[kPathSize]) {
    ExhibitLock lock(viewer);
    if (viewer.entries.empty()) return false;
    if (viewer.current >= viewer.entries.size()) viewer.current = 0;
    copyText(viewer.currentPath, viewer.entries[viewer.current].path);
    copyText(path, viewer.currentPath);
    return true;
}

void appendErrorLog(const char* path) {
    // By its bare name: the log goes to the current directory of the moment.
    FILE* log = std::fopen("errors.log", "a");
    if (!log) return;
    std::fputs(path, log);
    std::fputs("\n", log);
    std::fclose(log);
}

void reportLoadFailure(Viewer& viewer, const char* path) {
    if (viewer.showErrors) {
        // A tick arriving inside the box's modal loop would start a second show under this one;
        // a successful show re-arms the timer anyway.
        holdTimer(viewer, false);
        char title[256];
        loadText(IDS_FILE_NOT_LOADED, title, sizeof title);
        MessageBoxA(app().mainWindow, path, title, MB_OK);
    }
    if (viewer.logErrors) appendErrorLog(path);
}

}  // namespace

uint32_t heldNavigationStep() {
    return navigationStep(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
}

void promptForFolder(Viewer& viewer) {
    messageBoxById(IDS_NO_FILES, MB_ICONINFORMATION);
    if (viewer.window) PostMessageA(viewer.window, WM_COMMAND, CMD_BROWSE, 0);
}

namespace {

// Decides where the show goes after the current entry failed and, when it goes on, chooses that
// entry, in one hold of the lock. A reshuffle happens first, outside it.
FailedEntryPlan stepPastFailure(Viewer& viewer, bool forward, const uint32_t* shownBefore, uint32_t failures) {
    FailedEntryState state;
    state.failures = failures;
    state.forward = forward;
    state.slideTick = shownBefore != nullptr;
    state.loopshuffle = viewer.loopshuffle;
    state.sort = viewer.sort;
    state.loop = viewer.loop;
    FailedEntryPlan plan;
    {
        ExhibitLock lock(viewer);
        state.failed = viewer.current;
        state.count = static_cast<uint32_t>(viewer.entries.size());
        plan = planFailedEntry(state);
        if (plan.action == FailedTryNext && !plan.reshuffle) chooseEntryLocked(viewer, plan.next);
    }
    if (plan.action == FailedTryNext && plan.reshuffle) {
        shuffleExhibit(viewer);
        ExhibitLock lock(viewer);
        chooseEntryLocked(viewer, plan.next);
    }
    return plan;
}

// A loaded picture becomes the shown one: the per-image view starts afresh.
void presentPicture(Viewer& viewer, bool restartCountdown) {
    viewer.scrollDrawn = 0;
    viewer.scrollX = 0;
    viewer.scrollY = 0;
    viewer.zoomNow = static_cast<uint32_t>(viewer.zoom);
    viewer.zoomManual = 0;
    applyLockedRotation(viewer);
    {
        ExhibitLock lock(viewer);
        if (viewer.current < viewer.entries.size()) touchAccessTimeLocked(viewer, viewer.current);
    }
    relayout(viewer);
    if (restartCountdown && viewer.slide) restartTimer(viewer);
}

// The pass ended on failed entries: the entry shown before them is current again (the bookmark
// names the picture last seen). Exit closes; Pause shows that picture again and stays stopped.
void endPassAfterFailures(Viewer& viewer, FailedEntryAction end, uint32_t shownBefore) {
    holdTimer(viewer, false);
    char path[kPathSize];
    {
        ExhibitLock lock(viewer);
        chooseEntryLocked(viewer, shownBefore);
    }
    if (end == FailedExit) {
        // Posted: the close tears the Viewer down, which must not happen under this handler.
        if (viewer.window) PostMessageA(viewer.window, WM_COMMAND, CMD_EXIT, 0);
        return;
    }
    if (!takeCurrentPath(viewer, path)) return;
    loadPicture(viewer.picture, path, viewer.autorotate != 0);
    if (!pictureEmpty(viewer.picture)) presentPicture(viewer, false);
}

// Loads the entry at `current`, skipping failed entries in the direction of travel. A slide tick
// gives the entry it showed before it advanced (`shownBefore`); other shows give none.
void showEntry(Viewer& viewer, bool forward, const uint32_t* shownBefore) {
    char path[kPathSize];
    if (!takeCurrentPath(viewer, path)) {
        promptForFolder(viewer);
        return;
    }

    uint32_t start;
    {
        ExhibitLock lock(viewer);
        start = viewer.current;
    }
    HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    loadPicture(viewer.picture, path, viewer.autorotate != 0);
    // Each failed entry is reported once; a full failure ends with every entry reported, back on
    // the entry it began with.
    FailedEntryAction ended = FailedTryNext;
    for (uint32_t failures = 1; pictureEmpty(viewer.picture); ++failures) {
        reportLoadFailure(viewer, path);
        const FailedEntryPlan plan = stepPastFailure(viewer, forward, shownBefore, failures);
        if (plan.action != FailedTryNext) {
            ended = plan.action;
            break;
        }
        if (!takeCurrentPath(viewer, path)) break;
        loadPicture(viewer.picture, path, viewer.autorotate != 0);
    }
    SetCursor(previousCursor);

    if (ended == FailedPause || ended == FailedExit) {
        endPassAfterFailures(viewer, ended, *shownBefore);
        return;
    }
    if (pictureEmpty(viewer.picture)) {
        if (ended == FailedGiveUp) {
            ExhibitLock lock(viewer);
            chooseEntryLocked(viewer, start);
        }
        // The show parks here: nothing re-arms the timer until a show succeeds.
        holdTimer(viewer, false);
        messageBoxById(IDS_NO_IMAGES, MB_ICONINFORMATION);
        return;
    }
    presentPicture(viewer, true);
}

}  // namespace

void showCurrent(Viewer& viewer, bool forward) { showEntry(viewer, forward, nullptr); }

void showNextSlide(Viewer& viewer, uint32_t shownBefore) { showEntry(viewer, true, &shownBefore); }

void showNext(Viewer& viewer) {
    uint32_t step = heldNavigationStep();
    {
        ExhibitLock lock(viewer);
        uint32_t count = static_cast<uint32_t>(viewer.entries.size());
        if (count > 0) chooseEntryLocked(viewer, steppedIndex(viewer.current, count, step, true));
    }
    showCurrent(viewer, true);
}

void showPrevious(Viewer& viewer) {
    uint32_t step = heldNavigationStep();
    {
        ExhibitLock lock(viewer);
        uint32_t count = static_cast<uint32_t>(viewer.entries.size());
        if (count > 0) chooseEntryLocked(viewer, steppedIndex(viewer.current, count, step, false));
    }
    // An empty exhibit ends in the folder prompt there.
    showCurrent(viewer, false);
}

namespace {

// First and Last: nothing to do with one entry; an empty exhibit asks for a folder.
void showEnd(Viewer& viewer, bool last) {
    uint32_t count = exhibitCount(viewer);
    if (count == 0) {
        promptForFolder(viewer);
        return;
    }
    if (count < 2) return;
    {
        ExhibitLock lock(viewer);
        uint32_t size = static_cast<uint32_t>(viewer.entries.size());
        if (size > 0) chooseEntryLocked(viewer, last ? size - 1 : 0);
    }
    showCurrent(viewer, !last);
}

}  // namespace

void showFirst(Viewer& viewer) { showEnd(viewer, false); }

void showLast(Viewer& viewer) { showEnd(viewer, true); }

void showCurrentAgain(Viewer& viewer) {
    if (viewer.collage) resetCanvas(viewer);
    if (viewer.scanRunning) {
        relayout(viewer);
        return;
    }
    showCurrent(viewer, true);
}
