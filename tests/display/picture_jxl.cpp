// A JPEG XL photo through the picture load: shown upright by the orientation its codestream
// records, once even when its Exif box says the same, as stored without autorotate, and its
// natural size the upright one as for a JPEG. The file is the host encoder's (tests/image/reference_files.h).
#include <gtest/gtest.h>

#include "display/picture.h"
#include "image/exif.h"
#include "image/reference_files.h"

namespace {

TEST(PictureJxl, TurnedOnceByItsOrientation) {
    SKIP_WITHOUT_REFERENCE();
    const std::string path = reference::folder() + "/jxl_oriented_jpeg.jxl";
    for (const bool autorotate : {true, false}) {
        SCOPED_TRACE(autorotate ? "autorotate" : "as stored");
        Picture picture;
        PictureRequest request;
        request.autorotate = autorotate;
        ASSERT_EQ(loadPicture(picture, path.c_str(), request), LoadOutcome::Ok);
        EXPECT_EQ(picture.orientation, 6);
        EXPECT_EQ(picture.stored.width, 48u);
        EXPECT_EQ(picture.stored.height, 32u);
        EXPECT_TRUE(picture.view == (autorotate ? uprightTransform(6) : OrientationTransform{}));
        const NaturalSize natural = naturalSize(picture);
        EXPECT_EQ(natural.width, autorotate ? 32u : 48u);
        EXPECT_EQ(natural.height, autorotate ? 48u : 32u);
        EXPECT_EQ(picture.depth, 24);
    }
}

}  // namespace
