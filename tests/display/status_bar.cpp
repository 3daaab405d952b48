// The status bar control and the caption on a real window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "control/window_state.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "display/status.h"
#include "picture_testkit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

using test::ImageFormat;

std::string partText(HWND bar, int part) { return test::statusText(bar, part); }

// googletest builds a new fixture for each test, so every test starts with its own Viewer, framed
// window and no bar. The window has a plain procedure, so nothing refreshes the bar or caption by
// itself: a test sets fields on the viewer, calls the update function, then reads the control
// back.
class StatusBarTest : public ::testing::Test {
protected:
    // ICC_BAR_CLASSES registers the status bar window class, which must exist before a test
    // creates a bar.
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
    }
    Viewer& v() { return win.viewer(); }
    // Loads the file straight into the viewer's picture, then rebuilds the exhibit as `count`
    // blank entries with a zero-based `current`. Only the current path is real, so a test can
    // claim 12 pictures with one file on disk. The lock is held until the helper returns.
    void showImage(const std::string& path, uint32_t current, size_t count) {
        loadPicture(v().picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(v().picture)) << path;
        ExhibitLock ex(v());
        ex->clear();
        for (size_t i = 0; i < count; ++i) ex->append(ExhibitEntry{});
        ex->current = current;
        ex->setCurrentPath(path.c_str());
    }
    // Declared before `win` and so destroyed after it: the picture is released and the window gone
    // before the folder's own cleanup runs.
    test::TempDir dir{"status"};
    testkit::ViewerWindow win;
};

TEST_F(StatusBarTest, CreatedWithItsIdPartsHintAndPauseMark) {
    // With the slideshow off, part 5 must show the "!" mark checked below; with it on, the part
    // starts empty.
    v().settings.slide = 0;
    createStatusBar(v());
    HWND bar = v().statusBarWindow;
    ASSERT_TRUE(bar);
    EXPECT_EQ(IDC_STATUSBAR, GetDlgCtrlID(bar));
    EXPECT_EQ(win.window(), GetParent(bar));
    EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);
    RECT r;
    GetWindowRect(bar, &r);
    EXPECT_GT(v().statusBarHeight, 0);
    EXPECT_EQ(r.bottom - r.top, v().statusBarHeight);

    int edges[10] = {};
    // SB_GETPARTS returns the number of parts and fills in their right edges. Room for 10 lets a
    // bar with more than 7 parts show up as a wrong count.
    ASSERT_EQ(7, SendMessageA(bar, SB_GETPARTS, 10, reinterpret_cast<LPARAM>(edges)));
    const int expected[7] = {70, 160, 200, 260, 360, 410, 440};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(expected[i], edges[i]) << "part " << i;

    // A leading tab is the control's own mark for centred text and is part of the stored string,
    // so the expected texts carry it.
    EXPECT_EQ("\tF1", partText(bar, 6));
    // The low word of the reply is the text length, the high word the drawing type.
    LRESULT hint = SendMessageA(bar, SB_GETTEXTLENGTHA, 6, 0);
    EXPECT_TRUE(HIWORD(hint) & SBT_NOBORDERS);
    EXPECT_EQ("\t!", partText(bar, 5));

    // A second creation keeps the one bar.
    createStatusBar(v());
    EXPECT_EQ(bar, v().statusBarWindow);
    EXPECT_EQ(bar, FindWindowExA(win.window(), nullptr, STATUSCLASSNAMEA, nullptr));
    // The search resumes after the known bar in Z order, so a second bar among the window's
    // children would be found here.
    EXPECT_EQ(nullptr, FindWindowExA(win.window(), bar, STATUSCLASSNAMEA, nullptr));

    removeStatusBar(v());
    EXPECT_EQ(nullptr, v().statusBarWindow);
    EXPECT_FALSE(IsWindow(bar));
    removeStatusBar(v());  // nothing left to remove
}

TEST_F(StatusBarTest, RunningSlideshowLeavesTheCountdownToTheTimer) {
    v().settings.slide = 1;
    createStatusBar(v());
    ASSERT_TRUE(v().statusBarWindow);
    EXPECT_EQ("", partText(v().statusBarWindow, 5));
    setStatusPart(v(), kStatusPartCountdown, "\t7");
    // If the text were used as a format string, "%d" would be replaced and the comparison below
    // would fail.
    setStatusPart(v(), kStatusPartCount, "\t%d123");  // texts are written as given
    EXPECT_EQ("\t7", partText(v().statusBarWindow, 5));
    EXPECT_EQ("\t%d123", partText(v().statusBarWindow, 4));
    // Valid parts run from 0 to 6, so 7 and -1 lie just outside either end. The calls only have to
    // return.
    setStatusPart(v(), 7, "beyond");  // no such part: ignored
    setStatusPart(v(), -1, "before");
}

TEST_F(StatusBarTest, WithoutAParentTheOptionTurnsOff) {
    Viewer lone;
    lone.window = nullptr;
    lone.settings.showStatusBar = 1;
    createStatusBar(lone);
    EXPECT_EQ(nullptr, lone.statusBarWindow);
    EXPECT_EQ(0, lone.settings.showStatusBar);
    setStatusPart(lone, 0, "x");  // no bar, no effect
    updateStatusBar(lone);
}

TEST_F(StatusBarTest, PartsZeroToFourDescribeThePicture) {
    createStatusBar(v());
    HWND bar = v().statusBarWindow;
    ASSERT_TRUE(bar);
    std::string photo = dir.path("photo.bmp");
    ASSERT_TRUE(test::writeImage(photo, ImageFormat::Bmp, 1024, 768));
    // Zero-based entry 4 of 12 must read as "5/12".
    showImage(photo, 4, 12);
    // The size comes from the current path; point it at files of chosen sizes.
    struct SizeRow { const char* name; size_t bytes; const char* text; };
    // 1536 bytes / 1024 = 1.50. An empty file gives 0.00, which must stay distinct from the "!" of
    // a file that is not there.
    const SizeRow sizes[] = {{"a.jpg", 1536, "\t1.50 KB"}, {"b.jpg", 0, "\t0.00 KB"}, {"c.jpg", 2048, "\t2.00 KB"}};
    v().zoomNow = 64;
    for (const SizeRow& s : sizes) {
        std::string p = dir.path(s.name);
        ASSERT_TRUE(test::writeText(p, std::string(s.bytes, 'z')));
        // The temporary lock ends with this statement, so updateStatusBar runs without the test
        // holding it.
        ExhibitLock(v())->setCurrentPath(p.c_str());
        updateStatusBar(v());
        EXPECT_EQ(s.text, partText(bar, 0)) << s.name;
    }
    ExhibitLock(v())->setCurrentPath(dir.path("gone.jpg").c_str());
    updateStatusBar(v());
    EXPECT_EQ("\t! KB", partText(bar, 0));

    // The path now names a missing file, yet dimensions still come from the loaded photo.bmp: only
    // part 0 follows the path.
    EXPECT_EQ("\t1024x768x24", partText(bar, 1));
    EXPECT_EQ("\t64%", partText(bar, 2));
    EXPECT_EQ("", partText(bar, 3));  // squeeze on, no manual zoom: nothing scrolls
    EXPECT_EQ("\t5/12", partText(bar, 4));
}

TEST_F(StatusBarTest, ScrollStepsFromTheOverflowOverTheClientLessTheBar) {
    createStatusBar(v());
    HWND bar = v().statusBarWindow;
    ASSERT_TRUE(bar);
    // An 800 x 600 drawing area above the bar.
    RECT want = {0, 0, 800, 600 + v().statusBarHeight};
    // Turns the wanted client size into an outer size for the window's style. The left and top
    // edges may become negative, hence the differences in the next call.
    AdjustWindowRect(&want, static_cast<DWORD>(GetWindowLongA(win.window(), GWL_STYLE)), FALSE);
    SetWindowPos(win.window(), nullptr, 0, 0, want.right - want.left, want.bottom - want.top, SWP_NOMOVE | SWP_NOZORDER);
    // Windows can limit a framed window to the screen's size, and the overflow numbers below hold
    // only for this width.
    ASSERT_EQ(800, win.client().right);

    std::string photo = dir.path("wide.png");
    ASSERT_TRUE(test::writeImage(photo, ImageFormat::Png, 200, 100));
    showImage(photo, 0, 1);
    v().settings.squeeze = 0;
    // The displayed size is set by hand, whatever the file's 200 x 100: 2000 - 800 leaves 1200
    // across, 1000 - 600 leaves 400 down. Counting the bar's height as drawing area would make the
    // second number too small.
    v().picture.width = 2000;
    v().picture.height = 1000;
    updateStatusBar(v());
    EXPECT_EQ("\t H:13 V:5", partText(bar, 3));
    EXPECT_EQ(1200, v().overflowX);
    EXPECT_EQ(400, v().overflowY);

    v().picture.width = 800;
    v().picture.height = 600;
    updateStatusBar(v());
    EXPECT_EQ("\t H:0 V:0", partText(bar, 3));

    // A manual zoom scrolls even with squeeze on.
    v().settings.squeeze = 1;
    v().zoomManual = 1;
    // 801 - 800 is one pixel of overflow, which must still count as a whole step.
    v().picture.width = 801;
    updateStatusBar(v());
    EXPECT_EQ("\t H:1 V:0", partText(bar, 3));
}

TEST_F(StatusBarTest, CollageShowsTheTileBoxPercentAndItsName) {
    createStatusBar(v());
    std::string photo = dir.path("k.png");
    // The width decides the tile's scale: 250 / 1000 = 25%. zoomNow is set to 77 below so that a
    // percentage taken from it would be noticed.
    ASSERT_TRUE(test::writeImage(photo, ImageFormat::Png, 1000, 50));
    showImage(photo, 1, 2);
    v().settings.collage = 1;
    v().settings.collagesize = 250;
    v().zoomNow = 77;
    updateStatusBar(v());
    EXPECT_EQ("\t25%", partText(v().statusBarWindow, 2));
    EXPECT_EQ("Collage", partText(v().statusBarWindow, 3));
    EXPECT_EQ("\t2/2", partText(v().statusBarWindow, 4));
}

TEST_F(StatusBarTest, AnEmptyPictureLeavesThePartsAlone) {
    createStatusBar(v());
    // Part 1 normally holds the dimensions, so an update that did not stop at the empty picture
    // would overwrite this marker.
    setStatusPart(v(), 1, "\tbefore");
    updateStatusBar(v());
    EXPECT_EQ("\tbefore", partText(v().statusBarWindow, 1));
}

class CaptionTest : public StatusBarTest {
protected:
    // The main window's procedure hands every new caption to the tray (WM_SETTEXT); this test
    // window is a plain one, so the tray tests do it as that procedure does.
    WindowState& tray() { return windowStateOf(v()); }
    void showCaption() {
        updateCaption(v());
        followCaptionInTray(v(), test::windowText(win.window()).c_str());
    }
};

TEST_F(CaptionTest, NamesTheCurrentFileAndFollowsTheOptions) {
    // The dot in the folder's name checks that the extension is cut from the file name alone.
    std::string folder = dir.path("summer.trip");
    ASSERT_TRUE(test::makeFolders(folder));
    std::string photo = folder + "\\beach.jpg";
    ASSERT_TRUE(test::writeImage(photo, ImageFormat::Jpeg, 64, 48));
    showImage(photo, 0, 3);
    v().zoomNow = 100;
    updateCaption(v());
    EXPECT_EQ("beach - Ostrel Vimora", test::windowText(win.window()));

    v().settings.fullname = 1;
    updateCaption(v());
    EXPECT_EQ(photo + " - Ostrel Vimora", test::windowText(win.window()));

    v().settings.fullname = 0;
    // Any zoom text gives the displayed size, not the percentage: 64 x 48 at 50% is 32 x 24.
    v().zoomNow = 50;
    v().picture.width = 32;
    v().picture.height = 24;
    updateCaption(v());
    EXPECT_EQ("beach - Ostrel Vimora (Zoom: 32 x 24)", test::windowText(win.window()));

    // The zoom is still 50 here, so turning the title off must drop the size along with the name.
    v().settings.title = 0;
    updateCaption(v());
    EXPECT_EQ("Ostrel Vimora", test::windowText(win.window()));

    v().settings.title = 1;
    {
        // The inner block releases the lock before the caption is updated. With no entries, the
        // caption falls back to the program name even though the title is on.
        ExhibitLock ex(v());
        ex->clear();
    }
    updateCaption(v());
    EXPECT_EQ("Ostrel Vimora", test::windowText(win.window()));
}

TEST_F(CaptionTest, TrayTipRepeatsTheCaptionCutTo63) {
    std::string photo = dir.path(std::string(70, 'n') + ".png");
    ASSERT_TRUE(test::writeImage(photo, ImageFormat::Png, 8, 8));
    showImage(photo, 0, 1);
    v().zoomNow = 100;
    v().settings.showTrayIcon = 1;
    // The first version of this structure has a 64-byte tip: 63 bytes of text and the terminating
    // null. The fields are filled in by hand because the test adds no icon itself.
    tray().trayIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    tray().trayIconData.hWnd = win.window();
    showCaption();
    // 70 letters and a 16-byte ending make 86 bytes, so the tip holds 63 letters and none of the
    // ending.
    std::string caption = std::string(70, 'n') + " - Ostrel Vimora";
    EXPECT_EQ(caption, test::windowText(win.window()));
    EXPECT_EQ(caption.substr(0, 63), std::string(tray().trayIconData.szTip));

    // With the name off the caption changes, the tip keeps its text.
    v().settings.title = 0;
    showCaption();
    EXPECT_EQ("Ostrel Vimora", test::windowText(win.window()));
    EXPECT_EQ(caption.substr(0, 63), std::string(tray().trayIconData.szTip));

    // With the tray icon off the tip is not touched.
    v().settings.title = 1;
    v().settings.showTrayIcon = 0;
    // The caption does change in the next call, since the title is on again; the marker shows
    // whether the tip was written.
    copyText(tray().trayIconData.szTip, "kept");
    showCaption();
    EXPECT_STREQ("kept", tray().trayIconData.szTip);
}

// Names in any script: the caption holds the name (or a path of hundreds of bytes) whole, and the
// tray tip is its first 63 bytes cut between characters, never inside one.
TEST_F(CaptionTest, CaptionAndTrayTipOfNamesInAnyScriptAreWholeCharacters) {
    auto repeat = [](const char* piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    // This character is one UTF-16 unit but three bytes in UTF-8, so the path is far longer in
    // bytes than in wide characters.
    const std::string deep = test::deepPath(dir.path(), "写", test::wideOf(dir.path()).size() + 181);
    ASSERT_TRUE(test::makeFoldersWide(deep));
    struct Case {
        std::string folder;
        std::string name;  // without the extension
        bool fullname;
    };
    // The limit of 63 falls differently in each long name. Three-byte characters fit exactly, 21 x
    // 3. "ab" and 15 four-byte characters make 62, and a 16th would be split. Two-byte letters
    // stop at 31, also 62 bytes.
    const Case cases[] = {
        {dir.path(), repeat("日本", 15), false},          // 90 bytes: the tip ends after 21 characters
        {dir.path(), "ab" + repeat("😀", 20), false},     // 4-byte characters from the third byte on
        {dir.path(), repeat("Мост", 10), false},          // 80 bytes of 2-byte letters
        {dir.path(), "Ærøskøbing café", false},           // short: the tip is the whole caption
        {deep, "日本の写真", true},                        // a path of 600 bytes in full
    };
    v().zoomNow = 100;
    v().settings.showTrayIcon = 1;
    tray().trayIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    tray().trayIconData.hWnd = win.window();
    const std::string source = dir.path("source.bmp");
    ASSERT_TRUE(test::writeImage(source, 8, 8));
    for (const Case& c : cases) {
        const std::string path = c.folder + "\\" + c.name + ".bmp";
        ASSERT_TRUE(test::copyFileWide(source, path)) << c.name;
        showImage(path, 0, 1);
        v().settings.fullname = c.fullname ? 1 : 0;
        showCaption();
        const std::string caption = (c.fullname ? path : c.name) + " - Ostrel Vimora";
        EXPECT_EQ(test::windowText(win.window()), caption);
        const std::string tip = tray().trayIconData.szTip;
        EXPECT_EQ(tip, caption.substr(0, utf8CutLength(caption.c_str(), 63))) << c.name;
        // The expected tip is itself cut by utf8CutLength, so this check is what catches a cut
        // inside a character by that function.
        EXPECT_TRUE(isValidUtf8(tip.c_str())) << c.name;
    }
    v().settings.showTrayIcon = 0;
}

}  // namespace
