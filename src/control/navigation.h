// Showing the current image and moving through the exhibit.
#pragma once
#include <windows.h>

#include <cstdint>

#include "control/control_rules.h"  // navigationStep, steppedIndex

struct Viewer;

// The step for a command running now, from the keyboard state of this thread.
uint32_t heldNavigationStep();

// Shows the entry at `current`; failed entries are reported and skipped in the direction
// `forward`. On success resets the per-image view, relays out and restarts the countdown.
// The picture is decoded by the decoder thread: this asks for it and returns, and the rest
// runs when it arrives (onPictureDecoded), unless the picture is at hand already (decoded
// ahead, or decoded here for a Viewer without a window). A later show replaces one still waiting.
void showCurrent(Viewer& viewer, bool forward);
// The slide tick's show of the entry it advanced to: as showCurrent going forward (and as
// asynchronous), but a failed entry counts as visited, so skipping past the last entry ends the
// pass as the tick would end it at the last entry (planFailedEntry). `shownBefore` is the entry
// shown before the tick: Pause shows it again and stops, Exit makes it current and closes.
void showNextSlide(Viewer& viewer, uint32_t shownBefore);

// The decoder thread for the Viewer's window, started with it and stopped at shut-down (which
// waits for a decode in progress, answering messages). False when it did not end in time.
void startDecoding(Viewer& viewer);
bool stopDecoding(Viewer& viewer);
// The window's handler of WM_VIMORA_DECODED: takes every delivered picture; the one the waiting
// show asked for goes on with it, one decoded ahead is held, anything superseded is dropped.
void onPictureDecoded(Viewer& viewer);
// The timer that asks for the picture ahead once a shown picture has been painted, and the one
// that puts the next frame of an animation on show. False for other timers.
bool onDecodeTimer(Viewer& viewer, UINT_PTR timerId);
// A show waits for its picture, a decode ahead is due or running, or a result is undelivered.
bool decodePending(const Viewer& viewer);
// The path of the picture (or failure) held ahead; "" when none is held.
const char* pathHeldAhead(const Viewer& viewer);
// The path of the file the shown picture was decoded from; "" while the picture is empty.
const char* shownPath(const Viewer& viewer);
// "No files", then the Browse command posted to the main window.
void promptForFolder(Viewer& viewer);

// The navigation commands: Next, Previous, First, Last and Current.
void showNext(Viewer& viewer);
void showPrevious(Viewer& viewer);
void showFirst(Viewer& viewer);
void showLast(Viewer& viewer);
void showCurrentAgain(Viewer& viewer);
// Animate: animations play with their frames, or show the first alone; the picture on show
// follows at once.
void toggleAnimateCommand(Viewer& viewer);

// Color Management: the setting turned over, and the picture on show decoded again with it.
void toggleColourManagementCommand(Viewer& viewer);
// The window moved (or, `displaysChanged`, the displays did): when it is now on a monitor with
// another colour profile, the picture on show is decoded again for it.
void onMonitorColourMaybeChanged(Viewer& viewer, bool displaysChanged);
