#include "control/control_rules.h"

#include <cstdio>

// The numbers of SortOrder, LoopMode and Layer, checked against the enumerations where the
// Viewer is at hand (timer.cpp, layers.cpp).
constexpr int32_t kSortRandom = 2;
constexpr int32_t kLoopPause = 1;
constexpr int32_t kLoopExit = 2;
constexpr int32_t kLayerNormal = 0;
constexpr int32_t kLayerFullscreen = 1;
constexpr int32_t kLayerWallpaper = 2;

uint32_t navigationStep(bool shiftHeld, bool ctrlHeld) {
    if (shiftHeld) return 5;
    if (ctrlHeld) return 10;
    return 1;
}

uint32_t steppedIndex(uint32_t current, uint32_t count, uint32_t step, bool forward) {
    if (count == 0) return 0;
    uint64_t c = current % count;
    uint64_t s = step % count;
    return static_cast<uint32_t>(forward ? (c + s) % count : (c + count - s) % count);
}

void formatCountdownText(char* out, std::size_t capacity, uint32_t millisecondsLeft) {
    if (!out || capacity == 0) return;
    std::snprintf(out, capacity, "\t%.2f", millisecondsLeft / 1000.0);
}

SlideTickPlan planSlideTick(const SlideTickState& s) {
    SlideTickPlan plan;
    plan.hopCounter = s.hopCounter;

    // Count down one step, or run out.
    if (s.countdown && s.countdownLeft >= s.countdownStep)
        plan.countdownLeft = s.countdownLeft - s.countdownStep;
    else
        plan.countdownLeft = 0;
    if (plan.countdownLeft != 0) {
        plan.action = TickCountingDown;
        plan.rearmInterval = plan.countdownLeft > s.countdownStep ? s.countdownStep : plan.countdownLeft;
        return plan;
    }

    const bool atLast = s.count > 0 && s.current + 1 == s.count;
    plan.reshuffle = atLast && s.loopshuffle && s.sort == kSortRandom && s.count >= 2;
    if (atLast && s.loop == kLoopPause) {
        plan.action = TickPause;
        return plan;
    }
    if (atLast && s.loop == kLoopExit) {
        plan.action = TickExit;
        return plan;
    }
    // An empty exhibit never advances, not even in collage mode.
    if (s.count == 0 || (s.count < 2 && !s.collage)) {
        plan.action = TickStop;
        return plan;
    }

    plan.action = TickAdvance;
    plan.nextIndex = static_cast<uint32_t>((uint64_t(s.current) + 1) % s.count);
    if (s.hop > 0 && s.sort != kSortRandom) {
        ++plan.hopCounter;
        if (plan.hopCounter >= s.hop) {
            plan.hopCounter = 0;
            plan.hop = true;
        }
    }
    return plan;
}

FailedEntryPlan planFailedEntry(const FailedEntryState& s) {
    FailedEntryPlan plan;
    if (s.count == 0 || s.failures >= s.count) {
        plan.action = FailedGiveUp;
        return plan;
    }
    const uint32_t failed = s.failed % s.count;
    if (s.slideTick && s.forward && failed + 1 == s.count) {
        if (s.loop == kLoopPause) {
            plan.action = FailedPause;
            return plan;
        }
        if (s.loop == kLoopExit) {
            plan.action = FailedExit;
            return plan;
        }
        plan.reshuffle = s.loopshuffle && s.sort == kSortRandom && s.count >= 2;
        plan.next = 0;
        return plan;
    }
    plan.next = steppedIndex(failed, s.count, 1, s.forward);
    return plan;
}

int32_t remapOldLayer(int32_t layer, uint8_t& ontop) {
    switch (layer) {
    case 1:
        ontop = 1;
        return kLayerNormal;
    case 2:
        return kLayerFullscreen;
    case 3:
        return kLayerWallpaper;
    default:
        return layer;
    }
}

uint32_t parseUnsignedNumber(const char* text) {
    if (!text || !*text) return 0;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFull) return 0;
    }
    return static_cast<uint32_t>(value);
}
