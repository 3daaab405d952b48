// Find, Find Next, Filter, bookmark and Go To in the real main window with dialogs 300 and 104,
// the sort step's status refresh and the scan count handler.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/viewer.h"
#include "display/status.h"
#include "exhibit/find.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Drives the Find/Filter dialog from a second thread: notes what it showed on opening, types a
// pattern, sets both boxes and then presses a key in the edit (Enter, Esc) or a button.
class FindDialogDriver {
public:
    // What the dialog's controls held before the driver changed them, so a test can check that the
    // dialog opened with the stored request.
    struct Seen {
        std::string pattern;
        bool filenameOnly = false, matchCase = false;
    };
    // The lambda copies its arguments, so the thread has its own pattern and does not depend on
    // the caller's string. Polling starts here, which is why a driver is built before
    // openFindDialog is called: that call returns only once the dialog has been answered.
    FindDialogDriver(std::string pattern, bool filenameOnly, bool matchCase, UINT key, int button)
        : thread_([=] { run(pattern, filenameOnly, matchCase, key, button); }) {}
    // Raising stop_ first keeps the join short when the dialog never appeared: the polling loop
    // sees the flag after its current 50 ms sleep instead of using up its rounds.
    ~FindDialogDriver() {
        stop_ = true;
        thread_.join();
    }
    bool answered() const { return answered_; }
    Seen seen() const { return seen_; }

private:
    void run(const std::string& pattern, bool filenameOnly, bool matchCase, UINT key, int button) {
        // 100 rounds of 50 ms give the dialog about five seconds to appear. After that the thread
        // ends and answered_ stays false, which the tests check.
        for (int round = 0; round < 100 && !stop_; ++round) {
            HWND dialog = FindWindowA("#32770", "Find/Filter");
            // Visible only once WM_INITDIALOG has filled the controls.
            if (dialog && IsWindowVisible(dialog)) {
                DWORD process = 0;
                // The class and title would also match a dialog of another process on the same
                // desktop, such as a second test run, so only one owned by this process is
                // answered.
                GetWindowThreadProcessId(dialog, &process);
                if (process == GetCurrentProcessId()) {
                    answer(dialog, pattern, filenameOnly, matchCase, key, button);
                    return;
                }
            }
            Sleep(50);
        }
    }
    // Runs on the driver's thread while the dialog runs on the test's thread. It reads the three
    // controls, overwrites them and only then triggers the closing action, because the controls
    // are gone once the dialog closes.
    void answer(HWND dialog, const std::string& pattern, bool filenameOnly, bool matchCase, UINT key, int button) {
        Seen s;
        s.pattern = test::controlText(dialog, IDC_EDIT);
        DWORD_PTR state = 0;
        // Each send is limited to one second, so a dialog that stops responding cannot block this
        // thread for good and, through the join, the test as well.
        SendMessageTimeoutA(GetDlgItem(dialog, IDC_MATCH_FILENAME), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &state);
        s.filenameOnly = state == BST_CHECKED;
        SendMessageTimeoutA(GetDlgItem(dialog, IDC_MATCH_CASE), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &state);
        s.matchCase = state == BST_CHECKED;
        // Written before answered_ is set. A reader that has seen answered() return true therefore
        // gets the complete record, although seen_ itself has no lock.
        seen_ = s;
        HWND edit = GetDlgItem(dialog, IDC_EDIT);
        SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pattern.c_str()), SMTO_ABORTIFHUNG, 1000, nullptr);
        SendMessageTimeoutA(GetDlgItem(dialog, IDC_MATCH_FILENAME), BM_SETCHECK, filenameOnly ? BST_CHECKED : BST_UNCHECKED, 0,
                            SMTO_ABORTIFHUNG, 1000, nullptr);
        SendMessageTimeoutA(GetDlgItem(dialog, IDC_MATCH_CASE), BM_SETCHECK, matchCase ? BST_CHECKED : BST_UNCHECKED, 0,
                            SMTO_ABORTIFHUNG, 1000, nullptr);
        // Keys are posted, not sent: only messages taken from the queue pass through the dialog's
        // keyboard handling, which turns Enter and Esc into commands. Posting also returns at once
        // instead of waiting while the dialog closes.
        if (key) {
            PostMessageA(edit, WM_KEYDOWN, key, 0);
            // The two top bits mark the key as previously down and now being released, as in a
            // real key-up.
            PostMessageA(edit, WM_KEYUP, key, 0xC0000000);
        } else {
            // Has the form of a real click notification: control id and BN_CLICKED in wParam, the
            // button's handle in lParam.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        }
        answered_ = true;
    }
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    Seen seen_;
    // Declared last because members are initialised in declaration order: the thread starts using
    // the flags and seen_ at once, so they have to exist before it.
    std::thread thread_;
};

// The answerer reads window captions while holding its own lock; a caption read of the main
// window waits for this thread. Serve it before asking the answerer anything.
void letAnswererFinish() { test::pumpMessages(250); }

// Answers the next message box that says `text` (the main window is a dialog as well, so a rule
// on the caption alone could take it for a box).
void answerBox(test::DialogAnswerer& answers, const char* text) {
    // The caption is left unset, so the rule matches on the box's text alone.
    test::DialogRule rule;
    rule.controlText = text;
    rule.button = IDOK;
    answers.add(rule);
}

// Gives each test its own folder of five small pictures and a real main window on it, with the
// exhibit set to a known order so that tests can use fixed indices. Tests change the viewer's
// state directly through v, taking ExhibitLock for the exhibit, and then call the function under
// test or send a command.
class ExhibitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("album");
        for (const char* name : {"pic01.bmp", "PIC02.bmp", "other.bmp", "pic03.bmp", "last.bmp"})
            ASSERT_TRUE(test::writeImage(pic(name), 32, 24, test::Pattern::solid(0x336699)));
        // The window starts on the album folder itself, without subfolders and with the slide show
        // off.
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=TRUE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        // Replaces whatever order the window loaded, so index 0 is pic01, 2 is other and 4 is last
        // in every test.
        setExhibit({"pic01.bmp", "PIC02.bmp", "other.bmp", "pic03.bmp", "last.bmp"}, 0);
    }

    std::string pic(const char* name) const { return test::joinPath(pics, name); }

    // Replaces the whole exhibit under one lock, so no other holder of the lock sees it half
    // filled. The index and the current path are set together to name the same entry; for an empty
    // list the path is empty and pathAt is not called.
    void setExhibit(const std::vector<std::string>& names, uint32_t current) {
        ExhibitLock ex(*v);
        ex->clear();
        for (const std::string& name : names) ex->append(makeEntryFromFile(pic(name.c_str()).c_str()));
        ex->current = current;
        ex->setCurrentPath(ex->empty() ? "" : test::pathAt(*ex, current).c_str());
    }
    std::vector<std::string> names() {
        ExhibitLock ex(*v);
        std::vector<std::string> out;
        // Cuts off the folder and the one separator after it, so "<pics>\other.bmp" becomes
        // "other.bmp".
        for (const std::string& path : test::orderPaths(*ex)) out.push_back(path.substr(pics.size() + 1));
        return out;
    }
    // Fills the stored request directly, as if an earlier dialog had left it. The request's result
    // field keeps its old value.
    void setPattern(const char* pattern, bool filenameOnly = false, bool matchCase = false) {
        copyText(v->findRequest.pattern, pattern);
        v->findRequest.filenameOnly = filenameOnly;
        v->findRequest.matchCase = matchCase;
    }

    // Members are destroyed in reverse order, so the window goes before the folder it works on. v
    // is a plain pointer obtained from the window and is valid only as long as that is.
    test::TempDir dir{"exwin"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

}  // namespace

TEST_F(ExhibitWindow, EnterInTheFindDialogFilters) {
    setPattern("old", true, true);
    // The temporary lock lasts to the end of this statement, so the test does not hold it while
    // the dialog runs.
    ExhibitLock(*v)->current = 3;
    FindDialogDriver driver("PIC", false, false, VK_RETURN, 0);
    EXPECT_TRUE(openFindDialog(*v));
    ASSERT_TRUE(driver.answered());
    EXPECT_EQ(driver.seen().pattern, "old") << "the dialog opens with the request";
    EXPECT_TRUE(driver.seen().filenameOnly);
    EXPECT_TRUE(driver.seen().matchCase);
    EXPECT_STREQ(v->findRequest.pattern, "PIC");
    EXPECT_FALSE(v->findRequest.filenameOnly);
    EXPECT_EQ(v->findRequest.result, FindResultFilter);
    // The matches in their order, rotated to begin at the current entry.
    EXPECT_EQ(names(), (std::vector<std::string>{"pic03.bmp", "pic01.bmp", "PIC02.bmp"}));
    // pic03 was at index 3 and is now at 0: the index changed so that the same picture stays
    // current.
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
}

TEST_F(ExhibitWindow, EscInTheFindDialogChangesNothing) {
    setPattern("other");
    ExhibitLock(*v)->current = 1;
    // Pattern and both boxes differ from the stored request, so anything taken over in spite of
    // Esc would show up below.
    FindDialogDriver driver("pic", true, true, VK_ESCAPE, 0);
    EXPECT_FALSE(openFindDialog(*v));
    ASSERT_TRUE(driver.answered());
    EXPECT_STREQ(v->findRequest.pattern, "other");
    EXPECT_FALSE(v->findRequest.filenameOnly);
    EXPECT_FALSE(v->findRequest.matchCase);
    EXPECT_EQ(v->findRequest.result, FindResultCancel);
    EXPECT_EQ(names().size(), 5u);
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
}

TEST_F(ExhibitWindow, FindButtonTestsTheCurrentEntryFirst) {
    struct Case {
        const char* pattern;
        bool filenameOnly, matchCase;
        uint32_t current;
        bool found;
        uint32_t expected;
    };
    const Case cases[] = {
        {"PIC", false, true, 0, true, 1},    // case matters: only PIC02
        {"pic", false, false, 0, true, 0},   // the current entry matches: it stays
        {"album", true, false, 2, false, 2},  // the folder name is not part of the file name
        {"album", false, false, 1, true, 1},
        {"bmp", true, false, 0, false, 0},   // nor is the extension
    };
    // Each row sets its own starting index, because a successful Find moves the current entry. In
    // the first row pic01 at 0 fails on case and PIC02 at 1 matches; in the fourth the folder name
    // counts as part of the full path, so entry 1 matches and stays.
    for (const Case& c : cases) {
        ExhibitLock(*v)->current = c.current;
        test::DialogAnswerer answers;
        answerBox(answers, "No Match");
        FindDialogDriver driver(c.pattern, c.filenameOnly, c.matchCase, 0, IDC_FIND);
        EXPECT_EQ(openFindDialog(*v), c.found) << c.pattern;
        EXPECT_EQ(ExhibitLock(*v)->current, c.expected) << c.pattern;
        // The result records which button was pressed, so it is Find even when nothing matched.
        EXPECT_EQ(v->findRequest.result, FindResultFind);
        if (!c.found) {
            letAnswererFinish();
            ASSERT_TRUE(answers.waitAnswered(1));
            EXPECT_EQ(answers.answered().at(0).text, "No Match");
        }
        // Unlike Filter, Find only moves the index and leaves all five entries in place.
        EXPECT_EQ(names().size(), 5u);
    }
}

// Names in several scripts through the real dialog: its text comes in the active code page (UTF-8),
// every letter folds without Match case, and a pattern longer than the request holds is kept only up
// to the last whole character.
TEST_F(ExhibitWindow, FindFoldsEveryScriptAndCutsThePatternBetweenCharacters) {
    const std::vector<std::string> scripts = {"pic01.bmp", "café.bmp", "Мост.bmp", "日本の写真.bmp", "😀 smile.bmp"};
    for (const std::string& name : scripts)
        ASSERT_TRUE(test::writeImage(pic(name.c_str()), 16, 16, test::Pattern::solid(0x224466))) << name;
    setExhibit(scripts, 0);
    struct Case {
        const char* pattern;
        bool matchCase;
        bool found;
        uint32_t expected;
    };
    const Case cases[] = {
        {"CAFÉ", false, true, 1}, {"МОСТ", false, true, 2}, {"の写", false, true, 3},
        {"😀 SMILE", false, true, 4}, {"МОСТ", true, false, 0},
    };
    for (const Case& c : cases) {
        ExhibitLock(*v)->current = 0;
        test::DialogAnswerer answers;
        answerBox(answers, "No Match");
        // Matching is limited to the file name, so the temporary folder's path cannot produce a
        // match.
        FindDialogDriver driver(c.pattern, true, c.matchCase, 0, IDC_FIND);
        EXPECT_EQ(openFindDialog(*v), c.found) << c.pattern;
        EXPECT_EQ(ExhibitLock(*v)->current, c.expected) << c.pattern;
        // The typed text has to arrive byte for byte, including the four-byte emoji.
        EXPECT_STREQ(v->findRequest.pattern, c.pattern);
        if (!c.found) {
            letAnswererFinish();
            ASSERT_TRUE(answers.waitAnswered(1));
        }
    }

    std::string longPattern;
    // Each character takes 3 bytes in UTF-8. Of the 79 bytes that fit, 26 characters use 78; a
    // 27th would need 81 and would be cut in the middle.
    for (int i = 0; i < 40; ++i) longPattern += "写";  // 120 bytes for a request of 79
    ExhibitLock(*v)->current = 0;
    test::DialogAnswerer answers;
    answerBox(answers, "No Match");
    FindDialogDriver driver(longPattern, false, false, 0, IDC_FIND);
    EXPECT_FALSE(openFindDialog(*v));
    letAnswererFinish();
    EXPECT_EQ(std::string(v->findRequest.pattern), longPattern.substr(0, 78)) << "26 whole characters";
}

TEST_F(ExhibitWindow, FindNextWrapsAndReportsFailures) {
    setPattern("other");
    ExhibitLock(*v)->current = 2;
    // The search begins after the current entry: 3, 4, 0, 1 and finally 2 itself, which is the
    // match.
    EXPECT_TRUE(findNext(*v, true)) << "the only match is found again, last";
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
    setPattern("pic");
    ExhibitLock(*v)->current = 3;
    // From 3 the search tries last.bmp at 4, then continues at 0, where pic01 matches.
    EXPECT_TRUE(findNext(*v, true));
    EXPECT_EQ(ExhibitLock(*v)->current, 0u) << "wrapped past the end";

    setPattern("nothing");
    {
        test::DialogAnswerer answers;
        answerBox(answers, "No Match");
        EXPECT_FALSE(findNext(*v, true));
        letAnswererFinish();
        ASSERT_TRUE(answers.waitAnswered(1));
        EXPECT_EQ(answers.answered().at(0).text, "No Match");
        EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    }
    // An empty pattern opens the dialog instead.
    setPattern("");
    {
        test::DialogAnswerer answers;
        // No driver runs here, so the answerer cancels the dialog, and findNext passes that on as
        // false.
        answers.cancel("Find/Filter");
        EXPECT_FALSE(findNext(*v, true));
        letAnswererFinish();
        ASSERT_EQ(answers.answered().size(), 1u);
        EXPECT_EQ(answers.answered().at(0).caption, "Find/Filter");
    }
    // The dispatcher's Find Next shows the match.
    setPattern("last");
    // The index is still 0 after the two failures above, so the search passes 1, 2 and 3 before it
    // reaches last.bmp.
    window->command(CMD_FIND_NEXT);
    EXPECT_EQ(ExhibitLock(*v)->current, 4u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("last.bmp"));
}

TEST_F(ExhibitWindow, EmptyExhibitSaysNoFiles) {
    setExhibit({}, 0);
    // A pattern is set so that the empty exhibit, not an empty pattern, is the reason for each
    // refusal.
    setPattern("pic");
    for (int which = 0; which < 3; ++which) {
        // A new answerer for each round, so the count of one covers only this round's box.
        test::DialogAnswerer answers;
        answerBox(answers, "No files");
        bool result = which == 0 ? findNext(*v, false) : which == 1 ? openFindDialog(*v) : filterExhibit(*v);
        EXPECT_FALSE(result);
        letAnswererFinish();
        ASSERT_TRUE(answers.waitAnswered(1)) << which;
        EXPECT_EQ(answers.answered().at(0).text, "No files");
    }
}

TEST_F(ExhibitWindow, FilterWithoutMatchKeepsTheExhibitAndWithAllMatchingRotates) {
    setPattern("zzz");
    {
        test::DialogAnswerer answers;
        answerBox(answers, "No Match");
        EXPECT_FALSE(filterExhibit(*v));
        letAnswererFinish();
        ASSERT_TRUE(answers.waitAnswered(1));
        EXPECT_EQ(answers.answered().at(0).text, "No Match");
    }
    EXPECT_EQ(names().size(), 5u);
    // Upper case and the dot are deliberate: case is folded and the extension belongs to the full
    // path, so all five entries match and only the rotation can be seen.
    setPattern(".BMP");
    ExhibitLock(*v)->current = 2;
    EXPECT_TRUE(filterExhibit(*v));
    EXPECT_EQ(names(), (std::vector<std::string>{"other.bmp", "pic03.bmp", "last.bmp", "pic01.bmp", "PIC02.bmp"}));
    EXPECT_EQ(ExhibitLock(*v)->current, 0u) << "the same picture as before";
}

TEST_F(ExhibitWindow, GoToTakesAOneBasedNumber) {
    struct Case {
        const char* typed;  // nullptr: Esc
        // The expected return value of goToNumber. Esc gives true as well, although the index
        // stays where it was.
        bool moves;
        uint32_t expected;
    };
    // The typed number is one more than the index: "3" leads to 2 and "5" to the last entry, 4.
    // "0" and "6" lie just outside the range, and like empty or non-numeric text they leave the
    // index at 1.
    const Case cases[] = {{"3", true, 2}, {"5", true, 4}, {"0", false, 1}, {"6", false, 1}, {"", false, 1},
                          {"x", false, 1}, {nullptr, true, 1}};
    for (const Case& c : cases) {
        ExhibitLock(*v)->current = 1;
        test::DialogAnswerer answers;
        test::DialogRule rule;
        rule.caption = "Go To";
        if (c.typed) {
            rule.setTexts = {{IDC_EDIT, c.typed}};
            rule.button = IDOK;
        } else {
            rule.button = IDCANCEL;
        }
        answers.add(rule);
        EXPECT_EQ(goToNumber(*v), c.moves) << (c.typed ? c.typed : "Esc");
        EXPECT_EQ(ExhibitLock(*v)->current, c.expected) << (c.typed ? c.typed : "Esc");
        letAnswererFinish();
        EXPECT_EQ(answers.answered().size(), 1u);
    }
    // Through the command: the dialog opens with the shown image's number and the choice is shown.
    ExhibitLock(*v)->current = 0;
    // The loop moved only the index, so the path is set here to make both name pic01 before the
    // command runs.
    ExhibitLock(*v)->setCurrentPath(pic("pic01.bmp").c_str());
    test::DialogAnswerer answers;
    test::DialogRule rule;
    rule.caption = "Go To";
    rule.setTexts = {{IDC_EDIT, "4"}};
    answers.add(rule);
    window->command(CMD_GOTO);
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), pic("pic03.bmp"));
}

TEST_F(ExhibitWindow, BookmarkAndGoToMark) {
    ExhibitLock(*v)->current = 3;
    bookmarkCurrent(*v);
    // The bookmark is stored as the zero-based index, not as the number Go To shows.
    EXPECT_EQ(v->settings.bookmark, 3);
    ExhibitLock(*v)->current = 0;
    EXPECT_TRUE(goToMark(*v));
    EXPECT_EQ(ExhibitLock(*v)->current, 3u);

    v->scanRunning.store(true);  // refused while a scan runs
    // Differs from the stored mark, so a bookmark accepted during the scan would change 3 to 1.
    ExhibitLock(*v)->current = 1;
    bookmarkCurrent(*v);
    v->scanRunning.store(false);
    EXPECT_EQ(v->settings.bookmark, 3);

    // With five entries the valid marks are 0 to 4, so 5 is the first one too high.
    for (int32_t mark : {5, 99, -1}) {
        v->settings.bookmark = mark;
        ExhibitLock(*v)->current = 1;
        EXPECT_FALSE(goToMark(*v)) << mark;
        EXPECT_EQ(ExhibitLock(*v)->current, 1u);
    }
}

TEST_F(ExhibitWindow, SortRefreshesThePositionOnlyWithPeekAndNoScan) {
    window->command(CMD_CURRENT);  // show entry 0 so the status bar has a picture to describe
    ASSERT_NE(window->statusBarWindow(), nullptr);
    struct Case {
        bool peek, scanning, refreshed;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        // The previous round left the exhibit sorted, so the unsorted order is restored to let the
        // sort move pic01 from 0 to 3 again.
        setExhibit({"pic01.bmp", "PIC02.bmp", "other.bmp", "pic03.bmp", "last.bmp"}, 0);  // pic01 shown
        // A marker text that survives only if the sort step does not write to this part.
        setStatusPart(*v, kStatusPartCount, "\tmark");
        v->settings.peek = c.peek;
        v->scanRunning.store(c.scanning);
        sortExhibit(*v, true);  // by name: PIC02 last01 other pic01 pic03 -> pic01 is the 4th
        // Cleared before the checks, so a failed expectation cannot leave the flag set for the
        // next round.
        v->scanRunning.store(false);
        // The index follows the picture in all three cases; only the status text depends on peek
        // and the scan flag.
        EXPECT_EQ(ExhibitLock(*v)->current, 3u);
        EXPECT_EQ(window->status(kStatusPartCount), c.refreshed ? "\t4/5" : "\tmark") << c.peek << c.scanning;
    }
}

TEST_F(ExhibitWindow, ScanCountGoesIntoTheIndexPart) {
    ASSERT_NE(window->statusBarWindow(), nullptr);
    onScanCount(*v, 42);
    EXPECT_EQ(window->status(kStatusPartCount), "\t42");
    // The same handler reached through the window's message, with the count as the message's
    // parameter.
    window->send(WM_VIMORA_SCANCOUNT, 1234);
    EXPECT_EQ(window->status(kStatusPartCount), "\t1234");
    HWND bar = v->statusBarWindow;
    v->statusBarWindow = nullptr;  // no bar: nothing written, nothing breaks
    onScanCount(*v, 7);
    v->statusBarWindow = bar;
    // Still the earlier count: the 7 was dropped, not written late.
    EXPECT_EQ(window->status(kStatusPartCount), "\t1234");
}

// Go To Mark, Find Next and Go To choose an entry that the caller shows next; a re-sort by the
// scan worker in between must keep that choice, not the file shown before.
TEST_F(ExhibitWindow, ChoicesSurviveAWorkerResortBeforeTheyAreShown) {
    // Flips the direction on each call, so every sort really changes the order. It runs on the
    // test's thread, which fixes its place between choosing and showing.
    auto resortAsTheWorkerDoes = [&] {
        v->settings.sort = v->settings.sort == SortForward ? SortReverse : SortForward;
        sortExhibit(*v, true);
    };
    // Reads the index and the path at it under one lock, so both belong to the same order.
    auto chosen = [&] {
        ExhibitLock ex(*v);
        return test::pathAt(*ex, ex->current);
    };
    v->settings.bookmark = 3;
    ASSERT_TRUE(goToMark(*v));
    resortAsTheWorkerDoes();
    EXPECT_EQ(chosen(), pic("pic03.bmp"));

    setPattern("other");
    ASSERT_TRUE(findNext(*v, true));
    resortAsTheWorkerDoes();
    EXPECT_EQ(chosen(), pic("other.bmp"));

    test::DialogAnswerer answers;
    test::DialogRule rule;
    rule.caption = "Go To";
    uint32_t lastIndex = 0;
    {
        // The order now depends on the sorts above, so the entry's position is looked up instead
        // of assumed.
        ExhibitLock ex(*v);
        for (uint32_t i = 0; i < ex->count(); ++i)
            if (pic("last.bmp") == test::pathAt(*ex, i)) lastIndex = i;
    }
    // Go To expects a one-based number, hence the added one.
    rule.setTexts = {{IDC_EDIT, std::to_string(lastIndex + 1)}};
    answers.add(rule);
    ASSERT_TRUE(goToNumber(*v));
    resortAsTheWorkerDoes();
    EXPECT_EQ(chosen(), pic("last.bmp"));
    letAnswererFinish();
}
