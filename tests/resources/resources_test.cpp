// The linked resources, read back through the same calls the program uses: the menu,
// the accelerators, the string table, the dialog templates, the icon, the manifest and
// the version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/app.h"
#include "resources/ids.h"
#include "resources/version.h"
#include "support/files.h"

namespace {

// Checks the resources bound into the running test executable, since module() hands back the
// handle of that very process. Small helpers turn raw resources into plain values, such as id
// lists, sorted tuples or a Template, and each test compares these with a table of expected values
// written out beside it. Menus, dialogs and accelerators are also exercised as live objects, so a
// test that creates one has to destroy it. ASSERT guards the handles and pointers that later lines
// need, while EXPECT lets a test go on and report further differences. The tests share one
// variable, lastCommand, which is cleared before every key tried.
HINSTANCE module() { return GetModuleHandleA(nullptr); }

// --- Menu -------------------------------------------------------------------------

struct MenuHolder {
    // May be null when loading failed; the destructor then does nothing, and the test's own ASSERT
    // reports the missing menu.
    HMENU menu = nullptr;
    explicit MenuHolder(HMENU m) : menu(m) {}
    // A menu that is not attached to a window is not freed by the system, so the holder frees it
    // even when an ASSERT leaves the test early. DestroyMenu also destroys the submenus, so
    // handles got from GetSubMenu are good only while the holder lives.
    ~MenuHolder() { if (menu) DestroyMenu(menu); }
    // Copying is barred because two holders of one handle would destroy the same menu twice.
    MenuHolder(const MenuHolder&) = delete;
    MenuHolder& operator=(const MenuHolder&) = delete;
};

// One menu entry as plain values. The defaults matter: they are what readItem returns when the
// entry cannot be read, an entry with id 0 and no text that matches no expected row.
struct Item {
    bool separator = false;
    HMENU submenu = nullptr;
    UINT id = 0;
    UINT state = 0;
    std::string text;
};

// Reads one entry by position, not by command id, because separators and popups have no useful id
// to look them up by. The text comes back raw: the ampersand of a mnemonic and the tab before the
// shortcut stay in it, so the expected texts must hold them too.
Item readItem(HMENU menu, int position) {
    char buffer[256] = {};
    MENUITEMINFOA info = {};
    // The call checks the structure's size, and fMask names the fields it is to fill. The type,
    // id, state, submenu and string are asked for together, so one call fills the whole Item.
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = buffer;
    // The capacity goes in here counting the terminator; the call overwrites it with the length of
    // the text. It has to be set before each call, and a text longer than 255 bytes would be cut.
    info.cch = sizeof buffer;
    Item item;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) return item;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    item.submenu = info.hSubMenu;
    item.id = info.wID;
    item.state = info.fState;
    item.text = buffer;
    return item;
}

// The bar has a single entry, and its popup is what the tests call the main menu. Every MENUPOS
// position counts inside this popup, not along the bar.
HMENU mainPopup(HMENU bar) { return GetSubMenu(bar, 0); }

// Every menu item below `menu`, depth first, with the texts of the submenus that hold it.
struct Found {
    // A copy of the entry's values, so it can still be read after the walk; the submenu handle in
    // it is null, because walk records only entries that open nothing.
    Item item;
    std::string where;
};

// Appends to `out` and never clears it, so the caller passes an empty vector. The path grows by a
// slash and the raw text at each level: an item of Archive inside Shell is recorded under
// "/Sh&ell/Archive". For a bad handle GetMenuItemCount gives -1, the loop does not run and nothing
// is added, which the size check of the calling test then shows.
void walk(HMENU menu, const std::string& where, std::vector<Found>& out) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        Item item = readItem(menu, i);
        if (item.separator) continue;
        if (item.submenu) {
            walk(item.submenu, where + "/" + item.text, out);
        } else {
            out.push_back({item, where});
        }
    }
}

// Ids of the command items of a submenu in order; a nested submenu shows as -position.
std::vector<int> idsOf(HMENU menu) {
    // Separators leave no trace in the list but still count in the position, so an index in the
    // list and a position in the menu drift apart. In Shell the tenth entry listed, index 9, is
    // Archive and reads -13. Negating that value gives the position GetSubMenu needs. The scheme
    // needs a nested submenu to stand after position 0, as -0 could not be told from an id of 0.
    std::vector<int> ids;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        Item item = readItem(menu, i);
        if (item.separator) continue;
        ids.push_back(item.submenu ? -i : static_cast<int>(item.id));
    }
    return ids;
}

// Both ends are included: range(1031, 1034) gives 1031, 1032, 1033 and 1034. A `last` below
// `first` gives an empty list.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// Joins the parts in the order given, so a Pin and a run of ids become one expected list:
// {CMD_PIN_SORT} with range(1002, 1009) makes nine entries.
std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Pins down the layout by position as well as by text, since submenus are fetched by position
// elsewhere in these tests. Inserting or removing one entry, even a separator, shifts all
// positions after it and has to be matched in this table and in the MENUPOS values.
TEST(MainMenu, TopLevelPositionsTextsAndIds) {
    MenuHolder bar(LoadMenuA(module(), MAKEINTRESOURCEA(IDR_MAINMENU)));
    ASSERT_NE(bar.menu, nullptr);
    // The count is asserted before the rows are read, so an added entry at the end, which no row
    // would look at, still fails.
    ASSERT_EQ(GetMenuItemCount(bar.menu), 1);
    EXPECT_EQ(readItem(bar.menu, 0).text, "Main Menu");
    HMENU main = mainPopup(bar.menu);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(GetMenuItemCount(main), 34);

    // position, kind ('i' item, 's' separator, 'p' popup), text, id (items only)
    struct Row { int position; char kind; const char* text; UINT id; };
    // Ids are compared only for rows of kind 'i'; the 0 in the separator and popup rows is a
    // filler. The text of a separator is not compared either.
    const Row rows[] = {
        {0, 'i', "Pin", CMD_PIN_MAIN},
        {1, 's', "", 0},
        {2, 'i', "Slideshow\tPause", CMD_SLIDESHOW},
        {3, 'p', "Sort", 0},
        {4, 'p', "Timer", 0},
        {5, 'p', "Layer", 0},
        {6, 'p', "Loop", 0},
        {7, 'p', "Navigate", 0},
        {8, 'p', "Scroll", 0},
        {9, 's', "", 0},
        {10, 'p', "Folder", 0},
        {11, 'p', "Find", 0},
        {12, 'p', "Formats", 0},
        {13, 's', "", 0},
        {14, 'i', "Wrap\tW", CMD_WRAP},
        {15, 'i', "Crop\tC", CMD_CROP},
        {16, 'i', "Squeeze\tS", CMD_SQUEEZE},
        {17, 'i', "Shrink\tAlt+S", CMD_SHRINK},
        {18, 'i', "Stretch\tShift+S", CMD_STRETCH},
        {19, 'p', "Zoom", 0},
        {20, 'p', "Rotate", 0},
        {21, 'p', "Layout", 0},
        {22, 'p', "Collage", 0},
        {23, 'p', "Transitions", 0},
        {24, 'p', "Blend", 0},
        {25, 's', "", 0},
        {26, 'p', "Window", 0},
        {27, 'p', "Fullscreen", 0},
        {28, 'p', "Wallpaper", 0},
        {29, 'p', "Sh&ell", 0},
        {30, 'p', "Settings", 0},
        {31, 's', "", 0},
        {32, 'p', "Info", 0},
        {33, 'i', "E&xit\tEsc", CMD_EXIT},
    };
    // SCOPED_TRACE adds the position to any failure below it, as the EXPECT lines alone would not
    // say which row was wrong.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        Item item = readItem(main, row.position);
        switch (row.kind) {
        case 's':
            EXPECT_TRUE(item.separator);
            break;
        case 'p':
            EXPECT_NE(item.submenu, nullptr);
            EXPECT_EQ(item.text, row.text);
            break;
        default:
            // A plain item is checked for what it is not as well: a popup with the right text
            // would otherwise differ only in its id.
            EXPECT_FALSE(item.separator);
            EXPECT_EQ(item.submenu, nullptr);
            EXPECT_EQ(item.text, row.text);
            EXPECT_EQ(item.id, row.id);
        }
    }
}

// Each submenu's Pin is its first item, numbered 2000 + its position (3000 + position
// inside Shell for the two nested ones); the pinned-menu re-open relies on that.
TEST(MainMenu, SubmenuMembersInOrderWithTheirPinItems) {
    MenuHolder bar(LoadMenuA(module(), MAKEINTRESOURCEA(IDR_MAINMENU)));
    HMENU main = mainPopup(bar.menu);
    ASSERT_NE(main, nullptr);

    // Keyed by position in the main popup, with the ids in display order. Window and Shell are
    // missing here because they hold nested submenus, whose negative entries need the separate
    // treatment below. Runs of ids use range; a list is spelled out where the menu order leaves
    // the numeric order, as with 1159 before 1151 in Formats.
    const std::map<int, std::vector<int>> members = {
        {MENUPOS_SORT, concat({{CMD_PIN_SORT}, range(1002, 1009)})},
        {MENUPOS_TIMER, {CMD_PIN_TIMER, 1011, 1012}},
        {MENUPOS_LAYER, {CMD_PIN_LAYER, 1021, 1022, 1024, 1026}},
        {MENUPOS_LOOP, concat({{CMD_PIN_LOOP}, range(1031, 1034)})},
        {MENUPOS_NAVIGATE, {CMD_PIN_NAVIGATE, 1041, 1042, 1043, 1044,
                            IDM_LABEL_NAVIGATE_X5, IDM_LABEL_NAVIGATE_X10, 1045}},
        {MENUPOS_SCROLL, {CMD_PIN_SCROLL, 1051, 1052, 1053, 1054, IDM_LABEL_SCROLL_X2,
                          IDM_LABEL_SCROLL_X5, IDM_LABEL_SCROLL_PIXEL, IDM_LABEL_SCROLL_MOUSE, 1055}},
        {MENUPOS_FOLDER, {CMD_PIN_FOLDER, 1101, 1102, 1103, 1111, 1112, 1113, 1121, 1122}},
        {MENUPOS_FIND, {CMD_PIN_FIND, 1131, 1132, 1141, 1142, 1143}},
        // In the order of their names: AVIF, BMP, EMF, GIF, HEIC, ICO, JPG, JXL, PNG, TIF, WEBP; then
        // below a separator, Animate and Color Management.
        {MENUPOS_FORMATS, {CMD_PIN_FORMATS, 1159, 1151, 1152, 1153, 1160, 1154, 1155, 1161, 1156, 1157, 1158, 1226, 1227}},
        {MENUPOS_ZOOM, {CMD_PIN_ZOOM, 1211, 1212, 1213, 1214, 1215, 1216}},
        {MENUPOS_ROTATE, concat({{CMD_PIN_ROTATE}, range(1221, 1225)})},
        {MENUPOS_LAYOUT, concat({{CMD_PIN_LAYOUT}, range(1231, 1236)})},
        {MENUPOS_COLLAGE, {CMD_PIN_COLLAGE, 1241, 1242, 1243}},
        {MENUPOS_TRANSITIONS, concat({{CMD_PIN_TRANSITIONS, 1250}, range(1251, 1268)})},
        {MENUPOS_BLEND, {CMD_PIN_BLEND, 1271, 1272}},
        {MENUPOS_FULLSCREEN, concat({{CMD_PIN_FULLSCREEN}, range(1391, 1394), {1023}})},
        {MENUPOS_WALLPAPER, concat({{CMD_PIN_WALLPAPER}, range(1401, 1405), {1025}})},
        {MENUPOS_SETTINGS, concat({{CMD_PIN_SETTINGS}, range(1701, 1703)})},
        {MENUPOS_INFO, concat({{CMD_PIN_INFO}, range(1801, 1804)})},
    };
    for (const auto& [position, ids] : members) {
        HMENU sub = GetSubMenu(main, position);
        ASSERT_NE(sub, nullptr) << position;
        EXPECT_EQ(idsOf(sub), ids) << "submenu at " << position;
        // Ties the Pin's id to its place: Sort stands at position 3, so its Pin must be 2003.
        // Moving a submenu therefore means renumbering its Pin, and the fixed id list above would
        // not show that by itself.
        EXPECT_EQ(GetMenuItemID(sub, 0), static_cast<UINT>(CMD_PIN_MAIN + position)) << position;
        EXPECT_EQ(readItem(sub, 0).text, "Pin") << position;
    }

    // Window holds the nested Save and Restore position menus, without Pin items.
    HMENU window = GetSubMenu(main, MENUPOS_WINDOW);
    ASSERT_NE(window, nullptr);
    std::vector<int> windowIds = idsOf(window);
    // Asserted, not expected, because the lines below index up to 13 and compare nine elements
    // from index 1 on.
    ASSERT_EQ(windowIds.size(), 14u);
    EXPECT_EQ(windowIds[0], CMD_PIN_WINDOW);
    // The nine ids between the Pin and the two nested menus. Comparison starts at
    // windowIds.begin() + 1 to step over the Pin.
    const std::vector<int> head = {1301, 1302, 1311, 1312, 1313, 1321, 1322, 1323, 1324};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), windowIds.begin() + 1));
    // A negative entry marks a nested submenu, so these two lines make sure that Save and Restore
    // really are popups before their values are turned back into positions.
    EXPECT_LT(windowIds[10], 0);
    EXPECT_LT(windowIds[11], 0);
    EXPECT_EQ(windowIds[12], 1351);
    EXPECT_EQ(windowIds[13], 1352);
    HMENU save = GetSubMenu(window, -windowIds[10]);
    HMENU restore = GetSubMenu(window, -windowIds[11]);
    EXPECT_EQ(readItem(window, -windowIds[10]).text, "Save");
    EXPECT_EQ(readItem(window, -windowIds[11]).text, "Restore");
    EXPECT_EQ(idsOf(save), range(1331, 1335));
    EXPECT_EQ(idsOf(restore), range(1341, 1345));

    // Shell: Archive at 13 and Blackbox at 18, each opening with its own Pin.
    HMENU shell = GetSubMenu(main, MENUPOS_SHELL);
    ASSERT_NE(shell, nullptr);
    // The vector stands in parentheses because the preprocessor does not group by braces: without
    // them each comma in the list would split the macro's arguments.
    EXPECT_EQ(idsOf(shell), (std::vector<int>{CMD_PIN_SHELL, 1501, 1502, 1503, 1511, 1512, 1521, 1522,
                                              1523, -MENUPOS_SHELL_ARCHIVE, 1601, 1602, 1603,
                                              -MENUPOS_SHELL_BLACKBOX}));
    EXPECT_EQ(readItem(shell, MENUPOS_SHELL_ARCHIVE).text, "Archive");
    EXPECT_EQ(readItem(shell, MENUPOS_SHELL_BLACKBOX).text, "Blackbox");
    HMENU archive = GetSubMenu(shell, MENUPOS_SHELL_ARCHIVE);
    HMENU blackbox = GetSubMenu(shell, MENUPOS_SHELL_BLACKBOX);
    EXPECT_EQ(idsOf(archive), concat({{CMD_PIN_ARCHIVE}, range(1531, 1534)}));
    EXPECT_EQ(idsOf(blackbox), concat({{CMD_PIN_BLACKBOX}, range(1611, 1614)}));
    // The nested Pins count from their own base and their position inside Shell, not in the main
    // popup: 3000 + 13 gives 3013 for Archive and 3000 + 18 gives 3018 for Blackbox. These are the
    // two ids that the uniqueness test lets through beside the 2000 range.
    EXPECT_EQ(GetMenuItemID(archive, 0), static_cast<UINT>(CMD_PIN_NESTED_BASE + MENUPOS_SHELL_ARCHIVE));
    EXPECT_EQ(GetMenuItemID(blackbox, 0), static_cast<UINT>(CMD_PIN_NESTED_BASE + MENUPOS_SHELL_BLACKBOX));
}

// Every command item carries its exact text, and appears once only: the marks are set
// by id, so a doubled id would mark two items.
TEST(MainMenu, EveryItemTextAndIdIsUnique) {
    // The complete list of command ids apart from the Pins, each with its raw text. A new menu
    // item needs a row here, and a removed one must leave. A key written twice would not be
    // reported, as std::map keeps the first and drops the second.
    const std::map<UINT, const char*> texts = {
        {1001, "Slideshow\tPause"}, {1002, "Forward\tAlt+F"}, {1003, "Re&verse\tAlt+V"},
        {1004, "Random (Shuffle)\tAlt+R"}, {1005, "Name\tJ"}, {1006, "Created\tCtrl+J"},
        {1007, "Modified\tShift+J"}, {1008, "Accessed\tAlt+J"}, {1009, "Hop (Sorted)...\tAlt+H"},
        {1011, "Timer...\tCtrl+T"}, {1012, "Countdown\tCtrl+Shift+T"}, {1021, "Normal\tAlt+N"},
        {1022, "Fullscreen\tF11"}, {1023, "Layer Fullscreen\tF11"}, {1024, "Wallpaper\tAlt+W"},
        {1025, "Layer Wallpaper\tAlt+W"}, {1026, "Stay On &Top\tAlt+T"}, {1031, "Loop"},
        {1032, "Pause"}, {1033, "E&xit"}, {1034, "Reshuffle"}, {1041, "Next\tPage Down"},
        {1042, "Previous\tPage Up"}, {1043, "First\tHome"}, {1044, "Last\tEnd"},
        {1045, "Current\tF5"}, {1046, "x5\tShift"}, {1047, "x10\tCtrl"},
        {1051, "Left\tLeft Arrow"}, {1052, "Right\tRight Arrow"}, {1053, "Up\tUp Arrow"},
        {1054, "Down\tDown Arrow"}, {1055, "Autoscroll"}, {1056, "x2\tShift"},
        {1057, "x5\tControl"}, {1058, "Pixel\tAlt"}, {1059, "Mouse\tLeft-click"},
        {1101, "Browse...\tIns"}, {1102, "Current"}, {1103, "Refresh\tCtrl+R"},
        {1111, "Files...\tCtrl+O"}, {1112, "Subfolders"}, {1113, "Hidden Folders"},
        {1121, "Peek\tCtrl+P"}, {1122, "...and Rewind"}, {1131, "Find/Filter...\tCtrl+F"},
        {1132, "Find Next\tF3"}, {1141, "Bookmark\tCtrl+M"}, {1142, "Go To Mark\tM"},
        {1143, "Go To...\tCtrl+G"}, {1151, "BMP"}, {1152, "EMF"}, {1153, "GIF"}, {1154, "ICO"},
        {1155, "JPG"}, {1156, "PNG"}, {1157, "TIF"}, {1158, "WEBP"}, {1159, "AVIF"}, {1160, "HEIC"},
        {1161, "JXL"}, {1201, "Wrap\tW"}, {1202, "Crop\tC"},
        {1203, "Squeeze\tS"}, {1204, "Shrink\tAlt+S"}, {1205, "Stretch\tShift+S"},
        {1211, "Zoom In\t+"}, {1212, "Zoom Out\t-"}, {1213, "Zoom 100%\t="},
        {1214, "Zoom 1%\tAlt +/-"}, {1215, "Zoom Step...\tCtrl+Z"}, {1216, "Zoom Lock\tShift+Z"},
        {1221, "Left\tL"}, {1222, "Right\tR"}, {1223, "Rotate Lock\tShift+R"},
        {1224, "Aspect Filter\tShift+A"}, {1225, "Autorotate"}, {1226, "Animate"}, {1227, "Color Management"}, {1231, "Centered\tCtrl+0"},
        {1232, "Top Left\tCtrl+1"},
        {1233, "Top Right\tCtrl+2"}, {1234, "Bottom Left\tCtrl+3"}, {1235, "Bottom Right\tCtrl+4"},
        {1236, "Roaming\tCtrl+5"}, {1241, "Colla&ge\tG"}, {1242, "Collage Size..."},
        {1243, "Always Wipe"}, {1250, "Transitions\tT"}, {1251, "Shutters Right"},
        {1252, "Shutters Left"}, {1253, "Shutters Down"}, {1254, "Shutters Up"},
        {1255, "Wipe Right/Left"}, {1256, "Wipe Left/Right"}, {1257, "Wipe Down/Up"},
        {1258, "Wipe Up/Down"}, {1259, "Horizontal Slide"}, {1260, "Vertical Slide"},
        {1261, "Quadrant Slide"}, {1262, "Quadrant Wipe"}, {1263, "Quadrant Peel"},
        {1264, "Dissolve"}, {1265, "Crossfade"}, {1266, "All"}, {1267, "None"},
        {1268, "Overlap"}, {1271, "Blend\tB"}, {1272, "Opacity...\tCtrl+A"},
        {1301, "Name in Caption\tN"}, {1302, "Full Pathname\tShift+N"},
        {1311, "Status Bar\tAlt+B"}, {1312, "Tray Icon\tAlt+I"}, {1313, "Decorate\tAlt+D"},
        {1321, "Auto Center"}, {1322, "Roam"}, {1323, "Draggable"}, {1324, "Center\t0"},
        {1331, "Position1\tAlt+1"}, {1332, "Position2\tAlt+2"}, {1333, "Position3\tAlt+3"},
        {1334, "Position4\tAlt+4"}, {1335, "Position5\tAlt+5"}, {1341, "Position1\t1"},
        {1342, "Position2\t2"}, {1343, "Position3\t3"}, {1344, "Position4\t4"},
        {1345, "Position5\t5"}, {1351, "Show/Hide [Ctrl+Esc]\tShift+H"},
        {1352, "Disable (Use Tray)"}, {1391, "Caption\tShift+F11"}, {1392, "Cursor\tShift+C"},
        {1393, "Centered Image\tShift+0"}, {1394, "Roaming Image\tShift+5"},
        {1401, "Center\tCtrl+W"}, {1402, "Tile\tShift+W"}, {1403, "Stretch\tAlt+Shift+W"},
        {1404, "Clear"}, {1405, "Restore"}, {1501, "View\tCtrl+V"}, {1502, "Explore\tCtrl+E"},
        {1503, "Open Wit&h...\tCtrl+H"}, {1511, "Copy...\tCtrl+C"}, {1512, "Move/Rename...\tF2"},
        {1521, "Recycle\tDel"}, {1522, "Delete\tShift+Del"}, {1523, "Confirm"},
        {1531, "Archive\tF4"}, {1532, "Archive Folder...\tCtrl+F4"}, {1533, "Archive Log"},
        {1534, "Archiving Enabled"}, {1601, "Trim Memory"}, {1602, "Single Instance"},
        {1603, "Explore With..."}, {1611, "Blackbox Shell"}, {1612, "Adjust Desktop..."},
        {1613, "Adjust Window..."}, {1614, "Smart Wallpaper"}, {1701, "Save Now"},
        {1702, "Save on Exit"}, {1703, "Mark on Exit"}, {1801, "Menu\tF1"},
        {1802, "...at cursor"}, {1803, "Help\t?"}, {1804, "About..."}, {1805, "E&xit\tEsc"},
    };

    MenuHolder bar(LoadMenuA(module(), MAKEINTRESOURCEA(IDR_MAINMENU)));
    std::vector<Found> all;
    walk(mainPopup(bar.menu), "", all);

    std::map<UINT, int> seen;
    for (const Found& f : all) {
        // operator[] starts an unseen id at 0, so the count is the number of places the id
        // appears. Pins are counted before they are set aside below, so a doubled Pin id is caught
        // as well.
        ++seen[f.item.id];
        if (f.item.text == "Pin") {
            // Pins share one text and are told apart by id, so they are held to their allowed
            // numbers in place of a row in the table. The upper end, 2032, belongs to Info, the
            // last submenu, at position 32.
            EXPECT_TRUE((f.item.id >= 2000 && f.item.id <= 2032) || f.item.id == 3013 || f.item.id == 3018)
                << f.where << " " << f.item.id;
            continue;
        }
        auto it = texts.find(f.item.id);
        if (it == texts.end()) {
            // The failure is recorded and the loop goes on, so one run lists all the unexpected
            // items and not just the first.
            ADD_FAILURE() << "unexpected item " << f.item.id << " in " << f.where;
            continue;
        }
        EXPECT_EQ(f.item.text, it->second) << f.where << " " << f.item.id;
    }
    // The two loops look in opposite directions: the first finds ids that occur more than once,
    // the second finds ids of the table that the menu lacks.
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << "id " << id;
    for (const auto& [id, text] : texts) EXPECT_EQ(seen.count(id), 1u) << "missing " << id << " " << text;
    // 21 submenu Pins plus the main one and the two nested ones.
    EXPECT_EQ(all.size(), texts.size() + 24);
}

// The fresh resource carries no marks except the labels and the Menu entry of Info;
// updateMenuMarks only adds to this starting point.
TEST(MainMenu, OnlyTheLabelsAreInactiveAndOnlyMenuIsChecked) {
    MenuHolder bar(LoadMenuA(module(), MAKEINTRESOURCEA(IDR_MAINMENU)));
    std::vector<Found> all;
    walk(mainPopup(bar.menu), "", all);
    std::set<UINT> inactive, checked, grayed;
    for (const Found& f : all) {
        // MF_DISABLED and MF_GRAYED are separate bits, while MFS_DISABLED and MFS_GRAYED both
        // stand for the two together. Testing the MF_ bits one at a time is what tells an item
        // that is merely inactive from one that is also drawn gray, and here none may be gray.
        if (f.item.state & MF_DISABLED) inactive.insert(f.item.id);
        if (f.item.state & MF_GRAYED) grayed.insert(f.item.id);
        if (f.item.state & MFS_CHECKED) checked.insert(f.item.id);
    }
    // The Menu entry of Info is in this set and in the checked set below: it shows its mark but
    // cannot be chosen in the fresh resource.
    EXPECT_EQ(inactive, (std::set<UINT>{IDM_LABEL_NAVIGATE_X5, IDM_LABEL_NAVIGATE_X10, IDM_LABEL_SCROLL_X2,
                                        IDM_LABEL_SCROLL_X5, IDM_LABEL_SCROLL_PIXEL, IDM_LABEL_SCROLL_MOUSE,
                                        IDM_LABEL_ZOOM_ALT, CMD_MENU}));
    EXPECT_TRUE(grayed.empty());
    EXPECT_EQ(checked, (std::set<UINT>{CMD_MENU}));
}

// --- Accelerators -----------------------------------------------------------------

using Accel = std::tuple<int, int, int>;  // modifier flags (with FVIRTKEY), key, command

// Returns the table sorted, so that the order of entries in the resource does not matter to the
// comparison. If the table cannot be loaded the result is empty, which fails against the long
// expected list and needs no separate check.
std::vector<Accel> loadAccelerators() {
    HACCEL table = LoadAcceleratorsA(module(), MAKEINTRESOURCEA(IDA_ACCEL));
    if (!table) return {};
    // With a null buffer the call copies nothing and returns the number of entries; the second
    // call then fills a vector of just that size.
    const int count = CopyAcceleratorTableA(table, nullptr, 0);
    std::vector<ACCEL> raw(static_cast<size_t>(count));
    CopyAcceleratorTableA(table, raw.data(), count);
    DestroyAcceleratorTable(table);
    std::vector<Accel> out;
    // Only the key type and the modifiers are kept. Other bits of fVirt, such as FNOINVERT, do not
    // change which key is meant and would spoil the comparison.
    for (const ACCEL& a : raw)
        out.emplace_back(a.fVirt & (FVIRTKEY | FSHIFT | FCONTROL | FALT), a.key, a.cmd);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Accelerators, EveryEntryOfTheTable) {
    // Short names for the flags, combined per row. A row with V names a virtual key; a row without
    // it, such as {0, '!', 1001}, names a character, which the system matches against character
    // messages and not against key presses.
    const int V = FVIRTKEY, S = FSHIFT, C = FCONTROL, A = FALT;
    std::vector<Accel> expected = {
        {0, '!', 1001}, {V, VK_PAUSE, 1001}, {V, VK_RETURN, 1001}, {V, VK_PLAY, 1001},
        {V | A, 'F', 1002}, {V | A, 'V', 1003}, {V | A, 'R', 1004},
        {V, 'J', 1005}, {V | C, 'J', 1006}, {V | S, 'J', 1007}, {V | A, 'J', 1008},
        {V | A, 'H', 1009}, {V | C, 'T', 1011}, {V | C | S, 'T', 1012},
        {V | A, 'N', 1021}, {V, VK_F11, 1022}, {V | A, 'W', 1024}, {V | A, 'T', 1026},
        {V, VK_HOME, 1043}, {V, VK_END, 1044}, {V, VK_F5, 1045},
        {V, VK_INSERT, 1101}, {V | C, 'R', 1103}, {V | C, 'O', 1111}, {V | C, 'P', 1121},
        {V | C, 'F', 1131}, {V, VK_F3, 1132}, {V | C, 'M', 1141}, {V, 'M', 1142}, {V | C, 'G', 1143},
        {V, 'W', 1201}, {V, 'C', 1202}, {V, 'P', 1202}, {V, 'S', 1203}, {V | A, 'S', 1204},
        {V | S, 'S', 1205},
        {0, '+', 1211}, {A, '+', 1211}, {0, '-', 1212}, {A, '-', 1212}, {0, '=', 1213},
        {V | C, 'Z', 1215}, {V | S, 'Z', 1216},
        {V, 'L', 1221}, {V, 'R', 1222}, {V | S, 'R', 1223}, {V | S, 'A', 1224},
        {V, 'G', 1241}, {V, 'T', 1250}, {V, 'B', 1271}, {V | C, 'A', 1272},
        {V, 'N', 1301}, {V | S, 'N', 1302}, {V | A, 'B', 1311}, {V | A, 'I', 1312}, {V | A, 'D', 1313},
        {V, '0', 1324}, {V | S, 'H', 1351},
        {V | S, VK_F11, 1391}, {V | S, 'C', 1392}, {V | S, '0', 1393}, {V | S, '5', 1394},
        {V | C, 'W', 1401}, {V | S, 'W', 1402}, {V | A | S, 'W', 1403},
        {V | C, 'V', 1501}, {V | C, 'E', 1502}, {V | C, 'H', 1503}, {V | C, 'C', 1511}, {V, VK_F2, 1512},
        {V, VK_DELETE, 1521}, {V | S, VK_DELETE, 1522}, {V, VK_F4, 1531}, {V | C, VK_F4, 1532},
        {V, VK_APPS, 1801}, {V, VK_F1, 1801}, {0, '?', 1803}, {V, VK_HELP, 1803}, {V, VK_ESCAPE, 1805},
    };
    // Page Down, Space, Page Up and Backspace work plain, with Shift and with Ctrl, which gives
    // twelve entries. The modifiers do not change the command; the labels x5 and x10 in the
    // Navigate menu describe what they do.
    for (int mods : {0, S, C}) {
        for (int key : {VK_NEXT, VK_SPACE}) expected.emplace_back(V | mods, key, 1041);
        for (int key : {VK_PRIOR, VK_BACK}) expected.emplace_back(V | mods, key, 1042);
    }
    // The order of the array carries the meaning: index 0 to 3 is added to 1051, so left, right,
    // up and down become 1051 to 1054. With four modifier states each, Alt included, this makes
    // sixteen entries.
    const int arrows[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    for (int i = 0; i < 4; ++i)
        for (int mods : {0, S, C, A}) expected.emplace_back(V | mods, arrows[i], 1051 + i);
    // Ctrl+0 to Ctrl+5 map straight onto 1231 to 1236.
    for (int k = 0; k < 6; ++k) expected.emplace_back(V | C, '0' + k, 1231 + k);
    // For the digit 3, Alt gives 1333, which saves Position3, and the plain key gives 1343, which
    // restores it. 0 stays out of this loop because it has its own row, 1324.
    for (int k = 1; k <= 5; ++k) {
        expected.emplace_back(V | A, '0' + k, 1330 + k);
        expected.emplace_back(V, '0' + k, 1340 + k);
    }
    // Both sides must be in the same order before they are compared; loadAccelerators has sorted
    // its own.
    std::sort(expected.begin(), expected.end());

    const std::vector<Accel> actual = loadAccelerators();
    EXPECT_EQ(actual, expected);

    // One key with one set of modifiers must mean one command.
    std::set<std::pair<int, int>> keys;
    // insert returns false in `second` when the pair of flags and key is already there. The
    // command is left out of the pair on purpose: two entries with the same key and different
    // commands are just what has to be found.
    for (const Accel& a : actual)
        EXPECT_TRUE(keys.insert({std::get<0>(a), std::get<1>(a)}).second)
            << "doubled key " << std::get<1>(a) << " flags " << std::get<0>(a);
}

// The table in use: key and character messages as the message loop offers them,
// with the modifier state the accelerator lookup reads.
UINT lastCommand = 0;

// Keeps the command id from the low word; the high word of an accelerator's WM_COMMAND only tells
// that it came from an accelerator. Everything else goes to the default procedure, without which
// the window could not be created.
LRESULT CALLBACK recordCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        lastCommand = LOWORD(wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The table test proves what the entries say, this one proves that the system resolves them as
// meant. TranslateAcceleratorA sends WM_COMMAND directly to the window procedure, so lastCommand
// is already set when the call returns and no message loop is needed. The window is never shown.
TEST(Accelerators, TranslateKeysAndCharactersWithModifiers) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = recordCommand;
    wc.hInstance = module();
    wc.lpszClassName = "VimoraAccelProbe";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("VimoraAccelProbe", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                module(), nullptr);
    ASSERT_NE(window, nullptr);
    HACCEL table = LoadAcceleratorsA(module(), MAKEINTRESOURCEA(IDA_ACCEL));
    ASSERT_NE(table, nullptr);

    struct Case { UINT message; WPARAM key; bool shift, ctrl, alt; UINT command; };
    // A command of 0 means that the table must leave the message alone. The same key is tried in
    // several states, such as '1' plain, with Alt, with Ctrl and with Shift, to show that the
    // modifiers have to match exactly. Alt combinations come as WM_SYSKEYDOWN or WM_SYSCHAR, as
    // Windows delivers them.
    const Case cases[] = {
        {WM_KEYDOWN, VK_NEXT, false, true, false, CMD_NEXT},
        {WM_KEYDOWN, VK_SPACE, true, false, false, CMD_NEXT},
        {WM_SYSKEYDOWN, VK_LEFT, false, false, true, CMD_SCROLL_LEFT},
        {WM_KEYDOWN, '1', false, false, false, CMD_RESTORE_POSITION1},
        {WM_SYSKEYDOWN, '1', false, false, true, CMD_SAVE_POSITION1},
        {WM_KEYDOWN, '1', false, true, false, CMD_LAYOUT_TOP_LEFT},
        {WM_KEYDOWN, '1', true, false, false, 0},  // Shift+1 is left to the "!" character
        {WM_CHAR, '!', true, false, false, CMD_SLIDESHOW},
        {WM_KEYDOWN, 'T', true, true, false, CMD_COUNTDOWN},
        {WM_KEYDOWN, 'T', false, true, false, CMD_TIMER},
        {WM_SYSKEYDOWN, 'W', true, false, true, CMD_WALLPAPER_STRETCH},
        {WM_KEYDOWN, VK_ESCAPE, false, false, false, CMD_EXIT},
        {WM_KEYDOWN, VK_RETURN, false, false, false, CMD_SLIDESHOW},
        {WM_CHAR, '+', false, false, false, CMD_ZOOM_IN},
        {WM_SYSCHAR, '-', false, false, true, CMD_ZOOM_OUT},
        {WM_CHAR, '=', false, false, false, CMD_ZOOM_100},
        {WM_CHAR, '?', true, false, false, CMD_HELP},
        {WM_KEYDOWN, 'Q', false, false, false, 0},
    };
    // SetKeyboardState changes the key state of the whole thread, so the old state is kept and put
    // back after the loop. The loop uses EXPECT alone, so a failing case cannot skip that.
    BYTE saved[256];
    GetKeyboardState(saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << " key " << c.key);
        BYTE state[256] = {};
        // The high bit of a key's byte means that the key is down. The state starts from zeros for
        // each case, so no modifier is carried over from the case before.
        if (c.shift) state[VK_SHIFT] = 0x80;
        if (c.ctrl) state[VK_CONTROL] = 0x80;
        if (c.alt) state[VK_MENU] = 0x80;
        SetKeyboardState(state);
        // Cleared before each case; otherwise a message that translates to nothing would still
        // show the command of the previous one.
        lastCommand = 0;
        MSG msg = {};
        msg.hwnd = window;
        msg.message = c.message;
        msg.wParam = c.key;
        // Bit 29 of lParam is the context code, which Windows sets when Alt is held during the key
        // press. The made-up message carries it so that it agrees with the key state set above.
        msg.lParam = c.alt ? (1 << 29) : 0;
        const int translated = TranslateAcceleratorA(window, table, &msg);
        // The return value and the recorded command are checked apart: the first shows whether the
        // message was consumed, the second which command it became.
        EXPECT_EQ(translated != 0, c.command != 0);
        EXPECT_EQ(lastCommand, c.command);
    }
    SetKeyboardState(saved);
    DestroyAcceleratorTable(table);
    DestroyWindow(window);
}

// --- Strings ----------------------------------------------------------------------

TEST(StringTable, EveryTextExactly) {
    // The texts hold meaningful blanks and tabs, such as the blank at the end of "No .jpg files in
    // " and the tab in "\t!". An editor that trims them in the resource would change the joined
    // messages, and this comparison would show it.
    const std::pair<UINT, const char*> texts[] = {
        {1, "Out Of Memory"},
        {2, "Common controls update needed for status bar"},
        {3, "Set the root exhibit folder. Hold down the SHIFT key to append to the current exhibit "
            "without setting the root."},
        {4, "Set the archive folder"},
        {5, "Select images (one to reset exhibit root). Hold down SHIFT to append to the current exhibit."},
        {6, "No .jpg files in "},
        {7, "Move/Rename File"},
        {8, "Copy File"},
        {9, "Copy failed"},
        {10, "Move/Rename failed"},
        {11, "Archive operation failed"},
        {12, "Recycle/Delete failed"},
        {13, "Recycle "},
        {14, "Delete (No Recycle) "},
        {15, "\t!"},
        {16, "Can't open file!"},
        {17, "Can't open folder!"},
        {18, "File Not Loaded - Vimora"},
        {19, "No images loaded!"},
        {20, "No files"},
        {21, "No Match"},
        {22, " H:"},
        {23, " V:"},
        {24, "Collage"},
        {27, "Vimora.txt"},
        {28, "The help could not be opened: no program for text files, and Notepad did not start. The help is "
             "the text file"},
    };
    for (const auto& [id, text] : texts) {
        char buffer[256] = {};
        // LoadStringA returns the length without the terminator, and cuts a text that does not
        // fit. The length check therefore also guards the buffer: a text of 256 bytes or more
        // would come back short.
        const int length = LoadStringA(module(), id, buffer, sizeof buffer);
        EXPECT_EQ(length, static_cast<int>(std::strlen(text))) << id;
        EXPECT_STREQ(buffer, text) << id;
    }
    // The gap at 25 and 26 and the numbers just outside the table, 0 and 29, must stay empty.
    // LoadStringA answers 0 for an id that has no text.
    for (UINT absent : {0u, 25u, 26u, 29u}) {
        char buffer[16] = "x";
        EXPECT_EQ(LoadStringA(module(), absent, buffer, sizeof buffer), 0) << absent;
    }
}

// --- Dialogs ----------------------------------------------------------------------

struct Template {
    // The header fields as they stand in the resource, in dialog units. The point size and font
    // keep 0 and empty when the template sets no font.
    DWORD style = 0;
    int items = 0, x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption, font;
    int pointSize = 0;
};

// Reads the header of a classic (not extended) dialog template.
bool readTemplate(int id, Template& out) {
    // Walks the binary template by hand, because the header values cannot all be read back from a
    // finished dialog window. On any failure it returns false before it has written to `out`.
    HRSRC found = FindResourceA(module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return false;
    // The pointer leads into the loaded module itself, so there is nothing to free and it stays
    // valid as long as the module does.
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module(), found)));
    if (!data) return false;
    const auto* head = reinterpret_cast<const DLGTEMPLATE*>(data);
    // An extended template has 0xFFFF as its second word. In the classic form that word is the
    // upper half of the style, so reading on with the wrong layout would give nonsense and not an
    // error.
    if (reinterpret_cast<const WORD*>(data)[1] == 0xFFFF) return false;  // extended template
    out.style = head->style;
    out.items = head->cdit;
    out.x = head->x;
    out.y = head->y;
    out.cx = head->cx;
    out.cy = head->cy;
    // The fixed header takes 18 bytes, and the variable part follows it directly as 16-bit words.
    // From here on `p` moves forward only, so the fields must be read in their stored order: menu,
    // class, caption, then font.
    const WORD* p = reinterpret_cast<const WORD*>(data + 18);
    // A field is either 0xFFFF followed by an ordinal, two words in all, or a zero-terminated
    // string. An absent field is an empty string, a single zero word. With neither menu nor class,
    // `p` moves from byte 18 to 20 and then to 22, where the caption begins.
    auto skipNameOrOrdinal = [&p]() {
        if (*p == 0xFFFF) p += 2;
        else { while (*p) ++p; ++p; }
    };
    skipNameOrOrdinal();  // menu
    skipNameOrOrdinal();  // class
    // Leaves `p` one word past the terminator, ready for the next field. An empty string also
    // takes up its one word.
    auto readString = [&p]() {
        std::wstring s;
        while (*p) s += static_cast<wchar_t>(*p++);
        ++p;
        return s;
    };
    out.caption = readString();
    // The size and the font name are in the data only when this style bit is set. Reading them
    // without it would run into the data after the header.
    if (out.style & DS_SETFONT) {
        out.pointSize = *p++;
        out.font = readString();
    }
    return true;
}

struct Control {
    // Compared without regard to case, as window class names are.
    const char* className;
    int id;
    // A null pointer means that the control must have some text without saying which; an empty
    // string means that it must have none.
    const char* text;
    // A height of -1 keeps the position and width under test but leaves the bottom edge unchecked.
    int x, y, cx, cy;  // dialog units; cx 0 when the layout is ours to choose
    DWORD styleBits;   // bits that must be set (button kind compared whole)
};

struct DialogCase {
    int id;
    const char* caption;
    int cx, cy;  // 0 when ours to choose
    // In the order of the template, because the test walks the child windows one after another and
    // matches them by place.
    std::vector<Control> controls;
};

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus itself; FALSE for all else
// leaves the message to its default handling. The procedure never closes the dialog, so each test
// destroys the one it has created.
INT_PTR CALLBACK quietDialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::vector<DialogCase> dialogCases() {
    // Builds the shape shared by the small dialogs that ask for a number. The label follows the
    // edit box, which starts at 26: a box 40 wide ends at 66 and its label starts at 72, a box 30
    // wide ends at 56 and its label starts at 60. ES_NUMBER is required, so the box takes digits
    // only.
    auto number = [](int id, const char* caption, const char* label, int editWidth) {
        const int labelX = editWidth == 40 ? 72 : 60;
        return DialogCase{id, caption, 140, 60,
                          {{"Edit", IDC_EDIT, "", 26, 12, editWidth, -1, ES_NUMBER},
                           {"Static", IDC_TEXT, label, labelX, 14, 60, -1, 0},
                           {"Button", IDOK, "Ok", 50, 36, 40, 14, BS_PUSHBUTTON}}};
    };
    // The two dialogs with zero sizes are held to their controls, texts and order only, so their
    // layout can change without touching the test. The About box names the version as a plain
    // literal and has to be edited when the version changes.
    return {
        {IDD_ABOUT, "Ostrel Vimora", 180, 100,
         {{"Static", IDC_TEXT, "Vimora 1.95", 6, 10, 168, -1, SS_CENTER},
          {"Static", IDC_TEXT, nullptr, 6, 20, 168, -1, SS_CENTER},
          {"Static", IDC_TEXT, nullptr, 6, 40, 168, -1, SS_CENTER},
          {"Static", IDC_TEXT, nullptr, 6, 50, 168, -1, SS_CENTER},
          {"Button", IDOK, "Visit Ostrel :: Donate", 26, 70, 128, 16, BS_PUSHBUTTON}}},
        number(IDD_HOP, "Hop After", "(0 = no hop)", 40),
        number(IDD_TIMER, "Slideshow Timer", "Milliseconds", 40),
        number(IDD_GOTO, "Go To", "(Image index)", 40),
        number(IDD_COLLAGE_SIZE, "Collage Size", "(Default: 250)", 30),
        number(IDD_ZOOM_STEP, "Zoom Step", "(Default: 10)", 30),
        number(IDD_OPACITY, "Blend Opacity", "(255 = opaque)", 30),
        number(IDD_BB_DESKTOP_ADJUST, "Adjust Desktop Height", "(Default: 6)", 30),
        number(IDD_BB_WINDOW_ADJUST, "Adjust Window Height", "(Default: 2)", 30),
        {IDD_EXPLORE_WITH, "Explore With", 0, 0,
         {{"Edit", IDC_EDIT, "", 0, 0, 0, 0, 0},
          {"Button", IDC_BROWSE_PROGRAM, "...", 0, 0, 0, 0, BS_PUSHBUTTON},
          {"Button", IDOK, "Ok", 0, 0, 0, 0, BS_PUSHBUTTON}}},
        {IDD_FIND, "Find/Filter", 0, 0,
         {{"Edit", IDC_EDIT, "", 0, 0, 0, 0, 0},
          {"Button", IDC_MATCH_FILENAME, "Match &filename only", 0, 0, 0, 0, BS_AUTOCHECKBOX},
          {"Button", IDC_MATCH_CASE, "Match &case", 0, 0, 0, 0, BS_AUTOCHECKBOX},
          {"Button", IDC_FIND, "Find", 0, 0, 0, 0, BS_PUSHBUTTON},
          {"Button", IDC_FILTER, "Filter", 0, 0, 0, 0, BS_DEFPUSHBUTTON}}},
    };
}

TEST(Dialogs, TemplatesAndTheirControls) {
    for (const DialogCase& d : dialogCases()) {
        SCOPED_TRACE(d.id);
        Template t;
        ASSERT_TRUE(readTemplate(d.id, t));
        EXPECT_EQ(t.items, static_cast<int>(d.controls.size()));
        EXPECT_EQ(t.pointSize, 8);
        EXPECT_EQ(t.font, L"MS Sans Serif");
        // A zero width marks a dialog whose size is not fixed, and then neither measure is
        // compared.
        if (d.cx) {
            EXPECT_EQ(t.cx, d.cx);
            EXPECT_EQ(t.cy, d.cy);
        }
        // WS_CAPTION is made of two bits, so the masked style is compared with the whole value; a
        // border alone would pass a test for nonzero.
        EXPECT_EQ(t.style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
        EXPECT_EQ(t.style & WS_VISIBLE, 0u);

        // The template's data has been checked above; creating the dialog shows that the system
        // accepts it and gives the controls real windows to ask about.
        HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(d.id), nullptr, quietDialog, 0);
        ASSERT_NE(dialog, nullptr);
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, d.caption);

        // Follows the sibling chain from the first child on. `child` moves forward at the end of
        // each turn, so one control too many or in the wrong place shifts the comparison for those
        // after it.
        HWND child = GetWindow(dialog, GW_CHILD);
        for (const Control& c : d.controls) {
            SCOPED_TRACE(c.id);
            ASSERT_NE(child, nullptr);
            char className[32] = {}, text[128] = {};
            GetClassNameA(child, className, sizeof className);
            GetWindowTextA(child, text, sizeof text);
            EXPECT_EQ(lstrcmpiA(className, c.className), 0) << className;
            EXPECT_EQ(GetDlgCtrlID(child), c.id);
            if (c.text) {
                EXPECT_STREQ(text, c.text);
            } else {
                EXPECT_GT(std::strlen(text), 0u);
            }
            const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
            // The button kinds are numbers in the low bits and not separate flags. BS_PUSHBUTTON
            // is 0, so a plain bit test would accept a check box as a push button; the kind is cut
            // out with BS_TYPEMASK and compared whole.
            if (lstrcmpiA(c.className, "Button") == 0) {
                // The dialog manager may move the default look between push buttons, so a
                // push button only has to stay a push button.
                const DWORD kind = style & BS_TYPEMASK;
                if (c.styleBits == BS_AUTOCHECKBOX) {
                    EXPECT_EQ(kind, static_cast<DWORD>(BS_AUTOCHECKBOX));
                } else {
                    EXPECT_TRUE(kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) << kind;
                }
            } else {
                // Required bits only: extra styles are allowed, and a requirement of 0 is met by
                // any style.
                EXPECT_EQ(style & c.styleBits, c.styleBits);
            }
            if (c.cx) {
                // MapDialogRect turns dialog units into pixels with the font of this dialog, so
                // the expected values hold at any font scaling. It converts the four edges, which
                // is why right and bottom are sums and not widths.
                RECT expected = {c.x, c.y, c.x + c.cx, c.y + (c.cy > 0 ? c.cy : 0)};
                MapDialogRect(dialog, &expected);
                RECT actual;
                GetWindowRect(child, &actual);
                // GetWindowRect gives screen coordinates, while the expected rectangle counts from
                // the dialog's client area. The RECT is passed as two points, its upper left and
                // lower right corners.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
                EXPECT_EQ(actual.left, expected.left);
                EXPECT_EQ(actual.top, expected.top);
                EXPECT_EQ(actual.right, expected.right);
                if (c.cy > 0) {
                    EXPECT_EQ(actual.bottom, expected.bottom);
                }
            }
            child = GetWindow(child, GW_HWNDNEXT);
        }
        // After the last expected control the chain has to be at its end.
        EXPECT_EQ(child, nullptr) << "more controls than expected";
        DestroyWindow(dialog);
    }
}

// Enter in Find/Filter filters.
TEST(Dialogs, FindFilterDefaultsToFilter) {
    HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(IDD_FIND), nullptr, quietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    // Asks the dialog manager which button Enter presses. The template test accepts either push
    // button kind, so this is the place where the default itself is settled.
    const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(def), DC_HASDEFID);
    EXPECT_EQ(LOWORD(def), IDC_FILTER);
    DestroyWindow(dialog);
}

// The template and the window made from it are checked separately. The style is compared as a
// whole number, so a single bit gained or lost fails, whereas the window is only asked about the
// bits that are named.
TEST(Dialogs, MainWindowTemplate) {
    Template t;
    ASSERT_TRUE(readTemplate(IDD_MAIN, t));
    EXPECT_EQ(t.style, 0x00C40840u);
    EXPECT_EQ(t.items, 0);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 150);
    EXPECT_EQ(t.cy, 200);
    EXPECT_EQ(t.caption, L"Ostrel Vimora");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.font, L"MS Sans Serif");

    HWND dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(IDD_MAIN), nullptr, quietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    // The window must start hidden; a visible style in the template would show it as soon as it is
    // created.
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), nullptr);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(style & WS_THICKFRAME, WS_THICKFRAME);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & WS_SYSMENU, 0);
    DestroyWindow(dialog);
}

// --- Icon, manifest, version --------------------------------------------------------

TEST(Icon, ThreeSizesOf32BitsAndLoadable) {
    // The group resource is a directory of the images, not the images themselves. It is read raw
    // because LoadImageA may scale another size to fit, and its success alone would not prove that
    // a size is present.
    HRSRC group = FindResourceA(module(), MAKEINTRESOURCEA(IDI_VIMORA), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module(), group)));
    ASSERT_NE(data, nullptr);
    const WORD* head = reinterpret_cast<const WORD*>(data);
    EXPECT_EQ(head[1], 1);  // icons, not cursors
    // Also the bound of the loop below, hence the ASSERT.
    ASSERT_EQ(head[2], 3);
    // A set drops doubles, so three entries that give the set 16, 32, 48 must hold each size
    // exactly once.
    std::set<int> sizes;
    for (int i = 0; i < head[2]; ++i) {
        // Six bytes of header come first, then 14 bytes for each image, so the entries start at 6,
        // 20 and 34. The first two bytes of an entry are width and height.
        const BYTE* entry = data + 6 + 14 * i;
        sizes.insert(entry[0]);
        EXPECT_EQ(entry[0], entry[1]);
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);  // bits per pixel
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(LoadImageA(module(), MAKEINTRESOURCEA(IDI_VIMORA), IMAGE_ICON,
                                                   size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        // LoadImageA was called without LR_SHARED, so the icon belongs to the caller.
        if (icon) DestroyIcon(icon);
    }
}

TEST(Manifest, AsksForCommonControlsSix) {
    HRSRC found = FindResourceA(module(), MAKEINTRESOURCEA(IDR_MANIFEST), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module(), found)));
    ASSERT_NE(data, nullptr);
    // The resource has no terminator of its own, so the length has to come from SizeofResource;
    // building the string from the pointer alone could read past the end.
    const std::string text(data, SizeofResource(module(), found));
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(text.find("language=\"*\""), std::string::npos);
    EXPECT_NE(text.find("<description>Vimora</description>"), std::string::npos);
    // A 64-bit program cannot bind an x86-only dependency.
    EXPECT_EQ(text.find("processorArchitecture=\"x86\""), std::string::npos);
}

// The dependency must bind in this 64-bit process: the process's activation context
// redirects comctl32.dll to the side-by-side Common-Controls 6 assembly. (An x86-only
// dependency is skipped here and leaves the old system copy.)
TEST(Manifest, BindsCommonControlsSixInThisProcess) {
    ACTCTX_SECTION_KEYED_DATA data = {};
    // The call fails unless the structure's size is filled in beforehand.
    data.cbSize = sizeof data;
    EXPECT_TRUE(FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                         "comctl32.dll", &data));
    // The bare file name is needed here: a full path would bypass the redirection that is being
    // tested. Which copy was loaded is then read from the module's path.
    HMODULE library = LoadLibraryA("comctl32.dll");
    ASSERT_NE(library, nullptr);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(library, path, MAX_PATH);
    // Brings the path to one case before the search, because strstr distinguishes upper and lower
    // case.
    CharLowerA(path);
    EXPECT_NE(std::strstr(path, "common-controls"), nullptr) << path;
    FreeLibrary(library);
}

// The manifest asks for the UTF-8 code page (the 2019 WindowsSettings entry), and this process,
// which carries the same manifest as the program, runs in it: narrow file calls take and return
// UTF-8, so a name in any script travels whole through FindFirstFileA and CreateFileA.
TEST(Manifest, AsksForTheUtf8CodePage) {
    HRSRC found = FindResourceA(module(), MAKEINTRESOURCEA(IDR_MANIFEST), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module(), found)));
    ASSERT_NE(data, nullptr);
    const std::string text(data, SizeofResource(module(), found));
    const std::size_t setting =
        text.find("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>");
    ASSERT_NE(setting, std::string::npos);
    const std::size_t settings = text.find("<windowsSettings>");
    const std::size_t application = text.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
    // The order of the positions stands for the nesting. A missing opening tag fails too, as npos
    // is the largest value and cannot be less than the position after it.
    EXPECT_TRUE(application < settings && settings < setting) << "inside application/windowsSettings";
    EXPECT_LT(setting, text.find("</windowsSettings>"));
}

// Proves the effect of the setting where the test before proves only its text. The file is made
// through the wide calls, which do not depend on the code page, and then searched for and opened
// through the narrow ones; a wrong code page would break the match between the two.
TEST(Manifest, ThisProcessRunsInTheUtf8CodePage) {
    EXPECT_EQ(GetACP(), 65001u);

    char folder[MAX_PATH] = {};
    // The path ends in a backslash, so names are added to it directly.
    ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
    const std::string name = "Мост 日本の写真 😀 café.bmp";  // the bytes are UTF-8 in the source
    wchar_t wideName[64] = {};
    // MB_ERR_INVALID_CHARS makes the conversion fail on bytes that are not UTF-8, so a source file
    // saved in another encoding is caught here and not mistaken for a fault of the code page. The
    // -1 includes the terminator in the conversion.
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), -1, wideName, 64), 0);
    wchar_t wideFolder[MAX_PATH] = {};
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, 0, folder, -1, wideFolder, MAX_PATH), 0);
    const std::wstring widePath = std::wstring(wideFolder) + wideName;
    // CREATE_ALWAYS replaces a file left over from an interrupted run.
    HANDLE made = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);

    WIN32_FIND_DATAA data = {};
    // The pattern has non-ASCII letters as well, so it must pass through the code page on its way
    // in, and the found name on its way out.
    HANDLE search = FindFirstFileA((std::string(folder) + "Мост*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(std::string(data.cFileName), name) << "the name comes back whole, not as question marks";
    HANDLE opened = CreateFileA((std::string(folder) + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(opened, INVALID_HANDLE_VALUE);
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
    EXPECT_TRUE(DeleteFileW(widePath.c_str()));
}

// version.dll is not among the linked libraries, so its three calls are looked up here.
using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

template <typename F>
F lookUp(HMODULE library, const char* name) {
    // Returns null when the library lacks the function, and the caller has to check that. The
    // compiler cannot compare F with the real function, so the aliases above must match its
    // parameters and calling convention. The pointer is good only while the library stays loaded.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The three calls build on one another: the size gives the buffer, the buffer takes the block, and
// the queries look inside it. VerQueryValueW returns pointers into `block` and copies nothing, so
// `block` must live as long as `fixed` and `text` are used.
TEST(Version, NamesOstrelVimora195) {
    HMODULE library = LoadLibraryA("version.dll");
    ASSERT_NE(library, nullptr);
    auto sizeOf = lookUp<SizeFn>(library, "GetFileVersionInfoSizeW");
    auto infoOf = lookUp<InfoFn>(library, "GetFileVersionInfoW");
    auto query = lookUp<QueryFn>(library, "VerQueryValueW");
    ASSERT_TRUE(sizeOf && infoOf && query);

    wchar_t path[MAX_PATH] = {};
    // A null module means the running executable, so the version block read is the test program's
    // own.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = sizeOf(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(infoOf(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(query(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    // MAKELONG takes the low word first: 1 goes to the high word and 95 to the low one, which
    // makes 65536 + 95 = 65631 for version 1.95.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(95, 1)));
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(95, 1)));

    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"ProductName", L"Ostrel Vimora"},
        {L"FileDescription", L"Ostrel Vimora"},
        {L"FileVersion", L"1.95"},
        {L"ProductVersion", L"1.95"},
        {L"OriginalFilename", L"Vimora.exe"},
    };
    for (const auto& [key, value] : values) {
        // The middle part names the string table inside the block and must match the one in the
        // resource letter for letter; with another name every query would fail.
        std::wstring name = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* text = nullptr;
        length = 0;
        ASSERT_TRUE(query(block.data(), name.c_str(), reinterpret_cast<LPVOID*>(&text), &length));
        EXPECT_EQ(std::wstring(text), value);
    }
    FreeLibrary(library);
}

// The version is written once: the code, the version block and the About box take it from
// version.h; the manifest and the help text, which cannot include it, must say the same.
TEST(Version, EveryPlaceNamesTheOneVersion) {
    // Compares the value the program holds at run time with the macro, so a version typed in by
    // hand elsewhere would show up here.
    EXPECT_STREQ(app().productVersion, VIMORA_VERSION_TEXT);
    EXPECT_STREQ(VIMORA_NAME_AND_VERSION, (std::string("Vimora ") + VIMORA_VERSION_TEXT).c_str());

    HRSRC found = FindResourceA(module(), MAKEINTRESOURCEA(IDR_MANIFEST), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module(), found))),
                               SizeofResource(module(), found));
    EXPECT_NE(manifest.find("name=\"Ostrel.Vimora\" version=\"" VIMORA_VERSION_TEXT ".0.0\""), std::string::npos);

    // The help text travels beside the program, and so beside the test programs.
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string help(exe);
    // The + 1 keeps the last backslash, so the file name can follow at once.
    help = help.substr(0, help.find_last_of('\\') + 1) + "Vimora.txt";
    const std::string text = test::readText(help);
    ASSERT_FALSE(text.empty()) << help;
    // Only the first line is compared, with either kind of line ending; if the text has no line
    // end, the whole of it is taken.
    EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), "Ostrel Vimora " VIMORA_VERSION_TEXT);
}

// Every codec library's licence notices travel beside the program (and so beside the test programs):
// its own licence files and Debian's copyright file, from its source package. The LGPL pair carry
// the LGPL and the GPL it builds on; libjpeg-turbo the IJG notice its licence asks for.
TEST(Resources, TheCodecLibrariesLicenceNoticesLieBesideTheProgram) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string folder = std::string(exe).substr(0, std::string(exe).find_last_of('\\') + 1);
    struct Notice {
        // Used twice: in the file name, as in licence-zlib.txt, and in the first words of the
        // file's text.
        const char* package;
        // Passages that the notice has to contain, anywhere and in any order. The headings in
        // equals signs mark the separate licence files gathered into one notice.
        std::vector<const char*> holds;
    } notices[] = {
        {"libjpeg-turbo", {"==== LICENSE.md ====", "==== README.ijg ====", "Independent JPEG Group"}},
        {"zlib", {"==== LICENSE ====", "Jean-loup Gailly"}},
        {"libpng1.6", {"==== LICENSE ====", "PNG Reference Library License"}},
        {"giflib", {"==== COPYING ===="}},
        {"libwebp", {"==== COPYING ====", "==== PATENTS ===="}},
        {"lcms2", {"==== COPYING ===="}},
        {"dav1d", {"==== COPYING ===="}},
        {"jpeg-xl", {"==== LICENSE ====", "==== PATENTS ===="}},
        {"highway", {"==== LICENSE ====", "Apache License"}},
        {"brotli", {"==== LICENSE ===="}},
        {"libheif", {"GNU LESSER GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE"}},
        {"libde265", {"GNU LESSER GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE"}},
    };
    for (const Notice& n : notices) {
        const std::string path = folder + "licence-" + n.package + ".txt";
        const std::string text = test::readText(path);
        ASSERT_FALSE(text.empty()) << path;
        // rfind with a start of 0 can match only at the beginning, so this asks whether the text
        // starts with these words. The blank after the name keeps a longer package name with the
        // same beginning from passing.
        EXPECT_EQ(text.rfind(std::string("The licence notices of ") + n.package + " ", 0), 0u) << path;
        EXPECT_NE(text.find("==== debian/copyright ===="), std::string::npos) << path;
        for (const char* part : n.holds) EXPECT_NE(text.find(part), std::string::npos) << path << ": " << part;
    }
}

}  // namespace
