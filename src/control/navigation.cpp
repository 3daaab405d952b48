#include "control/navigation.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "control/control_rules.h"
#include "control/layers.h"
#include "control/timer.h"
#include "core/app.h"
#include "core/viewer.h"
#include "display/decoder.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/wrap.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

// Everything between asking for a picture and showing it, on the window thread alone.
struct ShowState {
    Decoder decoder;
    uint32_t lastTag = 0;   // tags handed out to requests, shown and ahead alike; 0 is none
    bool closed = false;    // shut down: nothing is decoded or shown any more

    // The show waiting for its picture: the tag of its request, its direction, the entries it
    // has tried, and what the window had before it began.
    bool pending = false;
    uint32_t tag = 0;
    bool forward = true;
    uint32_t attempts = 0;
    HCURSOR previousCursor = nullptr;
    int32_t paintedIndex = 0;
    char shownPath[kPathSize] = {};  // the file `picture` was decoded from

    // The picture ahead: asked for once the show has been painted, then held until used.
    bool travelForward = true;
    bool aheadTimer = false;
    uint32_t aheadTag = 0;  // of the decode ahead in flight
    uint32_t aheadIndex = 0;
    uint32_t aheadGeneration = 0;
    bool holding = false;
    DecodedPicture held;
    uint32_t heldIndex = 0;
    uint32_t heldGeneration = 0;
};

void ShowStateDelete::operator()(ShowState* state) const { delete state; }

namespace {

ShowState& showStateOf(Viewer& viewer) {
    if (!viewer.showState) viewer.showState.reset(new ShowState);
    return *viewer.showState;
}

uint32_t newTag(ShowState& s) {
    if (++s.lastTag == 0) ++s.lastTag;
    return s.lastTag;
}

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

void moveOneEntry(Viewer& viewer, bool forward) {
    ExhibitLock lock(viewer);
    uint32_t count = static_cast<uint32_t>(viewer.entries.size());
    if (count == 0) return;
    chooseEntryLocked(viewer, steppedIndex(viewer.current % count, count, 1, forward));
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

void dropHeld(ShowState& s) {
    releasePicture(s.held.picture);
    s.holding = false;
}

// The wait cursor, and what the window had painted, from the first request of a show on.
void beginShow(Viewer& viewer, ShowState& s, bool forward) {
    if (!s.pending) {
        s.previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        s.paintedIndex = viewer.paintedIndex;
    }
    s.pending = true;
    s.tag = newTag(s);
    s.forward = forward;
    s.attempts = 0;
    s.travelForward = forward;
    // A decode ahead in flight is for the old position; the decoder keeps it only if it is the
    // very picture this show asks for.
    s.aheadTag = 0;
    s.decoder.cancelAhead();
}

void endShow(ShowState& s) {
    if (!s.pending) return;
    s.pending = false;
    SetCursor(s.previousCursor);
}

// The picture held ahead, when it is the one for `path` at `current` in the exhibit it was
// decoded for and its file still looks the same. Anything else held is dropped.
bool takeHeld(Viewer& viewer, ShowState& s, const char* path, DecodedPicture& result) {
    if (!s.holding) return false;
    s.holding = false;
    bool fits = std::strcmp(s.held.path, path) == 0;
    if (fits) {
        ExhibitLock lock(viewer);
        fits = viewer.current == s.heldIndex && viewer.exhibitGeneration == s.heldGeneration;
    }
    if (fits) fits = stampOfFile(path) == s.held.stamp;
    if (!fits) {
        releasePicture(s.held.picture);
        return false;
    }
    result = std::move(s.held);
    return true;
}

void scheduleAhead(Viewer& viewer, ShowState& s) {
    if (!viewer.decodeAhead || !viewer.window || !s.decoder.running()) return;
    // A timer message comes only once the window has painted: the decode ahead does not run
    // beside the drawing of the picture just shown.
    if (SetTimer(viewer.window, TIMER_DECODE_AHEAD, USER_TIMER_MINIMUM, nullptr)) s.aheadTimer = true;
}

void requestAhead(Viewer& viewer, ShowState& s) {
    if (!viewer.decodeAhead || s.pending || s.closed || !s.decoder.running() || viewer.scanRunning.load()) return;
    SlideTickState state;
    state.countdown = viewer.countdown;
    state.countdownStep = viewer.countdownStep;
    state.loopshuffle = viewer.loopshuffle;
    state.sort = viewer.sort;
    state.loop = viewer.loop;
    state.collage = viewer.collage;
    state.hop = viewer.hop;
    state.hopCounter = viewer.hopCounter;
    char path[kPathSize];
    uint32_t index, generation;
    {
        ExhibitLock lock(viewer);
        state.current = viewer.current;
        state.count = static_cast<uint32_t>(viewer.entries.size());
        int64_t next = aheadIndex(state, viewer.slide != 0, s.travelForward);
        if (next < 0) return;
        index = static_cast<uint32_t>(next);
        generation = viewer.exhibitGeneration;
        copyText(path, viewer.entries[index].path);
    }
    if (s.holding && s.heldIndex == index && s.heldGeneration == generation && std::strcmp(s.held.path, path) == 0)
        return;
    // One picture ahead at most: what is held goes before the next is decoded.
    dropHeld(s);
    s.aheadTag = newTag(s);
    s.aheadIndex = index;
    s.aheadGeneration = generation;
    FitPlan plan;
    s.decoder.requestAhead(path, s.aheadTag, viewer.decodeAheadBudget, fitPlanFor(viewer, plan) ? &plan : nullptr);
}

// The per-image steps of a show that found its picture.
void finishShow(Viewer& viewer, ShowState& s, const char* path) {
    endShow(s);
    // A repaint while the show waited drew the old picture under the new index; the new one
    // must still be painted as a change of image.
    viewer.paintedIndex = s.paintedIndex;
    viewer.scrollDrawn = 0;
    viewer.scrollX = 0;
    viewer.scrollY = 0;
    viewer.zoomNow = static_cast<uint32_t>(viewer.zoom);
    viewer.zoomManual = 0;
    applyLockedRotation(viewer);
    {
        ExhibitLock lock(viewer);
        if (viewer.current < viewer.entries.size() && std::strcmp(viewer.entries[viewer.current].path, path) == 0)
            touchAccessTimeLocked(viewer, viewer.current);
    }
    relayout(viewer);
    if (viewer.slide) restartTimer(viewer);
    scheduleAhead(viewer, s);
}

// One answer for the show: a picture ends it; a failure is reported and the next entry in the
// direction of travel is put into `path` (true), until every entry has been tried once and the
// first a second time. Message boxes run a message loop of their own: a show replaced or a
// window closed meanwhile ends this one.
bool settleShow(Viewer& viewer, ShowState& s, DecodedPicture& result, char (&path)[kPathSize]) {
    // The old image goes first: the picture is empty once a file fails, as after a failed load.
    releasePicture(viewer.picture);
    s.shownPath[0] = '\0';
    if (result.ok) {
        viewer.picture = std::move(result.picture);
        copyText(s.shownPath, result.path);
        finishShow(viewer, s, result.path);
        return false;
    }
    releasePicture(result.picture);
    // As many retries as entries: a full failure reports each entry once and loads the first again.
    if (s.attempts < exhibitCount(viewer)) {
        const uint32_t tag = s.tag;
        reportLoadFailure(viewer, result.path);
        if (s.closed || !s.pending || s.tag != tag) return false;
        moveOneEntry(viewer, s.forward);
        ++s.attempts;
        if (takeCurrentPath(viewer, path)) return true;
    }
    endShow(s);
    // The show parks here: nothing re-arms the timer until a show succeeds.
    holdTimer(viewer, false);
    messageBoxById(IDS_NO_IMAGES, MB_ICONINFORMATION);
    return false;
}

// Let go of the shown picture before its successor is decoded, as when nothing is decoded ahead:
// then there is never more than one decoded picture, and the memory stays what it always was. The
// screen keeps what it shows until the window is painted again.
void letGoBeforeDecoding(Viewer& viewer, ShowState& s) {
    if (viewer.decodeAhead) return;
    releasePicture(viewer.picture);
    s.shownPath[0] = '\0';
}

// Asks for `path` and goes on with the answer. A picture at hand (held ahead, or decoded here
// when there is no decoder thread) is taken at once, and so is the next after a failure; a
// picture the decoder thread must make ends this until its message arrives.
void pursueShow(Viewer& viewer, ShowState& s, char (&path)[kPathSize]) {
    for (;;) {
        DecodedPicture result;
        if (!takeHeld(viewer, s, path, result)) {
            letGoBeforeDecoding(viewer, s);
            if (s.decoder.running()) {
                FitPlan plan;
                s.decoder.requestShown(path, s.tag, fitPlanFor(viewer, plan) ? &plan : nullptr);
                return;
            }
            copyText(result.path, path);
            decodeFile(path, 0, nullptr, result);
        }
        if (!settleShow(viewer, s, result, path)) return;
    }
}

}  // namespace

void startDecoding(Viewer& viewer) {
    ShowState& s = showStateOf(viewer);
    if (!viewer.decodeAheadBudget) viewer.decodeAheadBudget = defaultAheadBudget();
    if (viewer.window) s.decoder.start(viewer.window, WM_VIMORA_DECODED);
}

bool stopDecoding(Viewer& viewer) {
    if (!viewer.showState) return true;
    ShowState& s = *viewer.showState;
    s.closed = true;
    if (s.aheadTimer && viewer.window) KillTimer(viewer.window, TIMER_DECODE_AHEAD);
    s.aheadTimer = false;
    s.pending = false;
    s.aheadTag = 0;
    bool stopped = s.decoder.stop();
    dropHeld(s);
    return stopped;
}

void onPictureDecoded(Viewer& viewer) {
    if (!viewer.showState) return;
    ShowState& s = *viewer.showState;
    DecodedPicture result;
    while (!s.closed && s.decoder.takeResult(result)) {
        if (result.ahead) {
            const bool wanted = result.tag != 0 && result.tag == s.aheadTag;
            if (wanted) s.aheadTag = 0;
            if (wanted && !result.skipped) {
                // A failure is held too: it is reported when the show reaches it.
                dropHeld(s);
                s.held = std::move(result);
                s.holding = true;
                s.heldIndex = s.aheadIndex;
                s.heldGeneration = s.aheadGeneration;
            } else {
                releasePicture(result.picture);
            }
            continue;
        }
        if (!s.pending || result.tag != s.tag) {
            releasePicture(result.picture);  // a show replaced since: never shown
            continue;
        }
        char path[kPathSize];
        if (settleShow(viewer, s, result, path)) pursueShow(viewer, s, path);
    }
}

bool onDecodeTimer(Viewer& viewer, UINT_PTR timerId) {
    if (timerId != TIMER_DECODE_AHEAD) return false;
    if (viewer.window) KillTimer(viewer.window, TIMER_DECODE_AHEAD);
    if (viewer.showState) {
        viewer.showState->aheadTimer = false;
        requestAhead(viewer, *viewer.showState);
    }
    return true;
}

bool decodePending(const Viewer& viewer) {
    const ShowState* s = viewer.showState.get();
    return s && (s->pending || s->aheadTimer || s->decoder.busy());
}

const char* shownPath(const Viewer& viewer) {
    const ShowState* s = viewer.showState.get();
    return s ? s->shownPath : "";
}

const char* pathHeldAhead(const Viewer& viewer) {
    const ShowState* s = viewer.showState.get();
    return s && s->holding ? s->held.path : "";
}

uint32_t heldNavigationStep() {
    return navigationStep(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
}

void promptForFolder(Viewer& viewer) {
    messageBoxById(IDS_NO_FILES, MB_ICONINFORMATION);
    if (viewer.window) PostMessageA(viewer.window, WM_COMMAND, CMD_BROWSE, 0);
}

void showCurrent(Viewer& viewer, bool forward) {
    ShowState& s = showStateOf(viewer);
    if (s.closed) return;
    char path[kPathSize];
    if (!takeCurrentPath(viewer, path)) {
        // A show still waiting is over: its picture, when it comes, is dropped.
        if (s.pending) {
            s.tag = newTag(s);
            endShow(s);
        }
        promptForFolder(viewer);
        return;
    }
    beginShow(viewer, s, forward);
    pursueShow(viewer, s, path);
}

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
