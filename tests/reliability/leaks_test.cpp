// Showing 1,000 images in a row, with transitions on, collage on and off and fullscreen in and
// out, leaves the process's GDI and USER object counts and its private bytes flat after the
// first 50. The drawing seam's clock runs far ahead here, so every step of a transition is due at once
// and the transitions run at full speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/transitions.h"
#include "reliability/reliability_kit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Each reading is ten thousand seconds after the last.
double farAhead() {
    static double now = 0;
    return now += 1e7;
}

class SeamWithoutWaiting {
public:
    SeamWithoutWaiting() : saved_(drawingSeam()) {
        drawingSeam().copy = seamCopyDefault;
        drawingSeam().pause = seamPauseDefault;
        drawingSeam().clock = farAhead;
    }
    ~SeamWithoutWaiting() { drawingSeam() = saved_; }

private:
    DrawingSeam saved_;
};

// A folder of images of every format the viewer reads, sizes from tiny to a little larger than
// the window, so wrapping, scrolling surfaces and collage tiles all change from one to the next.
bool writeGallery(const std::string& folder) {
    const test::ImageFormat formats[] = {test::ImageFormat::Bmp,  test::ImageFormat::Png, test::ImageFormat::Jpeg,
                                         test::ImageFormat::Gif,  test::ImageFormat::Tiff, test::ImageFormat::Ico,
                                         test::ImageFormat::Emf};
    const int sizes[][2] = {{16, 16}, {320, 200}, {640, 480}, {1400, 300}, {200, 1100}, {48, 48}};
    int n = 0;
    for (const test::ImageFormat format : formats)
        for (const auto& size : sizes) {
            int w = size[0], h = size[1];
            if (format == test::ImageFormat::Ico) w = h = std::min(256, std::max(16, w / 4));
            char name[32];
            std::snprintf(name, sizeof name, "%02d%s", n++, test::extensionOf(format));
            uint32_t colour = 0x102030u * uint32_t(n + 1) & 0xFFFFFF;
            if (!test::writeImage(test::joinPath(folder, name), format, w, h,
                                  test::Pattern::checker(colour, 0xFFFFFF - colour, 8)))
                return false;
        }
    return true;
}

TEST(Leaks, ThousandImagesLeaveObjectCountsAndPrivateBytesFlat) {
    test::TempDir dir("leaks");
    std::string pics = dir.path("pics");
    ASSERT_TRUE(writeGallery(pics));
    SeamWithoutWaiting seam;

    test::MainWindowOptions options;
    options.programDirectory = dir.path();
    options.settings =
        "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=TRUE\r\ntimer=60000\r\ncountdown=TRUE\r\n\r\n"
        "[Folder]\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n"
        "[Formats]\r\nbmp=TRUE\r\nemf=TRUE\r\ngif=TRUE\r\nico=TRUE\r\njpg=TRUE\r\npng=TRUE\r\ntif=TRUE\r\n\r\n"
        "[Image]\r\ncollagesize=180\r\n\r\n[Transitions]\r\ntransitions=TRUE\r\noverlap=TRUE\r\n\r\n"
        "[Window Options]\r\ntrayicon=FALSE\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n";
    options.commandLine = pics;
    test::MainWindow window(options);
    ASSERT_NE(window.window(), nullptr);

    // The context menu opens now and then; the answerer closes each.
    test::DialogAnswerer answers;
    test::DialogRule closeMenus;
    closeMenus.windowClass = "#32768";
    closeMenus.button = 0;
    closeMenus.endMenu = true;
    closeMenus.times = -1;
    answers.add(closeMenus);

    constexpr int kShows = 1000, kWarmUp = 50;
    std::vector<rel::ProcessFigures> figures;
    bool collage = false, fullscreen = false;
    for (int i = 0; i < kShows; ++i) {
        // Collage on for a stretch of 40 shows in every 100, fullscreen for 30 in every 75; a
        // slide tick every seventh show so the timer's path is counted too.
        bool wantCollage = i % 100 >= 60;
        bool wantFullscreen = i % 75 >= 45;
        if (wantCollage != collage) {
            window.command(CMD_COLLAGE);
            collage = wantCollage;
        }
        if (wantFullscreen != fullscreen) {
            window.command(wantFullscreen ? CMD_LAYER_FULLSCREEN : CMD_LAYER_NORMAL);
            fullscreen = wantFullscreen;
        }
        if (i % 100 == 30) window.send(WM_CONTEXTMENU, WPARAM(window.window()), MAKELPARAM(120, 120));
        if (i % 7 == 0) {
            window.send(WM_TIMER, TIMER_SLIDE, 0);
        } else {
            window.command(i % 5 == 4 ? CMD_PREVIOUS : CMD_NEXT);
        }
        UpdateWindow(window.window());  // paint now: compose, caption, status bar, transition
        // A transition whose drawing outlasts a frame goes on in the next ones: let it end.
        ASSERT_TRUE(test::pumpUntil([&] { return !playbackRunning(*window.viewer()); }, 10000)) << i;
        window.pump(0);
        figures.push_back(rel::processFigures());
    }
    EXPECT_GE(answers.answered().size(), size_t(kShows / 100)) << "the context menu did not open";
    if (collage) window.command(CMD_COLLAGE);
    if (fullscreen) window.command(CMD_LAYER_NORMAL);
    window.pump(0);

    const rel::ProcessFigures& base = figures[kWarmUp - 1];
    DWORD gdiMax = 0, userMax = 0;
    SIZE_T privateMax = 0;
    for (size_t i = kWarmUp; i < figures.size(); ++i) {
        gdiMax = std::max(gdiMax, figures[i].gdiObjects);
        userMax = std::max(userMax, figures[i].userObjects);
        privateMax = std::max(privateMax, figures[i].privateBytes);
    }
    const rel::ProcessFigures& end = figures.back();
    std::printf("[ leaks    ] after %d: GDI %lu, USER %lu, private %zu KiB\n", kWarmUp, base.gdiObjects,
                base.userObjects, base.privateBytes / 1024);
    std::printf("[ leaks    ] after %d: GDI %lu, USER %lu, private %zu KiB (most on the way: %lu, %lu, %zu KiB)\n",
                kShows, end.gdiObjects, end.userObjects, end.privateBytes / 1024, gdiMax, userMax, privateMax / 1024);
    ASSERT_GT(base.gdiObjects, 0u) << "no GDI object count here";
    // The same modes recur throughout the run, so a few objects of slack cover whichever mode it
    // ends in; a leak of one object per image would be hundreds.
    EXPECT_LE(end.gdiObjects, base.gdiObjects + 10);
    EXPECT_LE(gdiMax, base.gdiObjects + 20);
    EXPECT_LE(end.userObjects, base.userObjects + 5);
    EXPECT_LE(userMax, base.userObjects + 10);
    // Two points in the same modes (fullscreen, no collage), 800 shows apart: nothing gained.
    EXPECT_LE(figures[949].gdiObjects, figures[149].gdiObjects + 2);
    EXPECT_LE(figures[949].userObjects, figures[149].userObjects);
    // Every image of the gallery was shown, none skipped: the run exercised what it claims.
    EXPECT_TRUE(rel::readLines(dir.path("errors.log")).empty()) << test::readText(dir.path("errors.log"));
    // Decoded images of up to 1400 x 300 come and go; 950 of them kept would be hundreds of MiB.
    EXPECT_LE(end.privateBytes, base.privateBytes + (SIZE_T(16) << 20));
}

}  // namespace

namespace {

// The counters themselves: made objects are counted, deleted ones are not.
TEST(Leaks, CountersSeeObjectsComeAndGo) {
    // The thread's first window brings the windows the system keeps for it (input method...).
    DestroyWindow(CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    DWORD gdiBefore = rel::processFigures().gdiObjects, userBefore = rel::processFigures().userObjects;
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 25; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
    HMENU menu = CreatePopupMenu();
    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rel::processFigures().gdiObjects, gdiBefore + 25);
    EXPECT_EQ(rel::processFigures().userObjects, userBefore + 2);
    for (HBRUSH b : brushes) DeleteObject(b);
    DestroyMenu(menu);
    DestroyWindow(window);
    EXPECT_EQ(rel::processFigures().gdiObjects, gdiBefore);
    EXPECT_EQ(rel::processFigures().userObjects, userBefore);
}

}  // namespace
