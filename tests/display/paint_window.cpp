// The paint, the scroll glide, collage tiles, the mouse and the transitions on the real main window.
// The drawing seam records every partial copy and pause; its clock runs twenty times as fast, and each
// paint is followed by pumping messages until the frame clock has played what it started.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/paint_testkit.h"
#include "picture_testkit.h"

namespace {

using namespace painttest;

// The surface kept for scrolling holds the 200 x 100 test picture alone, its quadrants in place.
void expectPictureSurface(const Viewer& v) {
    // The four corner pixels, with 199 and 99 as the last column and row, pin the picture's edges:
    // shifted by a single pixel, the picture would leave at least one corner with a colour that is
    // not its own.
    EXPECT_EQ(200, v.imageSurface.width());
    EXPECT_EQ(100, v.imageSurface.height());
    EXPECT_EQ(kRed, rgbOf(GetPixel(v.imageSurface.dc(), 0, 0)));
    EXPECT_EQ(kBlue, rgbOf(GetPixel(v.imageSurface.dc(), 199, 0)));
    EXPECT_EQ(kGreen, rgbOf(GetPixel(v.imageSurface.dc(), 0, 99)));
    EXPECT_EQ(kWhite, rgbOf(GetPixel(v.imageSurface.dc(), 199, 99)));
}

TEST_F(PaintWindow, AnEmptyExhibitPaintsBlackUnderTheProductTitle) {
    setClient(300, 200);
    {
        // The lock is held for the clear alone: the block ends, and with it the lock, before the
        // window is repainted.
        ExhibitLock ex(*v);
        ex->clear();
    }
    // A foreign title and a yellow client make sure that both the caption and the black below come
    // from this paint and are not left over from an earlier one.
    SetWindowTextA(hwnd, "something else");
    smear(kYellow);
    repaint();
    EXPECT_EQ("Ostrel Vimora", window->caption());
    EXPECT_TRUE(window->pixels().uniform(kBlack, RECT{0, 0, 300, 200}));
}

TEST_F(PaintWindow, PaintsThePictureAtItsPlaceOnBlackAndKeepsItPictureSized) {
    setClient(400, 300);
    std::string a = dir.path("a.bmp");
    show({a}, 0);
    // No image has this index, so the 0 expected further down can only have been written by the
    // paint.
    v->paintedIndex = 99999;
    smear(kYellow);
    repaint();
    test::ClientPixels p = window->pixels();
    // 200 x 100 centred in 400 x 300: at (100, 100).
    EXPECT_EQ(kRed, p.pixelAt(150, 125));
    EXPECT_EQ(kBlue, p.pixelAt(250, 125));
    EXPECT_EQ(kGreen, p.pixelAt(150, 175));
    EXPECT_EQ(kWhite, p.pixelAt(250, 175));
    // A RECT leaves out its right and bottom edge, so these four areas stop one pixel short of the
    // picture: it covers rows 100 to 199, and the checks take rows 0 to 98 and 201 to 299. The
    // yellow count below covers that gap as well.
    EXPECT_TRUE(p.uniform(kBlack, RECT{0, 0, 400, 99}));
    EXPECT_TRUE(p.uniform(kBlack, RECT{0, 201, 400, 300}));
    EXPECT_TRUE(p.uniform(kBlack, RECT{0, 0, 99, 300}));
    EXPECT_TRUE(p.uniform(kBlack, RECT{301, 0, 400, 300}));
    EXPECT_EQ(0, p.count(kYellow, RECT{0, 0, 400, 300}));
    EXPECT_EQ(0, v->paintedIndex);
    EXPECT_EQ(100u, v->zoomNow);
    expectPictureSurface(*v);  // the picture alone, for scrolling
}

TEST_F(PaintWindow, APictureFillingTheClientIsKeptForScrollingWithoutACopy) {
    setClient(200, 100);
    show({dir.path("a.bmp")}, 0);
    // The first paint of the picture, then one more: each composes on a canvas of its own.
    for (int paint = 0; paint < 2; ++paint) {
        // Set back in each round, so that the second paint also meets an image that differs from
        // the one painted last.
        v->paintedIndex = 99999;
        smear(kYellow);
        repaint();
        test::ClientPixels p = window->pixels();
        EXPECT_EQ(kRed, p.pixelAt(50, 25));
        EXPECT_EQ(kWhite, p.pixelAt(150, 75));
        EXPECT_EQ(0, p.count(kYellow, RECT{0, 0, 200, 100}));
        // Checked after each round: what the second paint keeps must be as complete as what the
        // first one kept.
        expectPictureSurface(*v);
    }
}

TEST_F(PaintWindow, TheStatusBarTakesItsHeightOffTheDrawingArea) {
    setClient(400, 300);
    createStatusBar(*v);
    ASSERT_NE(nullptr, v->statusBarWindow);
    ASSERT_GT(v->statusBarHeight, 0);
    // The bar's height depends on the system, so the expected values are worked out from it: a bar
    // of 20 leaves 280 rows, and the picture of 100 rows starts at (280 - 100) / 2 = 90 instead of
    // 100.
    const int ch = 300 - v->statusBarHeight;
    EXPECT_EQ(400, clientWidth(*v));
    EXPECT_EQ(ch, clientHeight(*v));
    show({dir.path("a.bmp")}, 0);
    repaint();
    EXPECT_EQ((ch - 100) / 2, v->picture.y);
    test::ClientPixels p = window->pixels();
    // Two rows inside and two rows outside the top edge, then the third row from the bottom:
    // together they show the picture whole and in its place above the bar.
    EXPECT_EQ(kRed, p.pixelAt(150, v->picture.y + 2));
    EXPECT_EQ(kBlack, p.pixelAt(150, v->picture.y - 2));
    EXPECT_EQ(kWhite, p.pixelAt(250, v->picture.y + 97));
    removeStatusBar(*v);
}

TEST_F(PaintWindow, ATransitionRunsForAChangedImageAndARepaintCopiesPlainly) {
    setClient(400, 300);
    std::string a = dir.path("a.bmp");
    std::string b = image("b.bmp", 400, 300, test::Pattern::solid(kCyan));
    show({a, b}, 1);
    v->settings.transitions = 1;
    v->enabledTransitions = {TransitionShuttersRight};
    // The current image is 1, so 0 makes it count as changed without image 0 having to be painted
    // first.
    v->paintedIndex = 0;
    // Created after the preparations, so that the counts below hold nothing but the calls of the
    // paint under test.
    RecordingSeam seam;
    repaint();
    EXPECT_EQ(400u, RecordingSeam::copies());  // every column once
    EXPECT_GE(RecordingSeam::pauses(), 9u);    // n = 400 / s + 5 passes
    EXPECT_TRUE(window->pixels().uniform(kCyan, RECT{0, 0, 400, 300}));
    EXPECT_EQ(1, v->paintedIndex);

    // The same recorder goes on, so its list is emptied by hand. The paint has set paintedIndex to
    // the current image, and that is why the next one has no change to animate.
    seamCalls.clear();
    repaint();  // uncovered, same image
    EXPECT_TRUE(seamCalls.empty());
    EXPECT_TRUE(window->pixels().uniform(kCyan, RECT{0, 0, 400, 300}));

    // No kinds enabled: the new image is copied at once.
    v->enabledTransitions.clear();
    // The transitions setting is still 1 here and the image does change, from 1 back to 0: the
    // empty list of kinds alone keeps the seam unused.
    show({a, b}, 0);
    repaint();
    EXPECT_TRUE(seamCalls.empty());
    EXPECT_EQ(kRed, window->pixels().pixelAt(150, 125));
}

// Every kind ends with the whole new picture, over the old one with overlap on and over black
// with it off (the erase happens before the transition starts).
TEST_F(PaintWindow, EveryKindEndsWithTheWholeNewPicture) {
    setClient(320, 240);
    const std::string oldImage = image("old.bmp", 320, 240, test::Pattern::solid(kMagenta));
    const std::string newImage =
        image("new.bmp", 320, 240, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    const RECT area{0, 0, 320, 240};
    RecordingSeam seam;
    for (int overlap = 1; overlap >= 0; --overlap) {
        for (int kind = 0; kind < kTransitionKinds; ++kind) {
            v->settings.overlap = static_cast<uint8_t>(overlap);
            // Transitions are off while the old picture is put up, so every round starts from a
            // plain magenta window, whatever the kind before it left there.
            v->settings.transitions = 0;
            show({oldImage, newImage}, 0);
            repaint();
            ASSERT_TRUE(window->pixels().uniform(kMagenta, area)) << kind;

            v->settings.transitions = 1;
            v->enabledTransitions = {kind};
            show({oldImage, newImage}, 1);
            // Equal to neither of the two colours expected below, so a kind that never reaches the
            // seam fails the check instead of passing by chance.
            uint32_t before = 0xFFFFFFFF;
            bool probed = false;
            seamCalls.clear();
            seamProbe = [&](const SeamCall& c) {
                // Only the first recorded call is looked at: the centre of the target must then
                // still show what the new picture is going to be laid over.
                if (!probed) before = rgbOf(GetPixel(c.target, 160, 120));
                probed = true;
            };
            repaint();
            // The probe refers to before and probed, which end with this round, so it is taken out
            // before they go.
            seamProbe = nullptr;
            EXPECT_EQ(overlap ? kMagenta : kBlack, before) << "kind " << kind << " overlap " << overlap;
            test::ClientPixels p = window->pixels();
            // The four half-open quadrants meet at (160, 120) without gap or overlap, so together
            // they check every pixel of the client.
            EXPECT_TRUE(p.uniform(kRed, RECT{0, 0, 160, 120})) << "kind " << kind << " overlap " << overlap;
            EXPECT_TRUE(p.uniform(kBlue, RECT{160, 0, 320, 120})) << "kind " << kind;
            EXPECT_TRUE(p.uniform(kGreen, RECT{0, 120, 160, 240})) << "kind " << kind;
            EXPECT_TRUE(p.uniform(kWhite, RECT{160, 120, 320, 240})) << "kind " << kind;
        }
    }
}

TEST_F(PaintWindow, TheCrossfadesMiddleFrameMixesOldAndNew) {
    setClient(200, 160);
    const std::string oldImage = image("old.bmp", 200, 160, test::Pattern::solid(kRed));
    const std::string newImage = image("new.bmp", 200, 160, test::Pattern::solid(kBlue));
    show({oldImage, newImage}, 0);
    repaint();
    v->settings.transitions = 1;
    v->enabledTransitions = {TransitionCrossfade};
    show({oldImage, newImage}, 1);
    RecordingSeam seam;
    std::vector<uint32_t> frames;
    // The source of a copy holds the finished mix, so its centre pixel is the colour of that
    // frame. The size test lets only copies of the whole client through and keeps the pauses out
    // of the list.
    seamProbe = [&](const SeamCall& c) {
        if (c.w == 200 && c.h == 160) frames.push_back(rgbOf(GetPixel(c.source, 100, 80)));
    };
    repaint();
    // An assertion that stops the test, since frames[4], [8] and [9] are read below. There is one
    // pause fewer than there are copies: the last copy, the picture itself, is not followed by
    // one.
    ASSERT_EQ(10u, frames.size());  // nine frames and the picture
    EXPECT_EQ(9u, RecordingSeam::pauses());
    for (const SeamCall& c : seamCalls)
        if (c.isPause) {
            EXPECT_EQ(70, c.ms);
        }
    // Frame 5 has the old red at 120 / 255 over the new blue.
    const uint32_t middle = frames[4];
    // With pure red over pure blue the red channel is the weight of the old picture and the blue
    // one the rest: 120 + 135 = 255. The first, fifth and ninth frame lie on a straight line, 200,
    // 120 and 40, so the old picture loses 20 a frame. The margin of 3 leaves room for rounding.
    EXPECT_NEAR(120, int((middle >> 16) & 255), 3);
    EXPECT_NEAR(135, int(middle & 255), 3);
    EXPECT_NEAR(200, int((frames[0] >> 16) & 255), 3);
    EXPECT_NEAR(40, int((frames[8] >> 16) & 255), 3);
    EXPECT_EQ(kBlue, frames[9]);
    EXPECT_TRUE(window->pixels().uniform(kBlue, RECT{0, 0, 200, 160}));
}

TEST_F(PaintWindow, ACrossfadeWithTheWindowPartlyOffTheScreenStillEndsWithTheNewPicture) {
    setClient(300, 200);
    const std::string oldImage = image("old.bmp", 300, 200, test::Pattern::solid(kRed));
    const std::string newImage = image("new.bmp", 300, 200, test::Pattern::solid(kBlue));
    show({oldImage, newImage}, 0);
    repaint();
    RECT r = window->rect();
    // The window keeps its size and only its corner moves, so that the left and top part of the
    // client lie outside the screen when the crossfade starts.
    SetWindowPos(hwnd, nullptr, -150, -40, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    window->pump();
    v->settings.transitions = 1;
    v->enabledTransitions = {TransitionCrossfade};
    show({oldImage, newImage}, 1);
    RecordingSeam seam;
    repaint();
    // As many copies as for a window wholly on the screen: nine mixed frames and the picture.
    EXPECT_EQ(10u, RecordingSeam::copies());
    POINT origin = {0, 0};
    // A negative origin is the part cut off. With the client at x = -142 on the screen, its first
    // 142 columns cannot be seen and the visible area starts at client column 142.
    ClientToScreen(hwnd, &origin);
    test::ClientPixels p = window->pixels();
    // What is on the screen of the client: all of it blue.
    RECT visible{origin.x < 0 ? -origin.x : 0, origin.y < 0 ? -origin.y : 0, 300, 200};
    EXPECT_TRUE(p.uniform(kBlue, visible));
}

TEST_F(PaintWindow, ALargePictureGlidesFromTheTopLeftToItsCentre) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    // Neither setting may fit the picture to the window, or it would have no overflow and nothing
    // to glide over.
    v->settings.squeeze = 0;
    v->settings.shrink = 0;
    v->settings.autoscroll = 1;
    show({big}, 0);
    RecordingSeam seam;
    repaint();
    // Overflow 600 x 200: steps 600 / 100 + 1 = 7 and 200 / 100 + 1 = 3 until (300, 100).
    ASSERT_EQ(43u, RecordingSeam::copies());  // 42 x 7 = 294 < 300
    // The horizontal way decides the number of steps: the 43rd would reach 301 and is held at 300.
    // The vertical one is done earlier, since 34 x 3 = 102 is held at 100, and stays there for the
    // remaining steps.
    EXPECT_EQ(43u, RecordingSeam::pauses());
    EXPECT_EQ(7, seamCalls[0].sx);
    EXPECT_EQ(3, seamCalls[0].sy);
    EXPECT_EQ(400, seamCalls[0].w);
    // Copies and pauses take turns, so the entry after the first copy is its pause.
    EXPECT_EQ(1, seamCalls[1].ms);
    EXPECT_EQ(300, v->scrollX);
    EXPECT_EQ(100, v->scrollY);
    EXPECT_EQ(600, v->overflowX);
    EXPECT_EQ(200, v->overflowY);
    EXPECT_TRUE(v->scrollDrawn);
    // Each step drew the part in view from the picture itself: no surface of the whole picture.
    EXPECT_EQ(nullptr, seamCalls[0].source);
    EXPECT_LE(v->imageSurface.width(), 400);
    EXPECT_LE(v->imageSurface.height(), 300);
    // The centre of the picture (500, 250) is at (200, 150) of the client.
    test::ClientPixels p = window->pixels();
    // Two pixels to each side of the centre: client (198, 148) shows picture point (498, 248),
    // still red, and (202, 152) shows (502, 252), already white. A glide ending three pixels off
    // would fail one of the four.
    EXPECT_EQ(kRed, p.pixelAt(198, 148));
    EXPECT_EQ(kBlue, p.pixelAt(202, 148));
    EXPECT_EQ(kGreen, p.pixelAt(198, 152));
    EXPECT_EQ(kWhite, p.pixelAt(202, 152));

    // Drawn once: a repaint shows the same place without gliding again.
    seamCalls.clear();
    repaint();
    EXPECT_TRUE(seamCalls.empty());
    EXPECT_EQ(kWhite, window->pixels().pixelAt(202, 152));
}

TEST_F(PaintWindow, WithoutAutoscrollALargePictureStaysAtItsTopLeft) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    v->settings.squeeze = 0;
    v->settings.shrink = 0;
    v->settings.autoscroll = 0;
    show({big}, 0);
    RecordingSeam seam;
    repaint();
    EXPECT_TRUE(seamCalls.empty());
    EXPECT_EQ(0, v->scrollX);
    test::ClientPixels p = window->pixels();
    // In view are picture columns 0 to 399 and rows 0 to 299. The blue half begins at column 500
    // and stays out of sight, while the green begins at row 250 and fills the last 50 rows.
    EXPECT_TRUE(p.uniform(kRed, RECT{0, 0, 400, 250}));
    EXPECT_TRUE(p.uniform(kGreen, RECT{0, 250, 400, 300}));
}

TEST_F(PaintWindow, WithSqueezeOnNothingScrolls) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    show({big}, 0);
    repaint();
    // Offsets that would be valid at the natural size, where the overflow is 600 x 200. They are
    // written directly to show that scrollBlit itself takes them back when the picture is fitted.
    v->scrollX = 250;
    v->scrollY = 40;
    scrollBlit(*v);
    EXPECT_EQ(0, v->scrollX);
    EXPECT_EQ(0, v->scrollY);
    // Fitted 400 x 200 at (0, 50): the whole picture is in view.
    test::ClientPixels p = window->pixels();
    EXPECT_EQ(kRed, p.pixelAt(5, 55));
    EXPECT_EQ(kWhite, p.pixelAt(395, 245));
}

TEST_F(PaintWindow, ScrollingClampsToThePictureAndPlacesASmallOneAtItsLayout) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    v->settings.squeeze = 0;
    v->settings.shrink = 0;
    v->settings.autoscroll = 0;
    show({big}, 0);
    repaint();
    // One offset beyond each end: 5000 comes back to 1000 - 400 = 600, the last place at which the
    // picture still fills the client, and -70 comes back to 0.
    v->scrollX = 5000;
    v->scrollY = -70;
    scrollBlit(*v);
    EXPECT_EQ(600, v->scrollX);
    EXPECT_EQ(0, v->scrollY);
    test::ClientPixels p = window->pixels();
    EXPECT_TRUE(p.uniform(kBlue, RECT{0, 0, 400, 250}));  // the top-right corner of the picture

    // A picture smaller than the client: the offset ends at sw - cw and the picture stays put.
    show({dir.path("a.bmp")}, 0);
    repaint();
    v->scrollX = 37;
    v->scrollY = 12;
    scrollBlit(*v);
    // With a small picture the upper limit is negative and wins over the lower limit of 0: 37 and
    // 12 both become -200. The pixels below show that the picture is nevertheless drawn at its
    // layout place (100, 100), not moved by these offsets.
    EXPECT_EQ(200 - 400, v->scrollX);
    EXPECT_EQ(100 - 300, v->scrollY);
    p = window->pixels();
    EXPECT_EQ(kRed, p.pixelAt(150, 125));
    EXPECT_EQ(kWhite, p.pixelAt(250, 175));
}

TEST_F(PaintWindow, DraggingScrollsThePictureFasterWithCtrlAndShift) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    v->settings.squeeze = 0;
    v->settings.shrink = 0;
    v->settings.autoscroll = 0;
    show({big}, 0);
    repaint();
    // Starting away from the corner leaves room to scroll in both directions before a limit is
    // met.
    v->scrollX = 100;
    v->scrollY = 100;
    scrollBlit(*v);

    POINT origin = {200, 150};
    ClientToScreen(hwnd, &origin);
    moveCursorTo(origin.x, origin.y);
    window->send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
    EXPECT_TRUE(v->mouseScrolling);
    // With the mouse captured, the window goes on receiving the moves after the pointer has left
    // its client.
    EXPECT_EQ(hwnd, GetCapture());

    struct Step {
        std::vector<int> keys;
        int dx, dy;
        int expectX, expectY;
    };
    // The expected offsets build on each other. From (100, 100) the first move gives 100 + 10 and
    // 100 + 4, Ctrl then adds 5 x 10 to reach 160, and Shift takes off 2 x 5 and 2 x 3. With both
    // keys down Shift decides: 150 - 2 = 148, where Ctrl would give 145. The last move asks for
    // 1148 and 598 and is held at 600 and 200.
    const Step steps[] = {
        {{}, -10, -4, 110, 104},             // the picture follows the hand
        {{VK_CONTROL}, -10, 0, 160, 104},    // five times as far
        {{VK_SHIFT}, 5, 3, 150, 98},         // twice as far
        {{VK_SHIFT, VK_CONTROL}, 1, 0, 148, 98},
        {{VK_CONTROL}, -200, -100, 600, 200},  // clamped to the overflow
    };
    POINT at = origin;
    for (const Step& s : steps) {
        // Lives until the end of the round, so the keys are still down when the move is handled.
        // An initializer list has a fixed length, hence one branch for each number of keys.
        std::unique_ptr<test::HeldKeys> held;
        if (s.keys.size() == 1) held = std::make_unique<test::HeldKeys>(std::initializer_list<int>{s.keys[0]});
        if (s.keys.size() == 2)
            held = std::make_unique<test::HeldKeys>(std::initializer_list<int>{s.keys[0], s.keys[1]});
        // The cursor moves on from where the last step left it, as each scroll is measured from
        // the previous mouse position and not from the button-down point.
        at.x += s.dx;
        at.y += s.dy;
        moveCursorTo(at.x, at.y);
        // The message carries 0 as its position, so the distance has to come from the real cursor,
        // which must be moved before the message is sent.
        window->send(WM_MOUSEMOVE, MK_LBUTTON, 0);
        EXPECT_EQ(s.expectX, v->scrollX) << s.dx << "," << s.dy;
        EXPECT_EQ(s.expectY, v->scrollY) << s.dx << "," << s.dy;
    }
    // The bottom-right corner of the picture is in view.
    EXPECT_TRUE(window->pixels().uniform(kWhite, RECT{0, 50, 400, 300}));

    // The wheel scrolls 12 pixels a notch while dragging, and navigates nothing.
    window->send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // A delta of 120 is one notch forward, towards the top of the picture: 200 - 12.
    EXPECT_EQ(188, v->scrollY);
    EXPECT_EQ(0u, ExhibitLock(*v)->current);

    window->send(WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(v->mouseScrolling);
    EXPECT_NE(hwnd, GetCapture());
}

TEST_F(PaintWindow, DraggingAFittingPictureMovesTheWindow) {
    setClient(400, 300);
    show({dir.path("a.bmp")}, 0);
    repaint();
    RECT before = window->rect();
    POINT origin = {100, 100};
    ClientToScreen(hwnd, &origin);
    moveCursorTo(origin.x, origin.y);
    window->send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_FALSE(v->mouseScrolling);
    moveCursorTo(origin.x + 30, origin.y + 20);
    window->send(WM_MOUSEMOVE, MK_LBUTTON, 0);
    moveCursorTo(origin.x + 50, origin.y + 25);
    window->send(WM_MOUSEMOVE, MK_LBUTTON, 0);  // still measured from the button-down point
    RECT after = window->rect();
    // The window ends 50 and 25 pixels from its start, where the cursor ends. Adding up the two
    // distances from the button-down point would give 80 and 45.
    EXPECT_EQ(before.left + 50, after.left);
    EXPECT_EQ(before.top + 25, after.top);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
    window->send(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(after.left, v->settings.windowRect.left);  // the normal layer records where the window went
    EXPECT_EQ(after.top, v->settings.windowRect.top);

    // Not draggable: nothing happens.
    v->settings.draggable = 0;
    // Whether the button-down took the capture is the sign of a drag, so its absence shows that
    // none has begun.
    window->send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_NE(hwnd, GetCapture());
    window->send(WM_LBUTTONUP, 0, 0);
}

TEST_F(PaintWindow, AMouseDownOnAFittingPictureInFullscreenDoesNothing) {
    setClient(400, 300);
    show({dir.path("a.bmp")}, 0);
    repaint();
    // Only the setting changes: the window keeps its 400 x 300 client, so the picture still fits
    // and there is nothing to scroll.
    v->settings.layer = LayerFullscreen;
    window->send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_NE(hwnd, GetCapture());
    EXPECT_FALSE(v->mouseScrolling);
    v->settings.layer = LayerNormal;
}

TEST_F(PaintWindow, AFullscreenDragScrollLeavesTheNormalWindowRectangleAlone) {
    setClient(400, 300);
    const std::string big = image("big.bmp", 1000, 500, test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite));
    v->settings.squeeze = 0;
    v->settings.shrink = 0;
    show({big}, 0);
    repaint();
    v->settings.layer = LayerFullscreen;
    const Rect normal{11, 22, 333, 444};
    // Values unlike the window's own rectangle, so that a button-up recording the position, as it
    // does after a drag in the normal layer, would be noticed.
    v->settings.windowRect = normal;
    POINT origin = {200, 150};
    ClientToScreen(hwnd, &origin);
    moveCursorTo(origin.x, origin.y);
    window->send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(v->mouseScrolling);  // a larger picture scrolls in Fullscreen too
    moveCursorTo(origin.x - 20, origin.y);
    window->send(WM_MOUSEMOVE, MK_LBUTTON, 0);
    window->send(WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(v->mouseScrolling);
    EXPECT_TRUE(normal == v->settings.windowRect);
    v->settings.layer = LayerNormal;
}

TEST_F(PaintWindow, TheWheelOverAFittingPictureGoesToThePreviousOrNextImage) {
    setClient(400, 300);
    const std::string b = image("b.bmp", 100, 100, test::Pattern::solid(kCyan));
    const std::string c = image("c.bmp", 100, 100, test::Pattern::solid(kGrey));
    // Starts at the middle image, so there is a neighbour in either direction.
    show({dir.path("a.bmp"), b, c}, 1);
    repaint();
    window->send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);  // forward notch
    window->pump(50);
    EXPECT_EQ(0u, ExhibitLock(*v)->current);
    // MAKEWPARAM packs unsigned words: -120 travels as 0xFF88 in the high word and has to be read
    // back as a signed number.
    window->send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    window->pump(50);
    EXPECT_EQ(1u, ExhibitLock(*v)->current);
    // Two notches in a single message, from image 1 to image 2, the last one.
    window->send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    window->pump(50);
    EXPECT_EQ(2u, ExhibitLock(*v)->current);
    // Has a pending paint done now, before the pixels are read. The point (200, 150) lies inside
    // the 100 x 100 image, which is centred at (150, 100).
    UpdateWindow(hwnd);
    EXPECT_EQ(kGrey, window->pixels().pixelAt(200, 150));
}

class CollageWindow : public PaintWindow {
protected:
    // The places the next collage paint draws: x, then y.
    std::pair<int, int> nextPlaces(uint32_t seed, int cw, int ch, int w, int h) {
        // Takes the two numbers the paint is about to take and then seeds again, so that the paint
        // meets the same ones. This holds only if the paint follows with no other use of the
        // generator in between and draws x and y first. Two separate statements fix which number
        // belongs to x.
        seedRandom(seed);
        int r1 = nextRandom();
        int r2 = nextRandom();
        seedRandom(seed);
        return {collagePlace(r1, cw, w), collagePlace(r2, ch, h)};
    }
};

TEST_F(CollageWindow, AlwaysWipeShowsOnlyTheNewestTileOnBlack) {
    setClient(400, 300);
    const std::string red = image("red.bmp", 200, 100, test::Pattern::solid(kRed));
    const std::string blue = image("blue.bmp", 200, 100, test::Pattern::solid(kBlue));
    v->settings.collage = 1;
    v->settings.collagesize = 100;
    resetCanvas(*v);
    show({red, blue}, 0);
    // Puts a red tile on the canvas, so that the wipe below has something to remove.
    repaint();
    const int paintedBefore = v->paintedIndex;

    v->settings.collagewipe = 1;
    show({red, blue}, 1);
    // The image of 200 x 100 is shrunk to a longer side of 100, hence a tile of 100 x 50.
    auto place = nextPlaces(1234, 400, 300, 100, 50);
    repaint();
    test::ClientPixels p = window->pixels();
    const RECT tile{place.first, place.second, place.first + 100, place.second + 50};
    EXPECT_TRUE(p.uniform(kBlue, tile)) << place.first << "," << place.second;
    // The colour counts over the whole client complete the check of the tile: 5000 blue pixels, no
    // red, and 120000 - 5000 = 115000 black leave no room for a second tile or a blended edge.
    EXPECT_EQ(100 * 50, p.count(kBlue, RECT{0, 0, 400, 300}));
    EXPECT_EQ(0, p.count(kRed, RECT{0, 0, 400, 300}));
    EXPECT_EQ(400 * 300 - 100 * 50, p.count(kBlack, RECT{0, 0, 400, 300}));
    EXPECT_EQ(paintedBefore, v->paintedIndex);  // collage paints leave it alone
}

TEST_F(CollageWindow, TilesAccumulateAndEveryPaintAddsOne) {
    setClient(400, 300);
    const std::string red = image("red.bmp", 100, 100, test::Pattern::solid(kRed));
    v->settings.collage = 1;
    v->settings.collagesize = 50;
    resetCanvas(*v);
    show({red}, 0);
    int covered = 0;
    for (int i = 0; i < 5; ++i) {
        repaint();  // even uncovering the window adds a tile
        int now = window->pixels().count(kRed, RECT{0, 0, 400, 300});
        // A new tile may lie partly or wholly on older ones, so the red area can stay the same
        // from one paint to the next, but it never shrinks.
        EXPECT_GE(now, covered);
        covered = now;
    }
    EXPECT_GE(covered, 50 * 50);
    EXPECT_GT(covered, 50 * 50) << "five tiles at random places rarely coincide";
}

TEST_F(CollageWindow, TilesWiderThanTheClientOverhangItsRightEdge) {
    setClient(200, 300);
    const std::string wide = image("wide.bmp", 500, 250, test::Pattern::solid(kGreen));
    v->settings.collage = 1;
    v->settings.collagesize = 250;
    v->settings.collagewipe = 1;
    resetCanvas(*v);
    show({wide}, 0);
    auto place = nextPlaces(77, 200, 300, 250, 125);
    // Keeps at least 150 columns of the tile in view. Placed at 30, for example, it shows 200 - 30
    // = 170 columns of 125 rows, and the remaining 80 are cut off at the right.
    ASSERT_LT(place.first, 50);
    repaint();
    test::ClientPixels p = window->pixels();
    EXPECT_TRUE(p.uniform(kGreen, RECT{place.first, place.second, 200, place.second + 125}));
    EXPECT_EQ((200 - place.first) * 125, p.count(kGreen, RECT{0, 0, 200, 300}));
}

TEST_F(CollageWindow, AChangedImageRevealsItsTileThroughATransition) {
    setClient(400, 300);
    const std::string red = image("red.bmp", 200, 100, test::Pattern::solid(kRed));
    v->settings.collage = 1;
    v->settings.collagesize = 100;
    v->settings.collagewipe = 1;
    v->settings.transitions = 1;
    v->enabledTransitions = {TransitionWipeRightLeft};
    resetCanvas(*v);
    show({red}, 0);
    // Collage paints do not write this index, so it still differs from the current image at the
    // second repaint and a transition runs there too.
    v->paintedIndex = 99999;
    auto place = nextPlaces(5, 400, 300, 100, 50);
    RecordingSeam seam;
    repaint();
    ASSERT_EQ(100u, RecordingSeam::copies());  // the tile's columns, in the tile's place
    for (const SeamCall& c : seamCalls) {
        // A pause has no place on the target, so only the copies are held against the tile's
        // bounds.
        if (c.isPause) continue;
        EXPECT_EQ(place.second, c.y);
        EXPECT_GE(c.x, place.first);
        EXPECT_LT(c.x, place.first + 100);
    }
    EXPECT_EQ(100 * 50, window->pixels().count(kRed, RECT{0, 0, 400, 300}));
    // Every collage paint of an image other than the last normal one runs a transition again.
    seamCalls.clear();
    repaint();
    EXPECT_EQ(100u, RecordingSeam::copies());
}

TEST_F(CollageWindow, OddTileSizesAreHarmless) {
    setClient(300, 200);
    v->settings.collage = 1;
    // A negative size leaves no tile to draw: the paint must get through and show the bare black
    // canvas.
    v->settings.collagesize = -5;
    resetCanvas(*v);
    show({dir.path("a.bmp")}, 0);
    repaint();
    EXPECT_TRUE(window->pixels().uniform(kBlack, RECT{0, 0, 300, 200}));
    v->settings.collagesize = 0x7FFFFFFF;  // never enlarged: the tile is the image itself
    repaint();
    // When each pixel has one of the five colours, the counts add up to 300 x 200 = 60000. Less
    // the 40000 pixels outside the tile, 20000 remain, the area of the image at its own size.
    EXPECT_EQ(200 * 100, window->pixels().count(kRed, RECT{0, 0, 300, 200}) +
                             window->pixels().count(kBlue, RECT{0, 0, 300, 200}) +
                             window->pixels().count(kGreen, RECT{0, 0, 300, 200}) +
                             window->pixels().count(kWhite, RECT{0, 0, 300, 200}) +
                             window->pixels().count(kBlack, RECT{0, 0, 300, 200}) - (300 * 200 - 200 * 100));
}

TEST_F(PaintWindow, FullscreenWritesTheFileNameInWhiteAtTheTopLeft) {
    setClient(400, 300);
    // The black picture covers the whole client, so white pixels can come from nothing but the
    // text.
    const std::string dark = image("dark.bmp", 400, 300, test::Pattern::solid(kBlack));
    show({dark}, 0);
    v->settings.layer = LayerFullscreen;
    v->settings.fullscreenname = 1;
    repaint();
    test::ClientPixels p = window->pixels();
    EXPECT_GT(p.count(kWhite, RECT{3, 3, 200, 30}, 60), 10);
    EXPECT_EQ(0, p.count(kWhite, RECT{0, 40, 400, 300}, 60));

    v->settings.fullscreenname = 0;
    repaint();
    EXPECT_EQ(0, window->pixels().count(kWhite, RECT{0, 0, 400, 300}, 60));
    v->settings.layer = LayerNormal;
}

// The fullscreen name is drawn by its characters, not its bytes: the same pixels as the name's wide
// text drawn in the viewer's font (read byte by byte in the font's character set, a UTF-8 name would
// come out as other, more and wider letters).
TEST_F(PaintWindow, FullscreenNameInAnyScriptIsDrawnByItsCharacters) {
    setClient(600, 300);
    const std::string dark = image("dark.bmp", 600, 300, test::Pattern::solid(kBlack));
    const std::string named = dir.path("Мост café 😀.bmp");
    // The name mixes Cyrillic, an accented Latin letter and an emoji, which no single ANSI code
    // page holds, so the copy is made through the wide file functions.
    ASSERT_TRUE(test::copyFileWide(dark, named));
    show({named}, 0);
    v->settings.layer = LayerFullscreen;
    v->settings.fullscreenname = 1;
    repaint();
    test::ClientPixels drawn = window->pixels();
    v->settings.layer = LayerNormal;

    // The reference: the name's UTF-16 text at (3, 3), white on black, in the same font.
    const int w = 600, h = 40;
    testkit::Canvas reference(w, h);
    reference.fill(0);
    {
        // The font is selected for this block only and is out of the device context again before
        // the canvas is read or destroyed.
        SelectObjectScope font(reference.dc(), v->textFont.get());
        SetTextColor(reference.dc(), RGB(255, 255, 255));
        SetBkMode(reference.dc(), TRANSPARENT);
        const std::wstring wide = test::wideOf(named);
        // TextOutW counts UTF-16 units, not characters: the emoji takes two of them, and
        // wide.size() includes both.
        TextOutW(reference.dc(), 3, 3, wide.c_str(), static_cast<int>(wide.size()));
    }
    int lit = 0, differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Compared as one number, which orders shades of grey by brightness: the lighter half
            // of a smoothed edge counts as text.
            const bool want = reference.rgb(x, y) > 0x808080;
            const bool got = test::sameColour(drawn.pixelAt(x, y), kWhite, 100);
            lit += want ? 1 : 0;
            differing += want != got ? 1 : 0;
        }
    // A blank reference would agree with a blank window, so enough lit pixels are required first.
    // Edges may then differ by one in twenty: with 400 lit pixels, 20 may disagree.
    EXPECT_GT(lit, 100);
    EXPECT_LE(differing, lit / 20) << "of " << lit << " lit pixels";
    EXPECT_EQ(0, drawn.count(kWhite, RECT{0, 45, 600, 300}, 60));
}

TEST_F(PaintWindow, SurfacesThatCannotBeMadeStayEmpty) {
    Surface s;
    resizeSurface(s, nullptr, 64, 32);
    EXPECT_NE(nullptr, s.bitmap());
    EXPECT_EQ(64, s.width());
    // The surface already holds 64 x 32 here: a refused size must leave it empty, with bitmap and
    // measures gone together, instead of keeping the old ones.
    resizeSurface(s, nullptr, 200000, 200000);  // 160 GB: refused
    EXPECT_EQ(nullptr, s.bitmap());
    EXPECT_EQ(0, s.width());
    EXPECT_EQ(0, s.height());
    resizeSurface(s, nullptr, -3, 10);
    EXPECT_EQ(nullptr, s.bitmap());
    s.release();

    // A zoom far beyond any bitmap: the paint goes on and the picture surface is simply empty.
    setClient(300, 200);
    show({dir.path("a.bmp")}, 0);
    // With 100 as the natural size, this makes the picture 200 x 40000000 = 8000000000 pixels
    // wide, more than a 32-bit number can hold.
    v->zoomNow = 4000000000u;
    v->zoomManual = 1;
    repaint();
    scrollBlit(*v);
    EXPECT_TRUE(IsWindow(hwnd));
    // Nothing of the picture's size is made: the paint keeps at most the drawing area.
    EXPECT_LE(v->imageSurface.width(), 300);
    EXPECT_LE(v->imageSurface.height(), 200);
}

}  // namespace
