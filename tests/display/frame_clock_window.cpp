// Transitions and the scroll glide played by the frame clock on the real main window: the paint returns
// while they play, a command between frames finishes them with the final picture in place before it
// acts, a repaint shows a whole picture, and a plan lasts the sum of its pauses however few frames come.
// The seam records every copy and pause, and its clock moves only when a test moves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/layers.h"
#include "display/paint_testkit.h"

namespace {

using namespace painttest;

class FrameClockWindow : public PaintWindow {
protected:
    void SetUp() override {
        PaintWindow::SetUp();
        saved_ = drawingSeam();
        drawingSeam() = DrawingSeam{recordCopy, recordPause, manualClock, recordPart};
        seamCalls.clear();
        seamProbe = nullptr;
        manualNow = 1000;
        oldImage = image("old.bmp", 320, 240, test::Pattern::solid(kMagenta));
        newImage = image("new.bmp", 320, 240, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
        thirdImage = image("third.bmp", 320, 240, test::Pattern::solid(kCyan));
    }
    void TearDown() override {
        drawingSeam() = saved_;
        seamProbe = nullptr;
        PaintWindow::TearDown();
    }

    // The old picture on the screen, then the paint that starts `kind` revealing the new one. Returns
    // when the paint has returned; the clock has not moved since.
    void startTransition(int kind) {
        v->settings.transitions = 0;
        show({oldImage, newImage, thirdImage}, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        v->settings.transitions = 1;
        v->enabledTransitions = {kind};
        show({oldImage, newImage, thirdImage}, 1);
        seamCalls.clear();
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }

    // One frame of the clock, `ms` after the last, as the window's timer delivers it.
    void frame(double ms) {
        manualNow += ms;
        window->send(WM_TIMER, TIMER_FRAME, 0);
    }
    // Frames of `ms` until the plan is over; how many it took (at most `limit`).
    int playOut(double ms, int limit = 100000) {
        int frames = 0;
        while (playbackRunning(*v) && frames < limit) {
            frame(ms);
            ++frames;
        }
        return frames;
    }

    static bool showsNewPicture(const test::ClientPixels& p) {
        return p.uniform(kRed, RECT{0, 0, 160, 120}) && p.uniform(kBlue, RECT{160, 0, 320, 120}) &&
               p.uniform(kGreen, RECT{0, 120, 160, 240}) && p.uniform(kWhite, RECT{160, 120, 320, 240});
    }

    // The one posted message of this kind for the window, handled as the program's loop would, and
    // nothing after it (no paint, no frame).
    void handlePosted(UINT message) {
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, hwnd, message, message, PM_REMOVE));
        DispatchMessageA(&msg);
    }

    std::string oldImage, newImage, thirdImage;

private:
    DrawingSeam saved_;
};

// For every kind: the paint returns with the transition still playing, having drawn only what was due
// at once; Next posted then is handled before any further frame, first putting the whole new picture in
// place, then going on to the next image.
TEST_F(FrameClockWindow, ThePaintReturnsWhileEachKindPlaysAndNextFinishesItFirst) {
    setClient(320, 240);
    for (int kind = 0; kind < kTransitionKinds; ++kind) {
        startTransition(kind);
        ASSERT_TRUE(playbackRunning(*v)) << "kind " << kind;
        ASSERT_FALSE(seamCalls.empty()) << "kind " << kind;
        // Only what was due at once: nothing after the first pause.
        EXPECT_LE(RecordingSeam::pauses(), 1u) << "kind " << kind;
        if (RecordingSeam::pauses() == 1) {
            EXPECT_TRUE(seamCalls.back().isPause) << "kind " << kind;
        }

        PostMessageA(hwnd, WM_COMMAND, CMD_NEXT, 0);
        handlePosted(WM_COMMAND);
        EXPECT_FALSE(playbackRunning(*v)) << "kind " << kind;
        EXPECT_EQ(2u, ExhibitLock(*v)->current) << "kind " << kind;
        EXPECT_TRUE(showsNewPicture(window->pixels())) << "kind " << kind;

        // The next image then comes through its own transition, once its picture has been decoded.
        window->waitForDecodes();
        UpdateWindow(hwnd);
        playOut(1000);
        EXPECT_TRUE(window->pixels().uniform(kCyan, RECT{0, 0, 320, 240})) << "kind " << kind;
    }
}

// A repaint in the middle of a transition (the window uncovered, say) shows the whole new picture.
TEST_F(FrameClockWindow, ARepaintDuringATransitionShowsTheWholePicture) {
    setClient(320, 240);
    const int kinds[] = {TransitionShuttersUp, TransitionWipeLeftRight, TransitionHorizontalSlide,
                         TransitionQuadrantPeel, TransitionDissolve, TransitionCrossfade};
    for (int overlap = 1; overlap >= 0; --overlap) {
        v->settings.overlap = static_cast<uint8_t>(overlap);
        for (int kind : kinds) {
            startTransition(kind);
            frame(40);
            ASSERT_TRUE(playbackRunning(*v)) << "kind " << kind;
            RECT uncovered{0, 0, 100, 240};
            InvalidateRect(hwnd, &uncovered, TRUE);
            UpdateWindow(hwnd);
            EXPECT_FALSE(playbackRunning(*v)) << "kind " << kind;
            EXPECT_TRUE(showsNewPicture(window->pixels())) << "kind " << kind << " overlap " << overlap;
        }
    }
}

// Shutters with slats of 2 over 800 columns: 405 passes of 1 ms. However coarse the frames, the
// transition takes its 405 ms, never less, and a handful of frames rather than one per pass.
TEST_F(FrameClockWindow, ATransitionLastsTheSumOfItsPausesHoweverFewFramesCome) {
    setClient(800, 600);
    // The seed whose second number gives slats of 2 (the first picks the kind).
    uint32_t seed = 1;
    for (; seed < 100000; ++seed) {
        seedRandom(seed);
        nextRandom();
        if (nextRandom() % 80 == 0) break;
    }
    struct Case {
        double frameMs;
        int mostFrames;
    };
    const Case cases[] = {{16, 40}, {50, 20}, {250, 8}};
    for (const Case& c : cases) {
        v->settings.transitions = 0;
        show({oldImage, newImage}, 0);
        repaint();
        v->settings.transitions = 1;
        v->enabledTransitions = {TransitionShuttersRight};
        show({oldImage, newImage}, 1);
        seamCalls.clear();
        seedRandom(seed);
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        const double started = manualNow;
        const int frames = playOut(c.frameMs);
        ASSERT_FALSE(playbackRunning(*v)) << c.frameMs;
        ASSERT_EQ(405u, RecordingSeam::pauses()) << "slats of 2";
        EXPECT_EQ(800u, RecordingSeam::copies());
        EXPECT_GE(manualNow - started, 405) << c.frameMs << " ms frames: over before its time";
        EXPECT_LE(frames, c.mostFrames) << c.frameMs << " ms frames";
        EXPECT_GE(frames, int(405 / c.frameMs)) << c.frameMs;
    }
    EXPECT_EQ(160 * 120, window->pixels().count(kRed, RECT{0, 0, 800, 600}));
}

// The first glide over a large picture moves by the clock too: one position per millisecond of pause.
TEST_F(FrameClockWindow, TheGlidePlaysByTheClock) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    v->settings.squeeze = 0;
    v->settings.shrink = 0;
    v->settings.autoscroll = 1;
    show({big}, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ASSERT_TRUE(playbackRunning(*v));
    EXPECT_EQ(1u, RecordingSeam::copies());
    EXPECT_EQ(300, v->scrollX);  // the scroll position is set at once; only the pixels follow
    EXPECT_TRUE(v->scrollDrawn);
    frame(20);
    EXPECT_EQ(21u, RecordingSeam::copies());
    EXPECT_EQ(7 * 21, seamCalls.back().isPause ? seamCalls[seamCalls.size() - 2].sx : seamCalls.back().sx);
    playOut(1000);
    EXPECT_EQ(43u, RecordingSeam::copies());
    EXPECT_EQ(43u, RecordingSeam::pauses());
    test::ClientPixels p = window->pixels();
    EXPECT_EQ(kRed, p.pixelAt(198, 148));
    EXPECT_EQ(kWhite, p.pixelAt(202, 152));

    // A scroll command during a glide first puts the glide's end in place, then scrolls from there.
    show({big}, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ASSERT_TRUE(playbackRunning(*v));
    window->command(CMD_SCROLL_LEFT);
    EXPECT_FALSE(playbackRunning(*v));
    EXPECT_EQ(200, v->scrollX);
    EXPECT_TRUE(window->pixels().uniform(kRed, RECT{0, 0, 300, 150}));
}

// Exit while a transition plays: the window goes, the settings are written, nothing is left playing.
TEST_F(FrameClockWindow, ExitDuringATransitionLosesNothing) {
    setClient(320, 240);
    startTransition(TransitionDissolve);
    ASSERT_TRUE(playbackRunning(*v));
    v->settings.savesettings = 1;
    v->settings.collagesize = 123;
    window->command(CMD_EXIT);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(nullptr, window->viewer());
    const std::string saved = test::readText(window->settingsPath());
    EXPECT_NE(std::string::npos, saved.find("collagesize=123")) << saved;
    window->pump(50);  // no frame arrives for a window that is gone
}

// A picture changed without a command (as the slide tick or a finished decode changes it) during a
// transition: its paint ends the transition whole first, and the next one starts from that picture.
TEST_F(FrameClockWindow, TheNextPictureStartsFromTheFinishedOne) {
    setClient(320, 240);
    startTransition(TransitionVerticalSlide);
    ASSERT_TRUE(playbackRunning(*v));
    v->enabledTransitions = {TransitionShuttersRight};
    {
        ExhibitLock ex(*v);
        ex->current = 2;
        ex->setCurrentPath(thirdImage.c_str());
    }
    loadPicture(v->picture, thirdImage.c_str());
    bool probed = false;
    bool whole = false;
    seamProbe = [&](const SeamCall& c) {
        // The first column of the shutters: what the screen shows before it.
        if (probed || c.w != 1) return;
        probed = true;
        whole = rgbOf(GetPixel(c.target, 80, 60)) == kRed && rgbOf(GetPixel(c.target, 240, 60)) == kBlue &&
                rgbOf(GetPixel(c.target, 80, 180)) == kGreen && rgbOf(GetPixel(c.target, 240, 180)) == kWhite;
    };
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_TRUE(probed);
    EXPECT_TRUE(whole);
    playOut(1000);
    EXPECT_TRUE(window->pixels().uniform(kCyan, RECT{0, 0, 320, 240}));
}

}  // namespace
