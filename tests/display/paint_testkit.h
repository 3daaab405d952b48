// The main window's paint fixture, shared by the paint, frame clock and stale-pixel tests: a real main
// dialog with a picture folder and settings of its own, a drawing seam that records every copy and
// pause, and helpers to set the client size, the exhibit and to repaint.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/status.h"
#include "display/transitions.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace painttest {

struct SeamCall {
    bool isPause = false;
    int ms = 0;
    HDC target = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    HDC source = nullptr;  // null: drawn from the picture (a part of one larger than the window)
    int sx = 0, sy = 0;
};

inline std::vector<SeamCall> seamCalls;
inline std::function<void(const SeamCall&)> seamProbe;  // runs before each copy is made

inline void recordCopy(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy) {
    SeamCall c;
    c.target = target;
    c.x = x, c.y = y, c.w = w, c.h = h;
    c.source = source;
    c.sx = sx, c.sy = sy;
    if (seamProbe) seamProbe(c);
    seamCalls.push_back(c);
    seamCopyDefault(target, x, y, w, h, source, sx, sy);
}

inline void recordPart(HDC target, int x, int y, int w, int h, const Picture& source, Size shown, int sx, int sy) {
    SeamCall c;
    c.target = target;
    c.x = x, c.y = y, c.w = w, c.h = h;
    c.sx = sx, c.sy = sy;
    if (seamProbe) seamProbe(c);
    seamCalls.push_back(c);
    seamPartDefault(target, x, y, w, h, source, shown, sx, sy);
}

inline void recordPause(int ms) {
    SeamCall c;
    c.isPause = true;
    c.ms = ms;
    seamCalls.push_back(c);
}

inline double quickClock() { return seamClockDefault() * 20; }

// A clock that moves only when a test moves it.
inline double manualNow = 0;
inline double manualClock() { return manualNow; }

// Puts the recorder in for one test and takes it out again.
class RecordingSeam {
public:
    RecordingSeam() : saved_(drawingSeam()) {
        seamCalls.clear();
        seamProbe = nullptr;
        drawingSeam() = DrawingSeam{recordCopy, recordPause, quickClock, recordPart};
    }
    ~RecordingSeam() {
        drawingSeam() = saved_;
        seamProbe = nullptr;
    }
    RecordingSeam(const RecordingSeam&) = delete;
    RecordingSeam& operator=(const RecordingSeam&) = delete;

    static size_t copies() {
        size_t n = 0;
        for (const SeamCall& c : seamCalls) n += c.isPause ? 0 : 1;
        return n;
    }
    static size_t pauses() { return seamCalls.size() - copies(); }

private:
    DrawingSeam saved_;
};

inline uint32_t rgbOf(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlack = 0;
constexpr uint32_t kYellow = 0xFFFF00, kCyan = 0x00FFFF, kMagenta = 0xFF00FF, kGrey = 0x808080;

class PaintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The start-up scan finds these and shows the first; the tests then set up their own exhibit.
        ASSERT_TRUE(test::writeImage(dir.path("a.bmp"), test::ImageFormat::Bmp, 200, 100,
                                     test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite)));
        std::string settings =
            "[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" + dir.path() +
            "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Image]\r\nwrap=FALSE\r\n\r\n"
            "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Window Options]\r\nstatusbar=FALSE\r\nshowhide=FALSE\r\n"
            "title=TRUE\r\n\r\n[Window Position]\r\nleft=40\r\ntop=60\r\nright=500\r\nbottom=460\r\n\r\n"
            "[Settings]\r\nsavesettings=FALSE\r\n";
        answers.cancel();  // should anything ask for a folder
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(nullptr, window->window());
        v = window->viewer();
        ASSERT_NE(nullptr, v);
        hwnd = window->window();
        v->settings.transitions = 0;
    }
    void TearDown() override { window.reset(); }

    std::string image(const char* name, int w, int h, const test::Pattern& pattern) {
        std::string path = dir.path(name);
        EXPECT_TRUE(test::writeImage(path, test::ImageFormat::Bmp, w, h, pattern));
        return path;
    }

    void setClient(int w, int h) {
        RECT r = {0, 0, w, h};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
        SetWindowPos(hwnd, nullptr, 40, 60, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        window->pump();
        RECT c = window->client();
        ASSERT_EQ(w, c.right);
        ASSERT_EQ(h, c.bottom);
    }

    // The exhibit becomes `paths`, entry `index` loaded as showing an image does.
    void show(const std::vector<std::string>& paths, uint32_t index) {
        {
            ExhibitLock ex(*v);
            ex->clear();
            for (const std::string& p : paths) {
                ExhibitEntry e;
                copyText(e.path, p.c_str());
                ex->append(e);
            }
            ex->current = index;
            ex->setCurrentPath(paths.at(index).c_str());
        }
        loadPicture(v->picture, paths.at(index).c_str());
        ASSERT_FALSE(pictureEmpty(v->picture));
        v->scrollDrawn = 0;
        v->scrollX = v->scrollY = 0;
        v->zoomNow = 0;
        v->zoomManual = 0;
    }

    void repaint() {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        settle();
    }

    // Lets the frame clock play what the paint started.
    void settle() { ASSERT_TRUE(test::pumpUntil([&] { return !playbackRunning(*v); }, 20000)); }

    // Fills the client with a colour the paint never uses, so a test sees what the paint drew.
    void smear(uint32_t rgb) {
        HDC dc = GetDC(hwnd);
        RECT c = window->client();
        HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
        FillRect(dc, &c, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }

    void moveCursorTo(int x, int y) {
        SetCursorPos(x, y);
        window->pump();
    }

    test::TempDir dir{"paint"};
    test::DialogAnswerer answers;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
    HWND hwnd = nullptr;
};

}  // namespace painttest
