// The main window at the DPI of the run: 96 in the shared prefix, 144 and 192 in prefixes made at
// that LogPixels (tests/tests.cmake runs this suite there again with VIMORA_EXPECT_DPI set). The
// status bar's texts fit their parts, a picture at 100 % covers exactly its own pixels, and a move
// onto a monitor of another DPI (WM_DPICHANGED, sent here) takes the suggested rectangle and lays
// the picture out again.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "control/window_state.h"
#include "core/viewer.h"
#include "display/monitor_rules.h"
#include "display/monitors.h"
#include "display/status.h"
#include "display/status_text.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// The DPI this run was started at.
uint32_t runDpi() {
    const char* asked = std::getenv("VIMORA_EXPECT_DPI");
    return asked && *asked ? static_cast<uint32_t>(std::atoi(asked)) : 96u;
}

LOGFONTW statusFontAt(uint32_t dpi) {
    NONCLIENTMETRICSW metrics;
    EXPECT_TRUE(nonClientMetricsForDpi(metrics, dpi));
    return metrics.lfStatusFont;
}

LONG fontHeight(HFONT font) {
    LOGFONTW f = {};
    GetObjectW(font, sizeof f, &f);
    return f.lfHeight;
}

std::vector<int> partEdges(HWND bar) {
    std::vector<int> edges(kStatusParts);
    EXPECT_EQ(kStatusParts, SendMessageA(bar, SB_GETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges.data())));
    return edges;
}

// Every part's text, measured in the bar's own font, inside the rectangle the bar draws the part in
// with the inset the bar leaves on both sides.
void expectTextsFit(HWND bar, uint32_t dpi, const char* when) {
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(bar, WM_GETFONT, 0, 0)));
    for (int part = 0; part < kStatusParts; ++part) {
        std::string text = test::statusText(bar, part);
        std::string drawn;
        for (char c : text)
            if (c != '\t') drawn += c;
        SIZE size = {};
        GetTextExtentPoint32A(dc, drawn.c_str(), static_cast<int>(drawn.size()), &size);
        RECT r = {};
        SendMessageA(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&r));
        EXPECT_LE(size.cx + 2 * scaleToDpi(3, dpi), r.right - r.left)
            << when << ": part " << part << " \"" << drawn << "\" at " << dpi << " DPI";
    }
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
}

int iconWidth(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP b = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof b, &b);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return b.bmWidth;
}

// The lengths besides the status bar that follow the DPI: the frame, the fullscreen name's font
// (the mapper's 16-pixel default at 96 DPI, asked for by height elsewhere) and the tray icon (the
// program's icon as it always was at 96 DPI, the small-icon size elsewhere).
void expectLengthsAt(const Viewer& v, uint32_t dpi, const char* when) {
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXFRAME, dpi), wrapMetricsOf(v).frameWidth) << when;
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CYFRAME, dpi), wrapMetricsOf(v).frameHeight) << when;
    LOGFONTA name = {};
    GetObjectA(v.textFont.get(), sizeof name, &name);
    EXPECT_EQ(dpi == 96 ? 0 : scaleToDpi(16, dpi), name.lfHeight) << when;
    EXPECT_EQ(dpi == 96 ? GetSystemMetrics(SM_CXICON) : GetSystemMetricsForDpi(SM_CXSMICON, dpi),
              iconWidth(windowStateOf(v).trayIconData.hIcon))
        << when;
}

class DpiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // TIFF goes through the platform's decoder, the one every paint path draws.
        picture = dir.path("quadrants.bmp");
        ASSERT_TRUE(test::writeImage(picture, test::ImageFormat::Bmp, 400, 300,
                                     test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite)));
        const std::string settings =
            "[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" + dir.path() +
            "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Image]\r\nwrap=FALSE\r\nshrink=TRUE\r\nstretch=FALSE\r\n\r\n"
            "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Window Options]\r\nstatusbar=TRUE\r\nshowhide=FALSE\r\n"
            "title=TRUE\r\n\r\n[Window Position]\r\nleft=40\r\ntop=60\r\nright=940\r\nbottom=760\r\n\r\n"
            "[Settings]\r\nsavesettings=FALSE\r\n";
        answers.cancel();
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(nullptr, window->window());
        v = window->viewer();
        ASSERT_NE(nullptr, v);
        ASSERT_NE(nullptr, v->statusBarWindow);
        window->pump(100);
    }
    void TearDown() override { window.reset(); }

    // The picture where the paint put it: each quadrant exactly 200 x 150 screen pixels, the whole
    // at (x, y) of the client.
    void expectPictureAt(int x, int y, const char* when) {
        const test::ClientPixels p = window->pixels();
        EXPECT_EQ(400, v->picture.width) << when;
        EXPECT_EQ(300, v->picture.height) << when;
        EXPECT_EQ(100u, v->zoomNow) << when;
        EXPECT_EQ(x, v->picture.x) << when;
        EXPECT_EQ(y, v->picture.y) << when;
        EXPECT_TRUE(p.uniform(kRed, RECT{x, y, x + 200, y + 150})) << when;
        EXPECT_TRUE(p.uniform(kWhite, RECT{x + 200, y + 150, x + 400, y + 300})) << when;
        RECT all = window->client();
        all.bottom -= v->statusBarHeight;
        EXPECT_EQ(200 * 150, p.count(kRed, all)) << when;
        EXPECT_EQ(200 * 150, p.count(kBlue, all)) << when;
        EXPECT_EQ(200 * 150, p.count(kGreen, all)) << when;
    }

    // Centred in the drawing area above the status bar.
    void expectPictureCentred(const char* when) {
        const RECT c = window->client();
        const int ch = c.bottom - v->statusBarHeight;
        expectPictureAt((c.right - 400) / 2, (ch - 300) / 2, when);
    }

    test::TempDir dir{"dpi"};
    test::DialogAnswerer answers;
    std::unique_ptr<test::MainWindow> window;
    std::string picture;
    Viewer* v = nullptr;
};

TEST_F(DpiWindow, RunsAtTheDpiItWasStartedAt) {
    const uint32_t dpi = runDpi();
    EXPECT_EQ(dpi, GetDpiForSystem());
    EXPECT_EQ(dpi, windowDpi(window->window()));
    EXPECT_EQ(dpi, v->dpi);
    DPI_AWARENESS_CONTEXT context = GetWindowDpiAwarenessContext(window->window());
    EXPECT_EQ(DPI_AWARENESS_PER_MONITOR_AWARE, GetAwarenessFromDpiAwarenessContext(context));
    expectLengthsAt(*v, dpi, "at start");
}

TEST_F(DpiWindow, TheStatusBarsTextsFitTheirPartsInAFontOfTheDpi) {
    const uint32_t dpi = runDpi();
    HWND bar = v->statusBarWindow;
    EXPECT_EQ(statusFontAt(dpi).lfHeight, fontHeight(reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0))));
    RECT r = {};
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.bottom - r.top, v->statusBarHeight);
    EXPECT_EQ("\t400x300x", window->status(1).substr(0, 9));
    EXPECT_EQ("\t100%", window->status(2));
    expectTextsFit(bar, dpi, "the picture's texts");
    // The parts are at least their 96-DPI widths scaled; at 96 DPI exactly the edges of old.
    int32_t scaled[kStatusParts] = {};
    statusPartEdges(nullptr, dpi, scaled);
    const std::vector<int> edges = partEdges(bar);
    for (int part = 0; part < kStatusParts; ++part) {
        const int width = edges[part] - (part ? edges[part - 1] : 0);
        const int base = scaled[part] - (part ? scaled[part - 1] : 0);
        EXPECT_GE(width, base) << "part " << part;
    }
    if (dpi == 96) {
        EXPECT_EQ(edges, (std::vector<int>{70, 160, 200, 260, 360, 410, 440}));
    }

    // Texts longer than any the parts were made for widen their parts instead of being cut.
    setStatusPart(*v, 0, "\t4194303.99 KB");
    setStatusPart(*v, 1, "\t65535x65535x32");
    setStatusPart(*v, 2, "\t10000%");
    setStatusPart(*v, kStatusPartCount, "\t123456/123456");
    expectTextsFit(bar, dpi, "the longest texts");
}

TEST_F(DpiWindow, APictureAtOneHundredPercentCoversItsOwnPixels) {
    ASSERT_EQ(picture, test::currentEntry(*v));
    expectPictureCentred("at start");
}

TEST_F(DpiWindow, AMoveOntoAnotherDpiTakesTheSuggestedRectangleAndLaysOutAgain) {
    const uint32_t dpi = runDpi();
    const uint32_t other = dpi == 144 ? 192 : 144;
    HWND bar = v->statusBarWindow;
    const std::vector<int> before = partEdges(bar);

    RECT suggested = {100, 90, 1100, 850};
    window->send(WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
    window->pump(100);
    EXPECT_EQ(suggested.left, window->rect().left);
    EXPECT_EQ(suggested.top, window->rect().top);
    EXPECT_EQ(suggested.right, window->rect().right);
    EXPECT_EQ(suggested.bottom, window->rect().bottom);
    EXPECT_EQ(fromRECT(suggested), v->settings.windowRect);
    EXPECT_EQ(other, v->dpi);
    expectLengthsAt(*v, other, "after the move");
    // The bar and its texts follow the new DPI; the picture keeps its pixels, centred anew.
    EXPECT_EQ(statusFontAt(other).lfHeight, fontHeight(reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0))));
    EXPECT_GE(partEdges(bar)[0], scaleToDpi(70, other));
    expectTextsFit(bar, other, "after the move");
    expectPictureCentred("after the move");

    // And back: the parts of before, the picture centred in the window it is given.
    RECT back = {40, 60, 940, 760};
    window->send(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&back));
    window->pump(100);
    EXPECT_EQ(dpi, v->dpi);
    expectLengthsAt(*v, dpi, "back");
    EXPECT_EQ(before, partEdges(bar));
    EXPECT_EQ(statusFontAt(dpi).lfHeight, fontHeight(reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0))));
    expectPictureCentred("back");
}

}  // namespace
