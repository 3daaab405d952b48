// Moving the window only when it is not already where it is asked to be: any difference of place or
// size still moves it, a window already there gets no round of position messages, and a minimised
// window, whose reported rectangle is not the one it returns to, is always moved.
#include <gtest/gtest.h>

#include <windows.h>

#include "control/layers.h"
#include "support/harness.h"

namespace {

int positionRequests = 0;

LRESULT CALLBACK countingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_WINDOWPOSCHANGING) ++positionRequests;
    return DefWindowProcA(w, m, wp, lp);
}

class MoveUnlessThere : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = countingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VimoraMoveTestWindow";
        RegisterClassA(&wc);  // a second registration fails harmlessly
        window = CreateWindowExA(0, wc.lpszClassName, "move", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 300, 200,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        test::pumpMessages(0);
    }
    void TearDown() override { DestroyWindow(window); }

    HWND window = nullptr;
};

TEST_F(MoveUnlessThere, MovesOnAnyDifferenceAndNotOtherwise) {
    struct Case {
        const char* what;
        int x, y, w, h;
        bool moves;
    };
    const Case cases[] = {
        {"already there", 100, 80, 300, 200, false}, {"left", 101, 80, 300, 200, true},
        {"up", 100, 70, 300, 200, true},             {"wider", 100, 80, 310, 200, true},
        {"shorter", 100, 80, 300, 190, true},        {"all of it", 40, 30, 200, 150, true},
    };
    for (const Case& c : cases) {
        MoveWindow(window, 100, 80, 300, 200, TRUE);
        positionRequests = 0;
        moveWindowUnlessThere(window, c.x, c.y, c.w, c.h);
        const RECT r = test::windowRect(window);
        EXPECT_EQ(c.x, r.left) << c.what;
        EXPECT_EQ(c.y, r.top) << c.what;
        EXPECT_EQ(c.w, r.right - r.left) << c.what;
        EXPECT_EQ(c.h, r.bottom - r.top) << c.what;
        EXPECT_EQ(c.moves, positionRequests > 0) << c.what;
    }
}

TEST_F(MoveUnlessThere, AMinimisedWindowIsMovedEvenToTheRectangleItReports) {
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    const RECT iconic = test::windowRect(window);
    positionRequests = 0;
    moveWindowUnlessThere(window, iconic.left, iconic.top, iconic.right - iconic.left, iconic.bottom - iconic.top);
    EXPECT_GT(positionRequests, 0);
    moveWindowUnlessThere(nullptr, 0, 0, 10, 10);  // no window: nothing happens
}

}  // namespace
