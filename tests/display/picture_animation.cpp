// An animated picture through the loader: with its frames to play and the canvas as its size, at
// the drawn size; as a still (the first frame at its own size, as before) without Animate or when
// its frames do not fit the budget; and its frames in order through the stream.
#include <gtest/gtest.h>

#include <string>

#include "display/frame_stream.h"
#include "display/picture.h"
#include "support/harness.h"
#include "support/image_bytes.h"

namespace {

bytes::GifFrame solid(uint32_t w, uint32_t h, uint8_t index) {
    bytes::GifFrame f;
    f.w = w;
    f.h = h;
    f.indexes.assign(size_t(w) * h, index);
    return f;
}

uint32_t rgbAt(const OwnPixels& p, int x, int y) {
    const uint8_t* q = p.pixels.get() + (size_t(y) * size_t(p.size.width) + size_t(x)) * 4;
    return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

class PictureAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGdiplus();
        // A 20 x 10 red first frame in the corner of a 60 x 40 screen, then green over all of it.
        ASSERT_TRUE(test::writeFile(gif, bytes::gifAnimation(60, 40, {0xFF0000, 0x00FF00}, {solid(20, 10, 0), solid(60, 40, 1)}, 0)));
        ASSERT_TRUE(test::writeFile(webp, bytes::webpAnimation(60, 40, 0, {{0, 0, 60, 40, 0xFFFF0000}, {0, 0, 60, 40, 0xFF00FF00}})));
    }
    void TearDown() override { releasePicture(picture); }
    test::TempDir dir{"picture_animation"};
    std::string gif = dir.path("a.gif"), webp = dir.path("a.webp");
    Picture picture;
};

TEST_F(PictureAnimation, ComesWithItsFramesAtTheCanvasSizeOrAsAStill) {
    struct Case {
        const char* name;
        bool animate;
        uint64_t budget;
        bool frames;
        int32_t width, height;  // of the pixels and the size shown
    } cases[] = {
        {"animated", true, 0, true, 60, 40},
        {"not animated", false, 0, false, 20, 10},
        // The canvas, the frame on show and one ready do not fit: the first frame as a still.
        {"over the budget", true, 60 * 40 * 4 * 2, false, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRequest request;
        request.animate = c.animate;
        request.budget = c.budget;
        ASSERT_EQ(loadPicture(picture, gif.c_str(), request), LoadOutcome::Ok);
        EXPECT_EQ(picture.frames != nullptr, c.frames);
        EXPECT_EQ(picture.own.size, (Size{c.width, c.height}));
        EXPECT_EQ(naturalSize(picture).width, uint32_t(c.width));
        EXPECT_EQ(rgbAt(picture.own, 5, 5), 0xFF0000u);
        releasePicture(picture);
    }
}

TEST_F(PictureAnimation, FramesComeAtTheDrawnSizeInTheirOrder) {
    for (const std::string& path : {gif, webp}) {
        SCOPED_TRACE(path);
        PictureRequest request;
        request.animate = true;
        request.drawn = Size{30, 20};
        ASSERT_EQ(loadPicture(picture, path.c_str(), request), LoadOutcome::Ok);
        ASSERT_NE(picture.frames, nullptr);
        EXPECT_EQ(picture.own.size, (Size{30, 20}));
        EXPECT_EQ(naturalSize(picture).width, 60u);
        EXPECT_EQ(naturalSize(picture).height, 40u);
        FrameStream& stream = *picture.frames;
        // What the decoder thread does while the window shows the first frame.
        while (composeNextFrame(stream)) {
        }
        AnimationFrame next;
        ASSERT_TRUE(takeFrame(stream, next));
        EXPECT_EQ(next.index, 1u);
        showFrame(picture, next);
        EXPECT_EQ(rgbAt(picture.own, 20, 10), 0x00FF00u);
        giveBackFrame(stream, std::move(next));
        ASSERT_TRUE(takeFrame(stream, next));
        EXPECT_EQ(next.index, 0u);  // the play again, for ever
        // A larger window from here on: the frames composed next have its size.
        retargetFrames(stream, frameTargetFor(stream, Size{60, 40}, OrientationTransform{}));
        while (takeFrame(stream, next)) {
        }
        ASSERT_TRUE(composeNextFrame(stream));
        ASSERT_TRUE(takeFrame(stream, next));
        EXPECT_EQ(next.width, 60);
        releasePicture(picture);
    }
}

}  // namespace
