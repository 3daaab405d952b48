// The picture through both decoders: every kind reports the depth and size the platform reports
// for the file; a JPEG is decoded at the scale it is drawn at and asks for more pixels only when
// drawn larger; a file that is refused or fails leaves nothing held.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "display/picture.h"
#include "image/decode.h"
#include "support/harness.h"
#include "picture_testkit.h"

namespace {

using test::ImageFormat;
using test::Pattern;
using testkit::Canvas;

class PictureKinds : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }
    test::TempDir dir{"picture_kinds"};
    Picture picture;
};

// Whether our decoders take the file (a kind they do not take goes to the platform's).
bool ourDecodersTake(const std::string& path) {
    const std::string bytes = test::readText(path);
    ImageInfo info;
    return probeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info) == DecodeStatus::Ok;
}

// The depth and size the platform's decoder reports for the file: what the status bar always showed.
struct PlatformAnswer {
    int bits = 0;
    uint32_t width = 0, height = 0;
};
PlatformAnswer platformAnswer(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(wide.c_str()));
    PlatformAnswer a;
    if (!image || image->GetLastStatus() != Gdiplus::Ok) return a;
    a.bits = bitsPerPixelForFormat(int32_t(image->GetPixelFormat()));
    a.width = image->GetWidth();
    a.height = image->GetHeight();
    return a;
}

TEST_F(PictureKinds, EveryKindReportsThePlatformsDepthAndSize) {
    struct Row {
        const char* name;
        ImageFormat format;
        Pattern pattern;
    };
    const Row rows[] = {
        {"colour.bmp", ImageFormat::Bmp, Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)},
        {"colour.png", ImageFormat::Png, Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)},
        {"photo.jpg", ImageFormat::Jpeg, Pattern::solid(0x3080C0)},
        {"palette.gif", ImageFormat::Gif, Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)},
        {"scan.tif", ImageFormat::Tiff, Pattern::solid(0x3080C0)},
        {"icon.ico", ImageFormat::Ico, Pattern::solid(0x3080C0)},
        {"drawing.emf", ImageFormat::Emf, Pattern::solid(0x3080C0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.path(r.name);
        ASSERT_TRUE(test::writeImage(path, r.format, 48, 32, r.pattern));
        const PlatformAnswer platform = platformAnswer(path);
        ASSERT_GT(platform.bits, 0);
        // At full size and at the scale a small drawing needs: the facts are the file's either way.
        for (Size drawn : {Size{}, Size{12, 8}}) {
            PictureRequest request;
            request.drawn = drawn;
            ASSERT_EQ(LoadOutcome::Ok, loadPicture(picture, path.c_str(), request));
            EXPECT_EQ(platform.bits, bitsPerPixel(picture)) << "drawn " << drawn.width;
            EXPECT_EQ(platform.width, naturalSize(picture).width);
            EXPECT_EQ(platform.height, naturalSize(picture).height);
            // A quarter turn shows the same depth on the turned size.
            rotatePicture(picture, 1);
            EXPECT_EQ(platform.bits, bitsPerPixel(picture));
            if (r.format != ImageFormat::Emf) {
                EXPECT_EQ(platform.height, naturalSize(picture).width);
            }
        }
    }
}

TEST_F(PictureKinds, ARefusedOrFailingFileLeavesNothingHeld) {
    const std::string random = dir.path("random.jpg"), cut = dir.path("cut.png"), cutJpeg = dir.path("cut.jpg"),
                      empty = dir.path("empty.bmp"), missing = dir.path("missing.png");
    ASSERT_TRUE(test::writeRandomBytes(random, 5000, 3));
    ASSERT_TRUE(test::writeImage(dir.path("whole.png"), ImageFormat::Png, 64, 64));
    ASSERT_TRUE(test::writeImage(dir.path("whole.jpg"), ImageFormat::Jpeg, 64, 64));
    const std::string png = test::readText(dir.path("whole.png")), jpeg = test::readText(dir.path("whole.jpg"));
    ASSERT_TRUE(test::writeFile(cut, png.data(), png.size() / 2));
    ASSERT_TRUE(test::writeFile(cutJpeg, jpeg.data(), 40));
    ASSERT_TRUE(test::writeFile(empty, "", 0));
    for (const std::string* path : {&random, &cut, &cutJpeg, &empty, &missing}) {
        SCOPED_TRACE(*path);
        // A picture decoded before goes, whatever comes of the next file.
        loadPicture(picture, dir.path("whole.png").c_str());
        ASSERT_FALSE(pictureEmpty(picture));
        EXPECT_NE(LoadOutcome::Ok, loadPicture(picture, path->c_str(), PictureRequest{}));
        EXPECT_TRUE(pictureEmpty(picture));
        EXPECT_FALSE(picture.source);
        EXPECT_FALSE(picture.own.pixels);
        EXPECT_FALSE(picture.reduced);
        EXPECT_EQ(0u, heldBytes(picture));
        EXPECT_EQ(0, bitsPerPixel(picture));
        EXPECT_EQ(0u, naturalSize(picture).width);
    }
}

TEST_F(PictureKinds, AJpegIsDecodedAtTheScaleItIsDrawnAtAndAsksForMoreOnlyWhenDrawnLarger) {
    const std::string path = dir.path("large.jpg");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Jpeg, 1600, 1200, Pattern::solid(0xC04020)));
    if (!ourDecodersTake(path)) GTEST_SKIP() << "our decoders do not take JPEG in this build";

    PictureRequest request;
    request.drawn = Size{400, 300};
    ASSERT_EQ(LoadOutcome::Ok, loadPicture(picture, path.c_str(), request));
    EXPECT_EQ(1600u, naturalSize(picture).width);
    EXPECT_EQ(1200u, naturalSize(picture).height);
    EXPECT_EQ(24, bitsPerPixel(picture));
    // At least the drawn size, far less than the whole.
    EXPECT_GE(picture.own.size.width, 400);
    EXPECT_GE(picture.own.size.height, 300);
    EXPECT_LE(picture.own.size.width, 800);
    EXPECT_LT(heldBytes(picture), uint64_t(1600) * 1200 * 4 / 2);

    Canvas canvas(400, 300);
    prepareDrawing(picture, Size{400, 300});
    drawPicture(picture, canvas.dc(), 400, 300);
    EXPECT_TRUE(test::sameColour(0xC04020, canvas.rgb(200, 150), 8)) << std::hex << canvas.rgb(200, 150);
    EXPECT_EQ((Size{}), morePixelsWanted(picture, Size{400, 300}));
    EXPECT_EQ((Size{}), morePixelsWanted(picture, Size{200, 150}));

    // Drawn larger: the whole picture at most, asked for once.
    EXPECT_EQ((Size{1600, 1200}), morePixelsWanted(picture, Size{3200, 2400}));
    markPixelsAsked(picture, Size{1600, 1200});
    EXPECT_EQ((Size{}), morePixelsWanted(picture, Size{1600, 1200}));
    // A turn asks for nothing new: the same pixels, the other way round.
    rotatePicture(picture, 1);
    EXPECT_EQ((Size{}), morePixelsWanted(picture, Size{1200, 1600}));

    // The same copy decoded again at full size, taken in with the turn kept.
    Picture fresh;
    PictureRequest whole;
    whole.view = &picture.view;
    ASSERT_EQ(LoadOutcome::Ok, loadPictureFromCopy(fresh, picture.source, whole));
    EXPECT_EQ((Size{1600, 1200}), fresh.own.size);
    adoptPixels(picture, fresh);
    EXPECT_EQ((Size{1600, 1200}), picture.own.size);
    EXPECT_EQ(1200u, naturalSize(picture).width);
    releasePicture(fresh);
    Canvas turned(300, 400);
    drawPicture(picture, turned.dc(), 300, 400);
    EXPECT_TRUE(test::sameColour(0xC04020, turned.rgb(150, 200), 8)) << std::hex << turned.rgb(150, 200);
}

// A picture over the budget is reduced as it is decoded; the reduction for the size it is drawn at
// then replaces those pixels instead of being held beside them. A smaller drawing after that keeps
// the pixels at hand; a larger one asks for more.
TEST_F(PictureKinds, APictureReducedAsItWasDecodedKeepsOnlyTheReductionItIsDrawnAt) {
    const std::string path = dir.path("large.png");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Png, 800, 600, Pattern::solid(0x2080C0)));
    if (!ourDecodersTake(path)) GTEST_SKIP() << "our decoders do not take PNG in this build";

    PictureRequest request;
    request.drawn = Size{400, 300};
    request.budget = uint64_t(1) << 20;  // the whole picture takes 1.8 MiB
    ASSERT_EQ(LoadOutcome::Ok, loadPicture(picture, path.c_str(), request));
    ASSERT_EQ((Size{400, 300}), picture.own.size);
    EXPECT_TRUE(picture.own.reducedWhileDecoding);

    prepareDrawing(picture, Size{300, 225});
    EXPECT_EQ((Size{300, 225}), picture.own.size);
    EXPECT_FALSE(picture.reduced);
    EXPECT_EQ(picture.source->size() + uint64_t(300) * 225 * 4, heldBytes(picture));
    Canvas canvas(300, 225);
    drawPicture(picture, canvas.dc(), 300, 225);
    EXPECT_TRUE(test::sameColour(0x2080C0, canvas.rgb(150, 112), 2)) << std::hex << canvas.rgb(150, 112);
    EXPECT_NE((Size{}), morePixelsWanted(picture, Size{400, 300}));

    prepareDrawing(picture, Size{200, 150});
    EXPECT_EQ((Size{300, 225}), picture.own.size);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ((Size{200, 150}), picture.reduced->size);
}

TEST_F(PictureKinds, ThePlatformsPicturesAreWholeAndAskForNothingMore) {
    const std::string path = dir.path("scan.tif");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Tiff, 64, 48));
    PictureRequest request;
    request.drawn = Size{16, 12};
    ASSERT_EQ(LoadOutcome::Ok, loadPicture(picture, path.c_str(), request));
    ASSERT_TRUE(picture.image);
    EXPECT_EQ(64u, naturalSize(picture).width);
    EXPECT_EQ((Size{}), morePixelsWanted(picture, Size{640, 480}));
}

}  // namespace
