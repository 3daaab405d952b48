// The fitted copy a decoder makes of a picture: drawn at its own size it gives the very pixels of
// drawing the image itself, at any other size the image is drawn, it never stands for a turned image,
// and pictures with transparency get none.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/picture.h"
#include "support/harness.h"

namespace {

using test::ImageFormat;
using test::Pattern;

// A screen-compatible surface, as the window's canvas is, read back as 0xRRGGBB rows.
class ScreenSurface {
public:
    ScreenSurface(int w, int h) : w_(w), h_(h) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
        PatBlt(dc_, 0, 0, w, h, BLACKNESS);
    }
    ~ScreenSurface() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;
    HDC dc() const { return dc_; }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> rows(size_t(w_) * h_);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w_;
        info.bmiHeader.biHeight = -h_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        SelectObject(dc_, old_);
        GetDIBits(dc_, bitmap_, 0, h_, rows.data(), &info, DIB_RGB_COLORS);
        SelectObject(dc_, bitmap_);
        for (uint32_t& p : rows) p &= 0xFFFFFF;
        return rows;
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

class FittedCopy : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }
    // The picture drawn at (x, y, w, h) of a fresh W x H surface.
    std::vector<uint32_t> drawn(int W, int H, int x, int y, int w, int h) {
        ScreenSurface surface(W, H);
        drawPictureAt(picture, surface.dc(), x, y, w, h);
        return surface.pixels();
    }
    test::TempDir dir{"fitted"};
    Picture picture;
};

struct OpaqueCase {
    ImageFormat format;
    int width, height;
    Pattern pattern;
};

TEST_F(FittedCopy, DrawnAtItsSizeItGivesThePixelsOfTheImageItself) {
    const OpaqueCase cases[] = {
        {ImageFormat::Jpeg, 600, 400, Pattern::gradient(0x204080, 0xF0C020)},
        {ImageFormat::Bmp, 300, 200, Pattern::checker(0xFF0000, 0x00FF00, 7)},
        {ImageFormat::Png, 97, 61, Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)},
    };
    for (const OpaqueCase& c : cases) {
        SCOPED_TRACE(test::nameOf(c.format));
        const std::string path = dir.path(std::string("opaque") + test::extensionOf(c.format));
        ASSERT_TRUE(test::writeImage(path, c.format, c.width, c.height, c.pattern));
        // Shrunk, unchanged and enlarged, at an offset inside a larger surface.
        for (Size size : {Size{c.width / 3, c.height / 3}, Size{c.width, c.height}, Size{c.width * 3 / 2, c.height * 3 / 2}}) {
            loadPicture(picture, path.c_str());
            ASSERT_FALSE(pictureEmpty(picture));
            const int W = size.width + 20, H = size.height + 10;
            const std::vector<uint32_t> direct = drawn(W, H, 0, 0, size.width, size.height);
            const std::vector<uint32_t> directAside = drawn(W, H, 13, 4, size.width, size.height);
            prepareFittedCopy(picture, size);
            ASSERT_TRUE(picture.fitted) << size.width << " x " << size.height;
            EXPECT_EQ(picture.fittedWidth, size.width);
            EXPECT_EQ(picture.fittedHeight, size.height);
            EXPECT_EQ(drawn(W, H, 0, 0, size.width, size.height), direct) << size.width << " x " << size.height;
            // Placed elsewhere the library's own sampling may pick a neighbouring source pixel here
            // and there, where the scale is no whole ratio; the copy is the same picture, placed.
            const std::vector<uint32_t> copiedAside = drawn(W, H, 13, 4, size.width, size.height);
            size_t differing = 0;
            for (size_t i = 0; i < directAside.size(); ++i) differing += directAside[i] != copiedAside[i];
            EXPECT_LE(differing, size_t(size.width) * size.height / 50) << size.width << " x " << size.height;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool inside = x >= 13 && x < 13 + size.width && y >= 4 && y < 4 + size.height;
                    if (!inside) {
                        ASSERT_EQ(copiedAside[size_t(y) * W + x], 0u) << "drawn outside at " << x << ", " << y;
                    }
                }
            // Another size draws the image itself again.
            EXPECT_EQ(drawn(W, H, 0, 0, size.width - 1, size.height), [&] {
                Picture plain;
                loadPicture(plain, path.c_str());
                ScreenSurface surface(W, H);
                drawPictureAt(plain, surface.dc(), 0, 0, size.width - 1, size.height);
                return surface.pixels();
            }());
        }
    }
}

TEST_F(FittedCopy, ATurnDropsItAndTransparencyGetsNone) {
    const std::string path = dir.path("wide.bmp");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Bmp, 60, 40, Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)));
    loadPicture(picture, path.c_str());
    prepareFittedCopy(picture, Size{60, 40});
    ASSERT_TRUE(picture.fitted);
    // Half a turn keeps the size: only dropping the copy keeps the turned pixels on screen.
    rotatePicture(picture, 2);
    EXPECT_FALSE(picture.fitted);
    std::vector<uint32_t> turned = drawn(60, 40, 0, 0, 60, 40);
    EXPECT_TRUE(test::sameColour(turned[10 * 60 + 10], 0xFFFFFF, 0)) << std::hex << turned[10 * 60 + 10];

    // A picture with an alpha channel is blended with what lies below it: no copy stands for that.
    const std::string icon = dir.path("alpha.ico");
    ASSERT_TRUE(test::writeIco(icon, {32}, Pattern::solid(0x336699)));
    loadPicture(picture, icon.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    prepareFittedCopy(picture, Size{32, 32});
    EXPECT_FALSE(picture.fitted);

    // Nothing for an empty picture or an empty size; a release takes the copy along.
    loadPicture(picture, path.c_str());
    prepareFittedCopy(picture, Size{0, 40});
    EXPECT_FALSE(picture.fitted);
    prepareFittedCopy(picture, Size{30, 20});
    ASSERT_TRUE(picture.fitted);
    releasePicture(picture);
    EXPECT_FALSE(picture.fitted);
    EXPECT_EQ(picture.fittedWidth, 0);
    prepareFittedCopy(picture, Size{30, 20});
    EXPECT_FALSE(picture.fitted);
}

}  // namespace
