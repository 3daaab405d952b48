// Window-free rules of navigation, the slide timer, the layers and the number dialogs: plain
// values in, plain values out. Nothing here includes <windows.h>.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/setting_list.h"  // kCountdownStep
#include "core/text.h"          // parseUnsignedNumber
#include "core/types.h"
#include "display/monitor_rules.h"

// The navigation step: 1, 5 with Shift, 10 with Ctrl; Shift wins when both are held.
uint32_t navigationStep(bool shiftHeld, bool ctrlHeld);
// The index `step` places forward or backward from `current`, wrapping in a list of `count`
// (0 for an empty list).
uint32_t steppedIndex(uint32_t current, uint32_t count, uint32_t step, bool forward);

// The countdown text of part 5: a tab and the seconds left with two decimals ("\t5.00").
void formatCountdownText(char* out, std::size_t capacity, uint32_t millisecondsLeft);

// What one tick of the slide timer does, decided from plain values. `sort` and `loop` take the
// numbers of SortOrder and LoopMode.
struct SlideTickState {
    uint8_t countdown = 1;
    uint32_t countdownLeft = 0;
    uint32_t countdownStep = kCountdownStep;
    uint32_t current = 0;
    uint32_t count = 0;
    uint8_t loopshuffle = 0;
    int32_t sort = 0;  // 2: Random
    int32_t loop = 0;  // 0: Loop, 1: Pause, 2: Exit
    uint8_t collage = 0;
    int32_t hop = 0;
    int32_t hopCounter = 0;
};
enum SlideTickAction : int32_t {
    TickCountingDown = 0,  // re-arm with `rearmInterval`, write the countdown text
    TickPause = 1,         // end of the list in Pause mode: the timer stays off
    TickExit = 2,          // end of the list in Exit mode: the program closes
    TickStop = 3,          // fewer than two entries outside collage: the timer stays off
    TickAdvance = 4        // show the next image
};
struct SlideTickPlan {
    SlideTickAction action = TickCountingDown;
    uint32_t countdownLeft = 0;
    uint32_t rearmInterval = 0;
    bool reshuffle = false;  // shuffle the whole exhibit before the advance decision
    bool hop = false;        // the next index is a random number (modulo the count)
    int32_t hopCounter = 0;
    uint32_t nextIndex = 0;  // the sequential next index (current + 1) modulo the count
};
SlideTickPlan planSlideTick(const SlideTickState& state);

// Where a show goes on after the entry at `failed` could not be loaded. A slide tick going
// forward counts a failed entry as visited: skipping past the last entry ends the pass there, as
// the tick ends it at the last entry (Pause stops, Exit closes, Loop goes round, reshuffling a
// random order first when asked). Any other show skips round the end. Once every entry has
// failed in one show, it gives up.
struct FailedEntryState {
    uint32_t failed = 0;
    uint32_t count = 0;
    uint32_t failures = 0;  // entries that failed in this show, this one included
    bool forward = true;
    bool slideTick = false;
    uint8_t loopshuffle = 0;
    int32_t sort = 0;  // 2: Random
    int32_t loop = 0;  // 0: Loop, 1: Pause, 2: Exit
};
enum FailedEntryAction : int32_t {
    FailedTryNext = 0,  // load entry `next` (after a reshuffle when asked)
    FailedPause = 1,    // the pass ended in Pause mode
    FailedExit = 2,     // the pass ended in Exit mode
    FailedGiveUp = 3    // nothing in the exhibit loads
};
struct FailedEntryPlan {
    FailedEntryAction action = FailedTryNext;
    uint32_t next = 0;
    bool reshuffle = false;
};
FailedEntryPlan planFailedEntry(const FailedEntryState& state);

// The entry worth decoding ahead once `current` is shown, or -1 for none. With the slideshow
// running it is the entry the next run-out tick advances to, and none when that tick pauses,
// exits, stops, hops to a random entry or reshuffles; otherwise the entry one step from
// `current` in the direction of travel. Never `current` itself.
int64_t aheadIndex(const SlideTickState& state, bool slide, bool forward);

// Settings files without a version stamp numbered the layers differently: 1 was the normal
// layer on top, 2 fullscreen, 3 wallpaper. Returns the layer in today's numbering (Normal 0,
// Fullscreen 1, Wallpaper 2) and sets `ontop` for the old 1.
int32_t remapOldLayer(int32_t layer, uint8_t& ontop);

// A window rectangle from the settings file (a hand-edited one may hold anything) made fit to be
// the window's: sides in the wrong order are put in order, and a rectangle narrower than
// `minWidth` or shorter than `minHeight` is given that width or height, from its left or top.
Rect withMinimumSize(const Rect& stored, int32_t minWidth, int32_t minHeight);
// Whether two rectangles share any area.
bool rectsMeet(const Rect& a, const Rect& b);
// `r` when it meets one of the `count` work areas; otherwise `r` moved onto `nearest` (the work
// area of the nearest monitor) by as little as puts it inside, or to its left and top edges
// where it is the larger. The size never changes.
Rect ontoWorkArea(const Rect& r, const Rect* workAreas, std::size_t count, const Rect& nearest);

// A stored window rectangle as the window can take it on the monitors there are now: sized by
// withMinimumSize, kept where it meets a monitor's work area (its monitor is still there), and
// otherwise moved onto the work area of the monitor nearest to it by ontoWorkArea. Unchanged but
// for the size when the list is empty.
Rect storedRectOnMonitors(const Rect& stored, const Monitor* monitors, std::size_t count, int32_t minWidth,
                          int32_t minHeight);

// The window of a start without a stored rectangle: landscape at 4:3, half the work area wide but at
// least 640 x 480 at 96 DPI, scaled to the monitor's `dpi` (a usual picture and two collage tiles side
// by side fit: the tiles scale too), never beyond the work area, and centred on it.
Rect defaultWindowRect(const Rect& work, uint32_t dpi);

// A rectangle in workspace coordinates (a window's restored place as the system keeps it, whose
// origin is the top-left of the work area of the window's monitor) in screen coordinates, for the
// monitor at `monitor` with the work area `work`.
Rect workspaceToScreen(const Rect& r, const Rect& monitor, const Rect& work);
