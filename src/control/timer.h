// The slide timer and its countdown.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct Viewer;

// Window-free rules.
// The countdown text of part 5: a tab and the seconds left with two decimals ("\t5.00").
void formatCountdownText(char* out, std::size_t capacity, uint32_t millisecondsLeft);

// What one tick of the slide timer does, decided from plain values.
struct SlideTickState {
    uint8_t countdown = 1;
    uint32_t countdownLeft = 0;
    uint32_t countdownStep = 1000;
    uint32_t current = 0;
    uint32_t count = 0;
    uint8_t loopshuffle = 0;
    int32_t sort = 0;
    int32_t loop = 0;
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

// Kills the slide timer; with `hold` also marks a held operation.
void holdTimer(Viewer& viewer, bool hold);
// Ends a held operation and arms the timer again when the show should run.
void resumeTimer(Viewer& viewer);
// Starts a fresh interval: full countdown, armed when the slideshow runs, status text rewritten.
void restartTimer(Viewer& viewer);
// The timer message handler; identifiers other than the slide timer's are ignored.
void onSlideTick(Viewer& viewer, UINT_PTR timerId);
// Writes the countdown (or the paused mark) into part 5 of the status bar, when there is one.
void writeCountdownText(Viewer& viewer);

// The slideshow commands: Slideshow, Countdown and the Timer dialog.
void toggleSlideshow(Viewer& viewer);
void toggleCountdown(Viewer& viewer);
void editSlideInterval(Viewer& viewer);
