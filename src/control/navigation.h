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
// "No files", then the Browse command posted to the main window.
void promptForFolder(Viewer& viewer);

// The navigation commands: Next, Previous, First, Last and Current.
void showNext(Viewer& viewer);
void showPrevious(Viewer& viewer);
void showFirst(Viewer& viewer);
void showLast(Viewer& viewer);
void showCurrentAgain(Viewer& viewer);
