// Every item of menu 1000 and every key of accelerator table 1000 reaches a row of the
// dispatcher; the inactive labels have none.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "control/dispatcher.h"
#include "resources/ids.h"

namespace {

// Checks the program's menu and accelerator resources against the dispatcher by loading the real
// resources and asking isDispatchedCommand about each identifier found. The menu is flattened
// recursively into MenuItem copies, so the checks can run after the menu handle is destroyed. A
// third test probes identifiers that must be refused, which a dispatcher accepting everything
// would fail.
struct MenuItem {
    int id;
    bool disabled;
    std::string text;
};

// Appends leaf items depth first. It returns void because a failing ASSERT_TRUE leaves the
// function with a plain return; that ends only the current level, and the caller carries on.
void collectItems(HMENU menu, std::vector<MenuItem>& items) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        // At most 127 characters are offered of the zeroed 128, so the last byte stays a
        // terminator.
        info.cch = sizeof text - 1;
        ASSERT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info));
        if (info.fType & MFT_SEPARATOR) continue;
        if (info.hSubMenu) {
            collectItems(info.hSubMenu, items);
            continue;
        }
        items.push_back({static_cast<int>(info.wID), (info.fState & MFS_DISABLED) != 0, text});
    }
}

const std::set<int> kInactiveLabels = {IDM_LABEL_NAVIGATE_X5,  IDM_LABEL_NAVIGATE_X10, IDM_LABEL_SCROLL_X2,
                                       IDM_LABEL_SCROLL_X5,    IDM_LABEL_SCROLL_PIXEL, IDM_LABEL_SCROLL_MOUSE,
                                       IDM_LABEL_ZOOM_ALT};

TEST(DispatcherTable, EveryMenuItemHasARowAndNoLabelDoes) {
    HMENU loaded = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(loaded, nullptr);
    std::vector<MenuItem> items;
    collectItems(GetSubMenu(loaded, 0), items);
    DestroyMenu(loaded);
    // A floor on the count, so that a walk which found little cannot pass.
    ASSERT_GT(items.size(), 150u);

    std::set<int> labelsSeen;
    for (const MenuItem& item : items) {
        if (kInactiveLabels.count(item.id)) {
            labelsSeen.insert(item.id);
            EXPECT_FALSE(isDispatchedCommand(item.id)) << item.text;
            EXPECT_TRUE(item.disabled) << item.text;
        } else {
            EXPECT_TRUE(isDispatchedCommand(item.id)) << item.id << " " << item.text;
        }
    }
    // Equality also fails when a listed label is absent from the menu; a repeated one counts once.
    EXPECT_EQ(labelsSeen, kInactiveLabels);
}

TEST(DispatcherTable, EveryAcceleratorHasARow) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDA_ACCEL));
    ASSERT_NE(table, nullptr);
    // With a null buffer the call returns the number of entries, which sizes the vector for the
    // second call.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    std::vector<ACCEL> keys(static_cast<size_t>(count));
    CopyAcceleratorTableA(table, keys.data(), count);
    DestroyAcceleratorTable(table);
    ASSERT_GT(count, 80);
    for (const ACCEL& key : keys) EXPECT_TRUE(isDispatchedCommand(key.cmd)) << key.cmd << " key " << key.key;
}

TEST(DispatcherTable, UnknownIdentifiersHaveNoRow) {
    for (int id : {0, 1, 2, 999, 1000, 1010, 1013, 1035, 1060, 1100, 1162, 1206, 1217, 1269, 1303, 1336, 1353,
                   1406, 1535, 1615, 1704, 1806, 1999, 2001, 2002, 2033, 3000, 3012, 3014, 3017, 3019, 65535})
        EXPECT_FALSE(isDispatchedCommand(id)) << id;
}

}  // namespace
