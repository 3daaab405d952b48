// Showing the current image and moving through the exhibit.
#pragma once
#include <cstdint>

#include "control/control_rules.h"  // navigationStep, steppedIndex

struct Viewer;

// The step for a command running now, from the keyboard state of this thread.
uint32_t heldNavigationStep();

// Loads the entry at `current`; failed entries are reported and skipped in the direction
// `forward`. On success resets the per-image view, relays out and restarts the countdown.
void showCurrent(Viewer& viewer, bool forward);
// The slide tick's show of the entry it advanced to: as showCurrent going forward, but a failed
// entry counts as visited, so skipping past the last entry ends the pass as the tick would end it
// at the last entry (planFailedEntry). `shownBefore` is the entry shown before the tick: Pause
// shows it again and stops, Exit makes it current and closes.
void showNextSlide(Viewer& viewer, uint32_t shownBefore);
// "No files", then the Browse command posted to the main window.
void promptForFolder(Viewer& viewer);

// The navigation commands: Next, Previous, First, Last and Current.
void showNext(Viewer& viewer);
void showPrevious(Viewer& viewer);
void showFirst(Viewer& viewer);
void showLast(Viewer& viewer);
void showCurrentAgain(Viewer& viewer);
