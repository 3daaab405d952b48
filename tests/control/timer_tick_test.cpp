// The slide timer on the real main window: ticks with chosen state, the countdown text, resume
// and restart, and the three slideshow commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/dialogs.h"
#include "control/navigation.h"
#include "control/timer.h"
#include "core/random.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "exhibit/sort.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// The answerer's first look at a window asks for its text; that must happen while this thread
// still pumps messages, not while it waits for the answerer afterwards.
void letAnswererSettle() { test::pumpMessages(250); }


class SlideTimer : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        for (int i = 0; i < 10; ++i) {
            std::string name = "img" + std::to_string(i) + ".bmp";
            ASSERT_TRUE(test::writeImage(test::joinPath(pics, name), 16, 12, test::Pattern::solid(0x101010u * (i + 1))));
            names.push_back(name);
        }
        // No transitions: the waits for each shown picture let its paint through, and a transition
        // played there would let the slide timer tick meanwhile (or draw a random number).
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Transitions]\r\ntransitions=FALSE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        KillTimer(window->window(), TIMER_SLIDE);
    }

    void setExhibit(size_t count, uint32_t current) {
        ExhibitLock ex(*v);
        ex->clear();
        for (size_t i = 0; i < count; ++i) {
            ExhibitEntry e;
            copyText(e.path, test::joinPath(pics, names[i]).c_str());
            ex->append(e);
        }
        ex->current = current;
    }
    std::string pic(size_t i) const { return test::joinPath(pics, names[i]); }
    bool timerArmed() const { return KillTimer(window->window(), TIMER_SLIDE) != 0; }
    void tick() {
        onSlideTick(*v, TIMER_SLIDE);
        window->waitForDecodes();
    }
    // A tick that finds the countdown run out.
    void advanceTick() {
        v->countdownLeft = 0;
        tick();
    }

    // Members are destroyed in reverse order: the window declared below goes first, and the folder
    // it works in is still there while it closes.
    test::TempDir dir{"timer"};
    std::string pics;
    std::vector<std::string> names;
    std::unique_ptr<test::MainWindow> window;
    // Borrowed from window, never deleted here.
    Viewer* v = nullptr;
};

TEST_F(SlideTimer, RestartWritesTheCountdownOrThePausedMark) {
    v->settings.slide = 1;
    v->settings.timer = 5000;
    restartTimer(*v);
    EXPECT_EQ(v->countdownLeft, 5000u);
    EXPECT_TRUE(timerArmed());
    EXPECT_EQ(window->status(5), "\t5.00");

    v->settings.slide = 0;
    v->settings.timer = 2500;
    restartTimer(*v);
    EXPECT_EQ(v->countdownLeft, 2500u);
    EXPECT_FALSE(timerArmed());
    EXPECT_EQ(window->status(5), "\t!");
}

TEST_F(SlideTimer, CountingDownRearmsAndShowsTheSecondsLeft) {
    setExhibit(3, 0);
    v->settings.slide = 1;
    v->countdownLeft = 5000;
    ExhibitLock(*v)->setCurrentPath("untouched");
    tick();
    EXPECT_EQ(v->countdownLeft, 4000u);
    EXPECT_TRUE(timerArmed());
    EXPECT_EQ(window->status(5), "\t4.00");
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), "untouched");
    v->countdownLeft = 1000;
    tick();  // runs out: the next image, and a fresh interval
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic(1));
    EXPECT_EQ(v->countdownLeft, v->settings.timer);
    EXPECT_TRUE(timerArmed());
    EXPECT_EQ(window->status(5), "\t5.00");
}

TEST_F(SlideTimer, OtherTimersAreIgnored) {
    setExhibit(3, 0);
    v->countdownLeft = 0;
    onSlideTick(*v, TIMER_SLIDE + 1);
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
}

TEST_F(SlideTimer, PauseStopsOnTheLastImageAndNextRunsAgain) {
    setExhibit(3, 2);
    v->settings.slide = 1;
    v->settings.loop = LoopPause;
    restartTimer(*v);
    ExhibitLock(*v)->setCurrentPath("untouched");
    advanceTick();
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), "untouched");
    EXPECT_EQ(v->settings.slide, 1);
    EXPECT_FALSE(timerArmed());
    showNext(*v);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_TRUE(timerArmed());
}

TEST_F(SlideTimer, ExitModeAsksTheWindowToCloseAfterTheLastImage) {
    setExhibit(3, 2);
    v->settings.slide = 1;
    v->settings.loop = LoopExit;
    advanceTick();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, window->window(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CMD_EXIT);
    EXPECT_FALSE(timerArmed());
}

TEST_F(SlideTimer, LoopWrapsToTheFirstImage) {
    setExhibit(3, 2);
    v->settings.slide = 1;
    advanceTick();
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic(0));
    EXPECT_TRUE(timerArmed());
}

// Failed entries at the end of the list count as visited: the tick that skips past them ends the
// pass as the tick at the last image does, and the log holds each failed path once.
class SlideTimerFailures : public SlideTimer {
protected:
    void SetUp() override {
        SlideTimer::SetUp();
        broken = dir.path("broken");
        ASSERT_TRUE(test::writeZeroSize(test::joinPath(broken, "empty.bmp")));
        ASSERT_TRUE(test::writeRandomBytes(test::joinPath(broken, "noise.png"), 3000, 5));
        v->settings.slide = 1;
    }
    // img0, img1, a middle failure, img2, then two failures at the end; img1 is shown.
    void showSecond() {
        const std::vector<std::string> paths = {pic(0), pic(1), failed(0), pic(2), failed(0), failed(1)};
        {
            ExhibitLock ex(*v);
            ex->clear();
            for (const std::string& p : paths) {
                ExhibitEntry e;
                copyText(e.path, p.c_str());
                ex->append(e);
            }
            ex->current = 1;
        }
        showCurrent(*v, true);
        window->waitForDecodes();
        ASSERT_FALSE(pictureEmpty(v->picture));
    }
    std::string failed(int i) const { return test::joinPath(broken, i == 0 ? "empty.bmp" : "noise.png"); }
    std::string errorLog() const { return test::readText(dir.path("errors.log")); }
    // A run-out tick whose shows are waited for with posted commands left in the queue: an Exit
    // the pass posts stays there for exitPosted instead of closing the window.
    void advanceTickLeavingCommands() {
        v->countdownLeft = 0;
        onSlideTick(*v, TIMER_SLIDE);
        const DWORD start = GetTickCount();
        while (decodePending(*v) && GetTickCount() - start < 30000) {
            MSG msg;
            bool any = false;
            while (PeekMessageA(&msg, nullptr, 0, WM_COMMAND - 1, PM_REMOVE) ||
                   PeekMessageA(&msg, nullptr, WM_COMMAND + 1, 0xFFFFFFFFu, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                any = true;
            }
            if (!any) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    bool exitPosted() {
        MSG msg;
        while (PeekMessageA(&msg, window->window(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
            if (LOWORD(msg.wParam) == CMD_EXIT) return true;
        return false;
    }
    std::string broken;
};

TEST_F(SlideTimerFailures, ExitModeClosesAfterFailedLastEntries) {
    v->settings.loop = LoopExit;
    showSecond();
    advanceTickLeavingCommands();  // a failure in the middle is skipped as ever
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);
    EXPECT_FALSE(exitPosted());
    EXPECT_TRUE(timerArmed());
    EXPECT_EQ(errorLog(), failed(0) + "\r\n");
    advanceTickLeavingCommands();  // the last two fail: the pass is over
    EXPECT_TRUE(exitPosted());
    EXPECT_FALSE(timerArmed());
    EXPECT_EQ(ExhibitLock(*v)->current, 3u) << "the bookmark names the picture last shown";
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic(2));
    EXPECT_EQ(errorLog(), failed(0) + "\r\n" + failed(0) + "\r\n" + failed(1) + "\r\n");
}

TEST_F(SlideTimerFailures, PauseModeStaysOnThePictureShownBefore) {
    v->settings.loop = LoopPause;
    showSecond();
    advanceTick();
    advanceTick();
    EXPECT_FALSE(exitPosted());
    EXPECT_FALSE(timerArmed());
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic(2));
    EXPECT_FALSE(pictureEmpty(v->picture));
    EXPECT_EQ(v->settings.slide, 1);
    // Next runs again from there; a command's show skips round the end.
    showNext(*v);
    window->waitForDecodes();
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_TRUE(timerArmed());
}

TEST_F(SlideTimerFailures, LoopModeGoesRoundPastFailedLastEntries) {
    showSecond();
    advanceTick();
    advanceTick();
    EXPECT_FALSE(exitPosted());
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_TRUE(timerArmed());
    advanceTick();
    advanceTick();
    advanceTick();  // round again: each failed path once more for the second pass
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    const std::string pass = failed(0) + "\r\n" + failed(0) + "\r\n" + failed(1) + "\r\n";
    EXPECT_EQ(errorLog(), pass + pass);
}

TEST_F(SlideTimer, ReshuffleAtTheWrapShowsTheNewFirstEntry) {
    setExhibit(6, 5);
    v->settings.slide = 1;
    v->settings.sort = SortRandom;
    v->settings.loopshuffle = 1;
    std::vector<std::string> before = test::orderPaths(*ExhibitLock(*v));
    std::vector<uint32_t> positions(before.size());
    for (uint32_t i = 0; i < positions.size(); ++i) positions[i] = i;
    seedRandom(4242);
    shuffleOrder(positions);
    std::vector<std::string> expected;
    for (uint32_t p : positions) expected.push_back(before[p]);
    seedRandom(4242);
    advanceTick();
    EXPECT_EQ(test::orderPaths(*ExhibitLock(*v)), expected);
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), expected[0]);
}

TEST_F(SlideTimer, HopJumpsEveryThirdAdvance) {
    setExhibit(10, 0);
    v->settings.slide = 1;
    v->settings.hop = 3;
    seedRandom(77);
    uint32_t jump = static_cast<uint32_t>(nextRandom()) % 10;
    seedRandom(77);
    advanceTick();
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
    advanceTick();
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
    advanceTick();
    EXPECT_EQ(ExhibitLock(*v)->current, jump);
    EXPECT_EQ(v->hopCounter, 0);
    advanceTick();
    EXPECT_EQ(ExhibitLock(*v)->current, (jump + 1) % 10);
    EXPECT_EQ(v->hopCounter, 1);
}

TEST_F(SlideTimer, OneImageStopsAfterItsIntervalUnlessCollage) {
    setExhibit(1, 0);
    v->settings.slide = 1;
    ExhibitLock(*v)->setCurrentPath("untouched");
    advanceTick();
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), "untouched");
    EXPECT_FALSE(timerArmed());
}

TEST_F(SlideTimer, AnEmptyExhibitNeverAdvances) {
    setExhibit(0, 0);
    v->settings.slide = 1;
    v->settings.collage = 1;
    advanceTick();  // no "No files" box: nothing is shown at all
    EXPECT_FALSE(timerArmed());
}

TEST_F(SlideTimer, ResumeArmsOnlyARunningShowThatCanBeSeen) {
    struct Case {
        uint8_t slide;
        bool visible;
        int32_t layer;
        bool armed;
    } cases[] = {
        {1, true, LayerNormal, true},
        {1, false, LayerNormal, false},
        {1, false, LayerWallpaper, true},  // the wallpaper show goes on behind the hidden window
        {0, true, LayerNormal, false},
        {0, false, LayerWallpaper, false},
    };
    for (const Case& c : cases) {
        ShowWindow(window->window(), c.visible ? SW_SHOWNOACTIVATE : SW_HIDE);
        v->settings.slide = c.slide;
        v->settings.layer = c.layer;
        v->timerHeld = 0;
        resumeTimer(*v);
        EXPECT_EQ(timerArmed(), c.armed) << "slide " << int(c.slide) << " visible " << c.visible << " layer " << c.layer;
    }
    v->settings.layer = LayerNormal;
}

// A pause holds nothing; a hold is counted, and a hold inside a hold resumes only when the outer
// one ends. A resume of a pause inside a hold leaves the timer to the hold.
TEST_F(SlideTimer, HoldsAreCountedAndOnlyTheOutermostResumes) {
    v->settings.slide = 1;
    restartTimer(*v);
    pauseTimer(*v);
    EXPECT_EQ(v->timerHeld, 0u);
    EXPECT_FALSE(timerArmed());
    resumeTimer(*v);
    EXPECT_TRUE(timerArmed());
    {
        ModalGuard outer(*v, ModalCursor::Kept);
        EXPECT_EQ(v->timerHeld, 1u);
        EXPECT_FALSE(timerArmed());
        {
            ModalGuard inner(*v, ModalCursor::Kept);
            EXPECT_EQ(v->timerHeld, 2u);
        }
        EXPECT_EQ(v->timerHeld, 1u);
        EXPECT_FALSE(timerArmed()) << "the inner hold resumed the show under the outer one";
        pauseTimer(*v);
        resumeTimer(*v);  // a drag or a restore that ends inside the hold
        EXPECT_FALSE(timerArmed());
    }
    EXPECT_EQ(v->timerHeld, 0u);
    EXPECT_TRUE(timerArmed());

    // A box after a failed picture leaves the timer off; the next show re-arms it.
    {
        ModalGuard box(*v, ModalCursor::Kept, ModalEnd::KeepStopped);
        EXPECT_EQ(v->timerHeld, 1u);
    }
    EXPECT_EQ(v->timerHeld, 0u);
    EXPECT_FALSE(timerArmed());
}

TEST_F(SlideTimer, SlideshowAndCountdownCommands) {
    v->settings.slide = 0;
    toggleSlideshow(*v);
    EXPECT_EQ(v->settings.slide, 1);
    EXPECT_TRUE(timerArmed());
    EXPECT_EQ(window->status(5), "\t5.00");
    toggleSlideshow(*v);
    EXPECT_EQ(v->settings.slide, 0);
    EXPECT_FALSE(timerArmed());
    EXPECT_EQ(window->status(5), "\t!");

    v->settings.slide = 1;
    v->settings.countdown = 1;
    toggleCountdown(*v);
    EXPECT_EQ(v->settings.countdown, 0);
    EXPECT_EQ(v->timerHeld, 0u);
    EXPECT_EQ(v->countdownLeft, v->settings.timer);
    EXPECT_TRUE(timerArmed());
}

TEST_F(SlideTimer, TimerDialogSetsTheIntervalOrLeavesTheCountdownAlone) {
    v->settings.slide = 1;
    v->settings.timer = 5000;
    v->countdownLeft = 3000;
    {
        test::DialogAnswerer answers;
        test::DialogRule rule;
        rule.caption = "Slideshow Timer";
        rule.button = IDCANCEL;
        answers.add(rule);
        letAnswererSettle();
        window->command(CMD_TIMER);
        ASSERT_EQ(answers.answered().size(), 1u);
    }
    EXPECT_EQ(v->settings.timer, 5000u);
    EXPECT_EQ(v->countdownLeft, 3000u);
    EXPECT_EQ(v->timerHeld, 0u);
    EXPECT_TRUE(timerArmed());
    {
        test::DialogAnswerer answers;
        test::DialogRule rule;
        rule.caption = "Slideshow Timer";
        rule.controlText = "5000";  // opens on the interval in force
        rule.setTexts = {{IDC_EDIT, "2500"}};
        answers.add(rule);
        letAnswererSettle();
        window->command(CMD_TIMER);
        ASSERT_EQ(answers.answered().size(), 1u);
    }
    EXPECT_EQ(v->settings.timer, 2500u);
    EXPECT_EQ(v->countdownLeft, 2500u);
    EXPECT_EQ(window->status(5), "\t2.50");
    EXPECT_TRUE(timerArmed());
}

}  // namespace
