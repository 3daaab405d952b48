// The navigation step by modifier keys, the wrapping index arithmetic and the entry decoded
// ahead. Window-free.
#include <gtest/gtest.h>

#include <cstdint>

#include "control/control_rules.h"

namespace {

TEST(NavigationStep, ShiftFiveCtrlTenShiftWins) {
    EXPECT_EQ(navigationStep(false, false), 1u);
    EXPECT_EQ(navigationStep(true, false), 5u);
    EXPECT_EQ(navigationStep(false, true), 10u);
    EXPECT_EQ(navigationStep(true, true), 5u);
}

struct StepCase {
    uint32_t current, count, step;
    bool forward;
    uint32_t expected;
};

TEST(SteppedIndex, WrapsAroundBothEnds) {
    const StepCase cases[] = {
        {2, 4, 5, true, 3},     // (2 + 5) mod 4
        {2, 4, 10, false, 0},   // (2 - 10) mod 4
        {0, 3, 5, false, 1},    // (0 - 5) mod 3
        {3, 4, 1, true, 0},     // past the end
        {0, 4, 1, false, 3},    // before the start
        {0, 1, 1, true, 0},     // one entry: the same image again
        {0, 1, 10, false, 0},
        {1, 2, 10, true, 1},    // a step that is a multiple of the count
        {7, 10, 10, false, 7},
        {0xFFFFFFF0u, 0xFFFFFFFFu, 0x20, true, 0x11},  // no overflow near the top of the range
        {5, 3, 1, true, 0},     // an index beyond the end is taken modulo the count
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(steppedIndex(c.current, c.count, c.step, c.forward), c.expected)
            << c.current << (c.forward ? " + " : " - ") << c.step << " mod " << c.count;
    EXPECT_EQ(steppedIndex(3, 0, 1, true), 0u);
}

// The entry decoded ahead: the slideshow's own next step when it is known beforehand, else one
// step in the direction of travel; never the entry on screen, never a guess at a random one.
struct AheadCase {
    const char* what;
    uint32_t current, count;
    bool slide, forward;
    int32_t loop, sort, hop, hopCounter;
    uint8_t loopshuffle, collage;
    int64_t expected;
};

TEST(AheadIndex, FollowsTheSlideshowOrTheLastStep) {
    const int32_t kLoop = 0, kPause = 1, kExit = 2, kForward = 0, kRandom = 2;
    const AheadCase cases[] = {
        {"show: the next entry", 3, 10, true, false, kLoop, kForward, 0, 0, 0, 0, 4},
        {"show: wraps at the end", 9, 10, true, true, kLoop, kForward, 0, 0, 0, 0, 0},
        {"show: pauses at the end", 9, 10, true, true, kPause, kForward, 0, 0, 0, 0, -1},
        {"show: exits at the end", 9, 10, true, true, kExit, kForward, 0, 0, 0, 0, -1},
        {"show: pause mode before the end", 8, 10, true, true, kPause, kForward, 0, 0, 0, 0, 9},
        {"show: the hop comes now", 3, 10, true, true, kLoop, kForward, 3, 2, 0, 0, -1},
        {"show: the hop comes later", 3, 10, true, true, kLoop, kForward, 3, 0, 0, 0, 4},
        {"show: random order is followed", 3, 10, true, true, kLoop, kRandom, 3, 2, 0, 0, 4},
        {"show: a reshuffle at the end", 9, 10, true, true, kLoop, kRandom, 0, 0, 1, 0, -1},
        {"show: travelling back changes nothing", 3, 10, true, false, kLoop, kForward, 0, 0, 0, 0, 4},
        {"steps: forward", 3, 10, false, true, kLoop, kForward, 0, 0, 0, 0, 4},
        {"steps: backward", 3, 10, false, false, kLoop, kForward, 0, 0, 0, 0, 2},
        {"steps: backward from the first", 0, 10, false, false, kLoop, kForward, 0, 0, 0, 0, 9},
        {"steps: the end pauses only the show", 9, 10, false, true, kPause, kForward, 0, 0, 0, 0, 0},
        {"two entries: the other one", 1, 2, false, true, kLoop, kForward, 0, 0, 0, 0, 0},
        {"one entry: nothing", 0, 1, true, true, kLoop, kForward, 0, 0, 0, 1, -1},
        {"one entry in steps: nothing", 0, 1, false, false, kLoop, kForward, 0, 0, 0, 0, -1},
        {"empty: nothing", 0, 0, false, true, kLoop, kForward, 0, 0, 0, 0, -1},
        {"current outside the list: nothing", 12, 10, false, true, kLoop, kForward, 0, 0, 0, 0, -1},
    };
    for (const AheadCase& c : cases) {
        SlideTickState state;
        state.countdown = 1;
        state.countdownLeft = 4000;  // the tick that runs out is the one that matters
        state.current = c.current;
        state.count = c.count;
        state.loop = c.loop;
        state.sort = c.sort;
        state.hop = c.hop;
        state.hopCounter = c.hopCounter;
        state.loopshuffle = c.loopshuffle;
        state.collage = c.collage;
        EXPECT_EQ(aheadIndex(state, c.slide, c.forward), c.expected) << c.what;
    }
}

}  // namespace
