// The navigation step by modifier keys and the wrapping index arithmetic. Window-free.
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

}  // namespace
