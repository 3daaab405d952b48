/*
 * Drives the slideshow from one timer on the Viewer. A tick gathers settings, counters and the
 * exhibit position into a snapshot, lets planSlideTick decide, then rearms for more countdown,
 * ends the run, or chooses the next entry and hands it to showNextSlide. The ticks and the
 * commands share countdownLeft, which the status bar text is written from, so it is set before
 * that text is rewritten.
 */
#include "control/timer.h"

#include "control/control_rules.h"
#include "control/dialogs.h"
#include "control/navigation.h"
#include "core/app.h"
#include "core/random.h"
#include "core/viewer.h"
#include "display/status.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

void writeCountdownText(Viewer& viewer) {
    if (!viewer.statusBarWindow) return;
    StatusBarBatch batch(viewer.statusBarWindow);
    if (viewer.settings.slide) {
        char text[32];
        formatCountdownText(text, sizeof text, viewer.countdownLeft);
        batch.note(setStatusPart(viewer, kStatusPartCountdown, text));
    } else {
        batch.note(setStatusPart(viewer, kStatusPartCountdown, loadTextIntoBuffer(IDS_PAUSED)));
    }
}

// With the slideshow off, the old timer is still killed and the count refilled, but nothing is
// armed and the text becomes the paused mark.
void restartTimer(Viewer& viewer) {
    killSlideTimer(viewer);
    viewer.countdownLeft = viewer.settings.timer;
    if (viewer.settings.slide) armSlideTimer(viewer, armedInterval(viewer));
    writeCountdownText(viewer);
}

SlideTickState slideTickStateOf(const Viewer& viewer) {
    SlideTickState state;
    state.countdown = viewer.settings.countdown;
    state.countdownLeft = viewer.countdownLeft;
    state.countdownStep = kCountdownStep;
    state.loopshuffle = viewer.settings.loopshuffle;
    state.sort = viewer.settings.sort;
    state.loop = viewer.settings.loop;
    state.collage = viewer.settings.collage;
    state.hop = viewer.settings.hop;
    state.hopCounter = viewer.hopCounter;
    return state;
}

void onSlideTick(Viewer& viewer, UINT_PTR timerId) {
    if (timerId != TIMER_SLIDE) return;

    SlideTickState state = slideTickStateOf(viewer);
    {
        // The lock covers just these two reads and is released before planning, shuffling or
        // showing.
        ExhibitLock ex(viewer);
        state.current = ex->current;
        state.count = static_cast<uint32_t>(ex->count());
    }

    SlideTickPlan plan = planSlideTick(state);
    viewer.countdownLeft = plan.countdownLeft;
    if (plan.action == TickCountingDown) {
        killSlideTimer(viewer);
        armSlideTimer(viewer, plan.rearmInterval);
        writeCountdownText(viewer);
        return;
    }

    // From here the timer stays off unless the advance restarts it.
    killSlideTimer(viewer);
    if (plan.reshuffle) shuffleExhibit(viewer);  // current stays the last index: the advance goes to 0
    switch (plan.action) {
    case TickPause:
    case TickStop:
        return;
    case TickExit:
        // Posted: the close tears the Viewer down, which must not happen under this handler.
        if (viewer.window) PostMessageA(viewer.window, WM_COMMAND, CMD_EXIT, 0);
        return;
    default:
        break;
    }

    // Stored only when the tick advances; a pause, stop or exit leaves the counter as it was.
    viewer.hopCounter = plan.hopCounter;
    {
        // The count is read afresh because the list may have changed since the snapshot, and zero
        // would break the modulo. With 5 entries, index 4 wraps to 0; if the list has shrunk to 3,
        // (4 + 1) % 3 gives 2, still in range.
        ExhibitLock ex(viewer);
        uint32_t count = static_cast<uint32_t>(ex->count());
        if (count == 0) return;
        // A hop reaches every entry, however many there are.
        uint32_t next = plan.hop ? randomBelow(count) : static_cast<uint32_t>(state.current + 1) % count;
        ex->choose(next);
    }
    showNextSlide(viewer, state.current);
}

void toggleSlideshow(Viewer& viewer) {
    toggleFlag(viewer.settings.slide);
    restartTimer(viewer);
}

void toggleCountdown(Viewer& viewer) {
    pauseTimer(viewer);
    toggleFlag(viewer.settings.countdown);
    restartTimer(viewer);
    resumeTimer(viewer);
}

void editSlideInterval(Viewer& viewer) {
    uint32_t value = viewer.settings.timer;
    runNumberDialog(viewer, IDD_TIMER, value);
    // Liveness is tested first, since the Viewer may be gone once the dialog returns and its
    // settings must not be read then.
    if (!viewerAlive(viewer) || value == viewer.settings.timer) return;
    viewer.settings.timer = value;
    viewer.countdownLeft = value;
    if (viewer.settings.slide) writeCountdownText(viewer);
}

void editHop(Viewer& viewer) { editNumberField(viewer, IDD_HOP, viewer.settings.hop); }

// Relies on the command identifiers and the Loop values running in the same order: CMD_LOOP_LOOP +
// 1 gives LoopLoop + 1. The command is not range-checked here.
void loopModeCommand(Viewer& viewer, int command) { viewer.settings.loop = LoopLoop + (command - CMD_LOOP_LOOP); }
