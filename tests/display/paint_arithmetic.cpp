// Scroll clamping, the glide, collage places, drag multipliers and the wheel, without a window.
#include <gtest/gtest.h>

#include <climits>

#include "display/paint_rules.h"

namespace {

// One row is a requested scroll offset, the client size cw x ch, the surface size sw x sh and the
// layout position px, py. In `expected`, scrollX + offX gives the column of the surface where the
// copy starts, and the y pair works the same way.
struct ClampCase {
    const char* name;
    int32_t scrollX, scrollY, cw, ch, sw, sh, px, py;
    ScrollPosition expected;
};

// Each axis is clamped on its own. In the wide but short row x is cut from 3000 to 1600 - 800 =
// 800, while y ends at 200 - 600 = -400 and an off of 200 starts the copy at row -200, minus the
// layout's 200.
const ClampCase kClampCases[] = {
    {"larger picture, inside: unchanged", 600, 200, 800, 600, 2000, 1000, 0, 0, {600, 200, 0, 0}},
    {"larger picture, before the start", -30, -1, 800, 600, 2000, 1000, 0, 0, {0, 0, 0, 0}},
    {"larger picture, past the end: the far edge", 5000, 401, 800, 600, 2000, 1000, 0, 0, {1200, 400, 0, 0}},
    // 400 x 300 centred at (200, 150): the offset ends at sw - cw and the copy source at -200, -150,
    // which puts the picture back at its layout position.
    {"smaller picture, centred", 77, -5, 800, 600, 400, 300, 200, 150, {-400, -300, 200, 150}},
    {"smaller picture, top left", 0, 0, 800, 600, 400, 300, 0, 0, {-400, -300, 400, 300}},
    {"wide but short: scrolls across, placed down", 3000, 50, 800, 600, 1600, 200, 0, 200, {800, -400, 0, 200}},
    {"exactly the client size", 10, 10, 800, 600, 800, 600, 0, 0, {0, 0, 0, 0}},
    {"empty surface", 10, 10, 800, 600, 0, 0, 0, 0, {-800, -600, 800, 600}},
    {"sizes at the limit do not wrap", INT_MAX, INT_MIN, 800, 600, INT_MAX, INT_MAX, 0, 0,
     {INT_MAX - 800, 0, 0, 0}},
};

class ScrollClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ScrollClamp, KeepsTheVisiblePartInsideThePicture) {
    const ClampCase& c = GetParam();
    ScrollPosition p = clampScroll(c.scrollX, c.scrollY, c.cw, c.ch, c.sw, c.sh, c.px, c.py);
    EXPECT_EQ(c.expected.scrollX, p.scrollX) << c.name;
    EXPECT_EQ(c.expected.scrollY, p.scrollY) << c.name;
    EXPECT_EQ(c.expected.offX, p.offX) << c.name;
    EXPECT_EQ(c.expected.offY, p.offY) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollClamp, ::testing::ValuesIn(kClampCases));

// At px 150 the offset is 400 - 800 = -400, so offX has to be 250 for the sum to be -150. The
// places stop at 399 because the 800 wide client leaves 400 columns free beside the picture.
TEST(ScrollClampPlacement, ASmallerPictureIsCopiedFromMinusItsPosition) {
    for (int px : {0, 1, 150, 399}) {
        ScrollPosition p = clampScroll(0, 0, 800, 600, 400, 300, px, px / 2);
        EXPECT_EQ(-px, p.scrollX + p.offX) << px;
        EXPECT_EQ(-(px / 2), p.scrollY + p.offY) << px;
    }
}

TEST(Glide, A2000By1000PictureIn800By600GlidesBy13And5ToTheCentre) {
    // Overflow 1200 x 400, target (600, 200): steps 1200 / 100 + 1 and 400 / 100 + 1.
    std::vector<Point> g = glidePositions(600, 200, 1200, 400, 100);
    ASSERT_EQ(47u, g.size());  // 46 x 13 = 598 < 600
    EXPECT_EQ(13, g[0].x);
    EXPECT_EQ(5, g[0].y);
    // g[i] is the place after i + 1 steps, so index 39 holds 40 x 13 = 520. From here x moves on
    // alone while y stays at its target.
    EXPECT_EQ(520, g[39].x);
    EXPECT_EQ(200, g[39].y);  // 40 x 5: the vertical part is done first
    EXPECT_EQ(533, g[40].x);
    EXPECT_EQ(200, g[40].y);
    EXPECT_EQ(611, g.back().x);  // the last frame may pass the target; the final copy shows the target
    EXPECT_EQ(200, g.back().y);
}

// The step grows with the overflow and so bounds the frames: 99999 gives a step of 1000 and 50
// frames to reach 49999. An overflow of 1 halves to a target of 0 and gives none.
TEST(Glide, TakesAtMostAboutHalfTheStepCountOfFrames) {
    for (int over : {1, 99, 100, 101, 1234, 99999}) {
        std::vector<Point> g = glidePositions(over / 2, 0, over, 0, 100);
        EXPECT_LE(g.size(), 51u) << over;
    }
}

TEST(Glide, NoGlideWithoutAPositiveTarget) {
    EXPECT_TRUE(glidePositions(0, 0, 1200, 400, 100).empty());
    EXPECT_TRUE(glidePositions(-400, -300, 0, 0, 100).empty());
}

TEST(Glide, StaleOrOddOverflowAndStepStillEnd) {
    // A negative overflow or a zero step would otherwise never advance.
    EXPECT_EQ(10u, glidePositions(10, 0, -500, 0, 100).size());
    // One frame is what a step count of 1 gives: 1000 / 1 + 1 = 1001 passes the target of 10 at
    // once.
    EXPECT_EQ(1u, glidePositions(10, 10, 1000, 1000, 0).size());
    // INT_MAX / 1 + 1 does not fit an int, so the position has to stop at INT_MAX instead of
    // wrapping to a negative one.
    std::vector<Point> huge = glidePositions(INT_MAX, 0, INT_MAX, 0, 1);
    ASSERT_EQ(1u, huge.size());
    EXPECT_EQ(INT_MAX, huge[0].x);
}

TEST(Overflow, IsThePartBeyondTheClientOrZero) {
    EXPECT_EQ(1200, overflowOf(2000, 800));
    EXPECT_EQ(0, overflowOf(800, 800));
    EXPECT_EQ(0, overflowOf(300, 800));
    // INT_MAX + 5 would wrap, so the result is held at INT_MAX.
    EXPECT_EQ(INT_MAX, overflowOf(INT_MAX, -5));
}

struct PlaceCase {
    const char* name;
    int random, client, tile;
    int expected;
};

// The place is random % (client - tile). With a 250 tile in a 200 client that is 77 % -50 = 27,
// and a difference of 0 has to be caught before the division and gives 0.
const PlaceCase kCollagePlaces[] = {
    {"room to spare", 1234, 800, 250, 1234 % 550},
    {"never flush with the far edge", 549, 800, 250, 549},
    {"tile wider than the client overhangs", 77, 200, 250, 27},
    {"largest overhang start", 32767, 200, 250, 32767 % 50},
    {"tile exactly as wide as the client", 32767, 250, 250, 0},
    {"empty tile", 901, 800, 0, 101},
    {"empty client", 5, 0, 250, 5},
};

class CollagePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CollagePlace, TakesTheRemainderWithTheDividendsSign) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(c.expected, collagePlace(c.random, c.client, c.tile)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CollagePlace, ::testing::ValuesIn(kCollagePlaces));

TEST(CollagePlaceBounds, OverhangingTilesLandBeforeTheDifference) {
    for (int r = 0; r < 2000; r += 7) {
        int x = collagePlace(r, 200, 250);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 50);
    }
    // INT_MIN - INT_MAX is -4294967295, which does not fit an int. The remainder of 12345 by it is
    // 12345 itself.
    EXPECT_EQ(12345, collagePlace(12345, INT_MIN, INT_MAX));  // the difference is taken in 64 bits
}

TEST(DragMultiplier, ShiftDoublesCtrlFivefoldsShiftWins) {
    EXPECT_EQ(1, dragMultiplier(false, false));
    EXPECT_EQ(2, dragMultiplier(true, false));
    EXPECT_EQ(5, dragMultiplier(false, true));
    EXPECT_EQ(2, dragMultiplier(true, true));
}

// The result is the wheel delta divided by 10 with its sign turned. -15 / 10 truncates to -1 and
// gives 1, where rounding down would give 2.
TEST(WheelScroll, OneNotchScrolls12PixelsAgainstTheWheel) {
    EXPECT_EQ(-12, wheelScroll(120));
    EXPECT_EQ(12, wheelScroll(-120));
    EXPECT_EQ(0, wheelScroll(9));
    EXPECT_EQ(1, wheelScroll(-15));  // truncated toward zero
}

}  // namespace
