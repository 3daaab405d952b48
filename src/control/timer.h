// The slide timer and its countdown.
#pragma once
#include <windows.h>

#include <cstdint>

#include "control/control_rules.h"  // formatCountdownText, planSlideTick

struct Viewer;

// Kills the slide timer without holding it: a drag, a move or size loop, a minimised or hidden
// window, a show that has stopped. resumeTimer ends such a pause. A hold (a modal loop) is only
// ever taken by a ModalGuard (control/dialogs.h).
void pauseTimer(Viewer& viewer);
// Arms the timer again when the show runs and no hold is in force (timerHeld is 0); the window
// must be visible, or the layer Wallpaper.
void resumeTimer(Viewer& viewer);
// Starts a fresh interval: full countdown, armed when the slideshow runs, status text rewritten.
void restartTimer(Viewer& viewer);
// The slide timer's settings and counters as the tick's plan reads them; the exhibit's part
// (current and count) is the caller's, under the lock.
SlideTickState slideTickStateOf(const Viewer& viewer);
// The timer message handler; identifiers other than the slide timer's are ignored.
void onSlideTick(Viewer& viewer, UINT_PTR timerId);
// Writes the countdown (or the paused mark) into part 5 of the status bar, when there is one.
void writeCountdownText(Viewer& viewer);

// The slideshow commands: Slideshow, Countdown, the Timer and Hop dialogs (run inside the
// dispatcher's held sequence) and the Loop modes (CMD_LOOP_LOOP..CMD_LOOP_EXIT).
void toggleSlideshow(Viewer& viewer);
void toggleCountdown(Viewer& viewer);
void editSlideInterval(Viewer& viewer);
void editHop(Viewer& viewer);
void loopModeCommand(Viewer& viewer, int command);
