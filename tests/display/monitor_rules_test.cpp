// The monitors as plain values: lengths at a DPI, the monitor that holds a window, the primary
// one. Layouts of two and three monitors of mixed DPI, some left of and above the primary one.
// Window-free.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "display/monitor_rules.h"

namespace {

TEST(DpiScale, RoundsLikeMulDivAndKeepsNinetySixAsItIs) {
    struct Case {
        int32_t value;
        uint32_t dpi;
        int32_t scaled;
    } cases[] = {
        {100, 96, 100},  {70, 96, 70},    {100, 144, 150}, {100, 192, 200}, {100, 288, 300},
        {70, 120, 88},   // 87.5: halves away from zero
        {-3, 144, -5},   // -4.5
        {4, 168, 7},     {1, 144, 2},     {0, 192, 0},
        {250, 0, 250},   // an unknown DPI counts as 96
        {100, 9999, 500},  // beyond 500 % is taken as 500 %
        {100, 1, 50},      // below 50 % as 50 %
        {INT32_MAX, 192, INT32_MAX}, {INT32_MIN, 192, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(scaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

// Two monitors: the primary at 100 % and a larger one at 150 % to its left, reaching above it.
const std::vector<Monitor> kTwo = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
    {{-2560, -360, 0, 1080}, {-2560, -360, 0, 1040}, 144, false},
};
// Three: a 200 % monitor right of the primary, which is listed second, and a 125 % one above
// and left of it, touching it only at a corner.
const std::vector<Monitor> kThree = {
    {{1920, 0, 5760, 2160}, {1920, 0, 5760, 2100}, 192, false},
    {{0, 0, 1920, 1080}, {0, 40, 1920, 1080}, 96, true},
    {{-1280, -1024, 0, 0}, {-1280, -1024, 0, -30}, 120, false},
};

struct HoldingCase {
    const char* what;
    const std::vector<Monitor>* monitors;
    Rect window;
    int holding;
};

TEST(MonitorHolding, IsTheOneWithMostOfTheWindowOrTheNearest) {
    const HoldingCase cases[] = {
        {"wholly on the primary", &kTwo, {100, 100, 900, 700}, 0},
        {"wholly on the left one, at negative coordinates", &kTwo, {-2000, -300, -1000, 400}, 1},
        {"across the edge, mostly on the left one", &kTwo, {-700, 100, 300, 700}, 1},
        {"across the edge, mostly on the primary", &kTwo, {-300, 100, 700, 700}, 0},
        {"half and half: the first listed", &kTwo, {-500, 100, 500, 700}, 0},
        {"above the primary's corner, where only the left one reaches", &kTwo, {-300, -300, 100, -100}, 1},
        {"far beyond the right edge: the nearest", &kTwo, {5000, 100, 5400, 400}, 0},
        {"far beyond the left edge: the nearest", &kTwo, {-9000, 100, -8000, 400}, 1},
        {"reversed sides count as ordered", &kTwo, {-1000, 400, -2000, -300}, 1},
        {"no area, inside the left one", &kTwo, {-100, 500, -100, 500}, 1},
        {"on the 200 % one", &kThree, {2000, 100, 3000, 900}, 0},
        {"on the primary listed second", &kThree, {100, 100, 900, 700}, 1},
        {"on the one above and left", &kThree, {-1200, -900, -200, -100}, 2},
        {"over the corner, mostly above and left", &kThree, {-600, -500, 100, 50}, 2},
        {"just below the primary", &kThree, {100, 1200, 500, 1400}, 1},
        {"below every monitor, under the 200 % one", &kThree, {4000, 3000, 4400, 3300}, 0},
        {"far up and left", &kThree, {-5000, -5000, -4000, -4500}, 2},
        {"the extremes of 32 bits", &kThree, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0},
    };
    for (const HoldingCase& c : cases)
        EXPECT_EQ(monitorHolding(c.monitors->data(), c.monitors->size(), c.window), c.holding) << c.what;
    EXPECT_EQ(monitorHolding(nullptr, 0, Rect{0, 0, 10, 10}), -1);
}

TEST(PrimaryMonitor, IsTheMarkedOneElseTheFirst) {
    EXPECT_EQ(primaryMonitor(kTwo.data(), kTwo.size()), 0);
    EXPECT_EQ(primaryMonitor(kThree.data(), kThree.size()), 1);
    std::vector<Monitor> unmarked = kThree;
    for (Monitor& m : unmarked) m.primary = false;
    EXPECT_EQ(primaryMonitor(unmarked.data(), unmarked.size()), 0);
    EXPECT_EQ(primaryMonitor(nullptr, 0), -1);
}

TEST(UsableDpi, UnknownIsNinetySixAndTheRangeIsFiftyToFiveHundredPercent) {
    EXPECT_EQ(usableDpi(0), 96u);
    EXPECT_EQ(usableDpi(96), 96u);
    EXPECT_EQ(usableDpi(144), 144u);
    EXPECT_EQ(usableDpi(480), 480u);
    EXPECT_EQ(usableDpi(481), 480u);
    EXPECT_EQ(usableDpi(47), 48u);
}

}  // namespace
