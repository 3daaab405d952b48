#include "control/context_menu.h"

#include <cstdint>
#include <type_traits>

#include "control/dialogs.h"
#include "control/dispatcher.h"
#include "core/app.h"
#include "core/viewer.h"
#include "exhibit/opening.h"
#include "resources/ids.h"

namespace {

// Run-time flags that put a check mark on one item; the settings' marks come from their list.
struct FlagMark {
    // A pointer to member, so that one loop in menuMarks can read a different flag of the Viewer
    // for each row.
    uint8_t Viewer::*flag;
    int command;
};
const FlagMark kRunTimeMarks[] = {
    {&Viewer::blackboxShell, CMD_BLACKBOX_SHELL},
    {&Viewer::mainMenuPinned, CMD_PIN_MAIN},
};

// A setting's mark is checked while its value is above 0; only numbers and flags carry one.
template <class T>
bool markedValue(const T& value) {
    // The branch not taken is discarded at compile time, so a field whose type has no comparison
    // with 0 still compiles. A value of -1 gives no mark, just as 0 does.
    if constexpr (std::is_arithmetic_v<T>) return value > 0;
    else return false;
}

void addSettingMarks(const SettingFields& settings, std::vector<int>& checked) {
#define VIMORA_SETTING_MARK(section, type, field, value, key, read, option, mark) \
    if ((mark) != 0 && markedValue(settings.field)) checked.push_back(mark);
#define VIMORA_VALUE_MARK(field, value, name, mark, secondMark) \
    if (settings.field == (value)) {                           \
        if ((mark) != 0) checked.push_back(mark);              \
        if ((secondMark) != 0) checked.push_back(secondMark);  \
    }
    VIMORA_SETTINGS(VIMORA_SETTING_MARK, VIMORA_VALUE_MARK, VIMORA_SETTING_NONE)
#undef VIMORA_SETTING_MARK
#undef VIMORA_VALUE_MARK
}

const int kGrayedInWallpaper[] = {CMD_SCROLL_LEFT, CMD_SCROLL_RIGHT, CMD_SCROLL_UP, CMD_SCROLL_DOWN,
                                  CMD_CROP,        CMD_COLLAGE,      CMD_TRAY_ICON, CMD_DECORATE};
const int kGrayedInFullscreen[] = {CMD_CROP,           CMD_SAVE_POSITION1, CMD_SAVE_POSITION2,
                                   CMD_SAVE_POSITION3, CMD_SAVE_POSITION4, CMD_SAVE_POSITION5};
const int kGrayedInCollage[] = {CMD_SQUEEZE,  CMD_SHRINK,  CMD_STRETCH,         CMD_ZOOM_IN,
                                CMD_ZOOM_OUT, CMD_ZOOM_100, IDM_LABEL_ZOOM_ALT, CMD_ZOOM_LOCK};

// The array length is deduced, so a table above can gain or lose an item without a count to keep
// in step.
template <std::size_t N>
void addAll(std::vector<int>& list, const int (&ids)[N]) {
    list.insert(list.end(), ids, ids + N);
}

// Posted rather than sent, so showContextMenu returns before the menu opens again; sending would
// nest one more call for each choice.
void postReopen(HWND window, int x, int y, int position) {
    // Each coordinate is cut to 16 bits: x = -5 travels as 0xFFFB, so a reader must sign-extend it
    // to get -5 back. The y word also carries the bias.
    WPARAM where = MAKEWPARAM(static_cast<WORD>(x), static_cast<WORD>(y + REOPENMENU_Y_BIAS));
    PostMessageA(window, WM_VIMORA_REOPENMENU, where, static_cast<LPARAM>(position));
}

// The menu step 3 chooses: a nested submenu, a submenu, or the main menu. A position that
// names no submenu there (a right click or the tray while a pinned menu waits behind a
// dialog passes 0) falls back to the main menu rather than tracking nothing.
HMENU chooseMenu(const Viewer& viewer, HMENU mainMenu, int position) {
    HMENU chosen = nullptr;
    // The nested pin is tested first because it is the innermost level; `position` then counts
    // inside the parent submenu, not inside the main menu.
    if (viewer.pinnedSubmenuParent != -1) {
        HMENU parent = GetSubMenu(mainMenu, viewer.pinnedSubmenuParent);
        if (parent) chosen = GetSubMenu(parent, position);
    } else if (viewer.pinnedMenu != -1) {
        chosen = GetSubMenu(mainMenu, position);
    }
    return chosen ? chosen : mainMenu;
}

}  // namespace

MenuMarks menuMarks(Viewer& viewer) {
    MenuMarks marks;
    std::vector<int>& checked = marks.checked;
    std::vector<int>& grayed = marks.grayed;

    if (!viewer.setLayeredWindowAttributes) {
        grayed.push_back(CMD_BLEND);
        grayed.push_back(CMD_OPACITY);
    }
    addSettingMarks(viewer.settings, checked);
    for (const FlagMark& mark : kRunTimeMarks)
        if (viewer.*mark.flag) checked.push_back(mark.command);

    if (viewer.settings.layer == LayerWallpaper) addAll(grayed, kGrayedInWallpaper);
    if (viewer.settings.layer == LayerFullscreen) addAll(grayed, kGrayedInFullscreen);
    if (!viewer.settings.subfolders) grayed.push_back(CMD_HIDDEN_FOLDERS);
    if (!viewer.settings.wrap) {
        grayed.push_back(CMD_AUTO_CENTER);
        grayed.push_back(CMD_ROAM);
    }
    if (viewer.settings.collage) addAll(grayed, kGrayedInCollage);
    for (int32_t kind : viewer.enabledTransitions)
        if (kind >= 0 && kind <= CMD_TRANSITION_LAST - CMD_TRANSITION_FIRST)
            checked.push_back(CMD_TRANSITION_FIRST + kind);
    if (!viewer.settings.archiving) grayed.push_back(CMD_ARCHIVE);
    if (viewer.blackboxShell && viewer.settings.bbWallpaper) {
        grayed.push_back(CMD_WALLPAPER_CLEAR);
        grayed.push_back(CMD_WALLPAPER_RESTORE);
    }
    if (viewer.pinnedMenu != -1) checked.push_back(CMD_PIN_MAIN + viewer.pinnedMenu);
    if (viewer.pinnedSubmenu != -1) checked.push_back(CMD_PIN_NESTED_BASE + viewer.pinnedSubmenu);
    // What the dispatcher would refuse now (empty, scanning, held), from its rows.
    addUnavailableCommands(commandConditionsOf(viewer), grayed);
    return marks;
}

// `menu` may be just a submenu. Identifiers that are not in it are ignored by the two system
// calls, so the full lists can be applied to any part.
void updateMenuMarks(Viewer& viewer, HMENU menu) {
    if (!menu) return;
    MenuMarks marks = menuMarks(viewer);
    // By command, so items of every nested submenu are reached too.
    for (int command : marks.checked) CheckMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | MF_CHECKED);
    for (int command : marks.grayed) EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | MF_GRAYED);
}

bool pinMenuCommand(Viewer& viewer, int command) {
    if (command == CMD_PIN_MAIN) {
        viewer.mainMenuPinned = viewer.mainMenuPinned ? 0 : 1;
        return true;
    }
    if (command >= CMD_PIN_FIRST_SUBMENU && command <= CMD_PIN_LAST_SUBMENU) {
        int position = command - CMD_PIN_MAIN;
        // Choosing the pinned submenu again unpins it, and choosing another replaces it, so at
        // most one is pinned at this level.
        viewer.pinnedMenu = viewer.pinnedMenu == position ? -1 : position;
        return true;
    }
    if (command == CMD_PIN_ARCHIVE || command == CMD_PIN_BLACKBOX) {
        int position = command - CMD_PIN_NESTED_BASE;
        // The position and its parent are set and cleared together: reopenPosition looks at the
        // first, chooseMenu at the second. pinnedMenu is left alone, so that unpinOneLevel can go
        // back to it.
        if (viewer.pinnedSubmenu == position) {
            viewer.pinnedSubmenu = -1;
            viewer.pinnedSubmenuParent = -1;
        } else {
            viewer.pinnedSubmenuParent = MENUPOS_SHELL;
            viewer.pinnedSubmenu = position;
        }
        return true;
    }
    return false;
}

// Goes from the innermost level outward. With submenu 7 and nested submenu 2 both pinned it gives
// 2, which chooseMenu looks up under pinnedSubmenuParent.
int reopenPosition(const Viewer& viewer) {
    if (viewer.pinnedSubmenu != -1) return viewer.pinnedSubmenu;
    if (viewer.pinnedMenu != -1) return viewer.pinnedMenu;
    if (viewer.mainMenuPinned) return 0;
    return -1;
}

// With a nested submenu, submenu 7 and the main menu all pinned, three dismissals in a row return
// 7, then 0, then -1.
int unpinOneLevel(Viewer& viewer) {
    if (viewer.pinnedSubmenu != -1 || viewer.pinnedSubmenuParent != -1) {
        viewer.pinnedSubmenu = -1;
        viewer.pinnedSubmenuParent = -1;
        if (viewer.pinnedMenu != -1) return viewer.pinnedMenu;
        return viewer.mainMenuPinned ? 0 : -1;
    }
    if (viewer.pinnedMenu != -1) {
        viewer.pinnedMenu = -1;
        return viewer.mainMenuPinned ? 0 : -1;
    }
    viewer.mainMenuPinned = 0;
    return -1;
}

void showContextMenu(Viewer& viewer, int x, int y, int position) {
    ScopedCursorShown cursor;
    HWND window = viewer.window;
    int command = 0;
    {
        ScopedMenu loaded(LoadMenuA(resourceInstance(), MAKEINTRESOURCEA(IDR_MAINMENU)));
        HMENU mainMenu = loaded ? GetSubMenu(loaded.get(), 0) : nullptr;
        if (mainMenu) {
            HMENU shown = chooseMenu(viewer, mainMenu, position);
            // Marked before the menu's own hold: "held" greys for an operation waiting behind it.
            updateMenuMarks(viewer, shown);
            // The hold covers the tracking only; the chosen command runs after it, as from a key.
            ModalGuard held(viewer, ModalCursor::Kept);
            SetForegroundWindow(window);
            command = static_cast<int>(TrackPopupMenuEx(
                shown, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                window, nullptr));
        }
    }
    // A log-off inside the tracking frees the Viewer.
    if (!viewerAlive(viewer)) return;

    if (command != 0) {
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
        // Exit (or a log-off inside a dialog) destroys the window and frees the Viewer while
        // the command runs: then nothing of it may be touched here.
        if (!viewerAlive(viewer) || !IsWindow(window)) return;
        int reopen = reopenPosition(viewer);
        if (reopen >= 0) postReopen(window, x, y, reopen);
    } else {
        int reopen = unpinOneLevel(viewer);
        if (reopen >= 0)
            postReopen(window, x, y, reopen);
        else
            PostMessageA(window, WM_NULL, 0, 0);
    }
}

void menuCommand(Viewer& viewer) {
    POINT at = {0, 0};
    ClientToScreen(viewer.window, &at);
    POINT cursor;
    if (viewer.settings.menuAtCursor && GetCursorPos(&cursor)) {
        POINT inside = cursor;
        RECT client;
        if (ScreenToClient(viewer.window, &inside) && GetClientRect(viewer.window, &client) && PtInRect(&client, inside))
            at = cursor;
    }
    showContextMenu(viewer, at.x, at.y, 0);
}

void pinCommand(Viewer& viewer, int command) { pinMenuCommand(viewer, command); }
