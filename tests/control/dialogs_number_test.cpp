// The one-number dialogs and the About box: captions, labels, edit widths, Ok, Esc, the close
// box, and the About button that leaves the box open.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "control/dialogs.h"
#include "core/app.h"
#include "core/viewer.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// The answerer's first look at a window asks for its text; that must happen while this thread
// still pumps messages, not while it waits for the answerer afterwards.
void letAnswererSettle() { test::pumpMessages(250); }

// One row describes one dialog template and what it should show. editWidth also decides where the
// label is expected to start, so a row with a new width needs its own label position in the test
// below.
struct NumberDialogCase {
    int id;
    const char* caption;
    const char* label;
    int editWidth;  // dialog units
};

// Ids, captions, labels and widths must match the dialog templates. The five rows from Collage
// Size on use the narrower edit field.
const NumberDialogCase kNumberDialogs[] = {
    {IDD_HOP, "Hop After", "(0 = no hop)", 40},
    {IDD_TIMER, "Slideshow Timer", "Milliseconds", 40},
    {IDD_GOTO, "Go To", "(Image index)", 40},
    {IDD_COLLAGE_SIZE, "Collage Size", "(Default: 250)", 30},
    {IDD_ZOOM_STEP, "Zoom Step", "(Default: 10)", 30},
    {IDD_OPACITY, "Blend Opacity", "(255 = opaque)", 30},
    {IDD_BB_DESKTOP_ADJUST, "Adjust Desktop Height", "(Default: 6)", 30},
    {IDD_BB_WINDOW_ADJUST, "Adjust Window Height", "(Default: 2)", 30},
};

// The buffer starts zeroed, so a control that has no text gives an empty string. Text of 128
// characters or more would come back cut.
std::string text(HWND dialog, int id) {
    char buffer[128] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Left edge and width of a control in dialog units, measured against the dialog's own base units.
void controlUnits(HWND dialog, int id, int& x, int& width) {
    // GetWindowRect answers in screen pixels. Mapping the rectangle as two points makes both
    // corners relative to the dialog's client area, which is where dialog units are counted from.
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // Measuring a long stretch keeps the rounding small. If 400 units come out as 600 pixels, an
    // edit field 60 pixels wide converts back to 60 * 400 / 600 = 40 units.
    RECT unit = {0, 0, 400, 0};
    MapDialogRect(dialog, &unit);  // 400 dialog units in pixels
    x = MulDiv(r.left, 400, unit.right);
    width = MulDiv(r.right - r.left, 400, unit.right);
}

// The dialogs are created modeless, so no modal loop runs and the controls can be read straight
// after creation.
TEST(NumberDialogs, EachOpensOnItsValueWithItsCaptionLabelAndWidth) {
    for (const NumberDialogCase& c : kNumberDialogs) {
        // The value is above the signed 32-bit range: formatted as a signed number it would show
        // as -294967296, so this also checks that the field is filled as unsigned.
        uint32_t value = 4000000000u;
        // The dialog gets the address of value as its creation parameter, so value must outlive
        // the window.
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id), nullptr, numberDialogProc,
                                         reinterpret_cast<LPARAM>(&value));
        ASSERT_NE(dialog, nullptr) << c.id;
        EXPECT_EQ(test::windowText(dialog), c.caption) << c.id;
        EXPECT_EQ(text(dialog, IDC_TEXT), c.label) << c.id;
        EXPECT_EQ(text(dialog, IDC_EDIT), "4000000000") << c.id;
        int x = 0, width = 0;
        controlUnits(dialog, IDC_EDIT, x, width);
        // One unit of tolerance covers the rounding between pixels and dialog units.
        EXPECT_NEAR(x, 26, 1) << c.id;
        EXPECT_NEAR(width, c.editWidth, 1) << c.id;
        controlUnits(dialog, IDC_TEXT, x, width);
        // The label follows the edit field: a field of 40 units ends at 66 and its label starts at
        // 72, a field of 30 ends at 56 and its label starts at 60.
        EXPECT_NEAR(x, c.editWidth == 40 ? 72 : 60, 1) << c.id;
        DestroyWindow(dialog);
    }
}

// SendMessage returns after the dialog procedure has handled the message, so the stored value can
// be checked on the next line without pumping.
TEST(NumberDialogs, OkStoresCancelCloseAndOtherCommandsDoNot) {
    // Text that is not wholly a number stores 0, as the empty and the "12ab" rows show. 999 is
    // stored unchanged, so the dialog itself applies no upper limit at that size.
    struct Case {
        int command;  // 0: the close box
        const char* typed;
        uint32_t stored;
    } cases[] = {
        {IDOK, "25", 25}, {IDOK, "999", 999}, {IDOK, "", 0}, {IDOK, "12ab", 0},
        {IDCANCEL, "25", 7}, {0, "25", 7}, {IDC_TEXT, "25", 7},
    };
    for (const Case& c : cases) {
        // 7 differs from the typed texts and from 0, so finding it afterwards proves that nothing
        // was stored.
        uint32_t value = 7;
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ZOOM_STEP), nullptr,
                                         numberDialogProc, reinterpret_cast<LPARAM>(&value));
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextA(dialog, IDC_EDIT, c.typed);
        if (c.command)
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0);
        else
            SendMessageA(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(value, c.stored) << c.command << " \"" << c.typed << '"';
        DestroyWindow(dialog);
    }
}

// Runs the dialogs in their modal form over a real main window. dir is declared before window, so
// the window is destroyed first, while its folder still exists.
class ModalDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The show is on here, unlike in the quiet settings of other tests, because the guard test
        // needs a slide timer that can be held and started again.
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=TRUE\r\n\r\n[Folder]\r\nfolder=" +
                               dir.path() + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n";
        ASSERT_TRUE(test::writeImage(dir.path("a.bmp"), 32, 24, test::Pattern::solid(0x00FF00)));
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        v = window->viewer();
        ASSERT_NE(v, nullptr);
    }
    test::TempDir dir{"dialogs"};
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

// The two runs have an answerer each, in a block of its own, so that the cancelling rule is gone
// before the second dialog with the same caption opens.
TEST_F(ModalDialogs, ZoomStepShowsTheStepAndTakesATypedOne) {
    uint32_t step = 10;
    {
        test::DialogAnswerer answers;
        test::DialogRule rule;
        rule.caption = "Zoom Step";
        rule.button = IDCANCEL;
        answers.add(rule);
        letAnswererSettle();
        // A cancelled dialog returns false and leaves step as it was, which the check after the
        // block confirms.
        EXPECT_FALSE(runNumberDialog(*v, IDD_ZOOM_STEP, step));
    }
    EXPECT_EQ(step, 10u);
    {
        test::DialogAnswerer answers;
        test::DialogRule rule;
        rule.caption = "Zoom Step";
        rule.controlText = "10";
        rule.setTexts = {{IDC_EDIT, "25"}};
        answers.add(rule);
        letAnswererSettle();
        EXPECT_TRUE(runNumberDialog(*v, IDD_ZOOM_STEP, step));
        ASSERT_EQ(answers.answered().size(), 1u);
    }
    EXPECT_EQ(step, 25u);
    EXPECT_FALSE(runNumberDialog(*v, IDD_ABOUT, step));  // not a number dialog
    EXPECT_FALSE(runNumberDialog(*v, IDD_EXPLORE_WITH, step));
}

// runNumberDialog blocks this thread until the dialog is answered, so a second thread has to look
// at the held mark meanwhile.
TEST_F(ModalDialogs, TheModalGuardHoldsTheShowAroundADialogAndResumesIt) {
    uint32_t opacity = 127;
    // -1 means the dialog has not been seen yet. It ends the watcher's loop once replaced, and it
    // fails the later comparison with 1 if the dialog was missed.
    std::atomic<int> heldDuring{-1};
    test::DialogAnswerer answers;
    test::DialogRule rule;
    rule.caption = "Blend Opacity";
    rule.setTexts = {{IDC_EDIT, "999"}};
    answers.add(rule);
    letAnswererSettle();
    // Looks at the held mark while the dialog is up.
    std::thread watcher([&] {
        // Looks up to 100 times, 20 ms apart, so the watcher gives up after about two seconds.
        for (int i = 0; i < 100 && heldDuring < 0; ++i) {
            if (FindWindowA("#32770", "Blend Opacity")) heldDuring = v->timerHeld;
            Sleep(20);
        }
    });
    // ShowCursor returns the counter after its change. Raising it and lowering it again leaves it
    // alone, and the returned number less one is the count before: from 0 the first call gives 1,
    // and the result is 0.
    auto cursorCount = [] {
        int count = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return count - 1;
    };
    int cursor = cursorCount();
    bool ok = false;
    {
        // The guard gets a block of its own so that its destructor has run before the held mark
        // and the cursor count are checked.
        ModalGuard held(*v, ModalCursor::Shown);
        ok = runNumberDialog(*v, IDD_OPACITY, opacity);
    }
    EXPECT_TRUE(ok);
    // The watcher uses locals of this test by reference and writes heldDuring, so it must end
    // before the result is read.
    watcher.join();
    EXPECT_EQ(opacity, 999u);  // stored as typed; the Opacity command clamps it
    EXPECT_EQ(heldDuring, 1);
    EXPECT_EQ(v->timerHeld, 0u);
    EXPECT_EQ(cursorCount(), cursor);
    // KillTimer succeeds only for a timer that exists, which proves that the show's timer was
    // started again after the hold.
    EXPECT_TRUE(KillTimer(window->window(), TIMER_SLIDE));
}

// The box is modal and blocks this thread, so the answerer thread presses the button, looks
// whether the box is still there, and then cancels it.
TEST_F(ModalDialogs, AboutButtonLeavesTheBoxOpen) {
    test::TempDir scratch;
    std::string page = scratch.path("no-such-page.html");
    // makerWebPage is a global pointer. It points into page during the test and is put back before
    // page is destroyed.
    const char* previous = makerWebPage;
    makerWebPage = page.c_str();  // a harmless target: nothing to start
    std::atomic<bool> openAfterButton{false};
    std::atomic<bool> found{false};
    HWND owner = window->window();
    std::thread answerer([&] {
        for (int i = 0; i < 200; ++i) {
            HWND about = nullptr;
            // Walks through the top-level windows with this class and title. Comparing the owner
            // picks the box that belongs to this test's main window and passes over others that
            // look the same.
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", "Ostrel Vimora"); w;
                 w = FindWindowExA(nullptr, w, "#32770", "Ostrel Vimora"))
                if (GetWindow(w, GW_OWNER) == owner) about = w;
            if (about) {
                found = true;
                // Posted rather than sent, so the answerer does not wait for the box to finish
                // handling the button.
                PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                // Gives the modal loop time to handle the button. A box that closed on it would
                // fail the window check on the next line.
                Sleep(400);
                openAfterButton = IsWindow(about) && IsWindowVisible(about);
                // Cancel ends the modal loop. Without it runAboutDialog would not return and the
                // join below would not be reached.
                PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            Sleep(25);
        }
    });
    runAboutDialog(*v);
    answerer.join();
    makerWebPage = previous;
    EXPECT_TRUE(found);
    EXPECT_TRUE(openAfterButton);
}

}  // namespace
