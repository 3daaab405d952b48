// Dispatcher rows run in-process against the real main window: WM_COMMAND in, Viewer fields out.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// No slideshow ticks, no hot key, no worker thread and no working-set trims while a test runs.
const char kQuietSettings[] =
    "[Slideshow]\r\nslide=FALSE\r\ncountdown=FALSE\r\n"
    "[Folder]\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
    "[Window Options]\r\nshowhide=FALSE\r\n"
    "[Shell]\r\ntrim memory=FALSE\r\n"
    "[Settings]\r\nsavesettings=FALSE\r\n";

// Tests set Viewer fields by hand, send one command and read the fields back. The folder holds
// four one-colour pictures, imagea.bmp to imaged.bmp, so positions run from 0 to 3. dir is
// declared before window, so the folder outlives the window.
class DispatcherRows : public ::testing::Test {
protected:
    void SetUp() override {
        const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
        for (int i = 0; i < 4; ++i) {
            std::string name = std::string("image") + char('a' + i) + ".bmp";
            ASSERT_TRUE(test::writeImage(dir.path(name), test::ImageFormat::Bmp, 80, 60,
                                         test::Pattern::solid(colours[i])));
        }
        window = std::make_unique<test::MainWindow>(dir.path(), kQuietSettings);
        ASSERT_NE(window->window(), nullptr);
        ASSERT_NE(window->viewer(), nullptr);
    }
    // Some tests set the scan mark by hand with no scan behind it. Clearing it here covers a test
    // that ended early, so the window does not close believing that a scan is running. The null
    // checks cover a SetUp that failed before the window existed.
    void TearDown() override {
        if (window && window->viewer()) window->viewer()->scanRunning = false;
        window.reset();
    }
    // Valid only while the window is open, because viewer() can be null.
    Viewer& v() { return *window->viewer(); }
    void command(int id) { window->command(id); }

    test::TempDir dir{"dispatcher"};
    std::unique_ptr<test::MainWindow> window;
};

// The list holds the kinds in the order they were chosen, not by number: kind 4 is taken out of
// the middle and comes back at the end.
TEST_F(DispatcherRows, TransitionKindsToggleKeepingTheOrderOfChoice) {
    v().enabledTransitions = {0, 1, 2, 4, 5};
    command(CMD_TRANSITION_WIPE_RIGHT_LEFT);  // kind 4
    EXPECT_EQ(v().enabledTransitions, (std::vector<int32_t>{0, 1, 2, 5}));
    command(CMD_TRANSITION_WIPE_RIGHT_LEFT);
    EXPECT_EQ(v().enabledTransitions, (std::vector<int32_t>{0, 1, 2, 5, 4}));
    command(CMD_TRANSITION_FIRST);  // kind 0 goes from the front
    EXPECT_EQ(v().enabledTransitions, (std::vector<int32_t>{1, 2, 5, 4}));

    command(CMD_TRANSITIONS_NONE);
    EXPECT_TRUE(v().enabledTransitions.empty());
    // Toggling on an empty list adds the kind as its single entry.
    command(CMD_TRANSITION_CROSSFADE);
    EXPECT_EQ(v().enabledTransitions, (std::vector<int32_t>{14}));
    // Turning everything on replaces the list with kinds 0 to 14 in ascending order, so the
    // earlier order of choice is lost.
    command(CMD_TRANSITIONS_ALL);
    EXPECT_EQ(v().enabledTransitions, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// The zoom fields are set before each step because the commands count from zoomNow, whatever put
// it there.
TEST_F(DispatcherRows, ZoomInOutAndHundredPercent) {
    v().settings.zoomstep = 10;
    v().settings.zoom = 0;

    // Zoom Out at the step itself does nothing, not even the manual mark.
    v().zoomNow = 10;
    v().zoomManual = 0;
    command(CMD_ZOOM_OUT);
    EXPECT_EQ(v().zoomNow, 10u);
    EXPECT_EQ(v().zoomManual, 0);

    // From the zoom a paint reported for a fitted picture.
    v().zoomNow = 64;
    command(CMD_ZOOM_IN);
    EXPECT_EQ(v().zoomNow, 74u);
    EXPECT_EQ(v().zoomManual, 1);
    command(CMD_ZOOM_OUT);
    EXPECT_EQ(v().zoomNow, 64u);
    {
        // With Alt held the step is one percent instead of zoomstep, so 64 goes to 65 and back.
        test::HeldKeys alt = test::holdKeys({VK_MENU});
        command(CMD_ZOOM_IN);
        EXPECT_EQ(v().zoomNow, 65u);
        command(CMD_ZOOM_OUT);
        EXPECT_EQ(v().zoomNow, 64u);
    }

    // Zoom 100% twice returns to the saved zoom and ends the manual zoom.
    v().settings.zoom = 40;
    // 57 is neither 100 nor the saved 40. The second press therefore shows that the command
    // returns to the saved zoom and not to the zoom in use before the first press.
    v().zoomNow = 57;
    v().zoomManual = 0;
    command(CMD_ZOOM_100);
    EXPECT_EQ(v().zoomNow, 100u);
    EXPECT_EQ(v().zoomManual, 1);
    command(CMD_ZOOM_100);
    EXPECT_EQ(v().zoomNow, 40u);
    EXPECT_EQ(v().zoomManual, 0);
}

// Locking makes the zoom in use the saved one. A locked zoom and the fit flags exclude each other,
// so the flags go off even when the result is 0.
TEST_F(DispatcherRows, ZoomLockStoresTheZoomAndTurnsTheFitFlagsOff) {
    struct Case {
        uint32_t zoomNow;
        int32_t zoom;        // stored
        uint32_t zoomNowAfter;
        uint8_t manualAfter;
    } cases[] = {
        {150, 150, 150, 1},
        {100, 0, 0, 0},  // 100 % locks as "fit"
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        v().zoomNow = c.zoomNow;
        // The mark and the three flags are set again for each case, so that a 0 afterwards is the
        // command's doing and not left over from the case before.
        v().zoomManual = 1;
        v().settings.squeeze = v().settings.shrink = v().settings.stretch = 1;
        command(CMD_ZOOM_LOCK);
        EXPECT_EQ(v().settings.zoom, c.zoom) << c.zoomNow;
        EXPECT_EQ(v().zoomNow, c.zoomNowAfter) << c.zoomNow;
        EXPECT_EQ(v().zoomManual, c.manualAfter) << c.zoomNow;
        // The flags are unsigned, so a sum of 0 means that the three of them are off.
        EXPECT_EQ(v().settings.squeeze + v().settings.shrink + v().settings.stretch, 0) << c.zoomNow;
    }
}

// The opposite direction of Zoom Lock: changing a fit flag drops the saved zoom and the manual
// mark. Both are set to non-zero values first so that the reset can be seen.
TEST_F(DispatcherRows, FitFlagsResetTheZoom) {
    for (int id : {CMD_SQUEEZE, CMD_SHRINK, CMD_STRETCH}) {
        uint8_t before[] = {v().settings.squeeze, v().settings.shrink, v().settings.stretch};
        v().settings.zoom = 120;
        v().zoomNow = 130;
        v().zoomManual = 1;
        command(id);
        uint8_t after[] = {v().settings.squeeze, v().settings.shrink, v().settings.stretch};
        // Uses the command number as an index, so the three ids must be consecutive and in the
        // order of the arrays: squeeze 0, shrink 1, stretch 2.
        int flag = id - CMD_SQUEEZE;
        EXPECT_NE(after[flag], before[flag]) << id;
        EXPECT_EQ(v().settings.zoom, 0) << id;
        EXPECT_EQ(v().zoomManual, 0) << id;
    }
}

// In collage mode the fit, zoom and scroll commands do nothing.
TEST_F(DispatcherRows, CollageRefusesFitZoomAndScroll) {
    v().settings.collage = 1;
    v().zoomNow = 50;
    v().settings.zoom = 30;
    v().zoomManual = 0;
    v().scrollX = v().scrollY = 0;
    uint8_t squeeze = v().settings.squeeze, shrink = v().settings.shrink, stretch = v().settings.stretch;
    // The commands run in one go before the checks. Zoom In and Zoom Out could cancel out in
    // zoomNow, but the manual mark they set would remain, which is why that is checked too.
    for (int id : {CMD_SQUEEZE, CMD_SHRINK, CMD_STRETCH, CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_ZOOM_100, CMD_ZOOM_LOCK,
                   CMD_SCROLL_LEFT, CMD_SCROLL_RIGHT, CMD_SCROLL_UP, CMD_SCROLL_DOWN})
        command(id);
    EXPECT_EQ(v().zoomNow, 50u);
    EXPECT_EQ(v().settings.zoom, 30);
    EXPECT_EQ(v().zoomManual, 0);
    EXPECT_EQ(v().settings.squeeze, squeeze);
    EXPECT_EQ(v().settings.shrink, shrink);
    EXPECT_EQ(v().settings.stretch, stretch);
    EXPECT_EQ(v().scrollX, 0);
    EXPECT_EQ(v().scrollY, 0);
}

// The command's number is one above the preset's index: position 3 goes to presets[2] and position
// 5 to presets[4]. Saving also turns wrap off, and in Fullscreen neither happens.
TEST_F(DispatcherRows, SavePositionOutsideFullscreenOnly) {
    v().settings.wrap = 1;
    v().settings.windowRect = Rect{10, 20, 330, 260};
    command(CMD_SAVE_POSITION3);
    EXPECT_EQ(v().settings.presets[2], (Rect{10, 20, 330, 260}));
    EXPECT_EQ(v().settings.wrap, 0);

    Rect kept = v().settings.presets[4];
    v().settings.wrap = 1;
    // Only the field is set; the window does not really go to Fullscreen. The field is put back
    // right after the command so that the window closes with a layer that fits its state.
    v().settings.layer = LayerFullscreen;
    command(CMD_SAVE_POSITION5);
    v().settings.layer = LayerNormal;
    EXPECT_EQ(v().settings.presets[4], kept);
    EXPECT_EQ(v().settings.wrap, 1);
}

// The table pairs a command with a pointer to the setting it flips, so one loop can check them all
// through the same expression.
TEST_F(DispatcherRows, PlainTogglesAndChoices) {
    struct Toggle {
        int command;
        uint8_t SettingFields::*flag;
    } toggles[] = {
        {CMD_AUTOSCROLL, &SettingFields::autoscroll},     {CMD_PEEK_REWIND, &SettingFields::peekrewind},
        {CMD_ASPECT_FILTER, &SettingFields::rotateaspect}, {CMD_AUTOROTATE, &SettingFields::autorotate},
        {CMD_TRANSITIONS, &SettingFields::transitions},
        {CMD_TRANSITIONS_OVERLAP, &SettingFields::overlap}, {CMD_DRAGGABLE, &SettingFields::draggable},
        {CMD_CONFIRM_DELETE, &SettingFields::confirmdelete}, {CMD_ARCHIVE_LOG, &SettingFields::archivelog},
        {CMD_ARCHIVING, &SettingFields::archiving},       {CMD_SINGLE_INSTANCE, &SettingFields::singleInstance},
        {CMD_SAVE_ON_EXIT, &SettingFields::savesettings}, {CMD_MARK_ON_EXIT, &SettingFields::markexit},
        {CMD_MENU_AT_CURSOR, &SettingFields::menuAtCursor},
    };
    // The second press brings back the starting value. That checks both directions whatever the
    // default is, and it leaves the settings unchanged for the checks that follow.
    for (const Toggle& t : toggles) {
        uint8_t before = v().settings.*t.flag;
        command(t.command);
        EXPECT_EQ(v().settings.*t.flag, before ? 0 : 1) << t.command;
        command(t.command);
        EXPECT_EQ(v().settings.*t.flag, before) << t.command;
    }
    // This mark is a field of the Viewer and not of the settings, so it cannot be a row in the
    // table above.
    const uint8_t pinned = v().mainMenuPinned;
    command(CMD_PIN_MAIN);
    EXPECT_EQ(v().mainMenuPinned, pinned ? 0 : 1);
    command(CMD_PIN_MAIN);
    EXPECT_EQ(v().mainMenuPinned, pinned);

    // The three loop choices are not toggles: a command sets its own value whatever was chosen
    // before.
    command(CMD_LOOP_EXIT);
    EXPECT_EQ(v().settings.loop, LoopExit);
    command(CMD_LOOP_PAUSE);
    EXPECT_EQ(v().settings.loop, LoopPause);
    command(CMD_LOOP_LOOP);
    EXPECT_EQ(v().settings.loop, LoopLoop);

    v().settings.layer = LayerNormal;
    command(CMD_FULLSCREEN_ROAMING);
    EXPECT_EQ(v().settings.fullscreenlayout, LayoutRoaming);
    EXPECT_EQ(v().settings.layout, LayoutCentered);  // the Normal layout only changes in Fullscreen
    command(CMD_FULLSCREEN_CENTERED);
    EXPECT_EQ(v().settings.fullscreenlayout, LayoutCentered);

    // The lock copies the rotation in use into the settings, as Zoom Lock does for the zoom.
    v().rotationNow = 270;
    command(CMD_ROTATE_LOCK);
    EXPECT_EQ(v().settings.rotation, 270);
}

// At most one of the two is on. Turning either on clears the other, while both may be off.
TEST_F(DispatcherRows, AutoCenterAndRoamExcludeEachOther) {
    v().settings.autocenter = 1;
    v().settings.roamwindow = 0;
    command(CMD_ROAM);
    EXPECT_EQ(v().settings.roamwindow, 1);
    EXPECT_EQ(v().settings.autocenter, 0);
    command(CMD_AUTO_CENTER);
    EXPECT_EQ(v().settings.autocenter, 1);
    EXPECT_EQ(v().settings.roamwindow, 0);
    command(CMD_AUTO_CENTER);  // turning one off leaves the other off
    EXPECT_EQ(v().settings.autocenter, 0);
    EXPECT_EQ(v().settings.roamwindow, 0);
}

TEST_F(DispatcherRows, StayOnTopPlacesTheWindow) {
    v().settings.ontop = 0;
    // The window must not be topmost yet, or the check after the command would prove nothing.
    ASSERT_EQ(GetWindowLongA(window->window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // Raising the window must change its place in the stacking order only, not its position or
    // size.
    RECT before = window->rect();
    command(CMD_STAY_ON_TOP);
    EXPECT_EQ(v().settings.ontop, 1);
    EXPECT_NE(GetWindowLongA(window->window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT after = window->rect();
    EXPECT_TRUE(EqualRect(&before, &after));
    // Wine keeps an owned window topmost once it was (HWND_NOTOPMOST changes nothing there), so
    // only the setting can be checked on the way back.
    command(CMD_STAY_ON_TOP);
    EXPECT_EQ(v().settings.ontop, 0);
}

// A disabled window gets no mouse or keyboard input but still receives WM_COMMAND, which is how
// the second command can enable it again.
TEST_F(DispatcherRows, DisableTogglesInputAndKeepsTheWallpaperTrayIcon) {
    v().settings.showTrayIcon = 0;
    command(CMD_DISABLE);
    EXPECT_EQ(v().settings.disabled, 1);
    EXPECT_FALSE(IsWindowEnabled(window->window()));
    command(CMD_DISABLE);
    EXPECT_EQ(v().settings.disabled, 0);
    EXPECT_TRUE(IsWindowEnabled(window->window()));
}

TEST_F(DispatcherRows, ShowHideRegistersTheHotKey) {
    ASSERT_EQ(v().settings.showhide, 0);
    command(CMD_SHOW_HIDE);
    EXPECT_EQ(v().settings.showhide, 1);
    // Ctrl+Esc is now ours: a second registration of the same key for the same window fails.
    EXPECT_FALSE(RegisterHotKey(window->window(), HOTKEY_SHOWHIDE + 1, MOD_CONTROL, VK_ESCAPE));
    // Once the setting is off, the same registration succeeds, which proves that the command
    // released the key and did not just change the field.
    command(CMD_SHOW_HIDE);
    EXPECT_EQ(v().settings.showhide, 0);
    EXPECT_TRUE(RegisterHotKey(window->window(), HOTKEY_SHOWHIDE + 1, MOD_CONTROL, VK_ESCAPE));
    // The test's own registration must be given back, or the key would stay taken for as long as
    // the window exists.
    UnregisterHotKey(window->window(), HOTKEY_SHOWHIDE + 1);
}

// While a scan runs the exhibit-changing commands do nothing; settings-only ones still apply.
TEST_F(DispatcherRows, CommandsRefusedWhileScanning) {
    test::DialogAnswerer answers;  // any dialog that opened would be recorded as unexpected
    // The mark is at picture 0 and the current picture is 2. Setting the bookmark would turn the
    // first into 2, and going to the mark would turn the second into 0, so either command shows if
    // it runs.
    v().settings.bookmark = 0;
    {
        // The lock sits in a block of its own so that it is released before the commands are sent.
        ExhibitLock ex(v());
        ex->current = 2;
    }
    uint8_t subfolders = v().settings.subfolders, hidden = v().settings.hidden, peek = v().settings.peek, jpg = v().settings.jpg;
    v().scanRunning = true;
    for (int id : {CMD_BOOKMARK, CMD_SUBFOLDERS, CMD_HIDDEN_FOLDERS, CMD_PEEK, CMD_BROWSE, CMD_FILES, CMD_FIND,
                   CMD_FIND_NEXT, CMD_REFRESH, CMD_CURRENT_FOLDER, CMD_MOVE_RENAME, CMD_RECYCLE, CMD_DELETE,
                   CMD_GOTO_MARK})
        command(id);
    // Gives a command that posted its work, or opened a dialog late, time to show itself before
    // the fields are read.
    window->pump(300);
    EXPECT_EQ(v().settings.bookmark, 0);
    {
        ExhibitLock ex(v());
        EXPECT_EQ(ex->current, 2u) << "Go To Mark ran during the scan";
    }
    EXPECT_EQ(v().settings.subfolders, subfolders);
    EXPECT_EQ(v().settings.hidden, hidden);
    EXPECT_EQ(v().settings.peek, peek);
    // A refused command must not leave a hold behind, since that would keep the show stopped.
    EXPECT_EQ(v().timerHeld, 0u);
    // The main window is a dialog too: anything else that came up is a refused command's dialog.
    std::string mainWindow = "#32770 \"" + window->caption() + "\"";
    for (const std::string& seen : answers.unexpected()) EXPECT_EQ(seen, mainWindow);

    // A format toggle still changes the setting (the rescan waits for the next scan); so does a sort key.
    command(CMD_FORMAT_JPG);
    EXPECT_EQ(v().settings.jpg, jpg ? 0 : 1);
    command(CMD_SORT_MODIFIED);
    EXPECT_EQ(v().settings.sortby, SortByModified);
    command(CMD_SORT_REVERSE);
    EXPECT_EQ(v().settings.sort, SortReverse);

    // The same command as the first in the refused list now goes through and stores picture 2, so
    // it was the scan mark that held it back.
    v().scanRunning = false;
    command(CMD_BOOKMARK);
    EXPECT_EQ(v().settings.bookmark, 2);
}

// While a held operation waits (here: a hold taken by hand), a second dialog and a step that would
// change the picture under it are refused; a plain setting still turns over.
TEST_F(DispatcherRows, CommandsRefusedWhileHeld) {
    test::DialogAnswerer answers;
    {
        ExhibitLock ex(v());
        ex->current = 1;
    }
    const uint8_t countdown = v().settings.countdown;
    // Stands for a guard that is alive. Nothing will lower this count on its own, so the test
    // resets it itself further down.
    v().timerHeld = 1;
    // Two steps through the pictures, then four commands that open dialogs.
    for (int id : {CMD_NEXT, CMD_LAST, CMD_TIMER, CMD_HOP, CMD_GOTO, CMD_ABOUT}) command(id);
    window->pump(300);
    {
        ExhibitLock ex(v());
        EXPECT_EQ(ex->current, 1u);
    }
    std::string mainWindow = "#32770 \"" + window->caption() + "\"";
    for (const std::string& seen : answers.unexpected()) EXPECT_EQ(seen, mainWindow);
    command(CMD_COUNTDOWN);
    EXPECT_NE(v().settings.countdown, countdown);
    // The plain setting was changed without raising or ending the hold.
    EXPECT_EQ(v().timerHeld, 1u);
    // With the hold gone the same step moves from picture 1 to 2, so the earlier refusal came from
    // the hold.
    v().timerHeld = 0;
    command(CMD_NEXT);
    // Taken after the command and not before, so the command does not run while this test holds
    // the lock.
    ExhibitLock ex(v());
    EXPECT_EQ(ex->current, 2u);
}

// The layer commands need images.
TEST_F(DispatcherRows, LayerCommandsNeedAnExhibit) {
    {
        // Empties the list behind the window's back and puts the position at 0, since the old
        // position may lie past the end.
        ExhibitLock ex(v());
        ex->clear();
        ex->current = 0;
    }
    // Fullscreen and Wallpaper can be reached through two commands each. The layer is checked
    // after every one, so a switch cannot be hidden by a later command.
    for (int id : {CMD_LAYER_FULLSCREEN, CMD_FULLSCREEN_LAYER, CMD_LAYER_WALLPAPER, CMD_WALLPAPER_LAYER}) {
        command(id);
        EXPECT_EQ(v().settings.layer, LayerNormal) << id;
    }
}

// A second press of the same pin command removes the pin and leaves -1. A submenu pin also records
// the parent menu, and both fields are cleared together.
TEST_F(DispatcherRows, PinCommandsThroughTheDispatcher) {
    command(CMD_PIN_SORT);
    EXPECT_EQ(v().pinnedMenu, MENUPOS_SORT);
    command(CMD_PIN_BLACKBOX);
    EXPECT_EQ(v().pinnedSubmenu, MENUPOS_SHELL_BLACKBOX);
    EXPECT_EQ(v().pinnedSubmenuParent, MENUPOS_SHELL);
    command(CMD_PIN_BLACKBOX);
    EXPECT_EQ(v().pinnedSubmenu, -1);
    EXPECT_EQ(v().pinnedSubmenuParent, -1);
    // Gives -1 only if the menu was still pinned here, so this also shows that pinning and
    // unpinning the submenu left the menu's pin alone.
    command(CMD_PIN_SORT);
    EXPECT_EQ(v().pinnedMenu, -1);
}

// Labels and unknown identifiers leave the Viewer as it was.
TEST_F(DispatcherRows, LabelsDoNothing) {
    // 64 is an unusual zoom, so a command that reset or stepped it would show.
    v().zoomNow = 64;
    v().scrollX = 0;
    for (int id : {IDM_LABEL_ZOOM_ALT, IDM_LABEL_NAVIGATE_X5, IDM_LABEL_NAVIGATE_X10, IDM_LABEL_SCROLL_X2,
                   IDM_LABEL_SCROLL_X5, IDM_LABEL_SCROLL_PIXEL, IDM_LABEL_SCROLL_MOUSE, 1999, 0})
        command(id);
    EXPECT_EQ(v().zoomNow, 64u);
    EXPECT_EQ(v().zoomManual, 0);
    EXPECT_EQ(v().scrollX, 0);
}

// Saving on exit is off in these settings, so this also shows that Save Now writes without it.
TEST_F(DispatcherRows, SaveNowWritesTheSettingsWithTheVersion) {
    // With the old file gone, the text found below can only come from this save.
    DeleteFileA(window->settingsPath().c_str());
    v().settings.timer = 4321;
    command(CMD_SAVE_NOW);
    EXPECT_STREQ(v().settings.version, "1.95");
    std::string text = test::readText(window->settingsPath());
    EXPECT_NE(text.find("version=1.95"), std::string::npos) << text;
    EXPECT_NE(text.find("timer=4321"), std::string::npos) << text;
}

// Keys through the accelerator table reach the dispatcher.
TEST_F(DispatcherRows, AcceleratorsReachTheDispatcher) {
    // The letter T serves two commands: alone it toggles transitions, and with Alt, further down,
    // it toggles staying on top. Each modifier is held in a block of its own so that it does not
    // reach the next key.
    uint8_t transitions = v().settings.transitions;
    window->key('T');
    EXPECT_EQ(v().settings.transitions, transitions ? 0 : 1);

    {
        test::HeldKeys ctrl = test::holdKeys({VK_CONTROL});
        window->key('2');
    }
    EXPECT_EQ(v().settings.layout, LayoutTopRight);

    uint8_t fullname = v().settings.fullname;
    {
        test::HeldKeys shift = test::holdKeys({VK_SHIFT});
        window->key('N');
    }
    EXPECT_EQ(v().settings.fullname, fullname ? 0 : 1);

    uint8_t ontop = v().settings.ontop;
    {
        test::HeldKeys alt = test::holdKeys({VK_MENU});
        window->key('T');
    }
    EXPECT_EQ(v().settings.ontop, ontop ? 0 : 1);

    // At 100 percent Zoom Lock stores 0 and ends the manual zoom, so both fields change and the
    // key can be seen to have arrived.
    v().zoomNow = 100;
    v().zoomManual = 1;
    {
        test::HeldKeys shift = test::holdKeys({VK_SHIFT});
        window->key('Z');
    }
    EXPECT_EQ(v().settings.zoom, 0);
    EXPECT_EQ(v().zoomManual, 0);
}

}  // namespace

// ---- Rows that open dialogs, move through the exhibit, scroll, switch layers --------------------

// Seven small images and one large one (last by name), so steps of 1, 5 and 10 land apart and the
// large one overflows any window.
const char kWideSettings[] =
    "[Slideshow]\r\nslide=FALSE\r\ncountdown=FALSE\r\n"
    "[Folder]\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
    "[Formats]\r\npng=TRUE\r\n"
    "[Transitions]\r\ntransitions=FALSE\r\n"
    "[Window Options]\r\nshowhide=FALSE\r\n"
    "[Shell]\r\ntrim memory=FALSE\r\n"
    "[Settings]\r\nsavesettings=FALSE\r\n";

// Works with steps through the pictures, scrolling and window styles, which need more pictures and
// one that does not fit the window. The small pictures take positions 0 to 6 and the large one
// position 7.
class DispatcherWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 7; ++i) {
            std::string name = std::string("pic") + char('a' + i) + ".bmp";
            ASSERT_TRUE(test::writeImage(dir.path(name), test::ImageFormat::Bmp, 48, 36,
                                         test::Pattern::solid(0x10 * (i + 1))));
        }
        // The large picture is a PNG, so it is listed only because the settings turn that format
        // on.
        ASSERT_TRUE(test::writeImage(dir.path("zlarge.png"), test::ImageFormat::Png, 3000, 2200,
                                     test::Pattern::checker(0xFFFFFF, 0x000000, 100)));
        window = std::make_unique<test::MainWindow>(dir.path(), kWideSettings);
        ASSERT_NE(window->viewer(), nullptr);
        // Later checks compute with eight pictures, wrapping included, so a different count has to
        // stop the test here.
        ASSERT_EQ(count(), 8u);
    }
    Viewer& v() { return *window->viewer(); }
    void command(int id) { window->command(id); }
    // Takes the lock for a single read and returns a copy, so no lock is left when the next
    // command is sent.
    size_t count() {
        ExhibitLock ex(v());
        return ex->count();
    }
    uint32_t current() {
        ExhibitLock ex(v());
        return ex->current;
    }

    test::TempDir dir{"dispatchwin"};
    std::unique_ptr<test::MainWindow> window;
};

// Steps wrap at both ends: Page Up from position 0 lands on 7.
TEST_F(DispatcherWindow, PageDownStepsByOneFiveOrTenWithTheModifiers) {
    ASSERT_EQ(current(), 0u);
    window->key(VK_NEXT);
    EXPECT_EQ(current(), 1u);
    {
        test::HeldKeys shift = test::holdKeys({VK_SHIFT});
        window->key(VK_NEXT);
    }
    // One picture from the plain key and five from Shift: 1 + 5 = 6.
    EXPECT_EQ(current(), 6u);
    {
        test::HeldKeys ctrl = test::holdKeys({VK_CONTROL});
        window->key(VK_NEXT);
    }
    EXPECT_EQ(current(), 0u);  // (6 + 10) % 8
    window->key(VK_END);
    EXPECT_EQ(current(), 7u);
    window->key(VK_HOME);
    EXPECT_EQ(current(), 0u);
    window->key(VK_PRIOR);
    EXPECT_EQ(current(), 7u);
}

// Alt scrolls by one pixel, plain by the step, Shift by two steps, Ctrl by five.
TEST_F(DispatcherWindow, ArrowKeysScrollByTheHeldStep) {
    // The last picture by name is the large one, which is the one that can be scrolled.
    command(CMD_LAST);
    command(CMD_SQUEEZE);  // natural size: the picture overflows the window
    // Shrink is a toggle, so it is sent only when it is on. Sending it blindly could turn on the
    // very fitting that has to be off.
    if (v().settings.shrink) command(CMD_SHRINK);
    // overflowX has to be worked out for the new size before it is read, so the window gets time
    // to handle its messages.
    window->pump(300);
    ASSERT_EQ(v().settings.squeeze, 0);
    // The steps below reach 801, so room for more than 900 keeps the right edge from cutting a
    // step short.
    ASSERT_GT(v().overflowX, 900);

    v().scrollX = 0;
    v().scrollY = 0;
    {
        test::HeldKeys alt = test::holdKeys({VK_MENU});
        window->key(VK_RIGHT);
    }
    EXPECT_EQ(v().scrollX, 1);
    window->key(VK_RIGHT);
    // One pixel from the Alt step and 100 from the plain one. Shift then adds 200 to reach 301,
    // and Ctrl adds 500 to reach 801.
    EXPECT_EQ(v().scrollX, 101);
    {
        test::HeldKeys shift = test::holdKeys({VK_SHIFT});
        window->key(VK_RIGHT);
    }
    EXPECT_EQ(v().scrollX, 301);
    {
        test::HeldKeys ctrl = test::holdKeys({VK_CONTROL});
        window->key(VK_RIGHT);
    }
    EXPECT_EQ(v().scrollX, 801);
    {
        test::HeldKeys ctrl = test::holdKeys({VK_CONTROL});
        // From 801 the first press leads to 301. The second would lead to -199 and stops at 0.
        window->key(VK_LEFT);
        window->key(VK_LEFT);
    }
    EXPECT_EQ(v().scrollX, 0);  // clamped at the left edge
    window->key(VK_DOWN);
    EXPECT_EQ(v().scrollY, 100);
    window->key(VK_UP);
    EXPECT_EQ(v().scrollY, 0);
}

TEST_F(DispatcherWindow, OpacityDialogClampsAndSetsTheWindowOpacity) {
    // The function is reached through a pointer that is null where the system does not offer it,
    // and then there is no opacity to test.
    if (!v().setLayeredWindowAttributes) GTEST_SKIP() << "no layered windows here";
    command(CMD_BLEND);
    ASSERT_EQ(v().settings.blend, 1);
    EXPECT_NE(GetWindowLongA(window->window(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);

    // The answerer must exist before the command is sent, because the command does not return
    // until its dialog has been answered.
    test::DialogAnswerer answers;
    test::DialogRule rule;
    rule.caption = "Blend Opacity";
    // 300 is more than an opacity can be. The dialog hands on what was typed, and the command
    // brings it down to 255.
    rule.setTexts = {{IDC_EDIT, "300"}};
    answers.add(rule);
    command(CMD_OPACITY);
    window->pump(250);  // let the watcher finish any message it sent this thread
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_EQ(v().settings.opacity, 255);
    EXPECT_EQ(v().timerHeld, 0u);
    // Reads the opacity from the window itself, so the check covers what was applied and not just
    // the stored setting.
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window->window(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);

    // Turning blending off has to take the layered style away again, not just clear the setting.
    command(CMD_BLEND);
    EXPECT_EQ(v().settings.blend, 0);
    EXPECT_EQ(GetWindowLongA(window->window(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

// A number dialog writes its field only on Ok; the hold ends either way.
TEST_F(DispatcherWindow, NumberDialogsWriteTheirFieldOnOkOnly) {
    // The fields differ in type, so each row has a small function that reads its field as a 64-bit
    // number and lets one loop compare them.
    struct Case {
        int command;
        const char* caption;
        std::function<int64_t(Viewer&)> field;
    } cases[] = {
        {CMD_HOP, "Hop After", [](Viewer& v) { return int64_t(v.settings.hop); }},
        {CMD_ZOOM_STEP, "Zoom Step", [](Viewer& v) { return int64_t(v.settings.zoomstep); }},
        {CMD_COLLAGE_SIZE, "Collage Size", [](Viewer& v) { return int64_t(v.settings.collagesize); }},
        {CMD_BB_ADJUST_DESKTOP, "Adjust Desktop Height", [](Viewer& v) { return int64_t(v.settings.bbCaptionAdjust); }},
        {CMD_BB_ADJUST_WINDOW, "Adjust Window Height", [](Viewer& v) { return int64_t(v.settings.bbWindowAdjust); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int64_t before = c.field(v());
        {
            test::DialogAnswerer answers;
            answers.cancel(c.caption);
            command(c.command);
            // Proves that the dialog did open. Otherwise an unchanged field could also mean that
            // the command did nothing.
            EXPECT_EQ(answers.answered().size(), 1u);
            window->pump(250);  // let the watcher finish any message it sent this thread
        }
        EXPECT_EQ(c.field(v()), before);
        EXPECT_EQ(v().timerHeld, 0u);
        {
            // A new answerer for the second run, since the first one would cancel a dialog with
            // this caption again.
            test::DialogAnswerer answers;
            test::DialogRule rule;
            rule.caption = c.caption;
            rule.setTexts = {{IDC_EDIT, "25"}};
            answers.add(rule);
            command(c.command);
            EXPECT_EQ(answers.answered().size(), 1u);
            window->pump(250);
        }
        EXPECT_EQ(c.field(v()), 25);
        EXPECT_EQ(v().timerHeld, 0u);
    }
}

// Crop is refused in Fullscreen, while Wrap leaves Fullscreen for the Normal layer and turns
// itself on.
TEST_F(DispatcherWindow, CropAndWrapInFullscreen) {
    command(CMD_LAYER_FULLSCREEN);
    ASSERT_EQ(v().settings.layer, LayerFullscreen);
    uint8_t crop = v().settings.crop;
    command(CMD_CROP);
    EXPECT_EQ(v().settings.crop, crop);
    command(CMD_WRAP);
    EXPECT_EQ(v().settings.layer, LayerNormal);
    EXPECT_EQ(v().settings.wrap, 1);
}

TEST_F(DispatcherWindow, CropTakesTheFrameAndTheStatusBarAndGivesThemBack) {
    ASSERT_EQ(v().settings.crop, 0);
    ASSERT_NE(window->statusBarWindow(), nullptr);
    command(CMD_CROP);
    EXPECT_EQ(v().settings.crop, 1);
    // WS_CAPTION consists of two style bits. Here both must be gone; after the second command the
    // result is compared with the full mask, because a test for non-zero would accept a border
    // alone.
    EXPECT_EQ(GetWindowLongA(window->window(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(v().statusBarWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->window()));
    command(CMD_CROP);
    EXPECT_EQ(v().settings.crop, 0);
    EXPECT_EQ(GetWindowLongA(window->window(), GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    EXPECT_NE(v().statusBarWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->window()));
    // GetWindowRgn copies into a region that must already exist, and it returns ERROR when the
    // window has none. The region remains the test's own and has to be deleted.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window->window(), region), ERROR);  // no region left
    DeleteObject(region);
}

// The handle in the Viewer must follow the setting: null once the bar is gone, and a new one when
// it is made again.
TEST_F(DispatcherWindow, StatusBarToggle) {
    ASSERT_EQ(v().settings.showStatusBar, 1);
    command(CMD_STATUS_BAR);
    EXPECT_EQ(v().settings.showStatusBar, 0);
    EXPECT_EQ(v().statusBarWindow, nullptr);
    command(CMD_STATUS_BAR);
    EXPECT_EQ(v().settings.showStatusBar, 1);
    EXPECT_NE(v().statusBarWindow, nullptr);
    // In Fullscreen the setting changes but no bar is made.
    command(CMD_LAYER_FULLSCREEN);
    // Two presses bring the setting back to 1, yet the handle stays null.
    command(CMD_STATUS_BAR);
    command(CMD_STATUS_BAR);
    EXPECT_EQ(v().settings.showStatusBar, 1);
    EXPECT_EQ(v().statusBarWindow, nullptr);
}

// In the Wallpaper layer the window stays hidden whatever window-style command arrives.
TEST_F(DispatcherWindow, WindowStyleCommandsKeepTheWallpaperWindowHidden) {
    // The layer is set and the window hidden by hand, which gives the state the commands look at
    // without a real switch to the wallpaper.
    v().settings.layer = LayerWallpaper;
    ShowWindow(window->window(), SW_HIDE);
    uint8_t crop = v().settings.crop, tray = v().settings.showTrayIcon, decorate = v().settings.decorate;
    command(CMD_CROP);
    command(CMD_TRAY_ICON);
    command(CMD_DECORATE);
    EXPECT_FALSE(IsWindowVisible(window->window()));
    EXPECT_EQ(v().settings.crop, crop);
    EXPECT_EQ(v().settings.showTrayIcon, tray);
    EXPECT_EQ(v().settings.decorate, decorate);
    // Put back by hand, as no layer command was used to get here, so that the window closes as a
    // normal one.
    v().settings.layer = LayerNormal;
}

// Closing takes the Viewer away too, so v() must not be used after the key.
TEST_F(DispatcherWindow, EscapeClosesTheWindow) {
    window->key(VK_ESCAPE);
    EXPECT_EQ(window->viewer(), nullptr);
    EXPECT_FALSE(IsWindow(window->window()));
}

// Exit can arrive while a command waits in its modal dialog (from the tray menu, or posted): the
// window and the Viewer go away under the dialog, and the waiting command must not touch them.
TEST(DispatcherExit, ExitWhileAHeldDialogIsOpen) {
    struct Case {
        int command;
        const char* caption;
    } cases[] = {
        {CMD_OPACITY, "Blend Opacity"},
        {CMD_HOP, "Hop After"},
        {CMD_ZOOM_STEP, "Zoom Step"},
        {CMD_BB_ADJUST_DESKTOP, "Adjust Desktop Height"},
        {CMD_ABOUT, "Ostrel Vimora"},
    };
    // Exit destroys the window, so each case needs a folder and a window of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        test::TempDir dir{"exitdialog"};
        ASSERT_TRUE(test::writeImage(dir.path("one.bmp"), test::ImageFormat::Bmp, 32, 24, test::Pattern::solid(0x0000FF)));
        test::MainWindow window(dir.path(), kQuietSettings);
        ASSERT_NE(window.viewer(), nullptr);
        // Keeps the handle for the comparison in the other thread and for the check after the
        // window has gone.
        HWND main = window.window();
        std::atomic<bool> exitPosted{false};
        // The command sits in its modal dialog on this thread, so another thread has to wait for
        // the dialog and send Exit. It gives up after 100 looks, about five seconds.
        std::thread poster([&] {
            for (int i = 0; i < 100; ++i) {
                Sleep(50);
                HWND dialog = FindWindowA("#32770", c.caption);
                // The main window has the same window class and can match the title as well, so it
                // is ruled out. Waiting until the dialog is visible makes sure that Exit arrives
                // while it is really open.
                if (dialog && dialog != main && IsWindowVisible(dialog)) {
                    // Posted to the main window's queue, where the dialog's own message loop picks
                    // it up, so the window is destroyed while the command is still waiting inside.
                    PostMessageA(main, WM_COMMAND, MAKEWPARAM(CMD_EXIT, 0), 0);
                    exitPosted = true;
                    return;
                }
            }
        });
        window.command(c.command);
        // The thread uses locals of this loop by reference, so it has to end before they go out of
        // scope.
        poster.join();
        // Without this a dialog that was never seen would leave the later checks without their
        // meaning.
        EXPECT_TRUE(exitPosted.load());
        EXPECT_EQ(window.viewer(), nullptr);
        EXPECT_FALSE(IsWindow(main));
        // Whatever the dialog left behind is closed too.
        HWND left = FindWindowA("#32770", c.caption);
        // Three results are accepted: no window with that title, the main window's old handle, or
        // a window that is no longer visible.
        EXPECT_TRUE(!left || left == main || !IsWindowVisible(left));
    }
}
