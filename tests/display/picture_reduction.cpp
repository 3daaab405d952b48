// Pictures drawn at less than half their size go through our own reduction: fine detail averages
// out instead of aliasing, transparent edges keep their colour, the result lands exactly on the
// drawn rectangle, and it is made once for each size. Pixels are read back from the surfaces drawn on.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/paint.h"
#include "display/picture.h"
#include "picture_testkit.h"
#include "support/harness.h"

namespace {

using testkit::Canvas;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kBackground = 0x123456;

int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// A flat mid grey: every channel within `tolerance` of 128 (half of white, whatever the rounding).
bool midGrey(uint32_t rgb, int tolerance = 3) {
    for (int shift : {0, 8, 16})
        if (std::abs(channel(rgb, shift) - 128) > tolerance) return false;
    return true;
}

// The pixels of a 32-bit BMP as written (b, g, r, a), top row first.
struct BmpPixels {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
};

BmpPixels readBmp32(const std::string& path) {
    BmpPixels b;
    const std::vector<uint8_t> bytes = test::readFile(path);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return b;
    auto le32 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24; };
    const uint32_t offset = le32(10);
    const int32_t w = int32_t(le32(18)), h = int32_t(le32(22));
    const uint16_t bits = uint16_t(bytes[28] | bytes[29] << 8);
    if (bits != 32 || w <= 0 || h == 0) return b;
    const int32_t rows = h < 0 ? -h : h;
    if (bytes.size() < offset + size_t(w) * rows * 4) return b;
    b.width = w;
    b.height = rows;
    b.argb.resize(size_t(w) * rows);
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t fileRow = h > 0 ? rows - 1 - y : y;  // positive height: bottom-up
        for (int32_t x = 0; x < w; ++x) b.argb[size_t(y) * w + x] = le32(offset + (size_t(fileRow) * w + x) * 4);
    }
    b.ok = true;
    return b;
}

class PictureReduction : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }

    test::TempDir dir{"reduce"};
    Picture picture;
};

TEST_F(PictureReduction, OnePixelStripesComeOutFlatMidGreyExactlyOnTheDrawnRectangle) {
    struct Detail {
        const char* name;
        test::Pattern pattern;
    };
    const Detail details[] = {{"columns", test::Pattern::columns(kBlack, kWhite, 1)},
                              {"rows", test::Pattern::rows(kBlack, kWhite, 1)},
                              {"checker", test::Pattern::checker(kBlack, kWhite, 1)}};
    // 24-bpp bitmaps, 32-bpp ARGB (PNG) and a palette (GIF) that is converted while locked.
    const test::ImageFormat formats[] = {test::ImageFormat::Bmp, test::ImageFormat::Png, test::ImageFormat::Gif};
    // At other ratios the filter's taps that pass the picture's edge are cut off, as in any resize,
    // and stripes of full contrast at the pixel pitch leave a faint band there: `edge` pixels.
    struct Target {
        int w, h, edge;
    };
    const Target targets[] = {{100, 50, 0}, {93, 47, 0}, {61, 20, 3}, {150, 30, 3}};
    for (const Detail& d : details) {
        for (test::ImageFormat f : formats) {
            const std::string path = dir.path(std::string(d.name) + test::extensionOf(f));
            ASSERT_TRUE(test::writeImage(path, f, 400, 200, d.pattern));
            loadPicture(picture, path.c_str());
            ASSERT_FALSE(pictureEmpty(picture));
            for (const Target& t : targets) {
                SCOPED_TRACE(std::string(d.name) + " " + test::nameOf(f) + " at " + std::to_string(t.w) + "x" +
                             std::to_string(t.h));
                Canvas canvas(t.w + 14, t.h + 10);
                canvas.fill(kBackground);
                drawPictureAt(picture, canvas.dc(), 7, 5, t.w, t.h);
                int stripes = 0;
                for (int y = t.edge; y < t.h - t.edge; ++y)
                    for (int x = t.edge; x < t.w - t.edge; ++x) stripes += midGrey(canvas.rgb(7 + x, 5 + y)) ? 0 : 1;
                for (int y = 0; y < t.h; ++y)
                    for (int x = 0; x < t.w; ++x) stripes += midGrey(canvas.rgb(7 + x, 5 + y), 24) ? 0 : 1;
                EXPECT_EQ(0, stripes) << "first pixel " << std::hex << canvas.rgb(7, 5) << ", centre "
                                      << canvas.rgb(7 + t.w / 2, 5 + t.h / 2);
                // Not a pixel outside the rectangle is touched.
                for (int x = 0; x < t.w + 14; ++x) {
                    EXPECT_EQ(kBackground, canvas.rgb(x, 4)) << x;
                    EXPECT_EQ(kBackground, canvas.rgb(x, 5 + t.h)) << x;
                }
                for (int y = 0; y < t.h + 10; ++y) {
                    EXPECT_EQ(kBackground, canvas.rgb(6, y)) << y;
                    EXPECT_EQ(kBackground, canvas.rgb(7 + t.w, y)) << y;
                }
            }
            // The wallpaper bitmap the same way.
            const std::string saved = dir.path("saved.bmp");
            savePictureAsBitmap(picture, saved.c_str(), 100, 50);
            const BmpPixels b = readBmp32(saved);
            ASSERT_TRUE(b.ok);
            ASSERT_EQ(100, b.width);
            ASSERT_EQ(50, b.height);
            int stripes = 0;
            for (uint32_t p : b.argb) stripes += midGrey(p & 0xFFFFFF) && (p >> 24) == 255 ? 0 : 1;
            EXPECT_EQ(0, stripes) << d.name << " " << test::nameOf(f) << " saved";
        }
    }
}

TEST_F(PictureReduction, ATransparentPngKeepsItsEdgesWithoutDarkFringes) {
    // Opaque red, then fully transparent black, then half-transparent red, each a third wide.
    Gdiplus::Bitmap drawn(402, 200, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, 402, 200);
    Gdiplus::BitmapData data = {};
    ASSERT_EQ(Gdiplus::Ok, drawn.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data));
    for (int y = 0; y < 200; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride);
        for (int x = 0; x < 402; ++x) row[x] = x < 134 ? 0xFFFF0000u : x < 268 ? 0x00000000u : 0x80FF0000u;
    }
    drawn.UnlockBits(&data);
    const std::string path = dir.path("edges.png");
    ASSERT_TRUE(test::saveBitmap(drawn, path, test::ImageFormat::Png));
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));

    const int w = 100, h = 50;  // reduced about 4x
    for (uint32_t background : {kWhite, kBlack}) {
        SCOPED_TRACE(background == kWhite ? "over white" : "over black");
        Canvas canvas(w, h);
        canvas.fill(background);
        drawPicture(picture, canvas.dc(), w, h);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = canvas.rgb(x, h / 2);
            const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
            // Red over the background at some coverage a: red stays full over white and green and
            // blue follow the background; a transparent pixel's black never mixes in.
            if (background == kWhite) {
                EXPECT_GE(r, 250) << "dark fringe at " << x << ": " << std::hex << p;
                EXPECT_NEAR(g, b, 2) << x;
            } else {
                EXPECT_LE(g, 3) << x;
                EXPECT_LE(b, 3) << x;
            }
            // Away from the edges each third shows its own colour.
            const uint32_t want = x < 30 ? kRed
                                  : x > 36 && x < 63 ? background
                                  : x > 70 ? (background == kWhite ? 0xFF7F7F : 0x800000)
                                           : p;
            EXPECT_TRUE(test::sameColour(want, p, 4)) << x << ": " << std::hex << p << " want " << want;
        }
    }

    // The wallpaper bitmap holds straight alpha: the colour of every visible pixel is red itself.
    const std::string saved = dir.path("edges.bmp");
    savePictureAsBitmap(picture, saved.c_str(), w, h);
    const BmpPixels b = readBmp32(saved);
    ASSERT_TRUE(b.ok);
    for (int x = 0; x < w; ++x) {
        const uint32_t p = b.at(x, h / 2);
        const int alpha = int(p >> 24);
        const int want = x < 30 ? 255 : x > 36 && x < 63 ? 0 : x > 70 ? 128 : alpha;
        EXPECT_NEAR(want, alpha, 2) << x;
        if (alpha >= 16) {
            EXPECT_TRUE(test::sameColour(kRed, p & 0xFFFFFF, 10)) << x << ": " << std::hex << p;
        }
    }
}

TEST_F(PictureReduction, TheReductionIsMadeOnceForEachSizeAndTurn) {
    const std::string path = dir.path("stripes.bmp");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Bmp, 400, 200, test::Pattern::columns(kBlack, kWhite, 1)));
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    EXPECT_FALSE(picture.reduced) << "nothing is reduced before it is drawn";

    Canvas canvas(400, 400);
    drawPicture(picture, canvas.dc(), 100, 50);
    ASSERT_TRUE(picture.reduced);
    const uint8_t* first = picture.reduced->pixels.get();
    EXPECT_EQ((Size{100, 50}), picture.reduced->size);
    // A repaint, a drawing elsewhere and the wallpaper at that size take the same one.
    drawPictureAt(picture, canvas.dc(), 30, 40, 100, 50);
    savePictureAsBitmap(picture, dir.path("w.bmp").c_str(), 100, 50);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ(first, picture.reduced->pixels.get());

    // Another size replaces it, at half size and just below the whole too; the picture drawn at its
    // own size or enlarged leaves it alone.
    drawPicture(picture, canvas.dc(), 200, 100);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ((Size{200, 100}), picture.reduced->size);
    drawPicture(picture, canvas.dc(), 396, 198);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ((Size{396, 198}), picture.reduced->size);
    drawPicture(picture, canvas.dc(), 80, 40);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ((Size{80, 40}), picture.reduced->size);
    drawPicture(picture, canvas.dc(), 400, 200);
    drawPicture(picture, canvas.dc(), 600, 300);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ((Size{80, 40}), picture.reduced->size);

    // A turn makes it stale; a release or the next load drops it.
    rotatePicture(picture, 1);
    EXPECT_FALSE(picture.reduced);
    drawPicture(picture, canvas.dc(), 25, 50);
    ASSERT_TRUE(picture.reduced);
    EXPECT_EQ((Size{25, 50}), picture.reduced->size);
    for (int y = 0; y < 50; ++y) EXPECT_TRUE(midGrey(canvas.rgb(12, y))) << "turned stripes, row " << y;
    loadPicture(picture, path.c_str());
    EXPECT_FALSE(picture.reduced);
    drawPicture(picture, canvas.dc(), 100, 50);
    EXPECT_TRUE(picture.reduced);
    releasePicture(picture);
    EXPECT_FALSE(picture.reduced);
}

// The real main window: the picture it paints and its collage tiles come from the same reduction.
TEST(ReducedPaint, TheWindowAndItsCollageTilesShowFineStripesAsGrey) {
    test::TempDir dir("reducedpaint");
    ASSERT_TRUE(test::writeImage(dir.path("stripes.bmp"), test::ImageFormat::Bmp, 2400, 1200,
                                 test::Pattern::columns(kBlack, kWhite, 1)));
    const std::string settings =
        "[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" + dir.path() +
        "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Image]\r\nwrap=FALSE\r\n\r\n"
        "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Window Options]\r\nstatusbar=FALSE\r\nshowhide=FALSE\r\n"
        "\r\n[Window Position]\r\nleft=40\r\ntop=60\r\nright=500\r\nbottom=460\r\n\r\n"
        "[Settings]\r\nsavesettings=FALSE\r\n";
    test::DialogAnswerer answers;
    answers.cancel();
    test::MainWindow window(dir.path(), settings.c_str());
    ASSERT_NE(nullptr, window.window());
    Viewer* v = window.viewer();
    ASSERT_NE(nullptr, v);
    ASSERT_TRUE(test::pumpUntil([&] { return !pictureEmpty(v->picture) && v->paintedIndex == 0; }));
    InvalidateRect(window.window(), nullptr, TRUE);
    UpdateWindow(window.window());

    const Picture& p = v->picture;
    ASSERT_LT(p.width * 2, 2400) << "drawn at less than half its size";
    const test::ClientPixels shot = window.pixels();
    ASSERT_FALSE(shot.empty());
    int stripes = 0;
    for (int y = p.y; y < p.y + p.height; ++y)
        for (int x = p.x; x < p.x + p.width; ++x) stripes += midGrey(shot.pixelAt(x, y)) ? 0 : 1;
    EXPECT_EQ(0, stripes) << p.width << "x" << p.height << " at " << p.x << "," << p.y;

    v->settings.collage = 1;
    resetCanvas(*v);
    InvalidateRect(window.window(), nullptr, FALSE);
    UpdateWindow(window.window());
    const Surface& tile = v->workSurface;
    ASSERT_EQ(250, tile.width());
    ASSERT_EQ(125, tile.height());
    stripes = 0;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            const COLORREF c = GetPixel(tile.dc(), x, y);
            stripes += midGrey(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c)) ? 0 : 1;
        }
    }
    EXPECT_EQ(0, stripes) << "collage tile";
}

}  // namespace
