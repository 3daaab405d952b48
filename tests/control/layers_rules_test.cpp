// The conversion of the layer numbering of settings files without a version stamp (Normal 0,
// Fullscreen 1, Wallpaper 2), and the stored window rectangle made fit to show. Window-free.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "control/control_rules.h"

namespace {

// Runs three functions that need no window over tables of cases: remapOldLayer, withMinimumSize
// and ontoWorkArea. The layer cases check both results, the returned layer and the on-top flag
// passed by reference. The rectangle cases first bring a stored rectangle to a usable size, then
// place one on a work area without changing its size, and both tables include coordinates at the
// ends of the 32-bit range, where plain addition would overflow.
TEST(OldLayerNumbering, ConvertsOneTwoThree) {
    struct Case {
        int32_t stored;
        int32_t layer;
        uint8_t ontop;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 2, 0}, {4, 4, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        // Reset for each case, since only stored value 1 is expected to set it; 4 and -1 are no
        // old layers and come back unchanged.
        uint8_t ontop = 0;
        EXPECT_EQ(remapOldLayer(c.stored, ontop), c.layer) << c.stored;
        EXPECT_EQ(ontop, c.ontop) << c.stored;
    }
}

std::string text(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

TEST(StoredWindowRect, IsGivenAtLeastTheSmallestFramedSize) {
    struct Case {
        Rect stored;
        Rect expected;
    } cases[] = {
        {{100, 80, 500, 380}, {100, 80, 500, 380}},            // large enough: as it is
        {{100, 80, 212, 107}, {100, 80, 212, 107}},            // exactly the minimum
        {{100, 80, 150, 90}, {100, 80, 212, 107}},             // too small both ways
        {{0, 0, 0, 0}, {0, 0, 112, 27}},                       // a file of zeros
        {{500, 380, 100, 80}, {100, 80, 500, 380}},            // sides the wrong way round
        {{300, 80, 290, 480}, {290, 80, 402, 480}},            // inverted and too narrow
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},         // at the end of the range: moved back
         {INT32_MAX - 112, INT32_MAX - 27, INT32_MAX, INT32_MAX}},
        {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN + 112, INT32_MIN + 27}},
        {{INT32_MIN, 0, INT32_MAX, 200}, {INT32_MIN, 0, INT32_MAX, 200}},  // wide, not overflowing
    };
    for (const Case& c : cases) {
        // The left top corner stays and the far sides grow: 100 + 112 = 212 and 80 + 27 = 107.
        // Swapped sides are put in order first, so 300 to 290 becomes 290 to 300, ten wide, and
        // then 290 to 402. Only where the far side cannot grow, at INT32_MAX, does the near side
        // move back.
        const Rect got = withMinimumSize(c.stored, 112, 27);
        EXPECT_TRUE(got == c.expected) << text(c.stored) << " gave " << text(got);
    }
}

TEST(StoredWindowRect, OffEveryWorkAreaItMovesOntoTheNearestKeepingItsSize) {
    const Rect screen{0, 0, 1920, 1040};                     // a taskbar below
    const std::vector<Rect> two = {screen, {1920, 0, 3200, 1024}};
    struct Case {
        const char* name;
        Rect r;
        std::vector<Rect> areas;
        Rect nearest;
        Rect expected;
    } cases[] = {
        {"inside", {100, 80, 500, 380}, {screen}, screen, {100, 80, 500, 380}},
        {"overlapping an edge stays", {-300, -200, 100, 80}, {screen}, screen, {-300, -200, 100, 80}},
        {"touching an edge only is off", {-400, 10, 0, 310}, {screen}, screen, {0, 10, 400, 310}},
        {"far left and far down", {-100000, 900000, -99600, 900300}, {screen}, screen, {0, 740, 400, 1040}},
        {"below the work area, on the taskbar", {100, 1045, 500, 1345}, {screen}, screen, {100, 740, 500, 1040}},
        {"larger than the area: its left top corner", {5000, 5000, 8000, 7000}, {screen}, screen, {0, 0, 3000, 2000}},
        {"on the second monitor stays", {2000, 100, 2400, 400}, two, two[1], {2000, 100, 2400, 400}},
        {"right of both: onto the nearest", {9000, 100, 9400, 400}, two, two[1], {2800, 100, 3200, 400}},
        {"no work areas known: onto the nearest", {100, 80, 500, 380}, {}, screen, {100, 80, 500, 380}},
        {"the ends of the range", {INT32_MAX - 112, INT32_MAX - 27, INT32_MAX, INT32_MAX}, {screen}, screen,
         {1808, 1013, 1920, 1040}},
    };
    for (const Case& c : cases) {
        // An area counts only if it shares some surface with the rectangle, so a right side of 0
        // against a left edge of 0 is off. The move is the shortest that fits: 9000 to 9400 ends
        // at the right edge 3200 and so starts at 2800. Where the size does not fit, the left top
        // corner takes precedence over the far sides.
        const Rect got = ontoWorkArea(c.r, c.areas.data(), c.areas.size(), c.nearest);
        EXPECT_TRUE(got == c.expected) << c.name << ": " << text(got);
    }
}

// On a monitor at 150 % or 200 % the smallest default is as large on the screen as at 100 %.
TEST(DefaultWindowRect, TheSmallestSizeFollowsTheMonitorsDpi) {
    struct Case {
        const char* name;
        Rect work;
        uint32_t dpi;
        Rect expected;
    } cases[] = {
        {"1920 x 1080 at 150 %: 960 wide", {0, 0, 1920, 1080}, 144, {480, 180, 1440, 900}},
        {"2560 x 1440 at 200 %: 1280 wide", {0, 0, 2560, 1440}, 192, {640, 240, 1920, 1200}},
        {"a 200 % monitor left of the primary", {-2560, -360, 0, 1080}, 192, {-1920, -120, -640, 840}},
        {"too small for the scaled size: the whole width", {0, 0, 1200, 1000}, 192, {0, 50, 1200, 950}},
    };
    for (const Case& c : cases) {
        const Rect got = defaultWindowRect(c.work, c.dpi);
        EXPECT_TRUE(got == c.expected) << c.name << ": " << text(got);
    }
}

// A start without a stored rectangle: a landscape window on its monitor, whatever the monitor.
TEST(DefaultWindowRect, LandscapeFourByThreeCentredOnTheWorkArea) {
    struct Case {
        const char* name;
        Rect work;
        Rect expected;
    } cases[] = {
        {"1280 x 1024: the smallest size", {0, 0, 1280, 1024}, {320, 272, 960, 752}},
        {"full HD with a taskbar: half its width", {0, 0, 1920, 1040}, {480, 160, 1440, 880}},
        {"a second monitor to the right", {1920, 0, 4480, 1440}, {2560, 240, 3840, 1200}},
        {"800 x 600", {0, 0, 800, 600}, {80, 60, 720, 540}},
        {"too low for 4:3 at 640: as high as the area", {0, 0, 1000, 400}, {233, 0, 766, 400}},
        {"smaller than 640 x 480: the whole width", {0, 0, 600, 700}, {0, 125, 600, 575}},
        {"an empty area", {10, 10, 10, 10}, {10, 10, 10, 10}},
        {"sides the wrong way round", {100, 100, 0, 0}, {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        const Rect got = defaultWindowRect(c.work, 96);
        EXPECT_TRUE(got == c.expected) << c.name << ": " << text(got);
        if (got.width() > 0) {
            EXPECT_GE(got.width(), got.height()) << c.name;
        }
    }
}

// The stored rectangle on the monitors of today: kept where its monitor still is, else moved onto
// the nearest monitor's work area. The primary at 100 %, a 150 % monitor left of it reaching above
// it, a 200 % one above and right.
TEST(StoredWindowRect, StaysOnItsMonitorOrMovesOntoTheNearest) {
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true};
    const Monitor left{{-2560, -360, 0, 1080}, {-2560, -360, 0, 1040}, 144, false};
    const Monitor above{{1920, -2160, 5760, 0}, {1920, -2160, 5760, -60}, 192, false};
    const std::vector<Monitor> all = {primary, left, above};
    const std::vector<Monitor> leftGone = {primary, above};
    const std::vector<Monitor> onlyLeft = {left};
    struct Case {
        const char* name;
        const std::vector<Monitor>* monitors;
        Rect stored;
        Rect expected;
    } cases[] = {
        {"on the left monitor", &all, {-2000, -300, -1000, 400}, {-2000, -300, -1000, 400}},
        {"on the monitor above", &all, {3000, -1500, 4000, -800}, {3000, -1500, 4000, -800}},
        {"across two monitors", &all, {-500, 100, 500, 700}, {-500, 100, 500, 700}},
        {"on the left monitor, now gone: onto the primary's left edge", &leftGone, {-2000, 100, -1000, 700},
         {0, 100, 1000, 700}},
        {"above the left monitor, now gone: onto the primary's top left", &leftGone, {-2000, -300, -1000, -100},
         {0, 0, 1000, 200}},
        {"only on the left one's task bar: into its work area", &onlyLeft, {-1500, 1045, -1000, 1075},
         {-1500, 1010, -1000, 1040}},
        {"far right of everything: onto the nearest's right edge", &all, {9000, -1000, 9800, -400},
         {4960, -1000, 5760, -400}},
        {"larger than the work area: at its top left", &leftGone, {-3000, 0, 0, 2000}, {0, 0, 3000, 2000}},
        {"too small, on the primary: the smallest size", &all, {10, 10, 20, 20}, {10, 10, 122, 37}},
        {"no monitors at all: only the size", nullptr, {-9000, -9000, -8000, -8500}, {-9000, -9000, -8000, -8500}},
    };
    for (const Case& c : cases) {
        const Monitor* list = c.monitors ? c.monitors->data() : nullptr;
        const std::size_t count = c.monitors ? c.monitors->size() : 0;
        const Rect got = storedRectOnMonitors(c.stored, list, count, 112, 27);
        EXPECT_TRUE(got == c.expected) << c.name << ": " << text(got);
    }
}

}  // namespace

// A maximised window's restored place comes in workspace coordinates, whose origin is its monitor's
// work area: a taskbar at the left or top shifts it; the size never changes.
TEST(RestoredWindowRect, WorkspaceCoordinatesShiftByTheWorkAreasOffset) {
    struct Case {
        const char* what;
        Rect monitor, work, workspace, screen;
    } cases[] = {
        {"no bar at the left or top", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {100, 80, 620, 480}, {100, 80, 620, 480}},
        {"a bar at the left", {0, 0, 1920, 1080}, {60, 0, 1920, 1080}, {100, 80, 620, 480}, {160, 80, 680, 480}},
        {"a bar at the top of a monitor left of the primary", {-1280, -200, 0, 824}, {-1280, -160, 0, 824},
         {-1270, 20, -870, 320}, {-1270, 60, -870, 360}},
        {"at the edge of the range", {0, 0, 100, 100}, {0, 40, 100, 100}, {0, INT32_MAX - 10, 50, INT32_MAX},
         {0, INT32_MAX, 50, INT32_MAX}},
    };
    for (const Case& c : cases) EXPECT_EQ(workspaceToScreen(c.workspace, c.monitor, c.work), c.screen) << c.what;
}
