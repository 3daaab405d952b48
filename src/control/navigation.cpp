#include "control/navigation.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "control/control_rules.h"
#include "control/dialogs.h"
#include "control/layers.h"
#include "control/timer.h"
#include "control/window_state.h"
#include "core/app.h"
#include "core/viewer.h"
#include "display/decoder.h"
#include "display/frame_stream.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/picture_stamp.h"
#include "display/transitions.h"
#include "display/wrap.h"
#include "exhibit/sort.h"
#include "image/decode.h"
#include "resources/ids.h"

// Everything between asking for a picture and showing it, on the window thread alone.
struct ShowState {
    Decoder decoder;
    uint32_t lastTag = 0;   // tags handed out to requests, shown and ahead alike; 0 is none
    bool closed = false;    // shut down: nothing is decoded or shown any more

    // The show waiting for its picture: the tag of its request, its direction, the entry it began
    // with, the entries that have failed in it, and what the window had before it began. A slide
    // tick's show also knows the entry shown before the tick; `returning` is the show of that entry
    // again once a pass in Pause mode ended on failed entries.
    bool pending = false;
    uint32_t tag = 0;
    bool forward = true;
    uint32_t start = 0;
    uint32_t failures = 0;
    bool slideTick = false;
    uint32_t shownBefore = 0;
    bool returning = false;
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

    // The shown picture being decoded again at a larger scale: the tag of that request.
    uint32_t refineTag = 0;

    // The monitor's colour profile the pictures are converted to, and whether the picture on show
    // must be decoded again though its file is unchanged (its colours were made for another target).
    MonitorColour monitor;
    bool decodeAgain = false;
    // The animation on show, played from TIMER_ANIMATION: the frame on the screen is replaced at
    // `frameDue` (on the frame clock, ms), having stayed `frameDelay`.
    bool animating = false;
    double frameDue = 0;
    uint32_t frameDelay = 0;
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
    ExhibitLock ex(viewer);
    return static_cast<uint32_t>(ex->count());
}

// Copies the path of entry `current` into currentPath and into `path` for the loader, which
// runs without the lock. False when the exhibit has become empty meanwhile.
bool takeCurrentPath(Viewer& viewer, char (&path)[kPathSize]) {
    ExhibitLock ex(viewer);
    if (ex->empty()) return false;
    if (ex->current >= ex->count()) ex->current = 0;
    ex->choose(ex->current);
    copyText(path, ex->currentPath);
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
    if (viewer.settings.showErrors) {
        // A tick arriving inside the box's modal loop would start a second show under this one;
        // a successful show re-arms the timer anyway.
        ModalGuard held(viewer, ModalCursor::Kept, ModalEnd::KeepStopped);
        char title[256];
        loadText(IDS_FILE_NOT_LOADED, title, sizeof title);
        MessageBoxA(app().mainWindow, path, title, MB_OK);
    }
    if (viewer.settings.logErrors) appendErrorLog(path);
}

// Decides where the show goes after the current entry failed and, when it goes on, chooses that
// entry, in one hold of the lock. A reshuffle happens first, outside it.
FailedEntryPlan stepPastFailure(Viewer& viewer, bool forward, const uint32_t* shownBefore, uint32_t failures) {
    FailedEntryState state;
    state.failures = failures;
    state.forward = forward;
    state.slideTick = shownBefore != nullptr;
    state.loopshuffle = viewer.settings.loopshuffle;
    state.sort = viewer.settings.sort;
    state.loop = viewer.settings.loop;
    FailedEntryPlan plan;
    {
        ExhibitLock ex(viewer);
        state.failed = ex->current;
        state.count = static_cast<uint32_t>(ex->count());
        plan = planFailedEntry(state);
        if (plan.action == FailedTryNext && !plan.reshuffle) ex->choose(plan.next);
    }
    if (plan.action == FailedTryNext && plan.reshuffle) {
        shuffleExhibit(viewer);
        ExhibitLock ex(viewer);
        ex->choose(plan.next);
    }
    return plan;
}

// A picture the window is done with: the decoder thread frees it, for freeing a large one's
// pixels would hold the window thread up.
void letGo(ShowState& s, Picture& picture) { s.decoder.retire(picture); }

// ---- the animation on show ----

// A frame that is not ready when due is looked for again this soon; the frame on show stays.
constexpr double kLateFrameRetry = 4;

// Animations play in a window of their own; the wallpaper and the collage show a first frame.
bool animationAllowed(const Viewer& viewer) {
    return viewer.settings.animate && !viewer.settings.collage && viewer.settings.layer != LayerWallpaper;
}

// What each decode takes from the window: the orientation and animation switches, and colour
// management with the profile of the monitor the window is on now.
void passDecodeSettings(Viewer& viewer, ShowState& s) {
    s.decoder.setAutorotate(viewer.settings.autorotate != 0);
    s.decoder.setAnimate(animationAllowed(viewer));
    if (viewer.window) refreshMonitorColour(s.monitor, viewer.window);
    s.decoder.setColour(ColourTarget{viewer.settings.colormanage != 0, s.monitor.icc});
}

void armFrameTimer(Viewer& viewer, double ms) {
    const UINT wait = ms < 1 ? 1 : ms > 60000 ? 60000 : UINT(ms + 0.5);
    SetTimer(viewer.window, TIMER_ANIMATION, wait, nullptr);
}

void stopAnimation(Viewer& viewer, ShowState& s) {
    if (!s.animating) return;
    s.animating = false;
    if (viewer.window) KillTimer(viewer.window, TIMER_ANIMATION);
    s.decoder.play(nullptr);
}

// The shown picture's frames start: its first frame stays its delay from now, and the decoder
// thread composes the next ones meanwhile.
void startAnimation(Viewer& viewer, ShowState& s) {
    stopAnimation(viewer, s);
    Picture& picture = viewer.picture;
    if (!picture.frames || !viewer.window || s.closed || !s.decoder.running() || !animationAllowed(viewer)) return;
    s.animating = true;
    s.frameDelay = firstFrameDelay(*picture.frames);
    s.frameDue = drawingSeam().clock() + s.frameDelay;
    s.decoder.play(picture.frames);
    armFrameTimer(viewer, s.frameDelay);
}

// The next frame, when its time has come and it is ready: put on show and painted at once. The
// window never waits for it: a frame late leaves the one on show there, and a transition still
// revealing the picture keeps its first frame.
void animationTick(Viewer& viewer, ShowState& s) {
    Picture& picture = viewer.picture;
    if (!s.animating || !picture.frames || s.closed || !animationAllowed(viewer)) {
        stopAnimation(viewer, s);
        return;
    }
    FrameStream& stream = *picture.frames;
    const double now = drawingSeam().clock();
    if (playbackRunning(viewer)) {
        s.frameDue = now + s.frameDelay;
        armFrameTimer(viewer, kLateFrameRetry);
        return;
    }
    if (now + 0.5 < s.frameDue) {
        armFrameTimer(viewer, s.frameDue - now);
        return;
    }
    AnimationFrame frame;
    if (!takeFrame(stream, frame)) {
        if (framesEnded(stream))
            stopAnimation(viewer, s);  // the plays are over: the last frame stays
        else
            armFrameTimer(viewer, kLateFrameRetry);
        return;
    }
    const uint32_t delay = frame.delay;
    showFrame(picture, frame);
    giveBackFrame(stream, std::move(frame));
    s.decoder.framesTaken();
    // Counted from when it was due, so the delays add up; a frame later than a whole delay starts
    // the count again from now.
    s.frameDue = now - s.frameDue > delay ? now + delay : s.frameDue + delay;
    s.frameDelay = delay;
    if (picture.drawnLast.width > 0 && picture.drawnLast.height > 0)
        retargetFrames(stream, frameTargetFor(stream, picture.drawnLast, picture.view));
    InvalidateRect(viewer.window, nullptr, FALSE);
    UpdateWindow(viewer.window);
    armFrameTimer(viewer, s.frameDue - drawingSeam().clock());
}

void dropHeld(ShowState& s) {
    letGo(s, s.held.picture);
    s.holding = false;
}

// The wait cursor, and what the window had painted, from the first request of a show on. A
// slide tick's show gives the entry shown before the tick (`shownBefore`); other shows give none.
void beginShow(Viewer& viewer, ShowState& s, bool forward, const uint32_t* shownBefore) {
    if (!s.pending) {
        s.previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        s.paintedIndex = viewer.paintedIndex;
    }
    s.pending = true;
    s.tag = newTag(s);
    s.forward = forward;
    {
        ExhibitLock ex(viewer);
        s.start = ex->current;
    }
    s.failures = 0;
    s.slideTick = shownBefore != nullptr;
    s.shownBefore = shownBefore ? *shownBefore : 0;
    s.returning = false;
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
        ExhibitLock ex(viewer);
        fits = ex->current == s.heldIndex && ex->generation == s.heldGeneration;
    }
    if (fits) fits = sameFileStamp(readFileStamp(path), s.held.stamp);
    if (!fits) {
        letGo(s, s.held.picture);
        return false;
    }
    result = std::move(s.held);
    return true;
}

void scheduleAhead(Viewer& viewer, ShowState& s) {
    if (!viewer.window || !s.decoder.running()) return;
    // A timer message comes only once the window has painted: the decode ahead does not run
    // beside the drawing of the picture just shown.
    if (SetTimer(viewer.window, TIMER_DECODE_AHEAD, USER_TIMER_MINIMUM, nullptr)) s.aheadTimer = true;
}

void requestAhead(Viewer& viewer, ShowState& s) {
    if (s.pending || s.closed || !s.decoder.running() || viewer.scanRunning.load()) return;
    SlideTickState state = slideTickStateOf(viewer);
    char path[kPathSize];
    uint32_t index, generation;
    {
        ExhibitLock ex(viewer);
        state.current = ex->current;
        state.count = static_cast<uint32_t>(ex->count());
        int64_t next = aheadIndex(state, viewer.settings.slide != 0, s.travelForward);
        if (next < 0) return;
        index = static_cast<uint32_t>(next);
        generation = ex->generation;
        ex->pathAt(index, path);
    }
    if (s.holding && s.heldIndex == index && s.heldGeneration == generation && std::strcmp(s.held.path, path) == 0)
        return;
    // One picture ahead at most: what is held goes before the next is decoded.
    dropHeld(s);
    s.aheadTag = newTag(s);
    s.aheadIndex = index;
    s.aheadGeneration = generation;
    FitPlan plan;
    passDecodeSettings(viewer, s);
    s.decoder.requestAhead(path, s.aheadTag, viewer.decodeAheadBudget, fitPlanFor(viewer, windowPlaceOf(viewer), plan) ? &plan : nullptr);
}

// The shown picture decoded again when it is drawn larger than its pixels (a zoom, 100 %, a larger
// window or wallpaper, a turn): until the pixels arrive, those at hand are drawn enlarged.
void askForMorePixels(Viewer& viewer, ShowState& s) {
    if (s.closed || s.pending || !s.decoder.running()) return;
    Picture& picture = viewer.picture;
    const Size need = morePixelsWanted(picture, picture.drawnLast);
    if (need.width <= 0 || need.height <= 0) {
        // Too large to be held whole at that size: the part in view is decoded alone.
        const Rect part = detailWanted(picture);
        if (part.width() <= 0) return;
        markDetailAsked(picture, part);
        s.refineTag = newTag(s);
        s.decoder.requestDetail(picture.decodedPath, picture.source, picture.decodedStamp, s.refineTag, part,
                                picture.view);
        return;
    }
    markPixelsAsked(picture, need);
    s.refineTag = newTag(s);
    passDecodeSettings(viewer, s);
    s.decoder.requestMorePixels(picture.decodedPath, picture.source, picture.decodedStamp, s.refineTag, need,
                                picture.view);
}

// The shown picture's new pixels replace those it had, its place and turns kept.
void takeMorePixels(Viewer& viewer, ShowState& s, DecodedPicture& result) {
    const bool wanted =
        result.ok && result.tag == s.refineTag && !s.pending && sameDecodedFile(result.picture, viewer.picture);
    if (wanted) {
        s.refineTag = 0;
        if (result.detail)
            adoptDetail(viewer.picture, result.picture, result.area);
        else
            adoptPixels(viewer.picture, result.picture);
        if (viewer.settings.layer == LayerWallpaper)
            relayout(viewer);
        else if (viewer.window)
            InvalidateRect(viewer.window, nullptr, FALSE);
    }
    letGo(s, result.picture);
}

// The per-image steps of a show that found its picture. The picture shown again after a pass
// ended in Pause mode leaves the slideshow stopped.
void finishShow(Viewer& viewer, ShowState& s, const char* path, bool restartCountdown) {
    endShow(s);
    // A repaint while the show waited drew the old picture under the new index; the new one
    // must still be painted as a change of image.
    viewer.paintedIndex = s.paintedIndex;
    viewer.scrollDrawn = 0;
    viewer.scrollX = 0;
    viewer.scrollY = 0;
    viewer.zoomNow = static_cast<uint32_t>(viewer.settings.zoom);
    viewer.zoomManual = 0;
    applyLockedRotation(viewer, lockedRotationArea(viewer));
    {
        ExhibitLock ex(viewer);
        if (ex->current < ex->count() && ex->files.pathEquals(ex->fileAt(ex->current), path))
            touchAccessTimeLocked(*ex, ex->current);
    }
    relayout(viewer);
    if (restartCountdown && viewer.settings.slide) restartTimer(viewer);
    startAnimation(viewer, s);
    scheduleAhead(viewer, s);
    askForMorePixels(viewer, s);  // the wallpaper is drawn by now; a window asks when it paints
}

// The pass ended on failed entries: the entry shown before them is current again (the bookmark
// names the picture last seen). Exit closes; Pause asks for that picture again (into `path`,
// true), to be shown with the slideshow stopped.
bool endPassAfterFailures(Viewer& viewer, ShowState& s, FailedEntryAction end, char (&path)[kPathSize]) {
    pauseTimer(viewer);
    {
        ExhibitLock ex(viewer);
        ex->choose(s.shownBefore);
    }
    if (end == FailedExit) {
        endShow(s);
        // Posted: the close tears the Viewer down, which must not happen under this handler.
        if (viewer.window) PostMessageA(viewer.window, WM_COMMAND, CMD_EXIT, 0);
        return false;
    }
    if (!takeCurrentPath(viewer, path)) {
        endShow(s);
        return false;
    }
    s.returning = true;
    return true;
}

// One answer for the show: a picture ends it; a failure is reported when it arrives, and
// stepPastFailure decides: the next entry is put into `path` (true), or the slide tick's pass
// ends (Pause, Exit), or, every entry having failed, the show gives up back on the entry it began
// with. Message boxes run a message loop of their own: a show replaced or a window closed
// meanwhile ends this one.
bool settleShow(Viewer& viewer, ShowState& s, DecodedPicture& result, char (&path)[kPathSize]) {
    // The old image goes first: the picture is empty once a file fails, as after a failed load.
    stopAnimation(viewer, s);
    letGo(s, viewer.picture);
    s.shownPath[0] = '\0';
    if (result.ok) {
        viewer.picture = std::move(result.picture);
        copyText(s.shownPath, result.path);
        finishShow(viewer, s, result.path, !s.returning);
        return false;
    }
    letGo(s, result.picture);
    if (s.returning) {
        // The picture seen before the failed entries fails now too: the show stays stopped on it.
        endShow(s);
        return false;
    }
    const uint32_t tag = s.tag;
    reportLoadFailure(viewer, result.path);
    if (s.closed || !s.pending || s.tag != tag) return false;
    ++s.failures;
    const FailedEntryPlan plan = stepPastFailure(viewer, s.forward, s.slideTick ? &s.shownBefore : nullptr, s.failures);
    if (plan.action == FailedTryNext && takeCurrentPath(viewer, path)) return true;
    if (plan.action == FailedPause || plan.action == FailedExit) return endPassAfterFailures(viewer, s, plan.action, path);
    endShow(s);
    if (plan.action == FailedGiveUp) {
        ExhibitLock ex(viewer);
        ex->choose(s.start);
    }
    // The show parks here: nothing re-arms the timer until a show succeeds.
    ModalGuard held(viewer, ModalCursor::Kept, ModalEnd::KeepStopped);
    messageBoxById(IDS_NO_IMAGES, MB_ICONINFORMATION);
    return false;
}

// Asks for `path` and goes on with the answer. A picture at hand (held ahead, or decoded here
// when there is no decoder thread) is taken at once, and so is the next after a failure; a
// picture the decoder thread must make ends this until its message arrives.
void pursueShow(Viewer& viewer, ShowState& s, char (&path)[kPathSize]) {
    for (;;) {
        // The picture shown already (the Current that ends a scan) is not decoded a second time.
        if (!s.returning && !s.decodeAgain && pictureStillOf(viewer.picture, path, viewer.rotationNow)) {
            copyText(s.shownPath, path);
            finishShow(viewer, s, path, true);
            return;
        }
        DecodedPicture result;
        if (!takeHeld(viewer, s, path, result)) {
            s.decodeAgain = false;
            if (s.decoder.running()) {
                FitPlan plan;
                passDecodeSettings(viewer, s);
                s.decoder.requestShown(path, s.tag, fitPlanFor(viewer, windowPlaceOf(viewer), plan) ? &plan : nullptr);
                return;
            }
            copyText(result.path, path);
            decodeFile(path, 0, result, viewer.settings.autorotate != 0, nullptr, nullptr, animationAllowed(viewer),
                       ColourTarget{viewer.settings.colormanage != 0, s.monitor.icc});
        }
        if (!settleShow(viewer, s, result, path)) return;
    }
}

}  // namespace

void startDecoding(Viewer& viewer) {
    ShowState& s = showStateOf(viewer);
    if (!viewer.decodeAheadBudget) viewer.decodeAheadBudget = defaultAheadBudget();
    if (viewer.window) s.decoder.start(viewer.window, WM_VIMORA_DECODED, viewer.settings.autorotate != 0);
}

bool stopDecoding(Viewer& viewer) {
    if (!viewer.showState) return true;
    ShowState& s = *viewer.showState;
    stopAnimation(viewer, s);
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
        if (result.refine) {
            takeMorePixels(viewer, s, result);
            continue;
        }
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
                letGo(s, result.picture);
            }
            continue;
        }
        if (!s.pending || result.tag != s.tag) {
            letGo(s, result.picture);  // a show replaced since: never shown
            continue;
        }
        char path[kPathSize];
        if (settleShow(viewer, s, result, path)) pursueShow(viewer, s, path);
    }
    // Also the paint's call (a message without a tag): the picture is drawn larger than its pixels.
    if (!s.closed) askForMorePixels(viewer, s);
}

bool onDecodeTimer(Viewer& viewer, UINT_PTR timerId) {
    if (timerId == TIMER_ANIMATION) {
        if (viewer.showState)
            animationTick(viewer, *viewer.showState);
        else if (viewer.window)
            KillTimer(viewer.window, TIMER_ANIMATION);
        return true;
    }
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

namespace {

void showEntry(Viewer& viewer, bool forward, const uint32_t* shownBefore) {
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
    beginShow(viewer, s, forward, shownBefore);
    pursueShow(viewer, s, path);
}

}  // namespace

void showCurrent(Viewer& viewer, bool forward) { showEntry(viewer, forward, nullptr); }

void showNextSlide(Viewer& viewer, uint32_t shownBefore) { showEntry(viewer, true, &shownBefore); }

void showNext(Viewer& viewer) {
    uint32_t step = heldNavigationStep();
    {
        ExhibitLock ex(viewer);
        uint32_t count = static_cast<uint32_t>(ex->count());
        if (count > 0) ex->choose(steppedIndex(ex->current, count, step, true));
    }
    showCurrent(viewer, true);
}

void showPrevious(Viewer& viewer) {
    uint32_t step = heldNavigationStep();
    {
        ExhibitLock ex(viewer);
        uint32_t count = static_cast<uint32_t>(ex->count());
        if (count > 0) ex->choose(steppedIndex(ex->current, count, step, false));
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
        ExhibitLock ex(viewer);
        uint32_t size = static_cast<uint32_t>(ex->count());
        if (size > 0) ex->choose(last ? size - 1 : 0);
    }
    showCurrent(viewer, !last);
}

}  // namespace

void showFirst(Viewer& viewer) { showEnd(viewer, false); }

void showLast(Viewer& viewer) { showEnd(viewer, true); }

void toggleAnimateCommand(Viewer& viewer) {
    viewer.settings.animate = viewer.settings.animate ? 0 : 1;
    ShowState& s = showStateOf(viewer);
    // What is held ahead was decoded the other way.
    dropHeld(s);
    // The picture on show follows at once when it is a kind that animates: decoded again, with its
    // frames or as its first frame alone.
    const Picture& picture = viewer.picture;
    const ImageKind kind = picture.source ? imageKindOf(picture.source->data(), size_t(picture.source->size()))
                                          : ImageKind::Unknown;
    if (s.closed || (kind != ImageKind::Gif && kind != ImageKind::Webp)) return;
    stopAnimation(viewer, s);
    letGo(s, viewer.picture);
    s.shownPath[0] = '\0';
    showCurrent(viewer, true);
}

namespace {

// The picture on show decoded again for new colours: nothing held ahead was made for them.
void decodeShownAgain(Viewer& viewer, ShowState& s) {
    s.decodeAgain = true;
    dropHeld(s);
    s.aheadTag = 0;
    s.decoder.cancelAhead();
    if (!pictureEmpty(viewer.picture)) showCurrentAgain(viewer);
}

}  // namespace

void toggleColourManagementCommand(Viewer& viewer) {
    viewer.settings.colormanage = viewer.settings.colormanage ? 0 : 1;
    decodeShownAgain(viewer, showStateOf(viewer));
}

void onMonitorColourMaybeChanged(Viewer& viewer, bool displaysChanged) {
    if (!viewer.window || !viewer.showState) return;
    ShowState& s = *viewer.showState;
    if (refreshMonitorColour(s.monitor, viewer.window, displaysChanged) && viewer.settings.colormanage)
        decodeShownAgain(viewer, s);
}

void showCurrentAgain(Viewer& viewer) {
    if (viewer.settings.collage) resetCanvas(viewer);
    if (viewer.scanRunning) {
        relayout(viewer);
        return;
    }
    showCurrent(viewer, true);
}
