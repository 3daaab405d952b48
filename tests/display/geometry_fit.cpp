// Fit rules and zoom: each row is a picture, an area, the zoom and the three flags, and the size that
// must come out.
#include <gtest/gtest.h>

#include <climits>

#include "display/geometry.h"

namespace {

struct FitCase {
    const char* name;
    NaturalSize natural;
    Rect area;
    uint32_t zoom;
    bool squeeze, shrink, stretch;
    Size expected;
};

const Rect k800x600{0, 0, 800, 600};

const FitCase kFitCases[] = {
    {"landscape, squeeze only", {1000, 500}, k800x600, 0, true, false, false, {800, 400}},
    {"landscape, stretch and squeeze", {1000, 500}, k800x600, 0, true, false, true, {800, 400}},
    {"landscape, shrink only: height fits already", {1000, 500}, k800x600, 0, false, true, false, {1000, 500}},
    {"shrink only, width overflows", {2000, 1000}, k800x600, 0, false, true, false, {1200, 600}},
    {"shrink only, height overflows", {1000, 2000}, k800x600, 0, false, true, false, {800, 1600}},
    {"squeeze wins over shrink", {2000, 1000}, k800x600, 0, true, true, false, {800, 400}},
    {"small, stretch only", {400, 300}, k800x600, 0, false, false, true, {800, 600}},
    {"small, nothing", {400, 300}, k800x600, 0, false, false, false, {400, 300}},
    {"small, squeeze and shrink never enlarge", {400, 300}, k800x600, 0, true, true, false, {400, 300}},
    {"portrait, stretch only covers and overflows", {300, 400}, k800x600, 0, false, false, true, {800, 1066}},
    {"portrait, stretch then squeeze: largest that fits", {300, 400}, k800x600, 0, true, false, true, {450, 600}},
    {"large, no flags: natural", {5000, 4000}, k800x600, 0, false, false, false, {5000, 4000}},
    {"zoom 150, all flags", {640, 480}, k800x600, 150, true, true, true, {960, 720}},
    {"zoom 150, no flags", {640, 480}, k800x600, 150, false, false, false, {960, 720}},
    {"zoom truncates", {333, 101}, k800x600, 50, true, false, false, {166, 50}},
    {"offset area: only its size counts", {1000, 500}, {100, 200, 900, 800}, 0, true, false, false, {800, 400}},
    // The ratio is held in extended precision and the products truncated: 66/720 x 600 is 55 there
    // (54 in double precision); 84/800 x 600 comes out 62 (63 in exact arithmetic).
    {"extended-precision ratio, height bound (a)", {66, 720}, k800x600, 0, true, false, false, {55, 600}},
    {"extended-precision ratio, height bound (b)", {84, 800}, k800x600, 0, true, false, false, {62, 600}},
    {"extended-precision ratio, width bound (a)", {825, 363}, k800x600, 0, true, false, false, {800, 352}},
    {"extended-precision ratio, width bound (b)", {832, 390}, k800x600, 0, true, false, false, {800, 374}},
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, GivesTheDisplayedSize) {
    const FitCase& c = GetParam();
    Size s = fitSize(c.natural, c.area, c.zoom, c.squeeze, c.shrink, c.stretch);
    EXPECT_EQ(c.expected.width, s.width) << c.name;
    EXPECT_EQ(c.expected.height, s.height) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, FitTable, ::testing::ValuesIn(kFitCases));

TEST(EffectiveZoom, FittedPictureReportsWholePercentOfItsNaturalWidth) {
    struct Row { NaturalSize natural; Size shown; uint32_t zoom; uint32_t expected; };
    const Row rows[] = {
        {{1000, 750}, {640, 480}, 0, 64},
        {{3000, 2000}, {999, 666}, 0, 33},       // 33.3 % becomes 33
        {{100000, 10}, {800, 0}, 0, 0},          // under one percent stays 0
        {{640, 480}, {960, 720}, 150, 150},      // a set zoom is returned as it is
        {{1000, 750}, {1000, 750}, 0, 100},
    };
    for (const Row& r : rows) EXPECT_EQ(r.expected, effectiveZoom(r.natural, r.shown, r.zoom));
}

TEST(EffectiveZoom, RefitAtTheStoredPercentMayComeOutOnePercentSmaller) {
    // The first paint fits and stores the percent; the next one scales by that whole percent.
    NaturalSize natural{3000, 2000};
    Size first = fitSize(natural, Rect{0, 0, 1000, 1000}, 0, true, true, false);
    uint32_t z = effectiveZoom(natural, first, 0);
    Size second = fitSize(natural, Rect{0, 0, 1000, 1000}, z, true, true, false);
    EXPECT_EQ((Size{1000, 666}), first);
    EXPECT_EQ(33u, z);
    EXPECT_EQ((Size{990, 660}), second);
}

// Values from a hand-edited settings file or a huge decoded image must give a bounded size, not a
// wrapped or undefined one.
TEST(FitBounds, HugeZoomsAndSizesStayWithinTheLimit) {
    struct Row { NaturalSize natural; Rect area; uint32_t zoom; bool squeeze, shrink, stretch; Size expected; };
    const Row rows[] = {
        {{65535, 65535}, k800x600, 2000000000u, true, true, true, {kMaxExtent, kMaxExtent}},
        {{65535, 1}, k800x600, 2000000000u, false, false, false, {kMaxExtent, 20000000}},
        {{4294967295u, 4294967295u}, k800x600, 4294967295u, false, false, false, {kMaxExtent, kMaxExtent}},
        {{4294967295u, 3}, k800x600, 0, false, false, false, {kMaxExtent, 3}},
        // a negative locked zoom copied into the unsigned zoomNow
        {{640, 480}, k800x600, uint32_t(-5), true, true, false, {kMaxExtent, kMaxExtent}},
        // the widest possible rectangle
        {{1, 1}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, false, false, true, {kMaxExtent, kMaxExtent}},
        // a reversed rectangle is an empty area
        {{640, 480}, {800, 600, 0, 0}, 0, true, false, false, {0, 0}},
        // a thread of a picture stretched to cover, then squeezed: thinner than a pixel, drawn one wide
        {{1, 100000}, k800x600, 0, true, false, true, {1, 600}},
        {{100000, 1}, k800x600, 0, true, false, true, {800, 1}},
        {{16, 4194304}, {0, 0, 1280, 977}, 0, true, true, false, {1, 977}},
        {{4194304, 16}, {0, 0, 1280, 977}, 0, true, false, false, {1280, 1}},
        {{16, 4194304}, k800x600, 1, false, false, false, {1, 41943}},  // a zoom of 1 %
        {{3, 3}, k800x600, 10, false, false, false, {1, 1}},
        {{1, 4294967295u}, {0, 0, 800, 0}, 0, true, true, true, {0, 0}},
        {{4294967295u, 1}, {0, 0, 0, 600}, 0, true, true, true, {0, 0}},
        {{4294967295u, 1}, {0, 0, 1, 600}, 0, false, false, true, {kMaxExtent, 600}},
    };
    for (const Row& r : rows) {
        Size s = fitSize(r.natural, r.area, r.zoom, r.squeeze, r.shrink, r.stretch);
        EXPECT_EQ(r.expected, s) << r.natural.width << "x" << r.natural.height << " zoom " << r.zoom
                                 << " -> " << s.width << "x" << s.height;
        EXPECT_LE(effectiveZoom(r.natural, s, 0), uint32_t(INT32_MAX));
    }
}

TEST(FitBounds, ZeroNaturalSizeGivesNothing) {
    EXPECT_EQ((Size{0, 0}), fitSize(NaturalSize{0, 480}, k800x600, 0, true, true, true));
    EXPECT_EQ((Size{0, 0}), fitSize(NaturalSize{640, 0}, k800x600, 100, true, true, true));
}

}  // namespace
