// The slide timer and its countdown.
#pragma once
#include <windows.h>

#include <cstdint>

#include "control/control_rules.h"  // formatCountdownText, planSlideTick
#include "core/modal.h"

struct Viewer;

// pauseTimer, resumeTimer and the hold (ModalGuard) are in core/modal.h.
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
