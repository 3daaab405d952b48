// Layers and window options on the real main window: Fullscreen there and back, presets,
// the Wallpaper layer with its tray icon, old settings files, a later start's options applied
// again, centring, move bookkeeping, translucency, tray clicks and the show/hide hot key.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/control_rules.h"
#include "control/layers.h"
#include "control/timer.h"
#include "control/window_state.h"
#include "core/viewer.h"
#include "desktop/blackbox.h"
#include "desktop/desktop_testkit.h"
#include "display/monitors.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// The answerer's first look at a window asks for its text; that must happen while this thread
// still pumps messages, not while it waits for the answerer afterwards.
void letAnswererSettle() { test::pumpMessages(250); }

// The Wallpaper layer reaches the real desktop module: the desktop registry values of the test
// prefix are saved, cleared and put back around each test that enters it.
using desktoptest::DesktopValues;
using desktoptest::readDesktop;
using desktoptest::writeDesktop;

// Rows are separated by line breaks inside `rows`; the break after the last one is added here, so
// sections can be joined directly.
std::string section(const char* header, const std::string& rows) { return std::string(header) + "\r\n" + rows + "\r\n"; }

class Layers : public ::testing::Test {
protected:
    // Opens the main window on a folder with two images; `extra` adds settings sections.
    void open(const std::string& extra, bool stamped = true, const char* commandLine = "") {
        pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 64, 48, test::Pattern::solid(0xFF0000)));
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "b.bmp"), 64, 48, test::Pattern::solid(0x0000FF)));
        std::string settings = stamped ? section("[Vimora]", "version=1.95") : std::string();
        settings += section("[Folder]", "folder=" + pics + "\r\nsubfolders=FALSE\r\npeek=FALSE");
        settings += extra;
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str(), commandLine);
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
    }
    HWND hwnd() const { return window->window(); }
    Rect rect() const { return fromRECT(window->rect()); }
    LONG style() const { return GetWindowLongA(hwnd(), GWL_STYLE); }
    bool trayIconShown() const {
        NOTIFYICONDATAA probe = windowStateOf(*v).trayIconData;
        return Shell_NotifyIconA(NIM_MODIFY, &probe) != 0;
    }
    bool timerArmed() const { return KillTimer(hwnd(), TIMER_SLIDE) != 0; }

    // Declared before the window, and so destroyed after it: the folder outlives the program that
    // uses its files.
    test::TempDir dir{"layers"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

// An unwrapped window at (100, 80, 500, 380), layout Top Left, Fullscreen layout Roaming; a
// section appears only once in a settings file, so more window options come in here.
std::string unwrapped(const std::string& windowOptions = "", const std::string& more = "") {
    std::string options = "fullscreenlayout=5";
    if (!windowOptions.empty()) options += "\r\n" + windowOptions;
    return section("[Slideshow]", "slide=FALSE") + section("[Image]", "wrap=FALSE\r\nlayout=1") +
           section("[Window Options]", options) +
           section("[Window Position]", "left=100\r\ntop=80\r\nright=500\r\nbottom=380") + more;
}
const std::string kUnwrapped = unwrapped();

TEST_F(Layers, StartUpPutsAnUnwrappedWindowAtItsSavedRectangle) {
    open(kUnwrapped);
    EXPECT_EQ(rect(), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(v->startupPending, 0);
    EXPECT_TRUE(IsWindowVisible(hwnd()));
}

// A fresh folder, no rectangle stored: with wrap off (and in collage, which keeps the window) the window
// is landscape and centred on its monitor, not the main dialog's own portrait box.
TEST_F(Layers, WithoutAStoredRectangleTheWindowIsLandscapeOnItsMonitor) {
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {{"wrap off", "wrap=FALSE"}, {"collage", "wrap=FALSE\r\ncollage=TRUE"}};
    for (const Case& c : cases) {
        open(section("[Slideshow]", "slide=FALSE") + section("[Image]", c.image));
        RECT work = {};
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
        EXPECT_EQ(rect(), defaultWindowRect(fromRECT(work), GetDpiForSystem())) << c.what;
        EXPECT_GE(test::clientRect(hwnd()).right, 500) << c.what << ": two 250-pixel tiles side by side";
        EXPECT_GT(rect().width(), rect().height()) << c.what;
        EXPECT_EQ(fromRECT(window->rect()), v->settings.windowRect) << c.what << ": the rectangle the settings keep";
        window.reset();
    }
}

// A hand-edited position far off every screen: the window comes up on the nearest work area,
// with the size it was given, wrapped or not; a rectangle of nothing gets the smallest size.
TEST_F(Layers, AStoredRectangleOffEveryScreenIsBroughtOntoTheWorkArea) {
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    auto onWorkArea = [&](const Rect& r) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };
    const std::string farAway = "left=-100000\r\ntop=900000\r\nright=-99600\r\nbottom=900300";
    {
        open(section("[Slideshow]", "slide=FALSE") + section("[Image]", "wrap=FALSE") +
             section("[Window Position]", farAway));
        const Rect r = rect();
        EXPECT_TRUE(onWorkArea(r)) << r.left << ", " << r.top;
        EXPECT_EQ(r.width(), 400);
        EXPECT_EQ(r.height(), 300);
        EXPECT_EQ(r.bottom, work.bottom);  // moved no further than it takes
        EXPECT_TRUE(v->settings.windowRect == r);
        window.reset();
    }
    {
        open(section("[Slideshow]", "slide=FALSE") + section("[Window Options]", "autocenter=FALSE") +
             section("[Window Position]", farAway));
        EXPECT_TRUE(onWorkArea(rect())) << rect().left << ", " << rect().top;
        window.reset();
    }
    {
        open(section("[Slideshow]", "slide=FALSE") + section("[Image]", "wrap=FALSE") +
             section("[Window Position]", "left=200\r\ntop=150\r\nright=200\r\nbottom=150"));
        EXPECT_EQ(rect().left, 200);
        EXPECT_EQ(rect().top, 150);
        EXPECT_GE(rect().width(), GetSystemMetrics(SM_CXMINTRACK));
        EXPECT_GE(rect().height(), GetSystemMetrics(SM_CYMINTRACK));
        window.reset();
    }
}

TEST_F(Layers, FullscreenTwiceReturnsToTheSameRectangleAndLayout) {
    open(kUnwrapped);
    ASSERT_NE(v->statusBarWindow, nullptr);
    setLayer(*v, LayerFullscreen);
    EXPECT_EQ(v->settings.layer, LayerFullscreen);
    EXPECT_EQ(rect(), monitorOfWindow(hwnd()).area);
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(v->statusBarWindow, nullptr);
    EXPECT_EQ(v->settings.layout, LayoutRoaming);
    EXPECT_EQ(windowStateOf(*v).savedLayout, LayoutTopLeft);
    EXPECT_EQ(v->settings.windowRect, (Rect{100, 80, 500, 380}));  // moves in Fullscreen are not recorded

    setLayer(*v, LayerFullscreen);
    EXPECT_EQ(v->settings.layer, LayerNormal);
    EXPECT_EQ(rect(), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(v->settings.windowRect, (Rect{100, 80, 500, 380}));
    EXPECT_EQ(v->settings.layout, LayoutTopLeft);
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), WS_CAPTION | WS_THICKFRAME);
    EXPECT_NE(v->statusBarWindow, nullptr);
}

TEST_F(Layers, FullscreenTwiceWithWrapKeepsTheWrappedRectangle) {
    open(section("[Slideshow]", "slide=FALSE"));
    window->pump(50);
    Rect before = v->settings.windowRect;
    setLayer(*v, LayerFullscreen);
    setLayer(*v, LayerFullscreen);
    window->pump(50);
    EXPECT_EQ(v->settings.windowRect, before);
    EXPECT_EQ(rect(), before);
}

TEST_F(Layers, FullscreenHidesTheCursorOnlyWhenAsked) {
    open(unwrapped("fullscreencursor=FALSE"));
    // ShowCursor can only be asked by changing the counter. From 0, TRUE gives 1 and FALSE puts it
    // back to 0, so the returned count less one is the value before the call.
    auto cursorCount = [] {
        int count = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return count - 1;
    };
    int start = cursorCount();
    setLayer(*v, LayerFullscreen);
    // The counter must fall by exactly one, because leaving raises it by one; any other amount
    // would leave the cursor hidden or shown for good.
    EXPECT_EQ(cursorCount(), start - 1);
    setLayer(*v, LayerFullscreen);
    EXPECT_EQ(cursorCount(), start);
}

TEST_F(Layers, PresetFromFullscreenReturnsToNormalFirst) {
    open(unwrapped("", section("[Window Presets]", "3left=50\r\n3top=60\r\n3right=350\r\n3bottom=260")));
    v->settings.wrap = 1;
    setLayer(*v, LayerFullscreen);
    restorePreset(*v, 3);
    EXPECT_EQ(v->settings.layer, LayerNormal);
    EXPECT_EQ(v->settings.wrap, 0);
    EXPECT_EQ(rect(), (Rect{50, 60, 350, 260}));
    EXPECT_EQ(v->settings.windowRect, (Rect{50, 60, 350, 260}));
    EXPECT_EQ(v->settings.layout, LayoutTopLeft);
    restorePreset(*v, 0);  // no such preset
    restorePreset(*v, 6);
    EXPECT_EQ(rect(), (Rect{50, 60, 350, 260}));
}

TEST_F(Layers, WallpaperHidesTheWindowBehindATrayIcon) {
    DesktopValues desktop;
    open(kUnwrapped);
    const std::string bitmap = v->wallpaperBitmapPath;
    ASSERT_FALSE(bitmap.empty());
    ASSERT_FALSE(test::fileExists(bitmap));
    ASSERT_FALSE(trayIconShown());
    v->settings.collage = 1;
    setLayer(*v, LayerWallpaper);
    window->waitForDecodes();
    EXPECT_EQ(v->settings.layer, LayerWallpaper);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_TRUE(trayIconShown());
    EXPECT_EQ(v->settings.collage, 0);
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);  // the desktop pointed at our bitmap
    EXPECT_TRUE(test::fileExists(bitmap));        // and the show's relayout wrote it

    writeDesktop("Wallpaper", std::string("C:\\elsewhere.bmp"));
    ASSERT_TRUE(DeleteFileA(bitmap.c_str()));
    setLayer(*v, LayerWallpaper);  // again: re-applied, icon kept
    window->waitForDecodes();
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_TRUE(test::fileExists(bitmap));
    EXPECT_TRUE(trayIconShown());

    setLayer(*v, LayerNormal);
    EXPECT_TRUE(IsWindowVisible(hwnd()));
    EXPECT_FALSE(trayIconShown());
}

TEST_F(Layers, WallpaperLeavesAWantedTrayIconInPlace) {
    DesktopValues desktop;
    open(unwrapped("trayicon=TRUE"));
    EXPECT_TRUE(trayIconShown());
    // With the tray icon wanted, the window does not carry the style that forces a taskbar button.
    EXPECT_EQ(GetWindowLongA(hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    setLayer(*v, LayerWallpaper);
    window->waitForDecodes();
    // The layer needs an icon of its own only when none is wanted otherwise, so leaving it must
    // not remove the one the settings ask for.
    setLayer(*v, LayerNormal);
    EXPECT_TRUE(trayIconShown());
}

TEST_F(Layers, ADisabledWindowKeepsItsTrayIconAfterTheWallpaper) {
    DesktopValues desktop;
    open(kUnwrapped);
    v->settings.disabled = 1;
    applyWindowOptions(*v);  // as a later start would: disabled, icon added
    window->waitForDecodes();
    EXPECT_FALSE(IsWindowEnabled(hwnd()));
    EXPECT_TRUE(trayIconShown());
    setLayer(*v, LayerWallpaper);
    window->waitForDecodes();
    setLayer(*v, LayerNormal);
    EXPECT_TRUE(trayIconShown());
}

TEST_F(Layers, FullscreenToWallpaperAndBack) {
    DesktopValues desktop;
    open(kUnwrapped);
    setLayer(*v, LayerFullscreen);
    setLayer(*v, LayerWallpaper);
    window->waitForDecodes();
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_EQ(v->settings.layout, LayoutTopLeft);  // Fullscreen was left on the way
    setLayer(*v, LayerNormal);
    EXPECT_EQ(rect(), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(style() & WS_CAPTION, WS_CAPTION);
}

TEST(OldLayerNumbering, OnlyWithoutAVersionStamp) {
    Viewer v;
    v.settings.layer = 1;
    convertOldLayer(v);
    EXPECT_EQ(v.settings.layer, LayerNormal);
    EXPECT_EQ(v.settings.ontop, 1);

    Viewer stamped;
    copyText(stamped.settings.version, "1.95");
    stamped.settings.layer = 1;
    convertOldLayer(stamped);
    EXPECT_EQ(stamped.settings.layer, LayerFullscreen);
    EXPECT_EQ(stamped.settings.ontop, 0);
}

TEST_F(Layers, OldSettingsFilesUseTheOldLayerNumbers) {
    {
        open(section("[Slideshow]", "slide=FALSE\r\nlayer=1"), false);
        EXPECT_EQ(v->settings.layer, LayerNormal);
        EXPECT_EQ(v->settings.ontop, 1);
        EXPECT_TRUE(IsWindowVisible(hwnd()));
        window.reset();
    }
    {
        DesktopValues desktop;
        open(section("[Slideshow]", "slide=FALSE\r\nlayer=3"), false);
        EXPECT_EQ(v->settings.layer, LayerWallpaper);
        EXPECT_FALSE(IsWindowVisible(hwnd()));
        window.reset();
    }
    {
        open(section("[Slideshow]", "slide=FALSE\r\nlayer=1"), true);
        EXPECT_EQ(v->settings.layer, LayerFullscreen);
        EXPECT_EQ(rect(), monitorOfWindow(hwnd()).area);
        window.reset();
    }
}

TEST_F(Layers, CommandLineLayersAreNeverConverted) {
    open(section("[Slideshow]", "slide=FALSE"), false, "-fullscreen");
    EXPECT_EQ(v->settings.layer, LayerFullscreen);
    EXPECT_EQ(v->settings.ontop, 0);
    EXPECT_EQ(rect(), monitorOfWindow(hwnd()).area);
}

TEST_F(Layers, OptionsAppliedAgainInFullscreenDoNotEnterItTwice) {
    open(unwrapped("fullscreencursor=FALSE"));
    auto cursorCount = [] {
        int count = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return count - 1;
    };
    int start = cursorCount();
    setLayer(*v, LayerFullscreen);
    applyWindowOptions(*v);  // a later start handed its command line over
    window->waitForDecodes();
    EXPECT_EQ(v->settings.layer, LayerFullscreen);
    EXPECT_EQ(rect(), monitorOfWindow(hwnd()).area);
    EXPECT_EQ(windowStateOf(*v).savedLayout, LayoutTopLeft);
    EXPECT_EQ(cursorCount(), start - 1);
    setLayer(*v, LayerFullscreen);
    EXPECT_EQ(v->settings.layout, LayoutTopLeft);
    EXPECT_EQ(rect(), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(cursorCount(), start);

    // A later start that asks for Normal while Fullscreen is shown leaves it properly.
    setLayer(*v, LayerFullscreen);
    v->settings.layer = LayerNormal;
    applyWindowOptions(*v);
    window->waitForDecodes();
    EXPECT_EQ(rect(), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(v->settings.layout, LayoutTopLeft);
}

TEST_F(Layers, CentringAWindowWiderThanTheWorkAreaOverhangsBothSides) {
    open(kUnwrapped);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int workWidth = work.right - work.left;
    v->settings.windowRect = Rect{0, 0, workWidth + 200, 120};
    centerWindow(*v);
    EXPECT_EQ(rect().left, work.left - 100);
    EXPECT_EQ(v->settings.windowRect, rect());

    v->settings.windowRect = Rect{7, 9, 7 + 301, 9 + 151};
    centerWindow(*v);
    EXPECT_EQ(rect().left, work.left + (workWidth - 301) / 2);
    EXPECT_EQ(rect().top, work.top + (work.bottom - work.top - 151) / 2);
}

TEST_F(Layers, RoamingStaysInsideTheWorkArea) {
    open(kUnwrapped);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    for (int i = 0; i < 20; ++i) {
        v->settings.windowRect = Rect{0, 0, 300, 200};
        roamWindow(*v);
        Rect r = rect();
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LT(r.right, work.right);
        EXPECT_LT(r.bottom, work.bottom);
    }
}

TEST_F(Layers, MovesAreRecordedOnlyOutsideStartUpFullscreenAndMinimised) {
    open(unwrapped("decorate=TRUE"));
    v->startupPending = 1;
    MoveWindow(hwnd(), 150, 90, 400, 300, TRUE);
    EXPECT_EQ(v->settings.windowRect, (Rect{100, 80, 500, 380}));
    v->startupPending = 0;
    MoveWindow(hwnd(), 140, 85, 400, 300, TRUE);
    EXPECT_EQ(v->settings.windowRect, (Rect{140, 85, 540, 385}));
    MoveWindow(hwnd(), 160, 95, 410, 310, TRUE);
    EXPECT_EQ(v->settings.windowRect, (Rect{160, 95, 570, 405}));

    ShowWindow(hwnd(), SW_MINIMIZE);
    window->pump(50);
    EXPECT_EQ(v->settings.windowRect, (Rect{160, 95, 570, 405}));
    ShowWindow(hwnd(), SW_RESTORE);
    window->pump(50);
    EXPECT_EQ(v->settings.windowRect, (Rect{160, 95, 570, 405}));

    setLayer(*v, LayerFullscreen);
    EXPECT_EQ(v->settings.windowRect, (Rect{160, 95, 570, 405}));
}

TEST_F(Layers, TranslucencyFollowsBlendAndLayer) {
    open(unwrapped("", section("[Desktop]", "blend=TRUE\r\nopacity=300")));
    ASSERT_NE(v->setLayeredWindowAttributes, nullptr);
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetWindowLongA(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 300 & 0xFF);
    EXPECT_TRUE(flags & LWA_ALPHA);

    v->settings.opacity = 200;
    setLayer(*v, LayerFullscreen);
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);

    DesktopValues desktop;
    setLayer(*v, LayerWallpaper);
    window->waitForDecodes();
    EXPECT_FALSE(GetWindowLongA(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    setLayer(*v, LayerNormal);
    EXPECT_TRUE(GetWindowLongA(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);

    v->settings.blend = 0;
    applyTranslucency(*v);
    EXPECT_FALSE(GetWindowLongA(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(Layers, TrayLeftClickTogglesTheWindowAndTheShow) {
    open(section("[Slideshow]", "slide=TRUE") + section("[Window Options]", "trayicon=TRUE"));
    // Stops what start-up may have armed, so that a timer found later was armed by a click.
    KillTimer(hwnd(), TIMER_SLIDE);
    window->send(WM_VIMORA_TRAY, 0, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    window->send(WM_VIMORA_TRAY, 0, WM_LBUTTONUP);  // ignored
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_FALSE(timerArmed());
    window->send(WM_VIMORA_TRAY, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(hwnd()));
    // This check also stops the timer, so the next part starts without one.
    EXPECT_TRUE(timerArmed());

    // Inside a held operation the show is left to that operation's own resume.
    window->send(WM_VIMORA_TRAY, 0, WM_LBUTTONDOWN);
    // While this is set, the click still shows the window but must not start the timer.
    v->timerHeld = 1;
    window->send(WM_VIMORA_TRAY, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(hwnd()));
    EXPECT_FALSE(timerArmed());
    v->timerHeld = 0;

    // Nothing in the Wallpaper layer: the window stays hidden.
    DesktopValues desktop;
    // In this layer the window is hidden on purpose, and a click that showed it would contradict
    // the layer.
    setLayer(*v, LayerWallpaper);
    window->waitForDecodes();
    window->send(WM_VIMORA_TRAY, 0, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
}

// The main window hands each caption it is given to the tray icon's tip, whoever set it; a caption
// that names no picture leaves the tip as it was.
TEST_F(Layers, TheTrayTipFollowsTheWindowsCaption) {
    open(unwrapped("trayicon=TRUE"));
    const WindowState& state = windowStateOf(*v);
    EXPECT_EQ(window->caption(), "a - Ostrel Vimora");
    EXPECT_STREQ(state.trayIconData.szTip, "a - Ostrel Vimora");
    window->command(CMD_NEXT);
    EXPECT_STREQ(state.trayIconData.szTip, "b - Ostrel Vimora");
    SetWindowTextA(hwnd(), "Ostrel Vimora");
    EXPECT_STREQ(state.trayIconData.szTip, "b - Ostrel Vimora");
}

TEST_F(Layers, TrayRightClickOpensTheMenu) {
    open(unwrapped("trayicon=TRUE"));
    test::DialogAnswerer answers;
    test::DialogRule menu;
    // The class name Windows gives to popup menus.
    menu.windowClass = "#32768";
    menu.endMenu = true;
    menu.button = 0;
    answers.add(menu);
    letAnswererSettle();
    // The menu runs its own message loop inside this call, which does not return until the menu is
    // closed. The rule that ends it has to be in place before, or the test would hang here.
    window->send(WM_VIMORA_TRAY, 0, WM_RBUTTONUP);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_EQ(answers.answered()[0].windowClass, "#32768");
}

TEST_F(Layers, CtrlEscHidesAndShowsTheWindow) {
    open(kUnwrapped);
    // The message itself first, without the keyboard: modifiers in the low word, the key in the
    // high word, as Windows sends it.
    window->send(WM_HOTKEY, HOTKEY_SHOWHIDE, MAKELPARAM(MOD_CONTROL, VK_ESCAPE));
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    window->send(WM_HOTKEY, HOTKEY_SHOWHIDE + 1, 0);  // not ours
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    // The real key, registered for the window.
    INPUT keys[4] = {};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    // Ctrl down, Esc down, Esc up, Ctrl up. The releases matter, since a key left down would
    // affect whatever runs next.
    keys[0].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = VK_ESCAPE;
    keys[2].ki.wVk = VK_ESCAPE;
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_CONTROL;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    // SendInput only queues the keys, and the hot key message arrives later through the message
    // loop, so the test pumps until the window, hidden by the first message, is shown or two
    // seconds are over.
    EXPECT_TRUE(test::pumpUntil([&] { return IsWindowVisible(hwnd()) != 0; }, 2000));
}

TEST_F(Layers, StartUpStylesFollowTheWindowOptions) {
    open(unwrapped("decorate=TRUE"));
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), WS_CAPTION | WS_THICKFRAME);
    EXPECT_EQ(style() & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongA(hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_NE(v->statusBarWindow, nullptr);
    window.reset();

    open(section("[Slideshow]", "slide=FALSE") + section("[Image]", "wrap=FALSE\r\ncrop=TRUE"));
    // Without decoration the window has neither caption nor frame, and no status bar either.
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(style() & WS_SYSMENU, 0);
    EXPECT_EQ(v->statusBarWindow, nullptr);
    // GetWindowRgn copies into a region that must already exist, and returns ERROR if the window
    // has none. The copy belongs to the test, which deletes it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(hwnd(), region), ERROR);  // cut to the picture
    DeleteObject(region);
}

// Skin requests waiting in the window's queue, taken out.
int takeSkinRequests(HWND window) {
    int taken = 0;
    MSG message;
    while (PeekMessageA(&message, window, skinRequestMessage(), skinRequestMessage(), PM_REMOVE)) ++taken;
    return taken;
}

TEST_F(Layers, TheSkinRequestGoesOutOnceAndNotWhileCropped) {
    open(kUnwrapped);
    EXPECT_EQ(v->skinPending, 0);  // start-up's relayout sent it
    relayout(*v);
    EXPECT_EQ(takeSkinRequests(hwnd()), 0);

    v->skinPending = 1;
    v->settings.crop = 1;
    relayout(*v);
    EXPECT_EQ(takeSkinRequests(hwnd()), 0);  // cropped: still pending
    EXPECT_EQ(v->skinPending, 1);
    v->settings.crop = 0;
    relayout(*v);
    EXPECT_EQ(takeSkinRequests(hwnd()), 1);
    EXPECT_EQ(v->skinPending, 0);
    relayout(*v);
    EXPECT_EQ(takeSkinRequests(hwnd()), 0);
}

// Nothing is wired by hand in a test: a start in the Wallpaper layer reaches the desktop module
// by the same calls the shipped program makes, and so does every later relayout there.
TEST_F(Layers, AStartInTheWallpaperLayerReachesTheDesktop) {
    DesktopValues desktop;
    writeDesktop("Wallpaper", std::string("C:\\users own.jpg"));
    open(section("[Slideshow]", "slide=FALSE\r\nlayer=2"));
    ASSERT_EQ(v->settings.layer, LayerWallpaper);
    const std::string bitmap = v->wallpaperBitmapPath;
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_EQ(readDesktop("Wallpaper"), bitmap);
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\users own.jpg"));
    EXPECT_TRUE(test::fileExists(bitmap));

    ASSERT_TRUE(DeleteFileA(bitmap.c_str()));
    window->command(CMD_ZOOM_IN);  // a relayout in the Wallpaper layer renews the bitmap
    EXPECT_TRUE(test::fileExists(bitmap));
    ASSERT_TRUE(DeleteFileA(bitmap.c_str()));
    window->command(CMD_WRAP);
    EXPECT_TRUE(test::fileExists(bitmap));
}

TEST_F(Layers, NoHotKeyWithoutShowHide) {
    // A hot key can have only one owner in the whole system, and registering a taken one fails.
    // Success below therefore shows that the program has not claimed Ctrl+Esc.
    open(unwrapped("showhide=FALSE"));
    // The key is free for anyone else.
    EXPECT_TRUE(RegisterHotKey(nullptr, 77, MOD_CONTROL, VK_ESCAPE));
    UnregisterHotKey(nullptr, 77);
}

}  // namespace
