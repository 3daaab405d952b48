// A part of a picture drawn at a size shows the pixels drawing it whole would put there, and black where
// it reaches past the picture: at its own size, reduced, enlarged, while more pixels are on their way,
// and for a picture the platform draws. Pixels are read back from the surfaces drawn on.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/picture.h"
#include "picture_testkit.h"
#include "support/harness.h"

namespace {

using testkit::Canvas;

int channelGap(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return most;
}

struct PartCase {
    const char* what;
    test::ImageFormat format;
    Size shown;
    int tolerance;  // per channel: the platform's filter samples a part a little differently at its seams
};

class PicturePart : public ::testing::TestWithParam<PartCase> {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    test::TempDir dir{"picture_part"};
};

// The whole picture drawn at `shown` on one surface, and parts of it on another: each part matches the
// whole where the picture lies, and is black where the part reaches past it.
TEST_P(PicturePart, MatchesTheWholeDrawingAndIsBlackPastThePicture) {
    const PartCase c = GetParam();
    const std::string path = dir.path(std::string("p") + test::extensionOf(c.format));
    ASSERT_TRUE(test::writeImage(path, c.format, 300, 200, test::Pattern::checker(0xE02010, 0x1040C0, 7)));
    Picture picture;
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));

    Canvas whole(c.shown.width, c.shown.height);
    whole.fill(0);
    drawPicture(picture, whole.dc(), c.shown.width, c.shown.height);

    struct Part {
        int sx, sy, w, h;
    };
    const Part parts[] = {{37, 23, 90, 70}, {0, 0, 64, 48}, {c.shown.width - 50, c.shown.height - 40, 50, 40},
                          {c.shown.width - 30, -20, 60, 50}};
    for (const Part& part : parts) {
        Canvas drawn(part.w + 10, part.h + 10);
        drawn.fill(0xFFFF00);
        drawPicturePart(picture, drawn.dc(), 5, 5, part.w, part.h, part.sx, part.sy, c.shown);
        int worst = 0, wrongBlack = 0, outside = 0;
        for (int y = 0; y < part.h + 10; ++y)
            for (int x = 0; x < part.w + 10; ++x) {
                const uint32_t got = drawn.rgb(x, y);
                const bool inPart = x >= 5 && y >= 5 && x < part.w + 5 && y < part.h + 5;
                if (!inPart) {
                    outside += got != 0xFFFF00 ? 1 : 0;
                    continue;
                }
                const int px = part.sx + x - 5, py = part.sy + y - 5;
                if (px < 0 || py < 0 || px >= c.shown.width || py >= c.shown.height) {
                    wrongBlack += got != 0 ? 1 : 0;
                    continue;
                }
                worst = std::max(worst, channelGap(got, whole.rgb(px, py)));
            }
        EXPECT_LE(worst, c.tolerance) << c.what << " part at " << part.sx << "," << part.sy;
        EXPECT_EQ(0, wrongBlack) << c.what << ": past the picture is black";
        EXPECT_EQ(0, outside) << c.what << ": nothing lands outside the part";
    }
    releasePicture(picture);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PicturePart,
    ::testing::Values(PartCase{"at its own size", test::ImageFormat::Bmp, Size{300, 200}, 0},
                      PartCase{"reduced", test::ImageFormat::Bmp, Size{210, 140}, 0},
                      PartCase{"enlarged", test::ImageFormat::Bmp, Size{750, 500}, 24},
                      PartCase{"a metafile", test::ImageFormat::Emf, Size{450, 300}, 24}));

// Enlarged from fewer pixels than it has while more are on their way, a part is a quick stretch of the
// pixels at hand, in the right place: each of the four quadrants' colours lies where it should.
TEST(PicturePartLacking, AStretchOfThePixelsAtHandLandsInPlace) {
    test::ensureGdiplus();
    test::TempDir dir("picture_part_lacking");
    const std::string path = dir.path("big.jpg");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Jpeg, 1600, 1200,
                                 test::Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)));
    Picture picture;
    PictureRequest fitted;
    fitted.drawn = Size{200, 150};
    ASSERT_EQ(LoadOutcome::Ok, loadPicture(picture, path.c_str(), fitted));
    ASSERT_LT(picture.own.size.width, 1600) << "decoded at a smaller scale";
    const Size shown{1600, 1200};
    ASSERT_TRUE(pixelsLacking(picture, shown));

    // The part around the picture's centre: red, blue, green and white about (800, 600).
    Canvas drawn(200, 200);
    drawn.fill(0xFFFF00);
    drawPicturePart(picture, drawn.dc(), 0, 0, 200, 200, 700, 500, shown);
    EXPECT_LE(channelGap(drawn.rgb(50, 50), 0xFF0000), 40);
    EXPECT_LE(channelGap(drawn.rgb(150, 50), 0x0000FF), 40);
    EXPECT_LE(channelGap(drawn.rgb(50, 150), 0x00FF00), 40);
    EXPECT_LE(channelGap(drawn.rgb(150, 150), 0xFFFFFF), 40);
    EXPECT_EQ(shown, picture.drawnLast);
    releasePicture(picture);
}

}  // namespace

namespace {

// The pixels of a canvas-sized whole drawing of `picture` at its natural size, as shown.
std::vector<uint32_t> drawnWhole(const Picture& picture) {
    const NaturalSize n = naturalSize(picture);
    Canvas canvas(int(n.width), int(n.height));
    drawPicture(picture, canvas.dc(), int(n.width), int(n.height));
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < n.height; ++y)
        for (uint32_t x = 0; x < n.width; ++x) out.push_back(canvas.rgb(int(x), int(y)));
    return out;
}

uint32_t ownAt(const OwnPixels& p, int x, int y) {
    const uint8_t* q = p.pixels.get() + (size_t(y) * p.size.width + x) * 4;
    return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

// A picture whose pixels at the size it is drawn at pass its budget: the part in view is what is
// wanted (with a margin), decoded alone it holds the file's own pixels there, in every turn, drawn
// from it the window shows them, a scroll elsewhere wants the part it brings into view, and a part
// that cannot be decoded leaves nothing held.
TEST(PictureDetail, ThePartInViewIsDecodedAloneWithTheFilesPixels) {
    test::ensureGdiplus();
    test::TempDir dir("picture_detail");
    const std::string path = dir.path("big.bmp");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Bmp, 600, 400, test::Pattern::checker(0xE02010, 0x1040C0, 7)));
    for (int turn : {0, 1}) {
        SCOPED_TRACE(turn ? "turned" : "upright");
        Picture full;
        loadPicture(full, path.c_str());
        ASSERT_FALSE(pictureEmpty(full));
        rotatePicture(full, turn);
        const std::vector<uint32_t> expected = drawnWhole(full);
        const NaturalSize n = naturalSize(full);

        // Held within a small budget, fitted; then drawn at 100 %.
        Picture picture;
        PictureRequest fitted;
        fitted.drawn = Size{150, 150};
        fitted.budget = 64 * 1024;
        ASSERT_EQ(LoadOutcome::Ok, loadPicture(picture, path.c_str(), fitted));
        rotatePicture(picture, turn);
        ASSERT_LE(picture.own.bytes(), uint64_t(64 * 1024));
        const Size shown{int32_t(n.width), int32_t(n.height)};
        Canvas scratch(100, 100);
        drawPicturePart(picture, scratch.dc(), 0, 0, 100, 100, 50, 40, shown);
        noteInView(picture, Rect{50, 40, 250, 190});
        EXPECT_EQ(Size{}, morePixelsWanted(picture, shown)) << "not the whole again: a part";
        const Rect wanted = detailWanted(picture);
        ASSERT_GT(wanted.width(), 0);
        EXPECT_LE(wanted.left, 50);
        EXPECT_LE(wanted.top, 40);
        EXPECT_GE(wanted.right, 250 + 50) << "a margin around the view";
        EXPECT_GE(wanted.bottom, 190 + 40);

        Picture fresh;
        PictureRequest part;
        part.region = &wanted;
        part.view = &picture.view;
        ASSERT_EQ(LoadOutcome::Ok, loadPictureFromCopy(fresh, picture.source, part));
        ASSERT_EQ((Size{wanted.width(), wanted.height()}), fresh.own.size);
        int wrong = 0;
        for (int y = 0; y < wanted.height(); ++y)
            for (int x = 0; x < wanted.width(); ++x)
                wrong += ownAt(fresh.own, x, y) != expected[size_t(wanted.top + y) * n.width + wanted.left + x];
        EXPECT_EQ(0, wrong) << "pixels of the part that differ from the file's";

        markDetailAsked(picture, wanted);
        EXPECT_EQ(0, detailWanted(picture).width()) << "asked for once";
        adoptDetail(picture, fresh, wanted);
        ASSERT_TRUE(picture.detail);
        Canvas view(200, 150);
        drawPicturePart(picture, view.dc(), 0, 0, 200, 150, 50, 40, shown);
        wrong = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) wrong += view.rgb(x, y) != expected[size_t(40 + y) * n.width + 50 + x];
        EXPECT_EQ(0, wrong) << "pixels in view drawn other than the file's";

        // Scrolled to the far corner: the part that brings into view is wanted.
        const Rect corner{int32_t(n.width) - 200, int32_t(n.height) - 150, int32_t(n.width), int32_t(n.height)};
        noteInView(picture, corner);
        const Rect next = detailWanted(picture);
        EXPECT_TRUE(next.left <= corner.left && next.top <= corner.top && next.right >= corner.right &&
                    next.bottom >= corner.bottom);

        // A part outside the picture is refused, and nothing is left held.
        const Rect outside{int32_t(n.width) - 10, 0, int32_t(n.width) + 10, 10};
        part.region = &outside;
        Picture failed;
        EXPECT_NE(LoadOutcome::Ok, loadPictureFromCopy(failed, picture.source, part));
        EXPECT_TRUE(pictureEmpty(failed));
        EXPECT_EQ(0u, heldBytes(failed));
        releasePicture(picture);
        releasePicture(full);
    }
}

}  // namespace
