// The context menu with its pinnable submenus and check marks.
#pragma once
#include <windows.h>

#include <vector>

struct Viewer;

// The check marks and grayed items the freshly loaded menu gets for one Viewer state, by
// command identifier. Window-free apart from reading the Viewer (the exhibit lock is taken
// briefly to see whether the exhibit is empty). Nothing is ever unchecked or re-enabled: the
// resource itself has every item enabled and only "Menu\tF1" checked.
struct MenuMarks {
    std::vector<int> checked;
    std::vector<int> grayed;
};
MenuMarks menuMarks(Viewer& viewer);

// Applies menuMarks to `menu` and everything nested in it.
void updateMenuMarks(Viewer& viewer, HMENU menu);

// Loads menu 1000, shows the main menu or the pinned (nested) submenu at `position`, tracks it
// at (x, y) in screen coordinates, sends the chosen command and re-opens a pinned menu through
// WM_VIMORA_REOPENMENU; a dismissal unpins one level. The slide timer is held meanwhile.
void showContextMenu(Viewer& viewer, int x, int y, int position);

// The Pin commands: CMD_PIN_MAIN toggles the whole menu; CMD_PIN_MAIN + p (p = 3..32) pins or
// unpins the submenu at position p; CMD_PIN_ARCHIVE / CMD_PIN_BLACKBOX the two submenus inside
// "Sh&ell". Returns false (and changes nothing) for any other identifier.
bool pinMenuCommand(Viewer& viewer, int command);
// The same as the dispatcher's handler of every Pin item.
void pinCommand(Viewer& viewer, int command);
// Menu (F1): the main menu at the cursor when menuAtCursor is on and the cursor is over the
// client area, else at the client area's top-left corner.
void menuCommand(Viewer& viewer);

// Where a re-open after a choice goes: the pinned nested submenu's position, else the pinned
// submenu's, else 0 for the pinned main menu; -1 when nothing is pinned (no re-open).
int reopenPosition(const Viewer& viewer);
// A dismissal unpins one level and tells where to re-open: as reopenPosition, -1 for none.
int unpinOneLevel(Viewer& viewer);
