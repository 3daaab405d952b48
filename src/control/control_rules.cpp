/*
 * Holds the arithmetic behind the slide show, stepping through entries and placing windows.
 * planSlideTick turns a snapshot of the show's state into one action for a timer tick, and
 * aheadIndex reruns it with the countdown spent to predict the next entry. planFailedEntry picks
 * what follows an entry that failed, wrapping through steppedIndex. For windows,
 * storedRectOnMonitors first repairs a saved rectangle, then moves it only if it meets no work
 * area. Nothing is kept between calls, so the caller must store results such as the hop counter.
 */
#include "control/control_rules.h"

#include "core/setting_list.h"

#include <algorithm>
#include <cstdio>
#include <utility>

// Shift is tested first, so holding both keys steps by 5.
uint32_t navigationStep(bool shiftHeld, bool ctrlHeld) {
    if (shiftHeld) return 5;
    if (ctrlHeld) return 10;
    return 1;
}

uint32_t steppedIndex(uint32_t current, uint32_t count, uint32_t step, bool forward) {
    if (count == 0) return 0;
    uint64_t c = current % count;
    uint64_t s = step % count;
    // Adding count before subtracting keeps the unsigned value from dropping below zero: with
    // count 5, one step back from 0 gives (0 + 5 - 1) % 5 = 4.
    return static_cast<uint32_t>(forward ? (c + s) % count : (c + count - s) % count);
}

void formatCountdownText(char* out, std::size_t capacity, uint32_t millisecondsLeft) {
    if (!out || capacity == 0) return;
    std::snprintf(out, capacity, "\t%.2f", millisecondsLeft / 1000.0);
}

SlideTickPlan planSlideTick(const SlideTickState& s) {
    SlideTickPlan plan;
    // Copied first so that each early return hands the counter back unchanged.
    plan.hopCounter = s.hopCounter;

    // Count down one step, or run out.
    if (s.countdown && s.countdownLeft >= s.countdownStep)
        plan.countdownLeft = s.countdownLeft - s.countdownStep;
    else
        plan.countdownLeft = 0;
    if (plan.countdownLeft != 0) {
        plan.action = TickCountingDown;
        // The last wait is shortened to what remains: 2500 left with a step of 1000 gives 1500 and
        // a 1000 timer, then 500 and a 500 timer, and the tick after that acts.
        plan.rearmInterval = plan.countdownLeft > s.countdownStep ? s.countdownStep : plan.countdownLeft;
        return plan;
    }

    const bool atLast = s.count > 0 && s.current + 1 == s.count;
    // Decided before the pause and exit cases, so those plans can carry it too.
    plan.reshuffle = atLast && s.loopshuffle && s.sort == SortRandom && s.count >= 2;
    if (atLast && s.loop == LoopPause) {
        plan.action = TickPause;
        return plan;
    }
    if (atLast && s.loop == LoopExit) {
        plan.action = TickExit;
        return plan;
    }
    // An empty exhibit never advances, not even in collage mode.
    if (s.count == 0 || (s.count < 2 && !s.collage)) {
        // A lone entry stops here, but in collage mode it goes on and advances to itself.
        plan.action = TickStop;
        return plan;
    }

    plan.action = TickAdvance;
    plan.nextIndex = static_cast<uint32_t>((uint64_t(s.current) + 1) % s.count);
    if (s.hop > 0 && s.sort != SortRandom) {
        ++plan.hopCounter;
        // With hop 3, two advances count 1 and 2; the third resets the counter and sets the flag.
        if (plan.hopCounter >= s.hop) {
            plan.hopCounter = 0;
            plan.hop = true;
        }
    }
    return plan;
}

FailedEntryPlan planFailedEntry(const FailedEntryState& s) {
    FailedEntryPlan plan;
    // Without this limit, an exhibit in which nothing opens would be retried in circles.
    if (s.count == 0 || s.failures >= s.count) {
        plan.action = FailedGiveUp;
        return plan;
    }
    const uint32_t failed = s.failed % s.count;
    // The loop setting matters only when a forward slide tick fails on the last entry; other
    // failures simply wrap.
    if (s.slideTick && s.forward && failed + 1 == s.count) {
        if (s.loop == LoopPause) {
            plan.action = FailedPause;
            return plan;
        }
        if (s.loop == LoopExit) {
            plan.action = FailedExit;
            return plan;
        }
        plan.reshuffle = s.loopshuffle && s.sort == SortRandom && s.count >= 2;
        plan.next = 0;
        return plan;
    }
    plan.next = steppedIndex(failed, s.count, 1, s.forward);
    return plan;
}

int64_t aheadIndex(const SlideTickState& state, bool slide, bool forward) {
    if (state.count < 2 || state.current >= state.count) return -1;
    uint32_t next;
    if (slide) {
        SlideTickState runOut = state;
        // Skips the countdown branch, so the plan shows what happens when time runs out.
        runOut.countdownLeft = 0;
        SlideTickPlan plan = planSlideTick(runOut);
        // After a hop or a reshuffle, nextIndex is no reliable forecast.
        if (plan.action != TickAdvance || plan.hop || plan.reshuffle) return -1;
        next = plan.nextIndex;
    } else {
        next = steppedIndex(state.current, state.count, 1, forward);
    }
    return next == state.current ? -1 : int64_t(next);
}

// Writes ontop only for value 1; unlisted values pass through unchanged.
int32_t remapOldLayer(int32_t layer, uint8_t& ontop) {
    switch (layer) {
    case 1:
        ontop = 1;
        return LayerNormal;
    case 2:
        return LayerFullscreen;
    case 3:
        return LayerWallpaper;
    default:
        return layer;
    }
}

namespace {
int32_t clampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// One axis of a stored rectangle: in order, and at least `minimum` long where the 32-bit range
// allows (at its top end the side moves back instead).
void orderAndWiden(int32_t& low, int32_t& high, int32_t minimum) {
    if (high < low) std::swap(low, high);
    if (minimum < 0) minimum = 0;
    if (int64_t(high) - low >= minimum) return;
    // Near the top of the range there is no room to grow upwards: a minimum of 100 puts low at
    // INT32_MAX - 100 and high at INT32_MAX.
    if (int64_t(low) + minimum > INT32_MAX) low = INT32_MAX - minimum;
    high = clampToInt32(int64_t(low) + minimum);
}

// One axis moved inside [areaLow, areaHigh) as far as its length allows; its length stays.
void moveInside(int32_t& low, int32_t& high, int32_t areaLow, int32_t areaHigh) {
    const int64_t length = int64_t(high) - low;
    int64_t at = low;
    if (at + length > areaHigh) at = int64_t(areaHigh) - length;
    // Checked last so the low edge wins when the length does not fit: in 0 to 1000, 900..1300
    // becomes 600..1000, but a length of 1200 ends at 0..1200.
    if (at < areaLow) at = areaLow;
    low = clampToInt32(at);
    high = clampToInt32(at + length);
}
}  // namespace

Rect withMinimumSize(const Rect& stored, int32_t minWidth, int32_t minHeight) {
    Rect r = stored;
    orderAndWiden(r.left, r.right, minWidth);
    orderAndWiden(r.top, r.bottom, minHeight);
    return r;
}

bool rectsMeet(const Rect& a, const Rect& b) {
    // Strict comparison: rectangles that only share an edge, or have no area, do not meet.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

Rect storedRectOnMonitors(const Rect& stored, const Monitor* monitors, std::size_t count, int32_t minWidth,
                          int32_t minHeight) {
    const Rect r = withMinimumSize(stored, minWidth, minHeight);
    const int nearest = monitorHolding(monitors, count, r);
    if (nearest < 0) return r;
    for (std::size_t i = 0; i < count; ++i)
        if (rectsMeet(r, monitors[i].work)) return r;
    // The loop above has already tested the work areas, so none are passed and the move always
    // happens.
    return ontoWorkArea(r, nullptr, 0, monitors[nearest].work);
}

Rect defaultWindowRect(const Rect& work, uint32_t dpi) {
    const int64_t workW = std::max<int64_t>(0, int64_t(work.right) - work.left);
    const int64_t workH = std::max<int64_t>(0, int64_t(work.bottom) - work.top);
    int64_t w = std::min(workW, std::max<int64_t>(scaleToDpi(640, dpi), workW / 2));
    int64_t h = w * 3 / 4;
    // A 3000 by 900 area first gives 1500 by 1125 (if the scaled 640 is no larger), which is too
    // tall, so it becomes 1200 by 900.
    if (h > workH) {
        h = workH;
        w = std::min(workW, h * 4 / 3);
    }
    const int64_t left = work.left + (workW - w) / 2;
    const int64_t top = work.top + (workH - h) / 2;
    return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                static_cast<int32_t>(top + h)};
}

Rect ontoWorkArea(const Rect& r, const Rect* workAreas, std::size_t count, const Rect& nearest) {
    for (std::size_t i = 0; workAreas && i < count; ++i)
        if (rectsMeet(r, workAreas[i])) return r;
    Rect moved = r;
    moveInside(moved.left, moved.right, nearest.left, nearest.right);
    moveInside(moved.top, moved.bottom, nearest.top, nearest.bottom);
    return moved;
}

Rect workspaceToScreen(const Rect& r, const Rect& monitor, const Rect& work) {
    // Workspace coordinates start at the work area's corner: with a 40 pixel taskbar on top, dy is
    // 40 and a top of 10 becomes 50.
    const int64_t dx = int64_t(work.left) - monitor.left, dy = int64_t(work.top) - monitor.top;
    return Rect{clampToInt32(r.left + dx), clampToInt32(r.top + dy), clampToInt32(r.right + dx), clampToInt32(r.bottom + dy)};
}
