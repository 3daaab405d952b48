// Placement by layout, the locked-rotation rule, the crop rectangle and the wrapped-window arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "display/geometry.h"

namespace {

// A scripted random source that also counts how often it was asked.
int scriptedValues[8];
int scriptedCalls = 0;
// Just the index wraps at 8, not the counter, so scriptedCalls stays the true number of draws.
int scripted() { return scriptedValues[scriptedCalls++ % 8]; }
// Restarts the count and fills the array alternately, so the first draw returns a and the second
// b, which shows which direction took which draw. The counter is shared by the whole file, so call
// this before a placement whose draws are checked.
void script(int a, int b) {
    scriptedCalls = 0;
    for (int i = 0; i < 8; ++i) scriptedValues[i] = (i % 2) ? b : a;
}

const Rect k800x600{0, 0, 800, 600};

// The shown size is the picture after scaling, and expected is its top left corner.
struct PlaceCase {
    const char* name;
    Size shown;
    int32_t layout;
    Point expected;
};

// The spare room is the area less the picture. Centering halves it: 800 - 401 = 399 gives 199, and
// 600 - 301 = 299 gives 149. The right and bottom layouts use it whole, so 800 - 400 puts the
// picture at 400. Negative room, as in 800 - 1200, becomes 0, which keeps the picture's top left
// corner visible. A layout outside the known values also lands at 0, 0.
const PlaceCase kPlaceCases[] = {
    {"centered", {800, 400}, 0, {0, 100}},
    {"centered, halving truncates", {401, 301}, 0, {199, 149}},
    {"top left", {400, 300}, 1, {0, 0}},
    {"top right", {400, 300}, 2, {400, 0}},
    {"bottom left", {400, 300}, 3, {0, 300}},
    {"bottom right", {400, 300}, 4, {400, 300}},
    {"top right, wider than the area: clamped, not negative", {1200, 300}, 2, {0, 0}},
    {"bottom right, larger both ways", {1200, 900}, 4, {0, 0}},
    {"centered, larger both ways", {1200, 900}, 0, {0, 0}},
    {"unknown layout", {400, 300}, 9, {0, 0}},
    {"negative layout", {400, 300}, -1, {0, 0}},
};

class PlaceTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTable, PutsThePictureWhereTheLayoutSays) {
    const PlaceCase& c = GetParam();
    // Resets the draw counter, so that the zero expected below belongs to this row alone.
    script(0, 0);
    Point p = placeInArea(k800x600, c.shown, c.layout, scripted);
    EXPECT_EQ(c.expected.x, p.x) << c.name;
    EXPECT_EQ(c.expected.y, p.y) << c.name;
    EXPECT_EQ(0, scriptedCalls) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, PlaceTable, ::testing::ValuesIn(kPlaceCases));

TEST(Roaming, TakesRandomNumbersModuloTheSpareRoomAndNeverTouchesTheFarEdge) {
    script(32767, 1234);
    // The spare room is 100 both ways. The horizontal position is drawn first: 32767 % 100 = 67,
    // then 1234 % 100 = 34.
    Point p = placeInArea(k800x600, Size{700, 500}, 5, scripted);
    EXPECT_EQ(32767 % 100, p.x);
    EXPECT_EQ(1234 % 100, p.y);
    EXPECT_EQ(2, scriptedCalls);

    script(99, 99);
    p = placeInArea(k800x600, Size{700, 500}, 5, scripted);
    EXPECT_EQ(99, p.x);  // at most spare room - 1
    EXPECT_EQ(99, p.y);
}

TEST(Roaming, NoRandomNumberNorDivisionWhereThePictureFillsTheArea) {
    script(5000, 7000);
    // The width leaves no spare room, and a modulo by zero would crash, so that direction must
    // skip both the draw and the division. The first scripted value therefore goes to the height:
    // 5000 % 300 = 200.
    Point p = placeInArea(k800x600, Size{800, 300}, 5, scripted);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(5000 % 300, p.y);  // the one draw went to the direction with room
    EXPECT_EQ(1, scriptedCalls);

    script(5000, 7000);
    // Here the spare room is negative both ways (-100 and -100), which counts as no room, just as
    // zero does.
    p = placeInArea(k800x600, Size{900, 700}, 5, scripted);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0, p.y);
    EXPECT_EQ(0, scriptedCalls);
}

TEST(PlacePicture, FitsPlacesAndReportsTheEffectiveZoom) {
    script(0, 0);
    // The width is the tighter side: 640 / 1000 gives 64 percent, and 750 rows become 480. The 120
    // rows left over are halved, which puts the top at 60.
    Placement p = placePicture(NaturalSize{1000, 750}, Rect{0, 0, 640, 600}, 0, true, true, false, 0, scripted);
    EXPECT_EQ((Size{640, 480}), p.size);
    EXPECT_EQ(0, p.at.x);
    EXPECT_EQ(60, p.at.y);
    EXPECT_EQ(64u, p.zoom);

    // A stored zoom scales the natural size, whatever the flags and the area.
    p = placePicture(NaturalSize{640, 480}, k800x600, 150, true, true, true, 0, scripted);
    // 150 percent of 640 x 480 is larger than the 800 x 600 area, and it is not fitted back into
    // it. The position is clamped to 0 instead.
    EXPECT_EQ((Size{960, 720}), p.size);
    EXPECT_EQ(0, p.at.x);
    EXPECT_EQ(0, p.at.y);
    EXPECT_EQ(150u, p.zoom);
}

TEST(PlacePicture, HugeSizesPlaceWithoutOverflow) {
    script(32767, 32767);
    for (int32_t layout = 0; layout <= 5; ++layout) {
        // 65535 * 2000000000 does not fit in 32 bits, and even after the division by 100 it is
        // about 1.3e12. The scaling therefore needs wider arithmetic and a clamp to kMaxExtent.
        // Layout 5 belongs in the loop because an overflowed size could look like spare room and
        // start a draw.
        Placement p = placePicture(NaturalSize{65535, 65535}, k800x600, 2000000000u, true, true, true, layout,
                                   scripted);
        EXPECT_EQ(0, p.at.x);
        EXPECT_EQ(0, p.at.y);
        EXPECT_EQ(kMaxExtent, p.size.width);
    }
    // This area is 2^32 - 1 wide, more than a signed 32-bit difference can hold. An empty picture
    // at the bottom right gets the whole spare room as its position, so the clamp shows directly
    // in the result.
    Point p = placeInArea(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, Size{0, 0}, 4, scripted);
    EXPECT_EQ(kMaxExtent, p.x);
    EXPECT_EQ(kMaxExtent, p.y);
}

// Turns are counted in quarters, so 90, 180 and 270 degrees give 1, 2 and 3. The aspect flag turns
// on the filter that skips a rotation when image and area are both landscape or both portrait.
struct RotationCase {
    const char* name;
    int32_t rotation;
    bool aspect;
    Rect area;
    NaturalSize natural;
    int expectedTurns;
};

const Rect kLandscape{0, 0, 1024, 768};
const Rect kPortrait{0, 0, 600, 800};
const Rect kSquare{0, 0, 700, 700};

// A square has no orientation, so with a square image or area the filter finds no match and the
// turn goes ahead. The rows for 45, -90 and 360 have the filter off, so their zero comes from the
// angle itself.
const RotationCase kRotationCases[] = {
    {"no locked rotation", 0, true, kLandscape, {300, 400}, 0},
    {"90, landscape image in landscape area: already right", 90, true, kLandscape, {400, 300}, 0},
    {"90, portrait image in landscape area", 90, true, kLandscape, {300, 400}, 1},
    {"90, portrait image in portrait area: already right", 90, true, kPortrait, {300, 400}, 0},
    {"90, landscape image in portrait area", 90, true, kPortrait, {400, 300}, 1},
    {"180 obeys the filter too", 180, true, kLandscape, {400, 300}, 0},
    {"180, portrait image in landscape area", 180, true, kLandscape, {300, 400}, 2},
    {"270", 270, true, kLandscape, {300, 400}, 3},
    {"square area never stops it", 90, true, kSquare, {400, 300}, 1},
    {"square image never stops it", 270, true, kLandscape, {300, 300}, 3},
    {"filter off", 90, false, kLandscape, {400, 300}, 1},
    {"45 from a hand-edited file rotates nothing", 45, false, kLandscape, {400, 300}, 0},
    {"-90 rotates nothing", -90, false, kLandscape, {400, 300}, 0},
    {"360 rotates nothing", 360, false, kLandscape, {400, 300}, 0},
};

class RotationTable : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationTable, TurnsByTheLockedRotationUnlessTheImageAlreadyHasTheAreasOrientation) {
    const RotationCase& c = GetParam();
    EXPECT_EQ(c.expectedTurns, lockedRotationTurns(c.rotation, c.aspect, c.area, c.natural)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, RotationTable, ::testing::ValuesIn(kRotationCases));

struct CropCase {
    const char* name;
    NaturalSize natural;
    uint32_t zoom;
    bool squeeze, shrink, stretch;
    int32_t layout;
    Rect expected;
};

// The origin is not 0, 0, so the expected rectangles, which count from the window's own corner,
// would all be missed by a result in screen coordinates.
const Rect kWindow{100, 50, 900, 650};  // 800 x 600 anywhere on the screen

// The rectangles are left, top, right, bottom. At zoom 50, 640 x 480 becomes 320 x 240; centered
// in 800 x 600 it starts at 240, 180 and ends at 560, 420. A picture 2000 wide starts at 0 and its
// right edge is cut to 800.
const CropCase kCropCases[] = {
    {"centered, squeezed", {1000, 500}, 0, true, false, false, 0, {0, 100, 800, 500}},
    {"centered, small", {400, 300}, 0, true, true, false, 0, {200, 150, 600, 450}},
    {"top left", {400, 300}, 0, true, true, false, 1, {0, 0, 400, 300}},
    {"top right", {400, 300}, 0, true, true, false, 2, {400, 0, 800, 300}},
    {"bottom left", {400, 300}, 0, true, true, false, 3, {0, 300, 400, 600}},
    {"bottom right", {400, 300}, 0, true, true, false, 4, {400, 300, 800, 600}},
    {"roaming crops at the top left", {400, 300}, 0, true, true, false, 5, {0, 0, 400, 300}},
    {"larger than the window is cut to it", {2000, 1000}, 0, false, false, false, 0, {0, 0, 800, 600}},
    {"one direction larger", {2000, 300}, 0, false, false, false, 4, {0, 300, 800, 600}},
    {"zoomed", {640, 480}, 50, true, true, false, 0, {240, 180, 560, 420}},
    {"huge zoom stays inside the window", {65535, 65535}, 2000000000u, true, true, true, 4, {0, 0, 800, 600}},
};

class CropTable : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropTable, CutsTheWindowToThePicture) {
    const CropCase& c = GetParam();
    // No random source is passed in, so for the roaming layout there is nothing to draw from and
    // the top left corner is the fixed answer.
    Rect r = cropRect(c.natural, kWindow, c.zoom, c.squeeze, c.shrink, c.stretch, c.layout);
    EXPECT_EQ(c.expected, r) << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

INSTANTIATE_TEST_SUITE_P(Rows, CropTable, ::testing::ValuesIn(kCropCases));

// The framed window's work area on a 1024 x 768 desktop: frame 4, caption 19, status bar 20.
WrapMetrics framed(bool bar, bool blackbox) {
    WrapMetrics m;
    m.frameWidth = 4;
    m.frameHeight = 4;
    m.captionHeight = 19;
    // An absent bar has height zero, so the same sums serve with and without it.
    m.statusBarHeight = bar ? 20 : 0;
    m.blackboxShell = blackbox;
    m.bbCaptionAdjust = 6;
    m.bbWindowAdjust = 2;
    return m;
}

const Rect kWork{0, 0, 1024, 768};

TEST(WrapArea, TakesTheFrameCaptionAndStatusBarOffUnlessCropped) {
    // The frame and caption give a top of 4 + 19 = 23, and the bottom is 768 - 4 = 764. The bar
    // lowers that to 744, and blackbox takes 6 off the caption, which gives 17. Cropping ignores
    // the metrics altogether.
    EXPECT_EQ((Rect{4, 23, 1020, 764}), wrapArea(kWork, false, framed(false, false)));
    EXPECT_EQ((Rect{4, 23, 1020, 744}), wrapArea(kWork, false, framed(true, false)));
    EXPECT_EQ((Rect{4, 17, 1020, 744}), wrapArea(kWork, false, framed(true, true)));
    EXPECT_EQ(kWork, wrapArea(kWork, true, framed(false, true)));
}

struct WrapCase {
    const char* name;
    NaturalSize natural;
    uint32_t zoom;
    bool squeeze, shrink, stretch, zoomManual, crop, bar, blackbox;
    Size expected;  // client size: picture plus status bar
};

// With the bar the area is 1016 x 721. Squeezing 4000 x 3000 into it gives 961 x 721, and the bar
// goes on after the fit: 741. The blackbox height is added before the clamp, so a huge picture
// stays at 747 rather than 749.
const WrapCase kWrapCases[] = {
    {"small picture", {400, 300}, 0, true, true, false, false, false, true, false, {400, 320}},
    {"huge picture, squeeze: as large as the area allows, plus the bar", {4000, 3000}, 0, true, true, false, false, false, true, false, {961, 741}},
    {"huge picture, squeeze off: clamped to the area, the rest scrolls", {4000, 3000}, 0, false, false, false, false, false, true, false, {1016, 741}},
    {"huge picture, shrink only: the overflow is clamped", {4000, 1000}, 0, false, true, false, false, false, false, false, {1016, 741}},
    {"manual zoom with squeeze is clamped too", {640, 480}, 200, true, true, false, true, false, true, false, {1016, 741}},
    {"zoom without the manual mark is not clamped", {640, 480}, 200, true, true, false, false, false, true, false, {1280, 980}},
    {"blackbox adds its height", {400, 300}, 0, true, true, false, false, false, true, true, {400, 322}},
    {"blackbox height is clamped with the rest", {4000, 3000}, 0, false, false, false, false, false, false, true, {1016, 747}},
    {"cropped: whole work area, no bar, no blackbox height", {4000, 3000}, 0, true, true, false, false, true, false, true, {1024, 768}},
};

class WrapTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTable, SizesTheClientAroundThePicture) {
    const WrapCase& c = GetParam();
    // Both calls must get the same metrics: wrapArea takes the bar's height off and wrapClientSize
    // puts it back.
    WrapMetrics m = framed(c.bar, c.blackbox);
    Rect area = wrapArea(kWork, c.crop, m);
    Size s = wrapClientSize(c.natural, area, c.zoom, c.squeeze, c.shrink, c.stretch, c.zoomManual, c.crop, m);
    EXPECT_EQ(c.expected, s) << c.name << ": " << s.width << "x" << s.height;
}

INSTANTIATE_TEST_SUITE_P(Rows, WrapTable, ::testing::ValuesIn(kWrapCases));

TEST(WindowPlacement, CentresInTheWorkAreaRaisedForBlackbox) {
    EXPECT_EQ(kWork, placementArea(kWork, false, false, 6));
    EXPECT_EQ((Rect{0, -6, 1024, 768}), placementArea(kWork, true, false, 6));
    EXPECT_EQ(kWork, placementArea(kWork, true, true, 6));

    Point p = centeredWindowPosition(kWork, 400, 300);
    EXPECT_EQ(312, p.x);
    EXPECT_EQ(234, p.y);
    // The raised area is 774 high, so the spare 473 halves to 236 and the window's top is -6 + 236
    // = 230.
    p = centeredWindowPosition(placementArea(kWork, true, false, 6), 401, 301);
    EXPECT_EQ(311, p.x);
    EXPECT_EQ(-6 + 473 / 2, p.y);
    // A window larger than the area: halving toward zero of a negative spare room.
    p = centeredWindowPosition(kWork, 1025, 769);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0, p.y);
    // The spare room is -3 both ways and -3 / 2 is -1. A shift would round down to -2 instead.
    p = centeredWindowPosition(kWork, 1027, 771);
    EXPECT_EQ(-1, p.x);
    EXPECT_EQ(-1, p.y);
}

TEST(WindowPlacement, RoamsWhereThereIsRoomAndCentresWhereThereIsNot) {
    script(1000, 500);
    Point p = roamingWindowPosition(Rect{10, 20, 1034, 788}, 400, 300, scripted);
    // The draw is an offset from the area's corner: 1000 % 624 = 376 gives x = 386, and 500 % 468
    // = 32 gives y = 52.
    EXPECT_EQ(10 + 1000 % 624, p.x);
    EXPECT_EQ(20 + 500 % 468, p.y);
    script(1000, 500);
    // The width leaves no room, so x is centered without a draw and the first value serves y: 1000
    // % 468 = 64.
    p = roamingWindowPosition(kWork, 1024, 300, scripted);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(1000 % 468, p.y);
    EXPECT_EQ(1, scriptedCalls);
}

}  // namespace
