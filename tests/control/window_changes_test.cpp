// Every change of the window's size, state or visibility lays out and repaints the status bar and the
// whole client: after a resize by the frame, maximise and restore, Decorate, Tray Icon, the layers and
// F5, the bar spans the client's bottom edge and the screen shows what the bar paints itself, and the
// picture is drawn once at its place above it. A wrap while maximised keeps the window maximised and
// lays the picture out for that size; the restore wraps the window around the picture on show.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control/layers.h"
#include "desktop/desktop_testkit.h"
#include "display/paint_testkit.h"

namespace {

using namespace painttest;

class WindowChanges : public PaintWindow {
protected:
    void SetUp() override {
        PaintWindow::SetUp();
        if (HasFatalFailure()) return;
        v->settings.showStatusBar = 1;
        createStatusBar(*v);
        ASSERT_TRUE(v->statusBarWindow);
        setClient(360, 240 + v->statusBarHeight);
        show({dir.path("a.bmp")}, 0);
        repaint();
    }
    void TearDown() override {
        if (v && IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        PaintWindow::TearDown();
    }

    // What the screen shows once the window has answered everything that is queued.
    void settleScreen() {
        window->pump(30);
        UpdateWindow(hwnd);
        window->pump(30);
        settle();
    }

    // The drawing area: the client less the status bar.
    RECT area() const {
        RECT c = window->client();
        if (v->statusBarWindow) c.bottom -= v->statusBarHeight;
        return c;
    }

    // The bar lies along the whole bottom edge of the client, and the screen shows there exactly what
    // the bar paints when asked to; above it the picture is drawn once, fitted and centred, on black.
    void expectWhole(const std::string& what) {
        SCOPED_TRACE(what);
        HWND bar = v->statusBarWindow;
        ASSERT_TRUE(bar);
        ASSERT_TRUE(IsWindowVisible(hwnd));
        const RECT c = window->client();
        RECT b = {};
        GetWindowRect(bar, &b);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&b), 2);
        EXPECT_EQ(0, b.left);
        EXPECT_EQ(c.right, b.right);
        EXPECT_EQ(c.bottom, b.bottom);
        EXPECT_EQ(v->statusBarHeight, b.bottom - b.top);

        const test::ClientPixels screen = window->pixels();
        const test::ClientPixels own = test::captureClient(bar, true);
        ASSERT_FALSE(own.empty());
        int differ = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (screen.pixelAt(b.left + x, b.top + y) != own.pixelAt(x, y)) {
                    if (differ++ == 0) firstX = x, firstY = y;
                }
        EXPECT_EQ(0, differ) << "the bar's strip is not what the bar paints; first at (" << firstX << ", " << firstY
                             << "): screen " << std::hex << screen.pixelAt(b.left + firstX, b.top + firstY)
                             << ", bar " << own.pixelAt(firstX, firstY);

        // The picture at its own size (the fixture's are smaller than any drawing area here), centred.
        const RECT a = area();
        ASSERT_TRUE(a.right >= shownW && a.bottom >= shownH) << "a drawing area smaller than the picture";
        const int x = (a.right - shownW) / 2, y = (a.bottom - shownH) / 2;
        const int firstQuadrant = shownColour == kRed ? (shownW / 2) * (shownH / 2) : shownW * shownH;
        EXPECT_TRUE(screen.uniform(shownColour, RECT{x, y, x + shownW / 2, y + shownH / 2}));
        EXPECT_EQ(firstQuadrant, screen.count(shownColour, a)) << "a second copy of the picture, or a part of it";
        EXPECT_EQ(a.right * a.bottom - shownW * shownH, screen.count(kBlack, a)) << "stale pixels beside the picture";
    }

    // F5 shows the picture again: nothing of that may undo the last change either.
    void expectWholeWithF5(const std::string& what) {
        settleScreen();
        expectWhole(what);
        window->command(CMD_CURRENT);
        settleScreen();
        expectWhole(what + ", then F5");
    }

    // What is on show: the 200 x 100 quadrants (red first) or a solid picture.
    int shownW = 200, shownH = 100;
    uint32_t shownColour = kRed;

    void setOuter(int w, int h) {
        RECT r = window->rect();
        SetWindowPos(hwnd, nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

TEST_F(WindowChanges, EverySizeStateAndVisibilityChangeRepaintsTheBarAndTheClient) {
    expectWholeWithF5("at the start");
    const RECT r = window->rect();
    const int w = r.right - r.left, h = r.bottom - r.top;

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"grown by the frame", [&] { setOuter(w + 260, h + 140); }},
        {"shrunk by the frame", [&] { setOuter(w - 40, h - 10); }},
        {"grown in small steps, as by the size grip",
         [&] {
             for (int i = 1; i <= 6; ++i) {
                 setOuter(w + 17 * i, h + 9 * i);
                 window->pump();
             }
         }},
        {"back to its size", [&] { setOuter(w, h); }},
        {"maximised", [&] { ShowWindow(hwnd, SW_MAXIMIZE); }},
        {"restored", [&] { ShowWindow(hwnd, SW_RESTORE); }},
        {"decorated (Alt+D)", [&] { window->command(CMD_DECORATE); }},
        {"undecorated (Alt+D)", [&] { window->command(CMD_DECORATE); }},
        {"tray icon on (Alt+I)", [&] { window->command(CMD_TRAY_ICON); }},
        {"tray icon off (Alt+I)", [&] { window->command(CMD_TRAY_ICON); }},
        {"hidden and shown", [&] {
             toggleShown(*v);
             window->pump(30);
             toggleShown(*v);
         }},
        {"fullscreen and back", [&] {
             window->command(CMD_LAYER_FULLSCREEN);
             window->pump(30);
             window->command(CMD_LAYER_NORMAL);
         }},
    };
    for (const Step& s : steps) {
        s.change();
        expectWholeWithF5(s.what);
    }
}

// Page Down while maximised with wrap on: the window stays maximised and the next picture is laid
// out for that size; restored, the window wraps around the picture on show.
TEST_F(WindowChanges, AWrapWhileMaximisedLaysOutForTheMaximisedSize) {
    const std::string green = image("green.bmp", 300, 150, test::Pattern::solid(kGreen));
    show({dir.path("a.bmp"), green}, 0);
    v->settings.wrap = 1;
    relayout(*v);
    settleScreen();
    expectWhole("wrapped");
    ShowWindow(hwnd, SW_MAXIMIZE);
    settleScreen();
    const RECT maximised = window->rect();
    expectWhole("maximised");

    window->command(CMD_NEXT);
    shownW = 300, shownH = 150, shownColour = kGreen;
    EXPECT_TRUE(IsZoomed(hwnd));
    const RECT after = window->rect();
    EXPECT_TRUE(EqualRect(&maximised, &after)) << "the wrap moved the maximised window";
    expectWholeWithF5("the next picture while maximised");

    ShowWindow(hwnd, SW_RESTORE);
    settleScreen();
    EXPECT_EQ(300, area().right) << "the restored window is not wrapped around the picture on show";
    EXPECT_EQ(150, area().bottom);
    expectWholeWithF5("restored");
}

// The Wallpaper layer hides the window; back in Normal it is shown again with its bar.
TEST_F(WindowChanges, BackFromTheWallpaperTheBarAndTheClientArePainted) {
    desktoptest::DesktopValues saved;
    window->command(CMD_LAYER_WALLPAPER);
    ASSERT_FALSE(IsWindowVisible(hwnd));
    window->command(CMD_LAYER_NORMAL);
    expectWholeWithF5("wallpaper, then normal");
}

}  // namespace
