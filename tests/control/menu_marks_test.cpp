// The context menu's check marks and grays, the pin state machine, and the marks applied to
// the real menu resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "control/context_menu.h"
#include "control/dispatcher.h"
#include "core/viewer.h"
#include "support/exhibit_kit.h"
#include "resources/ids.h"

namespace {

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Each identifier is followed by a space, so {5, 7} gives "5 7 " and an empty list gives an empty
// string. The normal state of GreyedExactlyWhereTheDispatcherRefuses compares against that empty
// string, so a failure there prints every identifier that was greyed instead of just a count.
std::string listed(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) text += std::to_string(id) + " ";
    return text;
}

// The lock is a temporary, so it lives only until the end of this statement. Nothing from it is
// still held when a test goes on to call menuMarks or updateMenuMarks on the same viewer.
void addEntry(Viewer& v, const char* path) {
    ExhibitLock(v)->append(test::entryOf(path));
}

// Only its address matters to the tests here: a non-null entry point in the viewer is what takes
// the gray off Blend and Opacity. The signature and WINAPI must match the member it is assigned
// to, or the assignment won't compile.
BOOL WINAPI fakeLayered(HWND, COLORREF, BYTE, DWORD) { return TRUE; }

// A state built from the defaults, with one image so the empty-exhibit grays stay out of the way
// unless a case asks for them.
struct MarksCase {
    const char* name;
    // Runs after TableOfStates has cleared the enabled transitions and added one image, so a case
    // states only what differs from that base and may override any of it.
    std::function<void(Viewer&)> setup;
    // The four lists are samples, not complete results. An identifier in none of them is not
    // tested, and an empty list asserts nothing, so a new mark can appear in a state without
    // failing its case. An identifier may be in both a checked and a grayed list, because the two
    // marks are independent.
    std::vector<int> checked;
    std::vector<int> notChecked;
    std::vector<int> grayed;
    std::vector<int> notGrayed;
};

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays valid. Every case gets a fresh Viewer from the caller, which is why the setups can change
// it freely without undoing anything.
const std::vector<MarksCase>& marksCases() {
    static const std::vector<MarksCase> cases = {
        {"defaults",
         [](Viewer&) {},
         {CMD_SLIDESHOW, CMD_COUNTDOWN, CMD_SORT_FORWARD, CMD_SORT_NAME, CMD_LAYER_NORMAL, CMD_LOOP_LOOP,
          CMD_AUTOSCROLL, CMD_SUBFOLDERS, CMD_HIDDEN_FOLDERS, CMD_PEEK, CMD_FORMAT_BMP, CMD_FORMAT_GIF,
          CMD_FORMAT_JPG, CMD_FORMAT_WEBP, CMD_FORMAT_AVIF, CMD_FORMAT_HEIC, CMD_FORMAT_JXL, CMD_WRAP, CMD_SQUEEZE, CMD_SHRINK, CMD_ASPECT_FILTER, CMD_AUTOROTATE, CMD_ANIMATE, CMD_COLORMANAGE, CMD_LAYOUT_CENTERED,
          CMD_TRANSITIONS, CMD_TRANSITIONS_OVERLAP, CMD_NAME_IN_CAPTION, CMD_STATUS_BAR, CMD_AUTO_CENTER,
          CMD_DRAGGABLE, CMD_SHOW_HIDE, CMD_FULLSCREEN_CAPTION, CMD_FULLSCREEN_CURSOR, CMD_FULLSCREEN_CENTERED,
          CMD_ARCHIVE_LOG, CMD_CONFIRM_DELETE, CMD_TRIM_MEMORY, CMD_BB_SMART_WALLPAPER, CMD_SAVE_ON_EXIT,
          CMD_MENU_AT_CURSOR},
         {CMD_SORT_REVERSE, CMD_SORT_RANDOM, CMD_SORT_CREATED, CMD_HOP, CMD_LAYER_FULLSCREEN, CMD_FULLSCREEN_LAYER,
          CMD_LAYER_WALLPAPER, CMD_STAY_ON_TOP, CMD_LOOP_RESHUFFLE, CMD_PEEK_REWIND, CMD_FORMAT_EMF, CMD_FORMAT_PNG,
          CMD_CROP, CMD_STRETCH, CMD_COLLAGE, CMD_BLEND, CMD_FULL_PATHNAME, CMD_TRAY_ICON, CMD_ROAM, CMD_DISABLE,
          CMD_FULLSCREEN_ROAMING, CMD_ARCHIVING, CMD_BLACKBOX_SHELL, CMD_MARK_ON_EXIT, CMD_PIN_MAIN, CMD_PIN_SORT,
          CMD_PIN_ARCHIVE, CMD_TRANSITION_FIRST},
         // No layered-window entry point in a bare Viewer; archiving is off.
         {CMD_BLEND, CMD_OPACITY, CMD_ARCHIVE},
         {CMD_NEXT, CMD_LAYER_FULLSCREEN, CMD_BROWSE, CMD_CROP, CMD_HIDDEN_FOLDERS, CMD_AUTO_CENTER, CMD_TIMER,
          CMD_WALLPAPER_CLEAR, CMD_SQUEEZE, CMD_SCROLL_LEFT}},
        {"wallpaper layer",
         [](Viewer& v) { v.settings.layer = LayerWallpaper; },
         {CMD_LAYER_WALLPAPER, CMD_WALLPAPER_LAYER},
         {CMD_LAYER_NORMAL, CMD_LAYER_FULLSCREEN},
         {CMD_SCROLL_LEFT, CMD_SCROLL_RIGHT, CMD_SCROLL_UP, CMD_SCROLL_DOWN, CMD_CROP, CMD_COLLAGE, CMD_TRAY_ICON,
          CMD_DECORATE},
         {CMD_SAVE_POSITION1, CMD_LAYER_NORMAL, CMD_WRAP}},
        {"fullscreen layer",
         [](Viewer& v) { v.settings.layer = LayerFullscreen; },
         {CMD_LAYER_FULLSCREEN, CMD_FULLSCREEN_LAYER},
         {CMD_LAYER_NORMAL, CMD_LAYER_WALLPAPER},
         {CMD_CROP, CMD_SAVE_POSITION1, CMD_SAVE_POSITION2, CMD_SAVE_POSITION3, CMD_SAVE_POSITION4,
          CMD_SAVE_POSITION5},
         {CMD_SCROLL_LEFT, CMD_RESTORE_POSITION1, CMD_COLLAGE, CMD_TRAY_ICON}},
        {"collage grays the fit and zoom items",
         [](Viewer& v) { v.settings.collage = 1; },
         {CMD_COLLAGE},
         {},
         {CMD_SQUEEZE, CMD_SHRINK, CMD_STRETCH, CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_ZOOM_100, IDM_LABEL_ZOOM_ALT,
          CMD_ZOOM_LOCK},
         {CMD_ZOOM_STEP, CMD_WRAP, CMD_COLLAGE_SIZE}},
        {"wrap off grays centring and roaming; subfolders off grays hidden folders",
         [](Viewer& v) {
             v.settings.wrap = 0;
             v.settings.subfolders = 0;
             // Roaming is switched on while wrap is off so that CMD_ROAM ends up checked and
             // grayed at once: the setting keeps its check even when the item can't be used.
             v.settings.roamwindow = 1;
         },
         {CMD_ROAM, CMD_HIDDEN_FOLDERS},
         {CMD_WRAP, CMD_SUBFOLDERS},
         {CMD_AUTO_CENTER, CMD_ROAM, CMD_HIDDEN_FOLDERS},
         {CMD_CENTER, CMD_SUBFOLDERS}},
        {"choices: each group checks the one matching item",
         [](Viewer& v) {
             v.settings.sort = SortRandom;
             v.settings.sortby = SortByAccessed;
             v.settings.loop = LoopExit;
             v.settings.layout = LayoutRoaming;
             v.settings.fullscreenlayout = LayoutRoaming;
             // The hop mark has no item for each number; a value above 0 checks the single CMD_HOP
             // item, so 3 checks it here and -4 in the next case does not.
             v.settings.hop = 3;
         },
         {CMD_SORT_RANDOM, CMD_SORT_ACCESSED, CMD_LOOP_EXIT, CMD_LAYOUT_ROAMING, CMD_FULLSCREEN_ROAMING, CMD_HOP},
         {CMD_SORT_FORWARD, CMD_SORT_REVERSE, CMD_SORT_NAME, CMD_SORT_MODIFIED, CMD_LOOP_LOOP, CMD_LOOP_PAUSE,
          CMD_LAYOUT_CENTERED, CMD_LAYOUT_BOTTOM_RIGHT, CMD_FULLSCREEN_CENTERED},
         {},
         {}},
        {"a layout outside the table checks none; a negative hop is no hop",
         [](Viewer& v) {
             // 9 matches no layout item, so the whole group stays clear instead of falling back to
             // Centered. The line after it stores Top Left as the fullscreen layout, which must
             // check neither of the two fullscreen items, nor CMD_LAYOUT_TOP_LEFT, since that one
             // follows the window's own layout.
             v.settings.layout = 9;
             v.settings.fullscreenlayout = LayoutTopLeft;
             v.settings.hop = -4;
         },
         {},
         {CMD_LAYOUT_CENTERED, CMD_LAYOUT_TOP_LEFT, CMD_LAYOUT_ROAMING, CMD_FULLSCREEN_CENTERED,
          CMD_FULLSCREEN_ROAMING, CMD_HOP},
         {},
         {}},
        {"enabled transition kinds are checked by kind",
         [](Viewer& v) { v.enabledTransitions = {0, 2, 14}; },
         {CMD_TRANSITION_SHUTTERS_RIGHT, CMD_TRANSITION_SHUTTERS_DOWN, CMD_TRANSITION_CROSSFADE},
         {CMD_TRANSITION_SHUTTERS_LEFT, CMD_TRANSITION_DISSOLVE, CMD_TRANSITIONS_ALL, CMD_TRANSITIONS_NONE},
         {},
         {}},
        {"the layered-window entry point enables Blend and Opacity",
         [](Viewer& v) {
             v.setLayeredWindowAttributes = fakeLayered;
             v.settings.blend = 1;
         },
         {CMD_BLEND},
         {},
         {},
         {CMD_BLEND, CMD_OPACITY}},
        {"archiving enables Archive",
         [](Viewer& v) {
             v.settings.archiving = 1;
             // The log mark is on in the defaults case, so it is cleared here to show that it
             // follows its own setting and is not switched on by archiving.
             v.settings.archivelog = 0;
         },
         {CMD_ARCHIVING},
         {CMD_ARCHIVE_LOG},
         {},
         {CMD_ARCHIVE}},
        {"Clear and Restore are grayed only with the shell and its smart wallpaper",
         [](Viewer& v) { v.blackboxShell = 1; },
         {CMD_BLACKBOX_SHELL, CMD_BB_SMART_WALLPAPER},
         {},
         {CMD_WALLPAPER_CLEAR, CMD_WALLPAPER_RESTORE},
         {CMD_WALLPAPER_CENTER}},
        {"the shell without smart wallpaper leaves Clear and Restore",
         [](Viewer& v) {
             v.blackboxShell = 1;
             // Smart wallpaper is on by default, which is why the case before this one needs only
             // the shell flag to gray Clear and Restore. With this one off, the shell alone must
             // not gray them.
             v.settings.bbWallpaper = 0;
         },
         {CMD_BLACKBOX_SHELL},
         {CMD_BB_SMART_WALLPAPER},
         {},
         {CMD_WALLPAPER_CLEAR, CMD_WALLPAPER_RESTORE}},
        {"pins",
         [](Viewer& v) {
             v.mainMenuPinned = 1;
             // All three levels are pinned together: the main menu, the Shell submenu and Archive
             // inside it. Each has its own mark, so a deeper pin must not hide the check of the
             // level above it.
             v.pinnedMenu = MENUPOS_SHELL;
             v.pinnedSubmenu = MENUPOS_SHELL_ARCHIVE;
             v.pinnedSubmenuParent = MENUPOS_SHELL;
         },
         {CMD_PIN_MAIN, CMD_PIN_SHELL, CMD_PIN_ARCHIVE},
         {CMD_PIN_SORT, CMD_PIN_BLACKBOX},
         {},
         {}},
        {"every remaining flag",
         [](Viewer& v) {
             v.settings.ontop = v.settings.loopshuffle = v.settings.peekrewind = v.settings.markexit = 1;
             v.settings.emf = v.settings.ico = v.settings.png = v.settings.tif = 1;
             v.settings.crop = v.settings.stretch = v.settings.collagewipe = 1;
             v.settings.fullname = v.settings.showTrayIcon = v.settings.decorate = v.settings.disabled = 1;
             v.settings.singleInstance = 1;
             // The defaults case expects the marks of the settings from here on to be checked.
             // Setting them to 0 shows that each mark really goes away, which the defaults alone
             // could not prove.
             v.settings.slide = v.settings.countdown = v.settings.autoscroll = v.settings.peek = 0;
             v.settings.bmp = v.settings.gif = v.settings.jpg = 0;
             v.settings.webp = v.settings.avif = v.settings.heic = v.settings.jxl = 0;
             v.settings.squeeze = v.settings.shrink = v.settings.rotateaspect = v.settings.autorotate = v.settings.animate = v.settings.transitions = v.settings.overlap = 0;
             v.settings.colormanage = 0;
             v.settings.title = v.settings.showStatusBar = v.settings.autocenter = v.settings.draggable = v.settings.showhide = 0;
             v.settings.fullscreenname = v.settings.fullscreencursor = v.settings.confirmdelete = v.settings.trimMemory = 0;
             v.settings.savesettings = v.settings.menuAtCursor = 0;
         },
         {CMD_STAY_ON_TOP, CMD_LOOP_RESHUFFLE, CMD_PEEK_REWIND, CMD_MARK_ON_EXIT, CMD_FORMAT_EMF, CMD_FORMAT_ICO,
          CMD_FORMAT_PNG, CMD_FORMAT_TIF, CMD_CROP, CMD_STRETCH, CMD_COLLAGE_WIPE, CMD_FULL_PATHNAME, CMD_TRAY_ICON,
          CMD_DECORATE, CMD_DISABLE, CMD_SINGLE_INSTANCE},
         {CMD_SLIDESHOW, CMD_COUNTDOWN, CMD_AUTOSCROLL, CMD_PEEK, CMD_FORMAT_BMP, CMD_FORMAT_GIF, CMD_FORMAT_JPG,
          CMD_FORMAT_WEBP, CMD_FORMAT_AVIF, CMD_FORMAT_HEIC, CMD_FORMAT_JXL,
          CMD_SQUEEZE, CMD_SHRINK, CMD_ASPECT_FILTER, CMD_AUTOROTATE, CMD_ANIMATE, CMD_COLORMANAGE, CMD_TRANSITIONS, CMD_TRANSITIONS_OVERLAP,
          CMD_NAME_IN_CAPTION,
          CMD_STATUS_BAR, CMD_AUTO_CENTER, CMD_DRAGGABLE, CMD_SHOW_HIDE, CMD_FULLSCREEN_CAPTION,
          CMD_FULLSCREEN_CURSOR, CMD_CONFIRM_DELETE, CMD_TRIM_MEMORY, CMD_SAVE_ON_EXIT, CMD_MENU_AT_CURSOR},
         {},
         {}},
    };
    return cases;
}

// The menu greys exactly what the dispatcher refuses: every identifier with a row, in each state
// the rows speak of. Nothing else greys in these states (the layered-window entry point is there and
// archiving is on, so the settings' own greys stay out of the way).
TEST(MenuMarks, GreyedExactlyWhereTheDispatcherRefuses) {
    struct State {
        const char* name;
        std::function<void(Viewer&)> setup;
        // These two lists only pin down chosen decisions. The full comparison against the
        // dispatcher would still pass if the menu and the dispatcher changed together, and these
        // names are what would then fail.
        std::vector<int> greyed;     // decided cases, named so that a change of mind shows
        std::vector<int> offered;
    };
    const State states[] = {
        {"normal", [](Viewer&) {}, {}, {CMD_NEXT, CMD_RECYCLE, CMD_ARCHIVE, CMD_GOTO_MARK, CMD_HOP}},
        {"empty", [](Viewer& v) { ExhibitLock(v)->clear(); },
         // Archive and Recycle need a picture; the steps ask for a folder on an empty exhibit.
         {CMD_ARCHIVE, CMD_RECYCLE, CMD_DELETE, CMD_LAYER_WALLPAPER, CMD_CURRENT_FOLDER, CMD_VIEW},
         {CMD_NEXT, CMD_PREVIOUS, CMD_FIRST, CMD_LAST, CMD_CURRENT, CMD_BROWSE, CMD_EXPLORE, CMD_REFRESH}},
        {"scanning", [](Viewer& v) { v.scanRunning = true; },
         // The mark is an index into an exhibit the scan is still filling and sorting.
         {CMD_GOTO_MARK, CMD_RECYCLE, CMD_DELETE, CMD_PEEK_REWIND, CMD_BOOKMARK, CMD_BROWSE, CMD_ARCHIVE},
         {CMD_NEXT, CMD_GOTO, CMD_SORT_NAME, CMD_FORMAT_JPG, CMD_COPY, CMD_SLIDESHOW}},
        {"held", [](Viewer& v) { v.timerHeld = 1; },
         // Every dialog and file operation, and the steps that would change the picture under one.
         {CMD_TIMER, CMD_HOP, CMD_GOTO, CMD_ZOOM_STEP, CMD_RECYCLE, CMD_DELETE, CMD_ABOUT, CMD_NEXT, CMD_FIRST,
          CMD_ARCHIVE},
         {CMD_COUNTDOWN, CMD_SLIDESHOW, CMD_CURRENT, CMD_EXIT, CMD_MENU}},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        auto viewer = std::make_unique<Viewer>();
        Viewer& v = *viewer;
        // The picture, the entry point and archiving go in before the state's own setup. The order
        // matters for "empty", whose setup clears the exhibit: run the other way round, the
        // picture would be added back and the state would no longer be empty.
        addEntry(v, "C:\\pictures\\a.jpg");
        v.setLayeredWindowAttributes = fakeLayered;
        v.settings.archiving = 1;
        state.setup(v);
        const std::vector<int> greyed = menuMarks(v).grayed;
        const CommandConditions now = commandConditionsOf(v);
        int rows = 0;
        // Command identifiers fit in 16 bits, so the loop tries every nonzero one. An identifier
        // the dispatcher has no row for must never be greyed; one with a row is greyed exactly
        // when commandAvailable says no, so a missing gray and a surplus gray both fail.
        for (int id = 1; id < 65536; ++id) {
            if (!isDispatchedCommand(id)) {
                EXPECT_FALSE(contains(greyed, id)) << id << " has no row but is greyed";
                continue;
            }
            ++rows;
            EXPECT_EQ(contains(greyed, id), !commandAvailable(id, now)) << id;
        }
        // Without this floor the loop would pass with hardly anything compared if
        // isDispatchedCommand stopped recognising identifiers.
        EXPECT_GT(rows, 150);
        for (int id : state.greyed) EXPECT_TRUE(contains(greyed, id)) << id << " should be greyed";
        for (int id : state.offered) EXPECT_FALSE(contains(greyed, id)) << id << " should be offered";
        if (std::string(state.name) == "normal") {
            EXPECT_EQ(listed(greyed), "");
        }
    }
}

TEST(MenuMarks, TableOfStates) {
    for (const MarksCase& c : marksCases()) {
        SCOPED_TRACE(c.name);
        Viewer v;
        // Whatever a new Viewer has enabled is dropped, so the transition marks come from the case
        // alone. The case that stores {0, 2, 14} can then expect those three kinds checked and the
        // others it names clear.
        v.enabledTransitions.clear();
        addEntry(v, "C:\\pictures\\a.jpg");
        c.setup(v);
        MenuMarks marks = menuMarks(v);
        for (int id : c.checked) EXPECT_TRUE(contains(marks.checked, id)) << id << " should be checked";
        for (int id : c.notChecked) EXPECT_FALSE(contains(marks.checked, id)) << id << " should not be checked";
        for (int id : c.grayed) EXPECT_TRUE(contains(marks.grayed, id)) << id << " should be grayed; grayed: " << listed(marks.grayed);
        for (int id : c.notGrayed) EXPECT_FALSE(contains(marks.grayed, id)) << id << " should not be grayed";
    }
}

// Every mark the rules produce names an item of the menu resource, and the resource's "Menu\tF1"
// keeps its check and stays inactive; marks reach the nested submenus by command.
struct MenuItemState {
    bool found = false;
    bool checked = false;
    bool grayed = false;
};

// GetMenuState returns -1 for a command that is not in the menu. That has to be caught before the
// flags are read, because -1 has all bits set and would look like an item that is both checked and
// grayed. Searching by command also reaches items in nested submenus.
MenuItemState itemState(HMENU menu, int id) {
    MenuItemState s;
    UINT state = GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) return s;
    s.found = true;
    s.checked = (state & MF_CHECKED) != 0;
    s.grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    return s;
}

// Owns the loaded menu. DestroyMenu takes the submenus with it, so handles obtained through main()
// or GetSubMenu are valid only while this object lives; keep it in scope for the whole test.
class LoadedMenu {
public:
    LoadedMenu() : menu_(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU))) {}
    ~LoadedMenu() {
        if (menu_) DestroyMenu(menu_);
    }
    // The resource loads as a menu bar, and the context menu is the popup at position 0 in it. The
    // result is null if the load failed, which the test checks before going on.
    HMENU main() const { return menu_ ? GetSubMenu(menu_, 0) : nullptr; }

private:
    HMENU menu_;
};

// Checks that the marks `marks` are on after `change`, and that nothing else changed from `before`.
void expectOnlyMarks(const char* name, const std::vector<int>& before, const std::vector<int>& after,
                     const std::vector<int>& marks) {
    auto listedHere = [&](int id) { return std::find(marks.begin(), marks.end(), id) != marks.end(); };
    for (int mark : marks) EXPECT_TRUE(contains(after, mark)) << name << ": mark " << mark;
    // The two loops compare in both directions, skipping the expected marks. With before {A, B},
    // after {B, M} and marks {M}, the first loop reports A as wrongly cleared; a C in after would
    // be reported by the second as wrongly checked.
    for (int id : before)
        if (!listedHere(id)) {
            EXPECT_TRUE(contains(after, id)) << name << " also cleared " << id;
        }
    for (int id : after)
        if (!listedHere(id)) {
            EXPECT_TRUE(contains(before, id)) << name << " also checked " << id;
        }
}

template <class T>
void checkSettingMark(Viewer& v, T SettingFields::*field, int mark, const char* name, int& seen) {
    // Settings that are not numbers, such as text, can't be set to 0 and 1, so their branch is
    // discarded at compile time and they are not counted in `seen`. A mark of 0 means the setting
    // has no menu item, and it leaves before being counted too.
    if constexpr (std::is_arithmetic_v<T>) {
        if (mark == 0) return;
        ++seen;
        const T saved = v.settings.*field;
        v.settings.*field = 0;
        // The comparison base is taken with this field at 0, not at its default. The two snapshots
        // then differ in this one setting only, so any other mark that moves is a real
        // cross-dependency.
        const std::vector<int> off = menuMarks(v).checked;
        EXPECT_FALSE(contains(off, mark)) << name;
        v.settings.*field = 1;
        expectOnlyMarks(name, off, menuMarks(v).checked, {mark});
        // The same viewer is used for the whole list, so the value must go back; otherwise every
        // later setting would be tested on top of the changes before it.
        v.settings.*field = saved;
    }
}

void checkValueMarks(Viewer& v, int32_t SettingFields::*field, int32_t value, int mark, int secondMark,
                     const char* name, int& seen) {
    if (mark == 0) return;
    ++seen;
    const int32_t saved = v.settings.*field;
    v.settings.*field = -1;  // no value of the list
    const std::vector<int> none = menuMarks(v).checked;
    v.settings.*field = value;
    std::vector<int> marks = {mark};
    // One value can own two items, as the fullscreen layer case above checks both
    // CMD_LAYER_FULLSCREEN and CMD_FULLSCREEN_LAYER. Without the second mark, expectOnlyMarks
    // would report that item as an unrelated change.
    if (secondMark != 0) marks.push_back(secondMark);
    expectOnlyMarks(name, none, menuMarks(v).checked, marks);
    v.settings.*field = saved;
}

// Each mark of the list of settings follows its own setting and no other: a flag or number above 0
// checks it, 0 clears it; an enumerated setting checks the items of the value it holds.
TEST(MenuMarks, EveryListedMarkFollowsItsOwnSetting) {
    auto viewer = std::make_unique<Viewer>();
    Viewer& v = *viewer;
    addEntry(v, "C:\\a.jpg");
    int seen = 0;
// Each row of the settings list becomes one call. The field name is used twice, as the member to
// change and as the text shown on failure, so the two can't drift apart.
#define MARK_OF_SETTING(section, type, field, value, key, read, option, mark) \
    checkSettingMark(v, &SettingFields::field, mark, #field, seen);
#define MARK_OF_VALUE(field, number, name, mark, secondMark) \
    checkValueMarks(v, &SettingFields::field, number, mark, secondMark, #field " " #number, seen);
    // Expanding the list itself means a setting added to it is tested without any change here. The
    // count checked afterwards guards against the opposite: rows that all leave early would
    // otherwise pass in silence.
    VIMORA_SETTINGS(MARK_OF_SETTING, MARK_OF_VALUE, VIMORA_SETTING_NONE)
#undef MARK_OF_SETTING
#undef MARK_OF_VALUE
    EXPECT_GT(seen, 60);
}

TEST(MenuMarks, AppliedToTheMenuResource) {
    LoadedMenu loaded;
    HMENU main = loaded.main();
    ASSERT_NE(main, nullptr);

    Viewer v;
    addEntry(v, "C:\\pictures\\a.jpg");
    // Archiving is switched on below, so the scan is the remaining reason for Archive to be
    // grayed. That tells this gray apart from the one a disabled archive would give.
    v.scanRunning = true;
    v.settings.archiving = 1;  // Archive sits two levels down (Shell, Archive)
    v.pinnedSubmenu = MENUPOS_SHELL_BLACKBOX;
    v.pinnedSubmenuParent = MENUPOS_SHELL;
    v.settings.layer = LayerFullscreen;
    // updateMenuMarks is not asked what it did. The expected marks are computed separately from
    // the same viewer, so the viewer must not change between these two calls.
    MenuMarks marks = menuMarks(v);
    updateMenuMarks(v, main);

    // Found and checked are tested separately, so a mark whose command is missing from the
    // resource shows up as that and not just as an unchecked item.
    for (int id : marks.checked) {
        MenuItemState s = itemState(main, id);
        EXPECT_TRUE(s.found) << id;
        EXPECT_TRUE(s.checked) << id;
    }
    for (int id : marks.grayed) {
        MenuItemState s = itemState(main, id);
        EXPECT_TRUE(s.found) << id;
        EXPECT_TRUE(s.grayed) << id;
    }
    EXPECT_TRUE(itemState(main, CMD_ARCHIVING).checked);
    EXPECT_TRUE(itemState(main, CMD_ARCHIVE).grayed);  // by the scan
    EXPECT_TRUE(itemState(main, CMD_PIN_BLACKBOX).checked);
    EXPECT_TRUE(itemState(main, CMD_SAVE_POSITION3).grayed);  // inside Window, Save
    EXPECT_TRUE(itemState(main, CMD_FULLSCREEN_LAYER).checked);

    // Untouched items keep the resource's state.
    EXPECT_FALSE(itemState(main, CMD_NEXT).grayed);
    // The nested pin set above is the Blackbox one. Archive has the same parent, so this fails if
    // the mark were chosen by the parent alone.
    EXPECT_FALSE(itemState(main, CMD_PIN_ARCHIVE).checked);
    MenuItemState menuItem = itemState(main, CMD_MENU);
    EXPECT_TRUE(menuItem.checked);
}

TEST(MenuMarks, AppliedToASubmenuOnly) {
    LoadedMenu loaded;
    HMENU sort = GetSubMenu(loaded.main(), MENUPOS_SORT);
    ASSERT_NE(sort, nullptr);
    Viewer v;
    // Name is the default sort key, so choosing Modified requires the check to move: one item must
    // gain it and the other must lose it, all when only the Sort popup is passed in.
    v.settings.sortby = SortByModified;
    v.pinnedMenu = MENUPOS_SORT;
    updateMenuMarks(v, sort);
    EXPECT_TRUE(itemState(sort, CMD_SORT_MODIFIED).checked);
    EXPECT_FALSE(itemState(sort, CMD_SORT_NAME).checked);
    EXPECT_TRUE(itemState(sort, CMD_PIN_SORT).checked);
}

// ---- Pins ----------------------------------------------------------------------------------------

struct PinState {
    uint8_t mainPinned;
    // Positions, with -1 for nothing pinned. `submenu` is counted inside the popup at `parent`, so
    // those two are set and cleared together, while `menu` is independent: Archive can be pinned
    // with its parent recorded and the Shell submenu itself not pinned.
    int32_t menu, submenu, parent;
    bool operator==(const PinState& o) const {
        return mainPinned == o.mainPinned && menu == o.menu && submenu == o.submenu && parent == o.parent;
    }
};

// The values fill PinState by position, so their order must follow its fields; all but the first
// are 32-bit integers, and a swap would compile.
PinState pinsOf(const Viewer& v) { return {v.mainMenuPinned, v.pinnedMenu, v.pinnedSubmenu, v.pinnedSubmenuParent}; }

void setPins(Viewer& v, const PinState& p) {
    v.mainMenuPinned = p.mainPinned;
    v.pinnedMenu = p.menu;
    v.pinnedSubmenu = p.submenu;
    v.pinnedSubmenuParent = p.parent;
}

std::ostream& operator<<(std::ostream& os, const PinState& p) {
    // The first field is a uint8_t, which a stream would write as a character, so it is converted
    // to show 0 or 1. The test framework uses this operator to print both sides of a failed
    // comparison.
    return os << "{main " << int(p.mainPinned) << ", menu " << p.menu << ", sub " << p.submenu << ", parent "
              << p.parent << "}";
}

const PinState kNone = {0, -1, -1, -1};

TEST(MenuPins, PinCommands) {
    struct Case {
        // Each row applies one command to one state. Repeating a pin's command removes that pin
        // only: from main and Sort pinned, CMD_PIN_INFO swaps Sort for Info and keeps main, while
        // from Shell and Archive pinned, CMD_PIN_ARCHIVE clears the nested pair and keeps Shell.
        PinState before;
        int command;
        PinState after;
    } cases[] = {
        {kNone, CMD_PIN_MAIN, {1, -1, -1, -1}},
        {{1, -1, -1, -1}, CMD_PIN_MAIN, kNone},
        {kNone, CMD_PIN_SORT, {0, MENUPOS_SORT, -1, -1}},
        {{0, MENUPOS_SORT, -1, -1}, CMD_PIN_SORT, kNone},
        {{1, MENUPOS_SORT, -1, -1}, CMD_PIN_INFO, {1, MENUPOS_INFO, -1, -1}},  // another submenu replaces it
        {kNone, CMD_PIN_ARCHIVE, {0, -1, MENUPOS_SHELL_ARCHIVE, MENUPOS_SHELL}},
        {{0, MENUPOS_SHELL, MENUPOS_SHELL_ARCHIVE, MENUPOS_SHELL}, CMD_PIN_ARCHIVE, {0, MENUPOS_SHELL, -1, -1}},
        {{0, -1, MENUPOS_SHELL_ARCHIVE, MENUPOS_SHELL}, CMD_PIN_BLACKBOX,
         {0, -1, MENUPOS_SHELL_BLACKBOX, MENUPOS_SHELL}},
    };
    for (const Case& c : cases) {
        Viewer v;
        setPins(v, c.before);
        EXPECT_TRUE(pinMenuCommand(v, c.command));
        EXPECT_EQ(pinsOf(v), c.after) << "command " << c.command << " from " << c.before;
    }
    Viewer v;
    // Neighbours of the real pin commands, to catch a range test that is off by one. Each must be
    // refused and leave the pins untouched; the viewer is shared, so a stray change would also
    // show in the rounds after it.
    for (int notPin : {CMD_PIN_MAIN + 1, CMD_PIN_LAST_SUBMENU + 1, CMD_PIN_NESTED_BASE, CMD_PIN_ARCHIVE + 1, CMD_EXIT}) {
        EXPECT_FALSE(pinMenuCommand(v, notPin)) << notPin;
        EXPECT_EQ(pinsOf(v), kNone);
    }
}

// After a choice the deepest pin re-opens; a dismissal drops one level and re-opens the next.
TEST(MenuPins, ReopenAndUnpinOneLevel) {
    struct Case {
        PinState state;
        // 0 is the main menu and -1 means nothing re-opens. With main and Sort pinned, a choice
        // re-opens Sort, while a dismissal unpins Sort and returns 0. If only Archive is pinned,
        // dismissing it returns -1, because its parent was recorded but never pinned.
        int reopenAfterChoice;
        PinState afterDismissal;
        int reopenAfterDismissal;
    } cases[] = {
        {kNone, -1, kNone, -1},
        {{1, -1, -1, -1}, 0, kNone, -1},
        {{0, MENUPOS_SORT, -1, -1}, MENUPOS_SORT, kNone, -1},
        {{1, MENUPOS_SORT, -1, -1}, MENUPOS_SORT, {1, -1, -1, -1}, 0},
        {{0, MENUPOS_SHELL, MENUPOS_SHELL_ARCHIVE, MENUPOS_SHELL}, MENUPOS_SHELL_ARCHIVE, {0, MENUPOS_SHELL, -1, -1},
         MENUPOS_SHELL},
        {{0, -1, MENUPOS_SHELL_ARCHIVE, MENUPOS_SHELL}, MENUPOS_SHELL_ARCHIVE, kNone, -1},
        {{1, -1, MENUPOS_SHELL_BLACKBOX, MENUPOS_SHELL}, MENUPOS_SHELL_BLACKBOX, {1, -1, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state);
        Viewer v;
        setPins(v, c.state);
        // Asked first because unpinOneLevel changes the pins; the other way round, this would
        // answer for the state after the dismissal.
        EXPECT_EQ(reopenPosition(v), c.reopenAfterChoice);
        EXPECT_EQ(unpinOneLevel(v), c.reopenAfterDismissal);
        EXPECT_EQ(pinsOf(v), c.afterDismissal);
    }
}

// Dismissing again and again always ends with nothing pinned.
TEST(MenuPins, RepeatedDismissalsUnpinEverything) {
    Viewer v;
    setPins(v, {1, MENUPOS_SHELL, MENUPOS_SHELL_ARCHIVE, MENUPOS_SHELL});
    std::vector<int> reopened;
    for (int i = 0; i < 5; ++i) reopened.push_back(unpinOneLevel(v));
    // Archive goes first and Shell re-opens, then Shell goes and the main menu re-opens at 0, then
    // main goes and nothing is left. The last two calls start with no pins and must keep returning
    // -1 without disturbing the state.
    EXPECT_EQ(reopened, (std::vector<int>{MENUPOS_SHELL, 0, -1, -1, -1}));
    EXPECT_EQ(pinsOf(v), kNone);
}

}  // namespace
