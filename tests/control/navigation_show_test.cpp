// Showing the current image in the real main window: failed entries skipped in the direction of
// travel and reported, the full failure, the per-image reset, and the navigation commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/navigation.h"
#include "control/timer.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// The answerer's first look at a window asks for its text; that must happen while this thread
// still pumps messages, not while it waits for the answerer afterwards.
void letAnswererSettle() { test::pumpMessages(250); }

// A folder of five files, three of them broken in different ways, behind a main window whose
// start-up scan finds them. The exhibit is set by the test itself, so the order is its own.
class ShowCurrent : public ::testing::Test {
protected:
    // Builds the picture folder before the window exists, because the settings name it as the
    // start folder and the window reads them when it is constructed. Only a.bmp, full.png and
    // e.bmp decode. The other three fail for different reasons: random bytes, a cut-off file and
    // an empty one.
    void SetUp() override {
        pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(pic("a.bmp"), 40, 30, test::Pattern::solid(0xFF0000)));
        ASSERT_TRUE(test::writeRandomBytes(pic("b.bmp"), 2000, 3));
        ASSERT_TRUE(test::writeImage(pic("full.png"), 40, 30, test::Pattern::solid(0x00FF00)));
        // Cut from full.png, which therefore has to be written first. No test lists full.png in
        // its exhibit.
        ASSERT_TRUE(test::writeTruncatedCopy(pic("full.png"), pic("c.png"), 0.3));
        ASSERT_TRUE(test::writeZeroSize(pic("d.jpg")));
        ASSERT_TRUE(test::writeImage(pic("e.bmp"), 40, 30, test::Pattern::solid(0x0000FF)));
        // The show starts switched off, so a slide timer found by a test was armed by that test's
        // own steps.
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
    }

    std::string pic(const char* name) const { return test::joinPath(pics, name); }

    void setExhibit(const std::vector<std::string>& names, uint32_t current) {
        ExhibitLock ex(*v);
        ex->clear();
        for (const std::string& name : names) {
            ExhibitEntry e;
            copyText(e.path, pic(name.c_str()).c_str());
            ex->append(e);
        }
        ex->current = current;
    }

    std::string errorLog() const { return test::readText(dir.path("errors.log")); }
    // The expected log: one full path per line, in the order the failures happened. Tests compare
    // it with the whole file, so a repeated, missing or reordered line fails them.
    std::string logLines(const std::vector<const char*>& names) const {
        std::string text;
        for (const char* name : names) text += pic(name) + "\r\n";
        return text;
    }
    // Kills the slide timer and tells whether it was armed.
    bool timerArmed() const { return KillTimer(window->window(), TIMER_SLIDE) != 0; }

    // Declared before the window so that it is destroyed after it: the folder outlives the program
    // that uses it.
    test::TempDir dir{"show"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    // Borrowed from the window, which has to stay alive as long as this pointer is used.
    Viewer* v = nullptr;
};

TEST_F(ShowCurrent, SkipsForwardOverFailuresAndLogsEachPath) {
    setExhibit({"a.bmp", "b.bmp", "c.png", "d.jpg", "e.bmp"}, 1);
    showCurrent(*v, true);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 4u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("e.bmp"));
    EXPECT_FALSE(pictureEmpty(v->picture));
    EXPECT_EQ(errorLog(), logLines({"b.bmp", "c.png", "d.jpg"}));
}

TEST_F(ShowCurrent, SkipsBackwardOverFailuresWhenTravellingBack) {
    setExhibit({"a.bmp", "b.bmp", "c.png", "d.jpg", "e.bmp"}, 3);
    showCurrent(*v, false);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("a.bmp"));
    EXPECT_EQ(errorLog(), logLines({"d.jpg", "c.png", "b.bmp"}));
}

TEST_F(ShowCurrent, BackwardSkipWrapsFromTheFirstToTheLastEntry) {
    setExhibit({"b.bmp", "a.bmp", "e.bmp"}, 0);
    showCurrent(*v, false);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
    EXPECT_EQ(errorLog(), logLines({"b.bmp"}));
}

TEST_F(ShowCurrent, ShowsOneBoxPerFailureWhenAsked) {
    v->settings.showErrors = 1;
    v->settings.logErrors = 0;
    test::DialogAnswerer answers;
    test::DialogRule box;
    box.caption = "File Not Loaded - Vimora";
    box.times = -1;
    answers.add(box);
    letAnswererSettle();
    setExhibit({"a.bmp", "b.bmp", "c.png", "e.bmp"}, 1);
    showCurrent(*v, true);
    window->waitForDecodes();
    std::vector<test::AnsweredDialog> boxes = answers.answered();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, pic("b.bmp"));
    EXPECT_EQ(boxes[1].text, pic("c.png"));
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);
    EXPECT_FALSE(test::fileExists(dir.path("errors.log")));
}

TEST_F(ShowCurrent, FullFailureReportsEachOnceAndParksTheShow) {
    test::DialogAnswerer answers;
    test::DialogRule box;
    box.controlText = "No images loaded!";
    answers.add(box);
    letAnswererSettle();
    setExhibit({"b.bmp", "c.png", "d.jpg"}, 0);
    v->settings.slide = 1;
    restartTimer(*v);
    showCurrent(*v, true);
    window->waitForDecodes();
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_EQ(answers.answered()[0].caption, "Ostrel Vimora");
    EXPECT_EQ(errorLog(), logLines({"b.bmp", "c.png", "d.jpg"}));
    EXPECT_TRUE(pictureEmpty(v->picture));
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);  // tried every entry, then the first once more
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("b.bmp"));
    EXPECT_EQ(v->settings.slide, 1);
    EXPECT_FALSE(timerArmed());
}

TEST_F(ShowCurrent, AnUnwritableLogLosesTheLineOnly) {
    // A folder in the log's place: it cannot be opened for appending.
    ASSERT_TRUE(test::makeFolders(dir.path("errors.log")));
    setExhibit({"b.bmp", "e.bmp"}, 0);
    showCurrent(*v, true);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
    EXPECT_FALSE(pictureEmpty(v->picture));
}

TEST_F(ShowCurrent, SuccessResetsScrollAndManualZoomButKeepsTheSavedZoom) {
    setExhibit({"a.bmp", "e.bmp"}, 1);
    v->scrollX = 40;
    v->scrollY = 7;
    v->scrollDrawn = 1;
    v->settings.zoom = 150;
    v->zoomNow = 33;
    v->zoomManual = 1;
    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    showCurrent(*v, true);
    window->waitForDecodes();
    EXPECT_EQ(v->scrollX, 0);
    EXPECT_EQ(v->scrollY, 0);
    EXPECT_EQ(v->scrollDrawn, 0);
    EXPECT_EQ(v->zoomNow, 150u);
    EXPECT_EQ(v->settings.zoom, 150);
    EXPECT_EQ(v->zoomManual, 0);
    // The shown entry's access time is now, in the exhibit only.
    ExhibitLock ex(*v);
    uint64_t stamp = ex->files.accessedOf(ex->fileAt(1));
    uint64_t start = (uint64_t(before.dwHighDateTime) << 32) | before.dwLowDateTime;
    EXPECT_GE(stamp + 20000000ull, start);  // within two seconds of the call
    EXPECT_EQ(ex->files.accessedOf(ex->fileAt(0)), 0u);
}

TEST_F(ShowCurrent, SuccessRestartsTheCountdownOnlyWhileTheShowRuns) {
    setExhibit({"a.bmp", "e.bmp"}, 0);
    v->settings.slide = 0;
    showCurrent(*v, true);
    window->waitForDecodes();
    EXPECT_FALSE(timerArmed());
    v->settings.slide = 1;
    v->countdownLeft = 123;
    showCurrent(*v, true);
    window->waitForDecodes();
    EXPECT_EQ(v->countdownLeft, v->settings.timer);
    EXPECT_TRUE(timerArmed());
}

TEST(NavigationStep, SampledFromTheKeyboardStateOfTheMoment) {
    EXPECT_EQ(heldNavigationStep(), 1u);
    {
        // The keys are held only as long as this object lives. Each block ends before the next
        // check, so no modifier carries over.
        test::HeldKeys keys = test::holdKeys({VK_SHIFT});
        EXPECT_EQ(heldNavigationStep(), 5u);
    }
    {
        test::HeldKeys keys = test::holdKeys({VK_CONTROL});
        EXPECT_EQ(heldNavigationStep(), 10u);
    }
    {
        test::HeldKeys keys = test::holdKeys({VK_SHIFT, VK_CONTROL});
        EXPECT_EQ(heldNavigationStep(), 5u);
    }
    EXPECT_EQ(heldNavigationStep(), 1u);
}

TEST_F(ShowCurrent, NextAndPreviousStepByTheHeldModifier) {
    setExhibit({"a.bmp", "e.bmp", "a.bmp", "e.bmp"}, 2);
    {
        test::HeldKeys keys = test::holdKeys({VK_SHIFT});
        showNext(*v);  // (2 + 5) mod 4
        window->waitForDecodes();
    }
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);
    ExhibitLock(*v)->current = 2;
    {
        test::HeldKeys keys = test::holdKeys({VK_CONTROL});
        showPrevious(*v);  // (2 - 10) mod 4
        window->waitForDecodes();
    }
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    showPrevious(*v);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);
    showNext(*v);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);

    setExhibit({"a.bmp", "e.bmp", "a.bmp"}, 0);
    {
        test::HeldKeys keys = test::holdKeys({VK_SHIFT});
        showPrevious(*v);  // (0 - 5) mod 3
        window->waitForDecodes();
    }
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
}

TEST_F(ShowCurrent, FirstAndLastDoNothingWithOneEntry) {
    setExhibit({"e.bmp"}, 0);
    ExhibitLock(*v)->setCurrentPath("untouched");
    showFirst(*v);
    window->waitForDecodes();
    showLast(*v);
    window->waitForDecodes();
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), "untouched");
    showNext(*v);  // Next and Previous reload the one image
    window->waitForDecodes();
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("e.bmp"));
    ExhibitLock(*v)->setCurrentPath("untouched");
    showPrevious(*v);
    window->waitForDecodes();
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("e.bmp"));

    setExhibit({"a.bmp", "e.bmp", "a.bmp", "e.bmp", "a.bmp", "b.bmp"}, 2);
    showLast(*v);  // the last is broken: skipped backward
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 4u);
    showFirst(*v);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
}

TEST_F(ShowCurrent, EmptyExhibitSaysNoFilesThenAsksForAFolder) {
    setExhibit({}, 0);
    test::DialogAnswerer answers;
    test::DialogRule box;
    box.controlText = "No files";
    box.times = -1;
    answers.add(box);
    letAnswererSettle();
    void (*commands[])(Viewer&) = {showNext, showPrevious, showFirst, showLast};
    for (auto command : commands) {
        command(*v);
        // Browse comes after the box, through the queue.
        MSG msg;
        // Taking the message out keeps Browse from running and leaves the queue clear for the next
        // command. The second look proves that only one was posted.
        ASSERT_TRUE(PeekMessageA(&msg, window->window(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
        EXPECT_EQ(LOWORD(msg.wParam), CMD_BROWSE);
        EXPECT_FALSE(PeekMessageA(&msg, window->window(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    }
    EXPECT_EQ(answers.answered().size(), 4u);
    EXPECT_EQ(answers.answered()[0].caption, "Ostrel Vimora");
}

TEST_F(ShowCurrent, CurrentOnlyRelaysOutWhileAScanRuns) {
    setExhibit({"a.bmp", "e.bmp"}, 1);
    ExhibitLock(*v)->setCurrentPath("untouched");
    v->scanRunning = true;
    showCurrentAgain(*v);
    window->waitForDecodes();
    v->scanRunning = false;
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), "untouched");
    showCurrentAgain(*v);
    window->waitForDecodes();
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("e.bmp"));
}

}  // namespace
