// The whole program running a slideshow by itself: one second per image, loop mode Exit.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

TEST(SlideshowProgram, ExitModeShowsEachImageOnceThenEndsAndSaves) {
    test::TempDir dir{"slideshow"};
    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    const std::string pics = dir.path("pics");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, name), 32, 24, test::Pattern::solid(0x336699)));
    ASSERT_TRUE(test::writeText(dir.path("vimora.ini"),
                                "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=TRUE\r\ntimer=1000\r\n"
                                "countdown=TRUE\r\nloop=2\r\n\r\n[Folder]\r\nfolder=" + pics +
                                    "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Settings]\r\nmarkexit=TRUE\r\n"));
    DWORD start = GetTickCount();
    ASSERT_TRUE(vimora.start());
    EXPECT_EQ(vimora.waitExit(15000), 0);
    DWORD took = GetTickCount() - start;
    // Three intervals of a second each, then the close.
    EXPECT_GE(took, 2900u);
    EXPECT_FALSE(test::fileExists(dir.path("errors.log")));
    // Saved at the end, with the bookmark on the last image it showed.
    std::string saved = test::readText(dir.path("vimora.ini"));
    EXPECT_NE(saved.find("bookmark=2\r\n"), std::string::npos) << saved;
}

// A failed entry counts as visited: a good picture and an empty file in loop mode Exit end after
// one pass like any other show, with the empty file logged once. (The show used to skip the
// failure back round to the good picture on every tick, logging it five times a second.)
TEST(SlideshowProgram, ExitModeEndsAfterAFailedLastEntryAndLogsItOnce) {
    test::TempDir dir{"slidefail"};
    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    const std::string pics = dir.path("pics");
    ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 32, 24, test::Pattern::solid(0x336699)));
    ASSERT_TRUE(test::writeZeroSize(test::joinPath(pics, "b.bmp")));
    ASSERT_TRUE(test::writeText(dir.path("vimora.ini"),
                                "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=TRUE\r\ntimer=200\r\n"
                                "countdown=FALSE\r\nloop=2\r\n\r\n[Folder]\r\nfolder=" + pics +
                                    "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Settings]\r\nmarkexit=TRUE\r\n"));
    ASSERT_TRUE(vimora.start());
    EXPECT_EQ(vimora.waitExit(10000), 0);
    EXPECT_EQ(test::readText(dir.path("errors.log")), test::joinPath(pics, "b.bmp") + "\r\n");
    std::string saved = test::readText(dir.path("vimora.ini"));
    EXPECT_NE(saved.find("bookmark=0\r\n"), std::string::npos) << saved;
}

}  // namespace
