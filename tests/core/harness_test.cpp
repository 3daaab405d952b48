// The harness's own promises that later tests lean on: every fixture format decodes at its
// size with the colours it was given, broken fixtures do not decode, temp folders go away, and
// the window's commands return once the pictures they asked for are shown, in-process and in the
// whole program, without eating other messages when nothing is being decoded.
#include <gtest/gtest.h>

#include "control/navigation.h"
#include "core/viewer.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Checks the test harness itself by writing files with its helpers and reading them back through
// its own decoder and file functions. The format tests run once for each listed format, and the
// tests after them cover multi-frame files, files that must fail to decode, and removal of a temp
// folder. The last test drives the viewer twice from one settings text, first as a window inside
// this process and then as a separate program. Each test works in its own temp folder, so no files
// are shared between them.
struct FormatCase {
    test::ImageFormat format;
    int tolerance;  // JPEG is lossy
};

class FixtureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FixtureFormats, DecodeAtTheirSizeWithTheirColours) {
    const FormatCase c = GetParam();
    test::TempDir dir;
    // Except for the icon's 32 by 32, width and height differ, so a swap of the two shows up in
    // the size checks.
    int w = c.format == test::ImageFormat::Ico ? 32 : 40, h = c.format == test::ImageFormat::Ico ? 32 : 30;
    std::string path = dir.path(std::string("sub/fixture") + test::extensionOf(c.format));
    // Nothing has created "sub" beforehand, so this write also relies on writeImage making the
    // missing folder.
    ASSERT_TRUE(test::writeImage(path, c.format, w, h,
                                 test::Pattern::quadrants(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF)));
    test::DecodedImage image = test::decodeImage(path);
    ASSERT_TRUE(image.ok) << path;
    if (c.format == test::ImageFormat::Emf) {
        // A metafile's size comes from its frame in 0.01 mm: allow the rounding.
        EXPECT_NEAR(image.width, w, 1);
        EXPECT_NEAR(image.height, h, 1);
    } else {
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
    }
    // Sample inside each quarter, away from the edges where JPEG blurs.
    EXPECT_TRUE(test::sameColour(image.rgb(image.width / 4, image.height / 4), 0xFF0000, c.tolerance));
    // In a 40 by 30 picture the four samples are (10,7), (30,7), (10,22) and (30,22). Each quarter
    // has its own colour, so a flipped picture or swapped red and blue fails.
    EXPECT_TRUE(test::sameColour(image.rgb(image.width * 3 / 4, image.height / 4), 0x00FF00, c.tolerance));
    EXPECT_TRUE(test::sameColour(image.rgb(image.width / 4, image.height * 3 / 4), 0x0000FF, c.tolerance));
    EXPECT_TRUE(test::sameColour(image.rgb(image.width * 3 / 4, image.height * 3 / 4), 0xFFFFFF, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Harness, FixtureFormats,
                         ::testing::Values(FormatCase{test::ImageFormat::Bmp, 0}, FormatCase{test::ImageFormat::Png, 0},
                                           FormatCase{test::ImageFormat::Jpeg, 24}, FormatCase{test::ImageFormat::Gif, 0},
                                           FormatCase{test::ImageFormat::Tiff, 0}, FormatCase{test::ImageFormat::Ico, 0},
                                           FormatCase{test::ImageFormat::Emf, 0}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique per format and hold only letters, digits and underscores.
                             return std::string(test::nameOf(info.param.format));
                         });

TEST(Harness, MultiFrameFixturesHaveTheirFrames) {
    test::TempDir dir;
    for (test::ImageFormat format : {test::ImageFormat::Gif, test::ImageFormat::Tiff}) {
        std::string path = dir.path(std::string("frames") + test::extensionOf(format));
        ASSERT_TRUE(test::writeMultiFrame(path, format, 24, 16, {0xFF0000, 0x00FF00, 0x0000FF})) << path;
        test::DecodedImage image = test::decodeImage(path);
        ASSERT_TRUE(image.ok) << path;
        EXPECT_EQ(image.frames, 3u) << path;
        // Red is the first colour given, so this also shows that the pixels come from the first
        // frame and not from a later one.
        EXPECT_EQ(image.rgb(5, 5), 0xFF0000u) << path;
    }
}

TEST(Harness, BrokenFixturesDoNotDecode) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeImage(dir.path("good.png"), 64, 48, test::Pattern::checker(0, 0xFFFFFF, 4)));
    ASSERT_TRUE(test::writeImage(dir.path("good.jpg"), 64, 48, test::Pattern::gradient(0, 0xFFFFFF)));
    ASSERT_TRUE(test::writeTruncatedCopy(dir.path("good.png"), dir.path("truncated.png"), 0.3));
    ASSERT_TRUE(test::writeZeroSize(dir.path("empty.bmp")));
    ASSERT_TRUE(test::writeRandomBytes(dir.path("noise.jpg"), 4096, 7));
    ASSERT_TRUE(test::writeZeroDimensionImage(dir.path("zero.bmp"), test::ImageFormat::Bmp));
    ASSERT_TRUE(test::writeZeroDimensionImage(dir.path("zero.png"), test::ImageFormat::Png));
    for (const char* name : {"truncated.png", "empty.bmp", "noise.jpg", "zero.bmp", "zero.png"})
        EXPECT_FALSE(test::decodeImage(dir.path(name)).ok) << name;
    // The control: a decoder that refused everything would pass the loop above but fail here.
    EXPECT_TRUE(test::decodeImage(dir.path("good.jpg")).ok);
}

TEST(Harness, TempDirRemovesItsWholeTree) {
    std::string kept;
    {
        test::TempDir dir;
        // Copied out because the path is needed after dir is gone.
        kept = dir.path();
        ASSERT_TRUE(test::makeTree(dir.path(), {"a/b/c.txt", "hidden/", "hidden/x.jpg", ".dot/y.png", "empty/"}));
        ASSERT_TRUE(test::setHidden(dir.path("hidden")));
        // Windows refuses to delete a read-only file, so the cleanup has to lift the attribute
        // first.
        ASSERT_TRUE(test::setReadOnly(dir.path("a/b/c.txt")));
        EXPECT_TRUE(GetFileAttributesA(dir.path("hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
        // makeTree fills a file with its own relative path.
        EXPECT_EQ(test::readText(dir.path("hidden/x.jpg")), "hidden/x.jpg");
    }
    EXPECT_FALSE(test::folderExists(kept));
}

TEST(Harness, CommandsReturnOnceTheirPictureIsShown) {
    test::TempDir dir;
    const std::string pics = dir.path("pics");
    ASSERT_TRUE(test::writeImage(test::joinPath(pics, "first.bmp"), 40, 30));
    ASSERT_TRUE(test::writeImage(test::joinPath(pics, "second.bmp"), 30, 40));
    const std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\n"
                                 "folder=" + pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n";
    {
        test::MainWindow window(dir.path(), settings.c_str());
        Viewer* v = window.viewer();
        ASSERT_NE(v, nullptr);
        // Nothing pumps messages between the constructor and this check, so the constructor itself
        // must have waited for the first picture.
        EXPECT_FALSE(decodePending(*v));
        EXPECT_STREQ(shownPath(*v), test::joinPath(pics, "first.bmp").c_str());
        window.command(CMD_NEXT);
        EXPECT_FALSE(decodePending(*v));
        EXPECT_STREQ(shownPath(*v), test::joinPath(pics, "second.bmp").c_str());
        // Nothing pending: the wait pumps nothing, so what a test posted is still queued.
        const UINT probe = WM_APP + 77;
        ASSERT_TRUE(PostMessageA(window.window(), probe, 0, 0));
        EXPECT_TRUE(window.waitForDecodes());
        MSG msg;
        // The filter takes the probe message alone. Had the wait pumped the queue, the probe would
        // have been dispatched and this would find nothing.
        EXPECT_TRUE(PeekMessageA(&msg, window.window(), probe, probe, PM_REMOVE));
    }
    {
        test::Program vimora(dir.path());
        ASSERT_TRUE(vimora.copied());
        // The settings must be in place before start, since the program opens its first picture
        // from them.
        ASSERT_TRUE(test::writeText(dir.path("vimora.ini"), settings));
        ASSERT_TRUE(vimora.start());
        // rfind with position 0 can match only at the start, so a result of 0 means the title
        // begins with "first".
        EXPECT_EQ(test::windowText(vimora.mainWindow()).rfind("first", 0), 0u) << test::windowText(vimora.mainWindow());
        ASSERT_TRUE(vimora.sendCommand(CMD_NEXT));
        EXPECT_EQ(test::windowText(vimora.mainWindow()).rfind("second", 0), 0u) << test::windowText(vimora.mainWindow());
        DWORD_PTR pending = 1;
        // The window belongs to another process, so its state is asked for by message, with 5
        // seconds as the limit. Starting pending at 1 means the 0 expected below has to come from
        // the reply.
        EXPECT_TRUE(SendMessageTimeoutA(vimora.mainWindow(), WM_VIMORA_DECODING, 0, 0, SMTO_NORMAL, 5000, &pending));
        EXPECT_EQ(pending, 0u);
        vimora.close();
        EXPECT_EQ(vimora.waitExit(), 0);
    }
}

}  // namespace
