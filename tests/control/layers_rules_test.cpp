// The conversion of the layer numbering of settings files without a version stamp.
#include <gtest/gtest.h>

#include "control/layers.h"
#include "core/viewer.h"

namespace {

TEST(OldLayerNumbering, ConvertsOneTwoThree) {
    struct Case {
        int32_t stored;
        int32_t layer;
        uint8_t ontop;
    } cases[] = {{0, LayerNormal, 0}, {1, LayerNormal, 1}, {2, LayerFullscreen, 0},
                 {3, LayerWallpaper, 0}, {4, 4, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        uint8_t ontop = 0;
        EXPECT_EQ(remapOldLayer(c.stored, ontop), c.layer) << c.stored;
        EXPECT_EQ(ontop, c.ontop) << c.stored;
    }
}

TEST(OldLayerNumbering, OnlyWithoutAVersionStamp) {
    Viewer v;
    v.layer = 1;
    convertOldLayer(v);
    EXPECT_EQ(v.layer, LayerNormal);
    EXPECT_EQ(v.ontop, 1);

    Viewer stamped;
    copyText(stamped.version, "1.95");
    stamped.layer = 1;
    convertOldLayer(stamped);
    EXPECT_EQ(stamped.layer, LayerFullscreen);
    EXPECT_EQ(stamped.ontop, 0);
}

}  // namespace
