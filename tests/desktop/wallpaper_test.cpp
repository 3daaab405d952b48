// The wallpaper in the real main window against the test prefix's desktop registry: the first
// use remembers the user's wallpaper once, Restore and Clear, the style commands, the bitmap's
// size and depth, and the command-line options that reach the registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "desktop/desktop_testkit.h"
#include "desktop/wallpaper.h"
#include "display/monitors.h"
#include "display/picture.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

using desktoptest::DesktopValues;
using desktoptest::readBmpHeader;
using desktoptest::readDesktop;
using desktoptest::writeDesktop;

// Starts a real main window, runs wallpaper commands, direct calls and command-line options in it,
// and compares the desktop registry values and the bitmap file with what they should leave. A
// fixture test calls open to start the window on a folder of two solid pictures, then works
// through window, v and bitmap. Values that must be in place when the window starts are written
// before open, because command-line options have already acted when it returns. One test stands
// outside the fixture because it needs a program folder of its own.
class Wallpaper : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 640, 480, test::Pattern::solid(0xFF0000)));
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "b.bmp"), 64, 48, test::Pattern::solid(0x00FF00)));
    }

    // Kept out of SetUp so that a test can first write registry values and choose its command
    // line. An ASSERT that fails in here returns from open, not from the test that called it.
    void open(const std::string& commandLine = "") {
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str(), commandLine.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->blackboxShell, 0) << "a Blackbox window is running";
        bitmap = v->wallpaperBitmapPath;
        ASSERT_EQ(bitmap, dir.path("Vimora Wallpaper.bmp"));
    }

    DesktopValues desktop;  // first: put back last
    // Declared before window, so the window is destroyed before the folder that holds its settings
    // and bitmap.
    test::TempDir dir{"wall"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    // Borrowed from window; open sets it again for each new window.
    Viewer* v = nullptr;
    std::string bitmap;
};

TEST_F(Wallpaper, FirstUseRemembersTheTiledWallpaperOnceAndRestoreBringsItBack) {
    writeDesktop("Wallpaper", std::string("C:\\bg.jpg"));
    writeDesktop("TileWallpaper", std::string("1"));
    writeDesktop("WallpaperStyle", std::string("0"));
    open();

    window->command(CMD_LAYER_WALLPAPER);
    ASSERT_EQ(v->settings.layer, LayerWallpaper);
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\bg.jpg"));
    EXPECT_EQ(readDesktop("PrevTileWallpaper"), std::string("1"));
    // The layer switch keeps the desktop's own placement.
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("1"));
    EXPECT_EQ(readDesktop("WallpaperStyle"), std::string("0"));
    desktoptest::BmpHeader header = readBmpHeader(bitmap);
    ASSERT_TRUE(header.ok);
    EXPECT_EQ(header.bitCount, 32);

    // Entering again while the desktop shows our bitmap remembers nothing new.
    window->command(CMD_LAYER_NORMAL);
    // The tile value is changed while the desktop shows our bitmap, so a second remembering would
    // show: PrevTileWallpaper would turn to 0 and PrevWallpaper to the bitmap's own path.
    writeDesktop("TileWallpaper", std::string("0"));
    window->command(CMD_LAYER_WALLPAPER);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\bg.jpg"));
    EXPECT_EQ(readDesktop("PrevTileWallpaper"), std::string("1"));

    // TileWallpaper is 0 at this point, so the 1 expected after Restore has to come from the
    // remembered value.
    window->command(CMD_WALLPAPER_RESTORE);
    EXPECT_EQ(readDesktop("Wallpaper"), std::string("C:\\bg.jpg"));
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("1"));
}

TEST_F(Wallpaper, StyleCommandsWriteTheirValuesAndRenewTheBitmap) {
    open();
    struct Case {
        int command;
        int32_t style;
        const char* tile;
        const char* wallpaperStyle;
    };
    // Tile and centre share WallpaperStyle 0 and differ only in TileWallpaper, so a command has to
    // write both values: going from stretch to tile turns "0", "2" into "1", "0".
    const Case cases[] = {{CMD_WALLPAPER_STRETCH, WallpaperStretch, "0", "2"},
                          {CMD_WALLPAPER_TILE, WallpaperTile, "1", "0"},
                          {CMD_WALLPAPER_CENTER, WallpaperCenter, "0", "0"}};
    for (const Case& c : cases) {
        // Removed first, so that finding the file afterwards proves this command wrote it and not
        // an earlier one.
        DeleteFileA(bitmap.c_str());
        window->command(c.command);
        EXPECT_EQ(v->settings.wallpaperStyle, c.style) << c.command;
        EXPECT_EQ(readDesktop("Wallpaper"), bitmap) << c.command;
        EXPECT_EQ(readDesktop("TileWallpaper"), std::string(c.tile)) << c.command;
        EXPECT_EQ(readDesktop("WallpaperStyle"), std::string(c.wallpaperStyle)) << c.command;
        EXPECT_TRUE(test::fileExists(bitmap)) << c.command;
    }
    // Nothing was there before us, so nothing is remembered.
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::nullopt);
}

TEST_F(Wallpaper, BitmapIsTheFittedPictureNeverShrunkAndStretchedOnlyWhenAsked) {
    open();
    // The expected sizes hold for the 640 x 480 picture, not for the 64 x 48 one beside it. The
    // string copies the path before the temporary ExhibitLock is destroyed.
    ASSERT_EQ(std::string(ExhibitLock(*v)->currentPath), test::joinPath(pics, "a.bmp"));
    ASSERT_EQ(primaryMonitorNow().area, (Rect{0, 0, 1280, 1024}));
    struct Case {
        uint8_t wrap, stretch;
        Rect windowRect;
        int32_t w, h;
    };
    // Enlarging to the 1280 x 1024 screen takes the smaller of 1280/640 = 2 and 1024/480 = 2.13,
    // hence 1280 x 960. The third window is 320 x 240, half the picture both ways. In the last row
    // 800/640 = 1.25 is smaller than 800/480 = 1.67, hence 800 x 600. The first two rows carry a
    // 200 x 100 window to show that it plays no part while wrap is on.
    const Case cases[] = {
        {1, 0, {0, 0, 200, 100}, 640, 480},    // the screen, at natural size
        {1, 1, {0, 0, 200, 100}, 1280, 960},   // the screen, enlarged to fit
        {0, 0, {10, 10, 330, 250}, 320, 240},  // not wrapping: squeezed into the window
        {0, 1, {0, 0, 800, 800}, 800, 600},
    };
    for (const Case& c : cases) {
        v->settings.wrap = c.wrap;
        v->settings.stretch = c.stretch;
        v->settings.windowRect = c.windowRect;
        // With 0 no zoom is in force, so wrap, stretch and the window rectangle decide the size.
        v->zoomNow = 0;
        DeleteFileA(bitmap.c_str());
        applyWallpaper(*v);
        desktoptest::BmpHeader header = readBmpHeader(bitmap);
        ASSERT_TRUE(header.ok) << int(c.wrap) << int(c.stretch);
        EXPECT_EQ(header.bitCount, 32);
        EXPECT_EQ(header.width, c.w) << int(c.wrap) << int(c.stretch);
        EXPECT_EQ(header.height, c.h) << int(c.wrap) << int(c.stretch);
    }
    // A zoom in force scales the natural size instead.
    v->settings.wrap = 1;
    // stretch is still 1 from the last row and would give 1280 x 960 on the screen. The zoom takes
    // its place: 640 x 50/100 = 320 and 480 x 50/100 = 240.
    v->zoomNow = 50;
    applyWallpaper(*v);
    desktoptest::BmpHeader half = readBmpHeader(bitmap);
    EXPECT_EQ(half.width, 320);
    EXPECT_EQ(half.height, 240);
}

TEST_F(Wallpaper, APhotoStoredOnItsSideBecomesAnUprightBitmap) {
    open();
    ASSERT_EQ(primaryMonitorNow().area, (Rect{0, 0, 1280, 1024}));
    const test::Pattern quadrants = test::Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF);
    struct Case {
        int orientation, w, h;
        int32_t bitmapW, bitmapH;
        uint32_t corners[4];  // top-left, top-right, bottom-left, bottom-right of the upright picture
    };
    // The stored pixels are red and blue above green and white. Orientation 6 needs a quarter turn
    // clockwise, which brings green to the top left; 8 turns the other way and brings blue there;
    // 3 is a half turn and brings white. Fitting 1800 x 2400 into 1280 x 1024 takes the smaller of
    // 0.711 and 0.427, hence 768 x 1024.
    const Case cases[] = {
        // Fitted to the screen by our reduction: 1800 x 2400 upright, 768 x 1024 on the screen.
        {6, 2400, 1800, 768, 1024, {0x00FF00, 0xFF0000, 0xFFFFFF, 0x0000FF}},
        // At its natural size, drawn by the platform.
        {8, 160, 120, 120, 160, {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}},
        {3, 160, 120, 160, 120, {0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const std::string photo = test::joinPath(pics, "phone" + std::to_string(c.orientation) + ".jpg");
        ASSERT_TRUE(test::writeTaggedPhoto(photo, test::ImageFormat::Jpeg, c.w, c.h, quadrants, c.orientation));
        // Puts the photo straight into the viewer's picture, without going through the folder. The
        // settings text in open does not name autorotate, so its default is passed here.
        loadPicture(v->picture, photo.c_str(), v->settings.autorotate != 0);
        ASSERT_FALSE(pictureEmpty(v->picture));
        v->settings.wrap = 1;
        v->settings.stretch = 0;
        v->zoomNow = 0;
        DeleteFileA(bitmap.c_str());
        applyWallpaper(*v);
        desktoptest::BmpHeader header = readBmpHeader(bitmap);
        ASSERT_TRUE(header.ok);
        EXPECT_EQ(header.bitCount, 32);
        EXPECT_EQ(header.width, c.bitmapW);
        EXPECT_EQ(header.height, c.bitmapH);
        const test::DecodedImage d = test::decodeImage(bitmap);
        ASSERT_TRUE(d.ok);
        // Sampling an eighth of the size in from the corners, 96 and 128 pixels for 768 x 1024,
        // stays well inside the quadrants, away from the borders where scaling and JPEG
        // compression mix colours. The tolerance of 40 below allows for the loss that remains.
        const int dx = d.width / 8, dy = d.height / 8;
        const uint32_t got[4] = {d.rgb(dx, dy), d.rgb(d.width - 1 - dx, dy), d.rgb(dx, d.height - 1 - dy),
                                 d.rgb(d.width - 1 - dx, d.height - 1 - dy)};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(test::sameColour(c.corners[i], got[i], 40)) << "corner " << i << ": " << std::hex << got[i];
    }
}

TEST_F(Wallpaper, ClearAndRestoreChangeNothingWhenThereIsNothingToDo) {
    open();
    // Taken after open, so anything written while the window starts is not counted against the two
    // commands.
    const std::vector<std::string> before = DesktopValues::snapshot();
    window->command(CMD_WALLPAPER_CLEAR);
    EXPECT_EQ(DesktopValues::snapshot(), before);
    window->command(CMD_WALLPAPER_RESTORE);
    EXPECT_EQ(DesktopValues::snapshot(), before);
}

TEST_F(Wallpaper, ClearRemembersEvenOurOwnBitmapSoRestoreBringsItBack) {
    open();
    // Gives Clear a 1 to remember, so that its own 0 and the 1 brought back by Restore can be told
    // apart.
    writeDesktop("TileWallpaper", std::string("1"));
    window->command(CMD_LAYER_WALLPAPER);
    ASSERT_EQ(readDesktop("Wallpaper"), bitmap);

    window->command(CMD_WALLPAPER_CLEAR);
    EXPECT_EQ(readDesktop("Wallpaper"), std::string(""));
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("0"));
    EXPECT_EQ(readDesktop("PrevWallpaper"), bitmap);
    EXPECT_EQ(readDesktop("PrevTileWallpaper"), std::string("1"));

    window->command(CMD_WALLPAPER_RESTORE);
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("1"));
}

TEST_F(Wallpaper, AWallpaperPathTooLongToRememberIsNeitherCutNorCleared) {
    // 3 + 300 + 4 = 307 characters, more than the 260 of MAX_PATH.
    const std::string longPath = "C:\\" + std::string(300, 'w') + ".bmp";
    writeDesktop("Wallpaper", longPath);
    // An older remembered path shows whether the value is left alone; a shortened copy of longPath
    // would replace it.
    writeDesktop("PrevWallpaper", std::string("C:\\older.bmp"));
    open();
    clearWallpaper(*v);
    EXPECT_EQ(readDesktop("Wallpaper"), longPath);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\older.bmp"));

    // Clear leaves a wallpaper it cannot remember, since the path would otherwise be lost. Setting
    // our bitmap goes ahead all the same, and PrevWallpaper keeps its older value.
    writeWallpaperRegistry(*v, 0);
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\older.bmp"));
}

// A program folder named in any script, deep enough that the bitmap's path takes over 600 bytes of
// UTF-8: the bitmap is written there and the registry values name it whole, as the wide calls read
// them; a foreign wallpaper of that kind is remembered and brought back whole.
TEST(WallpaperPaths, TheRegistryValuesHoldPathsInAnyScriptWhole) {
    DesktopValues desktop;
    test::TempDir dir{"wallnames"};
    // The repeated character is one UTF-16 unit but three bytes of UTF-8, so a path can be far
    // longer in bytes than in the units Windows counts. A buffer sized by characters would cut it.
    const std::string program = test::deepPath(dir.path("Программа 😀"), "写", 236);
    const std::string pics = dir.path("pics");
    ASSERT_TRUE(test::makeFoldersWide(program));
    ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 64, 48, test::Pattern::solid(0xFF0000)));
    // Nothing here creates this file, so it is the path text alone that must survive being
    // remembered and restored.
    const std::string foreign = test::joinPath(dir.path("Фоны"), "Ærøskøbing 日本.bmp");
    writeDesktop("Wallpaper", foreign);
    writeDesktop("TileWallpaper", std::string("0"));

    auto wideValue = [](const wchar_t* name) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return std::string("<no key>");
        wchar_t buffer[1024] = {};
        DWORD size = sizeof buffer - sizeof(wchar_t), type = 0;
        LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? test::utf8Of(buffer) : std::string("<none>");
    };

    std::string settings = "[Vimora]\r\nversion=1.95\r\n[Slideshow]\r\nslide=FALSE\r\n[Folder]\r\nfolder=" + pics +
                           "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n[Settings]\r\nsavesettings=FALSE\r\n";
    test::MainWindow window(program, settings.c_str());
    Viewer* v = window.viewer();
    ASSERT_NE(v, nullptr);
    const std::string bitmap = program + "\\Vimora Wallpaper.bmp";
    // Guards the test itself: with a shorter path the checks below could pass without trying the
    // long case.
    ASSERT_GT(bitmap.size(), 600u);
    ASSERT_EQ(std::string(v->wallpaperBitmapPath), bitmap);

    window.command(CMD_WALLPAPER_CENTER);
    EXPECT_EQ(wideValue(L"Wallpaper"), bitmap);
    EXPECT_EQ(wideValue(L"PrevWallpaper"), foreign);
    EXPECT_TRUE(test::fileExistsWide(bitmap));
    EXPECT_EQ(readBmpHeader(bitmap).bitCount, 32);

    window.command(CMD_WALLPAPER_RESTORE);
    EXPECT_EQ(wideValue(L"Wallpaper"), foreign);
}

TEST_F(Wallpaper, CommandLineStyleAndClearOptionsReachTheRegistry) {
    writeDesktop("Wallpaper", std::string("C:\\bg.jpg"));
    writeDesktop("TileWallpaper", std::string("1"));
    open("-stretchwall");
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\bg.jpg"));
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("0"));
    EXPECT_EQ(readDesktop("WallpaperStyle"), std::string("2"));
    EXPECT_EQ(v->settings.wallpaperStyle, WallpaperCenter);  // stored only under Blackbox
    // open builds the new window before the pointer lets go of the old one, so without this reset
    // two windows would be alive at once.
    window.reset();

    open("-clearwall");
    EXPECT_EQ(readDesktop("Wallpaper"), std::string(""));
    // The second start finds the first one's bitmap as the wallpaper, so that is what Clear
    // remembers, in place of C:\bg.jpg.
    EXPECT_EQ(readDesktop("PrevWallpaper"), bitmap);
}

}  // namespace
