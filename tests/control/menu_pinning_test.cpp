// The context menu tracked for real: pinned menus re-open through the re-open message with the
// new marks, a dismissal unpins one level, and the slide timer is held while a menu is up.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/context_menu.h"
#include "core/viewer.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

const char kQuietSettings[] =
    "[Slideshow]\r\nslide=FALSE\r\ncountdown=FALSE\r\n"
    "[Folder]\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
    "[Window Options]\r\nshowhide=FALSE\r\n"
    "[Shell]\r\ntrim memory=FALSE\r\n"
    "[Settings]\r\nsavesettings=FALSE\r\n";

// What one popup menu looked like when it came up.
struct SeenMenu {
    int itemCount = 0;
    UINT firstItemId = 0;
    std::vector<std::pair<int, UINT>> states;  // command -> GetMenuState
    RECT rect = {};
};

// Watches this process's popup menus from a second thread: each newly shown one is inspected
// (through MN_GETHMENU) and then answered with the next key sequence in the queue.
class MenuDriver {
public:
    // Each menu is answered `delayMs` after it was inspected.
    MenuDriver(std::vector<std::vector<UINT>> answers, std::vector<int> watched, DWORD delayMs = 0)
        : answers_(answers.begin(), answers.end()), watched_(std::move(watched)), delayMs_(delayMs),
          thread_([this] { run(); }) {}
    ~MenuDriver() {
        stop_ = true;
        thread_.join();
    }
    std::vector<SeenMenu> seen() {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }
    size_t count() {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_.size();
    }

private:
    void run() {
        while (!stop_) {
            Sleep(50);
            // The system may reuse one menu window for the next popup, and a re-open can hide and
            // show it between two looks: a menu is known by its window and the menu it shows.
            std::vector<std::pair<HWND, HMENU>> stillShown;
            for (auto& h : handled_)
                if (IsWindow(h.first) && IsWindowVisible(h.first)) stillShown.push_back(h);
            handled_.swap(stillShown);
            HWND menu = nullptr;
            while ((menu = FindWindowExA(nullptr, menu, "#32768", nullptr)) != nullptr) {
                if (!IsWindowVisible(menu)) continue;
                DWORD pid = 0;
                GetWindowThreadProcessId(menu, &pid);
                if (pid != GetCurrentProcessId()) continue;
                DWORD_PTR shown = 0;
                SendMessageTimeoutA(menu, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &shown);
                if (!shown) continue;  // not tracking yet: look again next time
                std::pair<HWND, HMENU> key{menu, reinterpret_cast<HMENU>(shown)};
                bool known = false;
                for (auto& h : handled_) known = known || h == key;
                if (known) continue;
                handled_.push_back(key);
                inspect(menu);
            }
        }
    }
    void inspect(HWND window) {
        SeenMenu s;
        DWORD_PTR result = 0;
        SendMessageTimeoutA(window, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
        HMENU menu = reinterpret_cast<HMENU>(result);
        if (menu) {
            s.itemCount = GetMenuItemCount(menu);
            s.firstItemId = GetMenuItemID(menu, 0);
            for (int id : watched_) s.states.push_back({id, GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND)});
        }
        GetWindowRect(window, &s.rect);
        std::vector<UINT> keys = {VK_ESCAPE};
        {
            std::lock_guard<std::mutex> guard(lock_);
            seen_.push_back(s);
            if (!answers_.empty()) {
                keys = answers_.front();
                answers_.pop_front();
            }
        }
        if (delayMs_) Sleep(delayMs_);
        for (UINT key : keys) {
            PostMessageA(window, WM_KEYDOWN, key, 1);
            PostMessageA(window, WM_KEYUP, key, LPARAM(1 | (3u << 30)));
        }
    }

    std::mutex lock_;
    std::deque<std::vector<UINT>> answers_;
    std::vector<int> watched_;
    std::vector<SeenMenu> seen_;
    std::vector<std::pair<HWND, HMENU>> handled_;
    DWORD delayMs_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

UINT stateOf(const SeenMenu& s, int id) {
    for (auto& entry : s.states)
        if (entry.first == id) return entry.second;
    return static_cast<UINT>(-1);
}

class MenuPinning : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            std::string name = std::string("pic") + char('a' + i) + ".bmp";
            ASSERT_TRUE(test::writeImage(dir.path(name), test::ImageFormat::Bmp, 64, 48,
                                         test::Pattern::solid(0x336699)));
        }
        window = std::make_unique<test::MainWindow>(dir.path(), kQuietSettings);
        ASSERT_NE(window->viewer(), nullptr);
        HWND w = window->window();
        SetWindowPos(w, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
        // A cursor left over a menu item by an earlier test would open that item's submenu.
        SetCursorPos(1250, 1000);
        window->pump(50);
    }
    Viewer& v() { return *window->viewer(); }

    // Pumps until no menu has come up for a while (the re-opens arrive as posted messages).
    void pumpUntilQuiet(MenuDriver& driver, DWORD quietMs = 600, DWORD limitMs = 8000) {
        DWORD start = GetTickCount();
        size_t last = driver.count();
        DWORD lastChange = GetTickCount();
        while (GetTickCount() - start < limitMs) {
            window->pump(50);
            size_t now = driver.count();
            if (now != last) {
                last = now;
                lastChange = GetTickCount();
            } else if (GetTickCount() - lastChange >= quietMs) {
                return;
            }
        }
    }

    test::TempDir dir{"menupins"};
    std::unique_ptr<test::MainWindow> window;
};

// Sort submenu: Pin, separator, Forward, Reverse, Random, separator, Name, ...
const std::vector<UINT> kChooseNameInSort = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};

TEST_F(MenuPinning, PinnedSortReopensWithTheNewMarksAndEscUnpins) {
    v().settings.sortby = SortByModified;
    window->command(CMD_PIN_SORT);
    ASSERT_EQ(v().pinnedMenu, MENUPOS_SORT);

    MenuDriver driver({kChooseNameInSort, {VK_ESCAPE}}, {CMD_SORT_NAME, CMD_SORT_MODIFIED, CMD_PIN_SORT});
    showContextMenu(v(), 150, 140, MENUPOS_SORT);
    EXPECT_EQ(v().settings.sortby, SortByName);

    // The re-open is posted, not run: it carries x and y + 100 and the submenu's position.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, window->window(), WM_VIMORA_REOPENMENU, WM_VIMORA_REOPENMENU, PM_NOREMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), 150);
    EXPECT_EQ(HIWORD(msg.wParam), 240);
    EXPECT_EQ(msg.lParam, MENUPOS_SORT);

    pumpUntilQuiet(driver);
    std::vector<SeenMenu> seen = driver.seen();
    ASSERT_EQ(seen.size(), 2u);
    for (const SeenMenu& s : seen) {
        EXPECT_EQ(s.firstItemId, static_cast<UINT>(CMD_PIN_SORT));  // the Sort submenu alone, both times
        EXPECT_NE(stateOf(s, CMD_PIN_SORT) & MF_CHECKED, 0u);
    }
    EXPECT_NE(stateOf(seen[0], CMD_SORT_MODIFIED) & MF_CHECKED, 0u);
    EXPECT_NE(stateOf(seen[1], CMD_SORT_NAME) & MF_CHECKED, 0u);
    EXPECT_EQ(stateOf(seen[1], CMD_SORT_MODIFIED) & MF_CHECKED, 0u);
    // Same place both times.
    EXPECT_EQ(seen[1].rect.left, seen[0].rect.left);
    EXPECT_EQ(seen[1].rect.top, seen[0].rect.top);

    EXPECT_EQ(v().pinnedMenu, -1);
    EXPECT_EQ(v().mainMenuPinned, 0);
}

TEST_F(MenuPinning, EscOnAPinnedSubmenuReturnsToThePinnedMainMenu) {
    window->command(CMD_PIN_MAIN);
    window->command(CMD_PIN_LOOP);
    MenuDriver driver({{VK_ESCAPE}, {VK_ESCAPE}}, {CMD_PIN_MAIN});
    showContextMenu(v(), 120, 120, MENUPOS_LOOP);
    pumpUntilQuiet(driver);
    std::vector<SeenMenu> seen = driver.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].firstItemId, static_cast<UINT>(CMD_PIN_LOOP));
    EXPECT_EQ(seen[1].firstItemId, static_cast<UINT>(CMD_PIN_MAIN));  // the whole menu
    EXPECT_EQ(seen[1].itemCount, MENUPOS_EXIT + 1);
    EXPECT_NE(stateOf(seen[1], CMD_PIN_MAIN) & MF_CHECKED, 0u);
    EXPECT_EQ(v().mainMenuPinned, 0);
    EXPECT_EQ(v().pinnedMenu, -1);
}

TEST_F(MenuPinning, PinnedArchiveInsidePinnedShellUnpinsLevelByLevel) {
    window->command(CMD_PIN_SHELL);
    window->command(CMD_PIN_ARCHIVE);
    MenuDriver driver({{VK_ESCAPE}, {VK_ESCAPE}}, {CMD_PIN_ARCHIVE, CMD_PIN_SHELL});
    // Where a choice re-opens: the Archive submenu alone.
    ASSERT_EQ(reopenPosition(v()), MENUPOS_SHELL_ARCHIVE);
    showContextMenu(v(), 130, 110, MENUPOS_SHELL_ARCHIVE);
    pumpUntilQuiet(driver);
    std::vector<SeenMenu> seen = driver.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].firstItemId, static_cast<UINT>(CMD_PIN_ARCHIVE));
    EXPECT_NE(stateOf(seen[0], CMD_PIN_ARCHIVE) & MF_CHECKED, 0u);
    EXPECT_EQ(seen[1].firstItemId, static_cast<UINT>(CMD_PIN_SHELL));
    EXPECT_NE(stateOf(seen[1], CMD_PIN_SHELL) & MF_CHECKED, 0u);
    EXPECT_EQ(v().pinnedMenu, -1);
    EXPECT_EQ(v().pinnedSubmenu, -1);
    EXPECT_EQ(v().pinnedSubmenuParent, -1);
}

// Nothing pinned: one menu, the chosen command runs, nothing re-opens.
TEST_F(MenuPinning, UnpinnedMenuRunsTheCommandOnce) {
    uint8_t slide = v().settings.slide;
    // Main menu: Pin, separator, Slideshow.
    MenuDriver driver({{VK_DOWN, VK_DOWN, VK_RETURN}}, {CMD_SLIDESHOW});
    showContextMenu(v(), 140, 130, 0);
    EXPECT_EQ(v().settings.slide, slide ? 0 : 1);
    pumpUntilQuiet(driver);
    EXPECT_EQ(driver.count(), 1u);
    EXPECT_EQ(v().mainMenuPinned, 0);
}

// The right click of the window opens the main menu at the click position.
TEST_F(MenuPinning, RightClickOpensTheMainMenuAtTheClick) {
    MenuDriver driver({{VK_ESCAPE}}, {});
    window->send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window->window()), MAKELPARAM(210, 190));
    pumpUntilQuiet(driver);
    std::vector<SeenMenu> seen = driver.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].itemCount, MENUPOS_EXIT + 1);
    EXPECT_EQ(seen[0].rect.left, 210);
    EXPECT_EQ(seen[0].rect.top, 190);
}

// A click on a monitor left of or above the primary one has negative coordinates: the menu opens
// there (here, with one monitor, the system keeps it on the screen's left edge), never at the far
// right where the same bits read unsigned would put it. From the keyboard there is no point: the
// menu opens where the menu key opens it.
TEST_F(MenuPinning, ARightClickAtNegativeCoordinatesAndTheKeyboardsMenuOpenWhereTheyShould) {
    {
        MenuDriver driver({{VK_ESCAPE}}, {});
        window->send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window->window()), MAKELPARAM(-300, 190));
        pumpUntilQuiet(driver);
        std::vector<SeenMenu> seen = driver.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_LE(seen[0].rect.left, 0);
        EXPECT_EQ(seen[0].rect.top, 190);
    }
    {
        v().settings.menuAtCursor = 0;
        POINT corner = {0, 0};
        ClientToScreen(window->window(), &corner);
        MenuDriver driver({{VK_ESCAPE}}, {});
        window->send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window->window()), static_cast<LPARAM>(-1));
        pumpUntilQuiet(driver);
        std::vector<SeenMenu> seen = driver.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].rect.left, corner.x);
        EXPECT_EQ(seen[0].rect.top, corner.y);
    }
}

// F1 opens the main menu at the cursor when asked and the cursor is over the client area,
// otherwise at the client area's top-left corner.
TEST_F(MenuPinning, MenuKeyOpensAtTheCursorOrTheClientCorner) {
    // Wide enough that a cursor near its right edge is not over a menu opened at the corner
    // (a cursor over a submenu item would open that submenu too).
    SetWindowPos(window->window(), nullptr, 100, 100, 700, 300, SWP_NOZORDER);
    v().settings.wrap = 0;
    POINT corner = {0, 0};
    ClientToScreen(window->window(), &corner);
    struct Case {
        uint8_t atCursor;
        POINT cursor;
        POINT expected;
    } cases[] = {
        {0, {corner.x + 640, corner.y + 20}, corner},
        {1, {corner.x + 640, corner.y + 20}, {corner.x + 640, corner.y + 20}},
        {1, {corner.x - 40, corner.y + 50}, corner},  // left of the window
    };
    for (const Case& c : cases) {
        v().settings.menuAtCursor = c.atCursor;
        ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y));
        MenuDriver driver({{VK_ESCAPE}}, {});
        window->key(VK_F1);
        pumpUntilQuiet(driver);
        std::vector<SeenMenu> seen = driver.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].itemCount, MENUPOS_EXIT + 1);
        EXPECT_EQ(seen[0].rect.left, c.expected.x) << int(c.atCursor) << " " << c.cursor.x;
        EXPECT_EQ(seen[0].rect.top, c.expected.y) << int(c.atCursor) << " " << c.cursor.x;
    }
    SetCursorPos(1270, 1010);  // out of the way of the menus the other tests open
}

// The slideshow does not advance while the menu is up, and runs again once it is gone.
TEST_F(MenuPinning, SlideshowWaitsWhileTheMenuIsOpen) {
    v().settings.countdown = 0;
    v().settings.timer = 150;
    window->command(CMD_SLIDESHOW);  // on, with a fresh interval
    ASSERT_EQ(v().settings.slide, 1);
    uint32_t before;
    {
        ExhibitLock ex(v());
        before = ex->current;
    }
    MenuDriver driver({{VK_ESCAPE}}, {}, 900);
    showContextMenu(v(), 140, 130, 0);
    uint32_t during;
    {
        ExhibitLock ex(v());
        during = ex->current;
    }
    EXPECT_EQ(during, before);  // the menu's own loop delivered no slide step
    bool advanced = test::pumpUntil(
        [&] {
            ExhibitLock ex(v());
            return ex->current != before;
        },
        3000);
    EXPECT_TRUE(advanced) << "slide " << int(v().settings.slide) << " held " << int(v().timerHeld) << " visible "
                          << IsWindowVisible(window->window()) << " menus seen " << driver.count() << " current "
                          << ExhibitLock(v())->current << " before " << before << " update " << GetUpdateRect(window->window(), nullptr, FALSE)
                          << " queue " << std::hex << GetQueueStatus(QS_ALLINPUT) << std::dec << " left " << v().countdownLeft;
    window->command(CMD_SLIDESHOW);
}

// A menu opened while another command's dialog holds the timer grays the second-dialog items
// and leaves the hold in place.
TEST_F(MenuPinning, HeldOperationGraysAndStaysHeld) {
    v().timerHeld = 1;
    MenuDriver driver({{VK_ESCAPE}}, {CMD_TIMER, CMD_ABOUT, CMD_COUNTDOWN});
    showContextMenu(v(), 140, 130, 0);
    pumpUntilQuiet(driver);
    std::vector<SeenMenu> seen = driver.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(stateOf(seen[0], CMD_TIMER) & MF_GRAYED, 0u);
    EXPECT_NE(stateOf(seen[0], CMD_ABOUT) & MF_GRAYED, 0u);
    EXPECT_EQ(stateOf(seen[0], CMD_COUNTDOWN) & MF_GRAYED, 0u);
    EXPECT_EQ(v().timerHeld, 1u);
    v().timerHeld = 0;
}

// Exit chosen from the menu frees the Viewer while the command runs; the menu code must not
// touch it afterwards.
TEST_F(MenuPinning, ExitFromAPinnedMenu) {
    window->command(CMD_PIN_MAIN);
    // Main menu: the last item is Exit; Up from no selection wraps to it.
    MenuDriver driver({{VK_UP, VK_RETURN}}, {});
    showContextMenu(v(), 140, 130, 0);
    EXPECT_EQ(window->viewer(), nullptr);
    EXPECT_FALSE(IsWindow(window->window()));
    window->pump(100);
    EXPECT_EQ(driver.count(), 1u);
}

}  // namespace
