// Drawing a picture smaller than it is: opaque 24- and 32-bit bitmaps are averaged from their own
// pixels, everything else still goes through the imaging library. What lands on the surface must be
// what the library would have drawn there: the same place, orientation and colours, nothing outside.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/picture.h"
#include "display/reduced_draw.h"
#include "support/harness.h"
#include "picture_testkit.h"

namespace {

using test::ImageFormat;
using test::Pattern;
using testkit::Canvas;

constexpr uint32_t kFill = 0x123456;

class ReducedDraw : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }

    void load(const std::string& name, ImageFormat format, int w, int h, const Pattern& pattern) {
        const std::string path = dir.path(name);
        ASSERT_TRUE(test::writeImage(path, format, w, h, pattern)) << name;
        loadPicture(picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(picture)) << name;
    }

    // A 32-bit BMP, written here: the library's encoder makes 24-bit ones.
    void loadBmp32(const std::string& name, int w, int h, const Pattern& pattern) {
        std::vector<uint8_t> file(54 + size_t(w) * size_t(h) * 4);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        file[0] = 'B';
        file[1] = 'M';
        put32(2, uint32_t(file.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, uint32_t(w));
        put32(22, uint32_t(h));
        file[26] = 1;
        file[28] = 32;
        for (int y = 0; y < h; ++y)  // bottom row first
            for (int x = 0; x < w; ++x)
                put32(54 + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4, pattern.colourAt(x, y, w, h));
        const std::string path = dir.path(name);
        ASSERT_TRUE(test::writeFile(path, file));
        loadPicture(picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(picture));
        ASSERT_EQ(32, bitsPerPixel(picture));
    }

    // What the imaging library itself draws for the same call.
    void libraryDraw(Canvas& canvas, int x, int y, int w, int h) {
        Gdiplus::Graphics graphics(canvas.dc());
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(picture.image.get(), x, y, w, h);
    }

    test::TempDir dir{"reduce"};
    Picture picture;
};

int channelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

struct Placement {
    const char* what;
    int x, y, w, h;
};
// Inside the canvas, across each of its edges, and wholly outside it.
const Placement kPlacements[] = {
    {"inside", 7, 5, 100, 66},   {"over the top-left", -30, -20, 100, 66}, {"over the bottom-right", 60, 40, 100, 66},
    {"wider than the canvas", -10, 10, 140, 40}, {"outside", 130, 0, 50, 30},
};

TEST_F(ReducedDraw, PlacesAndOrientsThePictureAsTheLibraryDoes) {
    // Each opaque pixel size: BMP and JPEG decode to 24 bits, a 32-bit BMP to 32.
    struct Source {
        const char* name;
        int tolerance;  // JPEG's own loss
        int border;     // how near the quadrants' borders the colours may mix
    };
    const Source sources[] = {{"q.bmp", 0, 1}, {"q32.bmp", 0, 1}, {"q.jpg", 24, 5}};
    const uint32_t colours[4] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
    const Pattern quadrants = Pattern::quadrants(colours[0], colours[1], colours[2], colours[3]);
    for (const Source& s : sources) {
        if (std::string(s.name) == "q32.bmp")
            loadBmp32(s.name, 240, 160, quadrants);
        else
            load(s.name, std::string(s.name) == "q.jpg" ? ImageFormat::Jpeg : ImageFormat::Bmp, 240, 160, quadrants);
        for (const Placement& p : kPlacements) {
            Canvas canvas(120, 80);
            canvas.fill(kFill);
            drawPictureAt(picture, canvas.dc(), p.x, p.y, p.w, p.h);
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 120; ++x) {
                    const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                    const uint32_t seen = canvas.rgb(x, y);
                    if (!inside) {
                        ASSERT_EQ(kFill, seen) << s.name << " " << p.what << ": drawn outside at " << x << "," << y;
                        continue;
                    }
                    // Away from the quadrants' borders each pixel is its quadrant's colour.
                    const int px = x - p.x, py = y - p.y;
                    if (std::abs(2 * px - p.w) <= 2 * s.border || std::abs(2 * py - p.h) <= 2 * s.border) continue;
                    const uint32_t want = colours[(2 * py >= p.h ? 2 : 0) + (2 * px >= p.w ? 1 : 0)];
                    ASSERT_LE(channelDifference(want, seen), s.tolerance)
                        << s.name << " " << p.what << " at " << x << "," << y << std::hex << ": " << seen;
                }
        }
        releasePicture(picture);
    }
}

TEST_F(ReducedDraw, ColoursMatchTheLibrarysScaler) {
    // A gradient both ways: a box taken one pixel off, or rows and columns swapped, shows here.
    struct Case {
        const char* name;
        ImageFormat format;
        int w, h;
    };
    const Case cases[] = {{"g.bmp", ImageFormat::Bmp, 300, 200}, {"g.jpg", ImageFormat::Jpeg, 301, 199}};
    for (const Case& c : cases) {
        load(c.name, c.format, c.w, c.h, Pattern::gradient(0x000000, 0xFFFFFF, true));
        const Placement p{"inside", 3, 2, 111, 73};
        Canvas ours(120, 80), theirs(120, 80);
        ours.fill(kFill);
        theirs.fill(kFill);
        ASSERT_TRUE(drawPictureReduced(picture, ours.dc(), p.x, p.y, p.w, p.h)) << c.name;
        libraryDraw(theirs, p.x, p.y, p.w, p.h);
        long total = 0;
        int most = 0;
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                const int d = channelDifference(ours.rgb(x, y), theirs.rgb(x, y));
                total += d;
                most = std::max(most, d);
            }
        // A reduction averages where the library samples: a few levels apart on a smooth ramp.
        EXPECT_LE(double(total) / (p.w * p.h), 4.0) << c.name;
        EXPECT_LE(most, 16) << c.name;
        releasePicture(picture);
    }
}

TEST_F(ReducedDraw, LeavesToTheLibraryWhatItDoesNotReduce) {
    struct Case {
        const char* what;
        const char* name;
        ImageFormat format;
        int w, h;        // the picture
        int drawW, drawH;
    };
    const Case cases[] = {
        {"an enlargement", "small.bmp", ImageFormat::Bmp, 40, 30, 80, 60},
        {"wider but not taller", "wide.bmp", ImageFormat::Bmp, 40, 30, 20, 40},
        {"a metafile", "vector.emf", ImageFormat::Emf, 40, 30, 20, 15},
        {"an indexed picture", "indexed.gif", ImageFormat::Gif, 40, 30, 20, 15},
    };
    for (const Case& c : cases) {
        load(c.name, c.format, c.w, c.h, Pattern::solid(0x33CC66));
        Canvas canvas(100, 80);
        canvas.fill(kFill);
        EXPECT_FALSE(drawPictureReduced(picture, canvas.dc(), 0, 0, c.drawW, c.drawH)) << c.what;
        EXPECT_EQ(kFill, canvas.rgb(c.drawW / 2, c.drawH / 2)) << c.what << ": drew although it declined";
        // drawPictureAt still draws it, through the library.
        drawPictureAt(picture, canvas.dc(), 0, 0, c.drawW, c.drawH);
        EXPECT_NE(kFill, canvas.rgb(c.drawW / 2, c.drawH / 2)) << c.what;
        releasePicture(picture);
    }
}

TEST_F(ReducedDraw, TransparentPixelsStillShowWhatIsBehindThem) {
    // A PNG whose left half is fully transparent, made smaller: the canvas shows through there.
    const std::string path = dir.path("half.png");
    {
        Gdiplus::Bitmap bitmap(40, 30, PixelFormat32bppARGB);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                bitmap.SetPixel(x, y, x < 20 ? Gdiplus::Color(0, 0, 0, 0) : Gdiplus::Color(255, 0xFF, 0x80, 0x00));
        ASSERT_TRUE(test::saveBitmap(bitmap, path, ImageFormat::Png));
    }
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    Canvas canvas(20, 15);
    canvas.fill(kFill);
    drawPictureAt(picture, canvas.dc(), 0, 0, 20, 15);
    EXPECT_EQ(kFill, canvas.rgb(3, 7));
    EXPECT_TRUE(test::sameColour(0xFF8000, canvas.rgb(16, 7), 2)) << std::hex << canvas.rgb(16, 7);
}

TEST_F(ReducedDraw, AQuarterTurnIsDrawnTurned) {
    // Red left half, blue right half; turned clockwise, the red half is on top.
    load("turn.bmp", ImageFormat::Bmp, 80, 40, Pattern::quadrants(0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF));
    rotatePicture(picture, 1);
    ASSERT_EQ(40u, naturalSize(picture).width);
    Canvas canvas(20, 40);
    canvas.fill(kFill);
    ASSERT_TRUE(drawPictureReduced(picture, canvas.dc(), 0, 0, 20, 40));
    EXPECT_EQ(0xFF0000u, canvas.rgb(10, 5));
    EXPECT_EQ(0x0000FFu, canvas.rgb(10, 35));
}

}  // namespace
