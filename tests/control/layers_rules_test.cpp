// The conversion of the layer numbering of settings files without a version stamp. Window-free:
// Normal 0, Fullscreen 1, Wallpaper 2.
#include <gtest/gtest.h>

#include "control/control_rules.h"

namespace {

TEST(OldLayerNumbering, ConvertsOneTwoThree) {
    struct Case {
        int32_t stored;
        int32_t layer;
        uint8_t ontop;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 2, 0}, {4, 4, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        uint8_t ontop = 0;
        EXPECT_EQ(remapOldLayer(c.stored, ontop), c.layer) << c.stored;
        EXPECT_EQ(ontop, c.ontop) << c.stored;
    }
}

}  // namespace
