// The whole program in the Wallpaper layer: started with -wallpaper on a folder, it leaves its
// bitmap beside itself and the desktop registry pointing at it, the user's wallpaper remembered.
#include <gtest/gtest.h>

#include <string>

#include "desktop/desktop_testkit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

using desktoptest::DesktopValues;
using desktoptest::readDesktop;
using desktoptest::writeDesktop;

TEST(WallpaperProgram, WallpaperLayerWritesTheBitmapAndPointsTheDesktopAtIt) {
    DesktopValues desktop;
    writeDesktop("Wallpaper", std::string("C:\\bg.jpg"));
    writeDesktop("TileWallpaper", std::string("1"));
    test::TempDir dir{"wallprog"};
    const std::string pics = dir.path("pics");
    ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 640, 480, test::Pattern::solid(0x336699)));
    ASSERT_TRUE(test::writeText(dir.path("vimora.ini"), "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n"));
    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    ASSERT_TRUE(vimora.start("-wallpaper \"" + pics + "\""));

    const std::string bitmap = dir.path("Vimora Wallpaper.bmp");
    ASSERT_TRUE(test::pumpUntil([&] { return readDesktop("Wallpaper") == bitmap && test::fileExists(bitmap); }, 10000));
    ASSERT_TRUE(vimora.sendCommand(CMD_WALLPAPER_STRETCH));
    vimora.close();
    EXPECT_EQ(vimora.waitExit(), 0);

    desktoptest::BmpHeader header = desktoptest::readBmpHeader(bitmap);
    ASSERT_TRUE(header.ok);
    EXPECT_EQ(header.bitCount, 32);
    EXPECT_EQ(header.width, 640);  // wrap on: the 1280 x 1024 screen, never enlarged
    EXPECT_EQ(header.height, 480);
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\bg.jpg"));
    EXPECT_EQ(readDesktop("PrevTileWallpaper"), std::string("1"));
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("0"));
    EXPECT_EQ(readDesktop("WallpaperStyle"), std::string("2"));
}

}  // namespace
