// The geometry on real windows: layout onto a surface, the locked rotation, wrapping and cropping.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "control/placement.h"
#include "control/window_state.h"
#include "core/random.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "display/status.h"
#include "display/wrap.h"
#include "picture_testkit.h"
#include "support/harness.h"

namespace {

using test::ImageFormat;
using testkit::Canvas;

// Lays out, rotates, wraps and crops pictures on a real window, then checks the pixels, the window
// rectangle and the window region that result. A test loads a solid picture into the window's
// viewer, sets the settings that matter to it, calls one display or placement function and reads
// the outcome back from the viewer or from Windows. The picture, the settings and the window all
// hang on that one viewer, so what an earlier step in a test set still holds for the next.
class WindowGeometry : public ::testing::Test {
protected:
    explicit WindowGeometry(DWORD style = WS_OVERLAPPEDWINDOW) : win(style) {}
    void SetUp() override {
        // The status bar's window class comes from the common controls and must be registered
        // before a test calls createStatusBar.
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
    }
    Viewer& v() { return win.viewer(); }
    // The file name is built from the size alone, so a second load of the same size overwrites the
    // first file. A failed ASSERT here returns from this helper only; the calling test runs on.
    void load(int w, int h, uint32_t rgb = 0xFF0000) {
        releasePicture(v().picture);  // the decoder holds its file open
        std::string path = dir.path("p" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        ASSERT_TRUE(test::writeImage(path, ImageFormat::Png, w, h, test::Pattern::solid(rgb)));
        loadPicture(v().picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(v().picture));
    }
    // True when the window has a region, with its bounds in box relative to the window's top left
    // corner. A window without one makes GetWindowRgn return ERROR, and box is then left as it
    // was.
    static bool regionBox(HWND window, RECT& box) {
        // GetWindowRgn copies into a region that already exists, so an empty one is made first and
        // deleted here afterwards.
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        int kind = GetWindowRgn(window, r);
        if (kind != ERROR) GetRgnBox(r, &box);
        DeleteObject(r);
        return kind != ERROR;
    }
    // Declared before win and so destroyed after it: a loaded picture keeps its file in this
    // directory open.
    test::TempDir dir{"wrap"};
    testkit::ViewerWindow win;
};

TEST_F(WindowGeometry, LayoutDrawsThePlacedPictureAndReportsItsZoom) {
    load(1000, 750);
    Canvas canvas(640, 600);
    canvas.fill(0);
    // Squeezed to the width: 640 / 1000 is 64 %, 750 becomes 480, and the 120 rows left over are
    // split into 60 above and 60 below.
    uint32_t z = layoutPicture(v().picture, Rect{0, 0, 640, 600}, canvas.dc(), 0, true, true, false, LayoutCentered);
    EXPECT_EQ(64u, z);
    EXPECT_EQ(640, v().picture.width);
    EXPECT_EQ(480, v().picture.height);
    EXPECT_EQ(0, v().picture.x);
    EXPECT_EQ(60, v().picture.y);
    EXPECT_EQ(0xFF0000u, canvas.rgb(320, 300));
    EXPECT_EQ(0xFF0000u, canvas.rgb(5, 65));
    EXPECT_EQ(0u, canvas.rgb(320, 50));
    EXPECT_EQ(0u, canvas.rgb(320, 550));

    // Bottom-right at the stored zoom.
    canvas.fill(0);
    // Ten percent of 1000 x 750 is 100 x 75, so the corner lands at 640 - 100 = 540 and 600 - 75 =
    // 525.
    z = layoutPicture(v().picture, Rect{0, 0, 640, 600}, canvas.dc(), 10, true, true, false, LayoutBottomRight);
    EXPECT_EQ(10u, z);
    EXPECT_EQ(540, v().picture.x);
    EXPECT_EQ(525, v().picture.y);
    EXPECT_EQ(0xFF0000u, canvas.rgb(590, 560));
    EXPECT_EQ(0u, canvas.rgb(530, 560));
}

TEST_F(WindowGeometry, RoamingLayoutStaysInsideTheArea) {
    load(100, 50);
    Canvas canvas(300, 200);
    // A fixed seed gives the same twenty positions on every run. The limits below are the free
    // space, 300 - 100 = 200 across and 200 - 50 = 150 down.
    seedRandom(12345);
    for (int i = 0; i < 20; ++i) {
        layoutPicture(v().picture, Rect{0, 0, 300, 200}, canvas.dc(), 0, true, true, false, LayoutRoaming);
        EXPECT_GE(v().picture.x, 0);
        EXPECT_LT(v().picture.x, 200);
        EXPECT_GE(v().picture.y, 0);
        EXPECT_LT(v().picture.y, 150);
    }
}

TEST_F(WindowGeometry, LayoutOfAnEmptyPictureDoesNothing) {
    Canvas canvas(50, 50);
    canvas.fill(0x010203);
    // A marker width: still finding 7 after the call shows that the layout wrote nothing to the
    // picture.
    v().picture.width = 7;
    EXPECT_EQ(0u, layoutPicture(v().picture, Rect{0, 0, 50, 50}, canvas.dc(), 0, true, true, false, 0));
    EXPECT_EQ(7, v().picture.width);
    EXPECT_EQ(0x010203u, canvas.rgb(25, 25));
}

TEST_F(WindowGeometry, LockedRotationComparesWithTheAreaItWillFill) {
    struct Row {
        const char* name;
        int w, h;
        int32_t rotation;
        uint8_t wrap;
        int32_t layer;
        Rect windowRect;
        int32_t rotationNow;
        uint32_t naturalWidth;
    };
    // The monitor that holds the window is the landscape screen of the test display.
    ASSERT_EQ(monitorArea(v()), (Rect{0, 0, 1280, 1024}));
    // Portrait in every row, against a landscape screen, so the result tells which of the two
    // areas was compared. Wrapped and fullscreen rows go by the screen, the others by this
    // rectangle.
    const Rect portraitWindow{0, 0, 300, 700};
    const Row rows[] = {
        {"landscape image, wrapped on a landscape screen", 80, 40, 90, 1, LayerNormal, portraitWindow, 0, 80},
        {"portrait image, wrapped on a landscape screen", 40, 80, 90, 1, LayerNormal, portraitWindow, 90, 80},
        {"landscape image in a portrait window", 80, 40, 270, 0, LayerNormal, portraitWindow, 270, 40},
        {"fullscreen takes the screen", 80, 40, 90, 0, LayerFullscreen, portraitWindow, 0, 80},
        {"half turn keeps the size", 40, 80, 180, 1, LayerNormal, portraitWindow, 180, 40},
        {"45 rotates nothing", 40, 80, 45, 1, LayerNormal, portraitWindow, 0, 40},
    };
    for (const Row& r : rows) {
        load(r.w, r.h);
        v().settings.rotation = r.rotation;
        v().settings.rotateaspect = 1;
        v().settings.wrap = r.wrap;
        v().settings.layer = r.layer;
        v().settings.windowRect = r.windowRect;
        // No row expects 123, so even a result of 0 must have been written by the call.
        v().rotationNow = 123;
        applyLockedRotation(v(), lockedRotationArea(v()));
        EXPECT_EQ(r.rotationNow, v().rotationNow) << r.name;
        // The natural size is that of the turned picture: 40 x 80 after a quarter turn reports a
        // width of 80.
        EXPECT_EQ(r.naturalWidth, naturalSize(v().picture).width) << r.name;
    }
    releasePicture(v().picture);
    v().settings.rotation = 90;
    applyLockedRotation(v(), lockedRotationArea(v()));
    EXPECT_EQ(0, v().rotationNow);
}

TEST_F(WindowGeometry, WrapCentresAFramedWindowAroundThePictureAndTheBar) {
    createStatusBar(v());
    ASSERT_TRUE(v().statusBarWindow);
    load(400, 300);
    v().settings.autocenter = 1;
    wrapWindow(v());
    RECT client = win.client();
    EXPECT_EQ(400, client.right);
    // The bar takes its height from the client area, so the window grows by it and the picture
    // keeps its full 300 rows.
    EXPECT_EQ(300 + v().statusBarHeight, client.bottom);
    RECT r = win.rect();
    EXPECT_EQ(fromRECT(r), v().settings.windowRect);
    Rect work = workArea(v());
    EXPECT_EQ(work.left + (work.width() - (r.right - r.left)) / 2, r.left);
    EXPECT_EQ(work.top + (work.height() - (r.bottom - r.top)) / 2, r.top);
}

TEST_F(WindowGeometry, WrapWithoutAutocenterKeepsTheTopLeft) {
    load(320, 200);
    v().settings.autocenter = 0;
    v().settings.roamwindow = 0;
    SetWindowPos(win.window(), nullptr, 150, 120, 600, 500, SWP_NOZORDER);
    // The stored rectangle is brought into step with the moved window before the wrap.
    v().settings.windowRect = fromRECT(win.rect());
    wrapWindow(v());
    RECT r = win.rect();
    EXPECT_EQ(150, r.left);
    EXPECT_EQ(120, r.top);
    EXPECT_EQ(320, win.client().right);
    EXPECT_EQ(200, win.client().bottom);
    EXPECT_EQ(fromRECT(r), v().settings.windowRect);
}

TEST_F(WindowGeometry, WrapOfAHugePictureFillsTheWorkAreaAtMost) {
    createStatusBar(v());
    Rect work = workArea(v());
    struct Row { const char* name; uint8_t squeeze, shrink; };
    for (Row row : {Row{"squeezed", 1, 1}, Row{"clamped, the rest scrolls", 0, 0}}) {
        load(3000, 2500);
        v().settings.squeeze = row.squeeze;
        v().settings.shrink = row.shrink;
        v().settings.autocenter = 1;
        wrapWindow(v());
        RECT r = win.rect();
        RECT client = win.client();
        EXPECT_LE(r.right - r.left, work.width()) << row.name;
        EXPECT_LE(r.bottom - r.top, work.height()) << row.name;
        // The rows left for the picture once both frame edges, the caption and the bar are taken
        // from the work area.
        const int reducedHeight = work.height() - 2 * wrapMetricsOf(v()).frameHeight - GetSystemMetrics(SM_CYCAPTION) - v().statusBarHeight;
        EXPECT_EQ(reducedHeight + v().statusBarHeight, client.bottom) << row.name;
        // Unsqueezed, the client spans the work area's width less the frame. Squeezed, the height
        // is the tighter bound and the width follows from 3000 : 2500, which is 6 / 5: 900 rows
        // would give 1080 columns.
        if (!row.squeeze) EXPECT_EQ(work.width() - 2 * wrapMetricsOf(v()).frameWidth, client.right) << row.name;
        else EXPECT_EQ(reducedHeight * 6 / 5, client.right) << row.name;
    }
}

TEST_F(WindowGeometry, WrapUnderBlackboxIsTallerAndCentredHigher) {
    load(400, 300);
    v().blackboxShell = 1;
    v().settings.bbCaptionAdjust = 6;
    v().settings.bbWindowAdjust = 2;
    v().settings.autocenter = 1;
    wrapWindow(v());
    // The 300 rows of the picture plus bbWindowAdjust.
    EXPECT_EQ(302, win.client().bottom);
    RECT r = win.rect();
    Rect work = workArea(v());
    // The area is taken to begin 6 higher and to be 6 taller, which lifts the window by 3 in all:
    // a height of 400 in a work area of 1000 starts at 297 instead of 300.
    EXPECT_EQ(work.top - 6 + (work.height() + 6 - (r.bottom - r.top)) / 2, r.top);
}

TEST_F(WindowGeometry, WrapRoamingPlacesTheWrappedWindowInsideTheWorkArea) {
    load(300, 200);
    v().settings.autocenter = 0;
    v().settings.roamwindow = 1;
    seedRandom(7);
    wrapWindow(v());
    RECT r = win.rect();
    Rect work = workArea(v());
    EXPECT_EQ(300, win.client().right);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
}

TEST_F(WindowGeometry, WrapOfAnEmptyPictureLeavesTheWindow) {
    RECT before = win.rect();
    wrapWindow(v());
    RECT after = win.rect();
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(WindowGeometry, CropCutsTheRegionToThePlacedPicture) {
    load(400, 300);
    SetWindowPos(win.window(), nullptr, 50, 40, 800, 600, SWP_NOZORDER);
    v().settings.windowRect = fromRECT(win.rect());
    cropRegion(v());
    RECT box = {};
    ASSERT_TRUE(regionBox(win.window(), box));
    // Region coordinates count from the window's own corner, so its position at 50, 40 does not
    // enter: (800 - 400) / 2 = 200 and (600 - 300) / 2 = 150.
    EXPECT_EQ(200, box.left);
    EXPECT_EQ(150, box.top);
    EXPECT_EQ(600, box.right);
    EXPECT_EQ(450, box.bottom);

    v().settings.layout = LayoutBottomRight;
    v().settings.squeeze = 0;
    v().settings.shrink = 0;
    v().zoomNow = 300;  // 1200 x 900: cut to the window
    // The region is worked out afresh, not cut from the previous one, or the box would stay within
    // 200 to 600.
    cropRegion(v());
    ASSERT_TRUE(regionBox(win.window(), box));
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(0, box.top);
    EXPECT_EQ(800, box.right);
    EXPECT_EQ(600, box.bottom);
}

TEST_F(WindowGeometry, CropDoesNothingInFullscreenCollageOrWithoutAPicture) {
    RECT box;
    cropRegion(v());
    EXPECT_FALSE(regionBox(win.window(), box));
    load(100, 100);
    v().settings.layer = LayerFullscreen;
    cropRegion(v());
    EXPECT_FALSE(regionBox(win.window(), box));
    // Back to the normal layer, so that the collage alone can be what stops the next crop.
    v().settings.layer = LayerNormal;
    v().settings.collage = 1;
    cropRegion(v());
    EXPECT_FALSE(regionBox(win.window(), box));
}

// A popup without frame or caption: its outer rectangle is its client area, so a wrapped window
// can match the picture's size exactly.
class CroppedWindow : public WindowGeometry {
protected:
    CroppedWindow() : WindowGeometry(WS_POPUP) {}
};

TEST_F(CroppedWindow, WrapOfACroppedWindowSizesItToThePictureAndCutsTheRegion) {
    load(500, 250);
    v().settings.crop = 1;
    v().settings.autocenter = 1;
    v().settings.layout = LayoutCentered;
    wrapWindow(v());
    RECT r = win.rect();
    EXPECT_EQ(500, r.right - r.left);
    EXPECT_EQ(250, r.bottom - r.top);
    RECT box = {};
    ASSERT_TRUE(regionBox(win.window(), box));
    // The window already has the picture's size, so the region is still set but covers all of it.
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(0, box.top);
    EXPECT_EQ(500, box.right);
    EXPECT_EQ(250, box.bottom);
    Rect work = workArea(v());
    EXPECT_EQ(work.left + (work.width() - 500) / 2, r.left);
}

}  // namespace
