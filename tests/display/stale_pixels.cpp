// Nothing on the main window shows stale pixels: a resized or maximised window is painted whole, with no
// second copy of the picture, no smeared bar; a window that grows for the next picture of a slideshow
// leaves the old picture where it was on the screen for the transition to start from, without its old
// status bar; turning crop off with wrap off shows the picture whole at its place; enlarged pictures
// keep the colour of their edges; and the caption of a collage tile tells the tile's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/layers.h"
#include "display/geometry.h"
#include "display/paint_testkit.h"

namespace {

using namespace painttest;

class StalePixels : public PaintWindow {
protected:
    void TearDown() override {
        if (savedSeam_) drawingSeam() = *savedSeam_;
        seamProbe = nullptr;
        PaintWindow::TearDown();
    }

    // The seam records, and its clock stands still until a test moves it.
    void stopTheClock() {
        if (!savedSeam_) savedSeam_ = std::make_unique<DrawingSeam>(drawingSeam());
        drawingSeam() = DrawingSeam{recordCopy, recordPause, manualClock, recordPart};
        seamCalls.clear();
        manualNow = 1000;
    }
    void playOut() {
        for (int i = 0; i < 1000 && playbackRunning(*v); ++i) {
            manualNow += 1000;
            window->send(WM_TIMER, TIMER_FRAME, 0);
        }
    }

    // The first of `paths` shown in its wrapped window; returns where the client is on the screen.
    POINT showWrapped(const std::vector<std::string>& paths) {
        show(paths, 0);
        relayout(*v);
        window->pump();
        repaint();
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        return origin;
    }
    // From here on a change of picture plays a transition of `kind`, by the stopped clock.
    void playTransitions(int kind) {
        stopTheClock();
        v->settings.transitions = 1;
        v->enabledTransitions = {kind};
    }

    void setOuter(int w, int h) {
        SetWindowPos(hwnd, nullptr, 40, 60, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        window->pump();
    }

    // The drawing area: the client less the status bar.
    RECT area() const {
        RECT c = window->client();
        if (v->statusBarWindow) c.bottom -= v->statusBarHeight;
        return c;
    }

    // The 200 x 100 quadrant picture a.bmp is shown once, centred in the drawing area, and nothing else.
    void expectOnePictureCentred(const char* what) {
        const RECT a = area();
        const int x = (a.right - 200) / 2, y = (a.bottom - 100) / 2;
        test::ClientPixels p = window->pixels();
        EXPECT_TRUE(p.uniform(kRed, RECT{x, y, x + 100, y + 50})) << what;
        EXPECT_TRUE(p.uniform(kWhite, RECT{x + 100, y + 50, x + 200, y + 100})) << what;
        EXPECT_EQ(100 * 50, p.count(kRed, a)) << what << ": a second copy";
        EXPECT_EQ(100 * 50, p.count(kBlue, a)) << what;
        EXPECT_EQ(a.right * a.bottom - 200 * 100, p.count(kBlack, a)) << what << ": stale pixels beside the picture";
    }

private:
    std::unique_ptr<DrawingSeam> savedSeam_;
};

TEST_F(StalePixels, AResizedOrMaximisedWindowIsPaintedWhole) {
    struct Case {
        const char* what;
        bool statusBarWindow;
        bool overlap;
    };
    const Case cases[] = {{"overlap on", false, true}, {"overlap off", false, false},
                          {"status bar, overlap on", true, true}};
    for (const Case& c : cases) {
        v->settings.overlap = c.overlap ? 1 : 0;
        if (c.statusBarWindow) createStatusBar(*v);
        setClient(300, 200 + (c.statusBarWindow ? v->statusBarHeight : 0));
        show({dir.path("a.bmp")}, 0);
        repaint();
        expectOnePictureCentred(c.what);

        const RECT r = window->rect();
        setOuter(r.right - r.left + 240, r.bottom - r.top + 180);  // grown, as by the size grip
        UpdateWindow(hwnd);
        expectOnePictureCentred(c.what);

        setOuter(r.right - r.left + 60, r.bottom - r.top + 10);  // shrunk again
        UpdateWindow(hwnd);
        expectOnePictureCentred(c.what);

        ShowWindow(hwnd, SW_MAXIMIZE);
        window->pump();
        UpdateWindow(hwnd);
        expectOnePictureCentred(c.what);
        ShowWindow(hwnd, SW_RESTORE);
        window->pump();
        UpdateWindow(hwnd);
        expectOnePictureCentred(c.what);
        if (c.statusBarWindow) removeStatusBar(*v);
    }
}

// A size change during a transition ends it, and the new size is painted whole.
TEST_F(StalePixels, AResizeDuringATransitionEndsItWhole) {
    setClient(300, 200);
    const std::string cyan = image("cyan.bmp", 200, 100, test::Pattern::solid(kCyan));
    show({cyan, dir.path("a.bmp")}, 0);
    repaint();
    stopTheClock();
    v->settings.transitions = 1;
    v->enabledTransitions = {TransitionDissolve};
    show({cyan, dir.path("a.bmp")}, 1);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ASSERT_TRUE(playbackRunning(*v));
    const RECT r = window->rect();
    setOuter(r.right - r.left + 100, r.bottom - r.top + 100);
    EXPECT_FALSE(playbackRunning(*v));
    UpdateWindow(hwnd);
    expectOnePictureCentred("after the resize");
}

// The slideshow goes from a small picture to a larger one with wrap on: the window grows and moves to
// stay centred. The transition starts from the small picture where it was on the screen, on black, and
// the old status bar is no part of it.
TEST_F(StalePixels, AGrowingWindowKeepsTheOldPictureWhereItWasOnTheScreen) {
    const std::string small = image("small.bmp", 160, 120, test::Pattern::solid(kRed));
    const std::string large = image("large.bmp", 420, 320, test::Pattern::solid(kBlue));
    createStatusBar(*v);
    v->settings.wrap = 1;
    v->settings.autocenter = 1;
    v->settings.overlap = 1;
    const POINT before = showWrapped({small, large});
    ASSERT_EQ(160, area().right);
    ASSERT_EQ(120, area().bottom);
    ASSERT_TRUE(window->pixels().uniform(kRed, area()));
    playTransitions(TransitionShuttersRight);
    window->command(CMD_NEXT);
    UpdateWindow(hwnd);
    ASSERT_TRUE(playbackRunning(*v));
    ASSERT_EQ(420, area().right);
    ASSERT_EQ(320, area().bottom);
    POINT after = {0, 0};
    ClientToScreen(hwnd, &after);
    ASSERT_TRUE(before.x != after.x || before.y != after.y) << "the window did not move";

    // Where the small picture was on the screen, in the grown window.
    const int ox = before.x - after.x, oy = before.y - after.y;
    const RECT old{ox, oy, ox + 160, oy + 120};
    test::ClientPixels p = window->pixels();
    int revealed = 0;  // the columns the first pass has already copied
    for (const SeamCall& c : seamCalls)
        if (!c.isPause && c.x >= old.left && c.x < old.right) ++revealed;
    EXPECT_EQ(160 * 120 - revealed * 120, p.count(kRed, old));
    EXPECT_EQ(p.count(kRed, area()), p.count(kRed, old)) << "a copy of the old picture elsewhere";
    EXPECT_EQ(area().right * area().bottom, p.count(kRed, area()) + p.count(kBlue, area()) + p.count(kBlack, area()))
        << "something other than the old picture, the new one and black: the old status bar?";

    playOut();
    EXPECT_TRUE(window->pixels().uniform(kBlue, area()));
    removeStatusBar(*v);
}

// Every frame of a transition over a window that grows (and moves, to stay centred) for the next picture
// of a slideshow, from the moment it has grown to the end, with overlap on and off. With overlap on the
// old picture shows nowhere but where it was on the screen; with overlap off it shows nowhere at all:
// the transition starts from black. The old status bar shows inside the drawing area in no frame.
// (The pictures are red and blue: a pixel with green in it is the old bar, one with red outside the old
// place is the old picture moved.)
TEST_F(StalePixels, EveryFrameOverAGrowingWindowShowsTheOldPictureOnlyWhereItWas) {
    const std::string small = image("small.bmp", 160, 120, test::Pattern::solid(kRed));
    const std::string large = image("large.bmp", 420, 320, test::Pattern::solid(kBlue));
    createStatusBar(*v);
    v->settings.wrap = 1;
    v->settings.autocenter = 1;

    struct Frame {
        std::string when;
        test::ClientPixels pixels;
    };
    static std::vector<Frame>* frames = nullptr;
    static HWND watched = nullptr;
    std::vector<Frame> taken;
    auto take = [&](const std::string& when) { taken.push_back(Frame{when, window->pixels()}); };
    // The screen as each paint of the window begins, however the paint arrives.
    struct PaintHooks {
        static LRESULT CALLBACK sent(int code, WPARAM w, LPARAM l) {
            const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
            if (code == HC_ACTION && frames && m->hwnd == watched && m->message == WM_PAINT)
                frames->push_back(Frame{"as the paint begins", test::captureClient(watched)});
            return CallNextHookEx(nullptr, code, w, l);
        }
        static LRESULT CALLBACK fetched(int code, WPARAM w, LPARAM l) {
            const auto* m = reinterpret_cast<const MSG*>(l);
            if (code == HC_ACTION && w == PM_REMOVE && frames && m->hwnd == watched && m->message == WM_PAINT)
                frames->push_back(Frame{"as the paint begins", test::captureClient(watched)});
            return CallNextHookEx(nullptr, code, w, l);
        }
    };

    struct Case {
        const char* what;
        bool overlap;
        int kind;
    };
    const Case cases[] = {{"overlap on, shutters", true, TransitionShuttersRight},
                          {"overlap off, shutters", false, TransitionShuttersRight},
                          {"overlap on, crossfade", true, TransitionCrossfade},
                          {"overlap off, crossfade", false, TransitionCrossfade},
                          {"overlap off, wipe", false, TransitionWipeDownUp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v->settings.transitions = 0;
        v->settings.overlap = c.overlap ? 1 : 0;
        const POINT before = showWrapped({small, large});
        ASSERT_EQ(160, area().right);
        ASSERT_TRUE(window->pixels().uniform(kRed, area()));
        playTransitions(c.kind);
        taken.clear();
        seamProbe = [&](const SeamCall&) { take("before a copy"); };
        frames = &taken;
        watched = hwnd;
        HHOOK sentHook = SetWindowsHookExA(WH_CALLWNDPROC, PaintHooks::sent, nullptr, GetCurrentThreadId());
        HHOOK fetchedHook = SetWindowsHookExA(WH_GETMESSAGE, PaintHooks::fetched, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(sentHook && fetchedHook);
        window->command(CMD_NEXT);
        UpdateWindow(hwnd);
        for (int i = 0; i < 1000 && playbackRunning(*v); ++i) {
            manualNow += 40;
            window->send(WM_TIMER, TIMER_FRAME, 0);
            take("after a frame");
        }
        UnhookWindowsHookEx(sentHook);
        UnhookWindowsHookEx(fetchedHook);
        frames = nullptr;
        seamProbe = nullptr;
        take("at the end");

        ASSERT_EQ(420, area().right);
        ASSERT_EQ(320, area().bottom);
        POINT after = {0, 0};
        ClientToScreen(hwnd, &after);
        ASSERT_TRUE(before.x != after.x || before.y != after.y) << "the window did not move";
        const RECT old{before.x - after.x, before.y - after.y, before.x - after.x + 160, before.y - after.y + 120};
        ASSERT_GE(taken.size(), 3u);
        EXPECT_EQ("as the paint begins", taken.front().when) << "no paint seen";

        // Each fault is told once, at the first frame that shows it, with the number of frames that do.
        const RECT a = area();
        struct Fault {
            const char* what;
            int frames = 0;
            std::size_t first = 0;
        } bar{"the old status bar"}, moved{"the old picture away from its place"},
            shown{"the old picture with overlap off"};
        auto note = [&](Fault& fault, bool seen, std::size_t f) {
            if (seen && fault.frames++ == 0) fault.first = f;
        };
        for (std::size_t f = 0; f < taken.size(); ++f) {
            const test::ClientPixels& p = taken[f].pixels;
            int oldMoved = 0, oldShown = 0, barPixels = 0;
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) {
                    const uint32_t rgb = p.pixelAt(x, y);
                    const bool red = (rgb >> 16) != 0, green = ((rgb >> 8) & 255) != 0;
                    if (green) ++barPixels;
                    if (red && !green) ++(PtInRect(&old, POINT{x, y}) ? oldShown : oldMoved);
                }
            note(bar, barPixels > 0, f);
            note(moved, oldMoved > 0, f);
            note(shown, !c.overlap && oldShown > 0, f);
        }
        for (const Fault* fault : {&bar, &moved, &shown})
            EXPECT_EQ(0, fault->frames) << fault->what << " in " << fault->frames << " of " << taken.size()
                                        << " frames, first in frame " << fault->first << " ("
                                        << taken[fault->first].when << ")";
        EXPECT_TRUE(taken.back().pixels.uniform(kBlue, a));
    }
    removeStatusBar(*v);
}

// Crop on, then off again, with wrap off: the frame comes back and the picture is drawn whole at its
// place in the smaller client, with nothing of the cropped window beside it.
TEST_F(StalePixels, TurningCropOffShowsThePictureWholeAtItsPlace) {
    setClient(300, 200);
    v->settings.wrap = 0;
    v->settings.overlap = 1;
    show({dir.path("a.bmp")}, 0);
    repaint();
    window->command(CMD_CROP);
    ASSERT_TRUE(v->settings.crop);
    window->pump();
    UpdateWindow(hwnd);
    window->command(CMD_CROP);
    ASSERT_FALSE(v->settings.crop);
    window->pump();
    UpdateWindow(hwnd);
    expectOnePictureCentred("crop off");
}

// Enlarged pictures keep the colour of their edges: nothing outside the picture is sampled into them.
TEST_F(StalePixels, EnlargedPicturesKeepTheirEdgeColours) {
    constexpr uint32_t kTeal = 0x008081;
    struct Case {
        const char* what;
        int w, h;
        bool stretch;
        uint32_t zoom;
    };
    const Case cases[] = {{"stretch 40 x 30", 40, 30, true, 0}, {"170% of 100 x 80", 100, 80, false, 170},
                          {"stretch 7 x 5", 7, 5, true, 0}};
    setClient(400, 300);
    for (const Case& c : cases) {
        const std::string path = image((std::string("teal") + std::to_string(c.w) + ".bmp").c_str(), c.w, c.h,
                                       test::Pattern::solid(kTeal));
        v->settings.stretch = c.stretch ? 1 : 0;
        show({path}, 0);
        if (c.zoom) {
            v->zoomNow = c.zoom;
            v->zoomManual = 1;
        }
        repaint();
        const RECT shown{v->picture.x, v->picture.y, v->picture.x + v->picture.width, v->picture.y + v->picture.height};
        ASSERT_GT(v->picture.width, c.w) << c.what;
        test::ClientPixels p = window->pixels();
        EXPECT_TRUE(p.uniform(kTeal, RECT{shown.right - 1, shown.top, shown.right, shown.bottom}, 2))
            << c.what << ": last column " << std::hex << p.pixelAt(shown.right - 1, (shown.top + shown.bottom) / 2);
        EXPECT_TRUE(p.uniform(kTeal, RECT{shown.left, shown.bottom - 1, shown.right, shown.bottom}, 2))
            << c.what << ": last row " << std::hex << p.pixelAt((shown.left + shown.right) / 2, shown.bottom - 1);
        EXPECT_TRUE(p.uniform(kTeal, shown, 2)) << c.what;
    }
}

// A collage tile's caption tells the tile's size; the last normal paint's zoom is not carried over.
TEST_F(StalePixels, ACollageCaptionTellsTheTilesSize) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 800, 600, test::Pattern::solid(kGreen));
    const std::string small = image("small.bmp", 100, 100, test::Pattern::solid(kCyan));
    show({big, small}, 0);
    repaint();
    EXPECT_EQ("big - Ostrel Vimora (Zoom: 400 x 300)", window->caption());

    v->settings.collage = 1;
    v->settings.collagesize = 250;
    resetCanvas(*v);
    show({big, small}, 1);
    repaint();
    EXPECT_EQ("small - Ostrel Vimora", window->caption()) << "a tile at its own size";
    show({big, small}, 0);
    repaint();
    const Size tile = fitSize(NaturalSize{800, 600}, Rect{0, 0, 250, 250}, 0, true, false, false);
    EXPECT_EQ("big - Ostrel Vimora (Zoom: " + std::to_string(tile.width) + " x " + std::to_string(tile.height) + ")",
              window->caption());
}

}  // namespace
