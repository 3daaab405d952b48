// A phone photo stored on its side in the real main window: the wrapped window, the status bar, the
// locked rotation's aspect filter, the rotate commands and the collage tile all see it upright,
// unless the setting or the option asks for it as stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/viewer.h"
#include "display/picture.h"
#include "orientation_reference.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

namespace ref = orientation_reference;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
const test::Pattern kQuadrants = test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite);
ref::Grid storedCorners() { return ref::Grid{2, 2, {kRed, kBlue, kGreen, kWhite}}; }

std::string describeCorners(const ref::Grid& g) {
    char text[64];
    std::snprintf(text, sizeof text, "%06X %06X / %06X %06X", unsigned(g.at(0, 0)), unsigned(g.at(1, 0)),
                  unsigned(g.at(0, 1)), unsigned(g.at(1, 1)));
    return text;
}

// The corner colours of the w x h picture at (x, y), an eighth of the way in, by `colourAt`.
template <typename ColourAt>
bool cornersAre(const ref::Grid& want, int x, int y, int w, int h, ColourAt colourAt, std::string& got) {
    const int dx = w / 8, dy = h / 8;
    const ref::Grid g{2, 2, {colourAt(x + dx, y + dy), colourAt(x + w - 1 - dx, y + dy),
                             colourAt(x + dx, y + h - 1 - dy), colourAt(x + w - 1 - dx, y + h - 1 - dy)}};
    got = describeCorners(g) + ", want " + describeCorners(want);
    for (int i = 0; i < 4; ++i)
        if (!test::sameColour(g.cells[size_t(i)], want.cells[size_t(i)], 40)) return false;
    return true;
}

// A main window over a folder holding one photo with a recorded orientation.
class OrientationWindow : public ::testing::Test {
protected:
    void open(int orientation, int w, int h, const std::string& imageSettings, const std::string& commandLine) {
        // Each window gets a folder of its own: its settings file, its wallpaper, its photo.
        const std::string home = dir.path("run" + std::to_string(++runs));
        pics = test::joinPath(home, "pics");
        ASSERT_TRUE(test::writeTaggedPhoto(test::joinPath(pics, "phone.jpg"), test::ImageFormat::Jpeg, w, h, kQuadrants,
                                           orientation));
        const std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                                     pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Image]\r\n" + imageSettings +
                                     "\r\n[Transitions]\r\ntransitions=FALSE\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n";
        answers.cancel();
        window.reset();
        window = std::make_unique<test::MainWindow>(home, settings.c_str(), commandLine.c_str());
        ASSERT_NE(nullptr, window->window());
        v = window->viewer();
        ASSERT_NE(nullptr, v);
        ASSERT_TRUE(test::pumpUntil([&] { return !pictureEmpty(v->picture); }));
        window->pump(100);
    }
    void TearDown() override { window.reset(); }

    // The wrapped client area is the picture (less the status bar), which shows `want` in its corners.
    void expectWrappedAround(uint32_t w, uint32_t h, const ref::Grid& want, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(nullptr, v->statusBarWindow);
        EXPECT_EQ(w, naturalSize(v->picture).width);
        EXPECT_EQ(h, naturalSize(v->picture).height);
        const std::string dims = std::to_string(w) + "x" + std::to_string(h) + "x24";
        EXPECT_NE(std::string::npos, window->status(1).find(dims)) << window->status(1);
        const RECT c = window->client();
        EXPECT_EQ(int(w), c.right);
        EXPECT_EQ(int(h), c.bottom - v->statusBarHeight);
        const test::ClientPixels shot = window->pixels();
        std::string got;
        EXPECT_TRUE(cornersAre(want, 0, 0, int(w), int(h), [&](int x, int y) { return shot.pixelAt(x, y); }, got))
            << got;
    }

    test::TempDir dir{"orientwin"};
    int runs = 0;
    std::string pics;
    test::DialogAnswerer answers;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

TEST_F(OrientationWindow, TheWrappedWindowAndTheStatusBarFollowTheSettingAndTheOptions) {
    struct Case {
        const char* name;
        const char* image;
        const char* commandLine;
        bool upright;
    };
    const Case cases[] = {
        {"by default", "", "", true},
        {"-noautorotate", "", "-noautorotate", false},
        {"autorotate=FALSE", "autorotate=FALSE\r\n", "", false},
        {"-autorotate over the file", "autorotate=FALSE\r\n", "-autorotate", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(6, 160, 120, c.image, c.commandLine);
        if (HasFatalFailure()) return;
        EXPECT_EQ(c.upright ? 1 : 0, v->settings.autorotate);
        EXPECT_EQ(6, v->picture.orientation);
        if (c.upright)
            expectWrappedAround(120, 160, ref::upright(storedCorners(), 6), "upright");
        else
            expectWrappedAround(160, 120, storedCorners(), "as stored");
        window.reset();
    }
}

TEST_F(OrientationWindow, TheRotateCommandsTurnTheUprightPicture) {
    open(8, 160, 120, "", "");
    ASSERT_FALSE(HasFatalFailure());
    const ref::Grid upright = ref::upright(storedCorners(), 8);
    expectWrappedAround(120, 160, upright, "upright");
    window->command(CMD_ROTATE_RIGHT);
    window->pump(50);
    EXPECT_EQ(90, v->rotationNow);
    expectWrappedAround(160, 120, ref::turnedClockwise(upright, 1), "turned right");
    window->command(CMD_ROTATE_LEFT);
    window->command(CMD_ROTATE_LEFT);
    window->pump(50);
    EXPECT_EQ(270, v->rotationNow);
    expectWrappedAround(160, 120, ref::turnedClockwise(upright, 3), "turned left from upright");
}

TEST_F(OrientationWindow, TheAspectFilterOfTheLockedRotationLooksAtTheUprightPicture) {
    // The screen is wider than high: a picture that is upright portrait gets the locked quarter turn,
    // the same picture as stored (landscape) already has the screen's orientation and keeps it.
    open(6, 160, 120, "rotation=90\r\nrotateaspect=TRUE\r\n", "");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(90, v->rotationNow);
    expectWrappedAround(160, 120, ref::turnedClockwise(ref::upright(storedCorners(), 6), 1), "upright, then locked");
    window.reset();
    open(6, 160, 120, "rotation=90\r\nrotateaspect=TRUE\r\n", "-noautorotate");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(0, v->rotationNow);
    expectWrappedAround(160, 120, storedCorners(), "as stored, no lock needed");
}

TEST_F(OrientationWindow, ACollageTileIsUprightWhetherReducedOrNot) {
    struct Case {
        int orientation, w, h;
        int tileW, tileH;  // in the 250-pixel tile box
    };
    // 640 x 480 on its side is reduced to 187 x 250 by our filter; 160 x 120 is drawn by the platform.
    const Case cases[] = {{6, 640, 480, 187, 250}, {8, 640, 480, 187, 250}, {5, 160, 120, 120, 160}, {3, 640, 480, 250, 187}};
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation) + ", " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        open(c.orientation, c.w, c.h, "collage=TRUE\r\ncollagesize=250\r\n", "");
        if (HasFatalFailure()) return;
        InvalidateRect(window->window(), nullptr, FALSE);
        UpdateWindow(window->window());
        const Surface& tile = v->workSurface;
        ASSERT_EQ(c.tileW, tile.width());
        ASSERT_EQ(c.tileH, tile.height());
        std::string got;
        EXPECT_TRUE(cornersAre(ref::upright(storedCorners(), c.orientation), 0, 0, c.tileW, c.tileH,
                               [&](int x, int y) {
                                   const COLORREF p = GetPixel(tile.dc(), x, y);
                                   return uint32_t(GetRValue(p)) << 16 | uint32_t(GetGValue(p)) << 8 | GetBValue(p);
                               },
                               got))
            << got;
        window.reset();
    }
}

}  // namespace
