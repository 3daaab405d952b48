// Answers modal dialogs, message boxes and popup menus from a watcher thread, so a test can
// make the call that opens them. Start it before the modal call; every 100 ms it looks at the
// top-level windows of one process, matches each new one against the rules and answers it once,
// always by posting (never by sending a command and waiting).
//
//   test::DialogAnswerer answers;                       // windows of this process
//   answers.messageBox(IDOK);                           // the next message box: press OK
//   answers.openFile("C:\\pics\\a.png");                // the next Open dialog: type a name, OK
//   window.command(ID_FILE_OPEN);                       // runs the modal loop; answered meanwhile
//   EXPECT_EQ(answers.answered().at(0).text, "No files");
#pragma once
#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

struct DialogRule {
    std::string windowClass = "#32770";  // "#32770" dialogs and message boxes, "#32768" popup menus
    std::string caption;                 // exact caption; empty: any
    std::string controlText;             // a child control with exactly this text must exist; empty: none needed
    std::vector<std::pair<int, std::string>> setTexts;  // control id -> text; id 1148 means the edit of the
                                                        // Open/Save dialogs' file-name ComboBoxEx
    std::string browseSelection;         // Browse for Folder: BFFM_SETSELECTIONA to this path first
    int button = IDOK;                   // command posted last (IDOK, IDCANCEL, IDYES, a control id); 0: none
    std::vector<UINT> keys;              // popup menus: virtual keys posted to the menu, in order
    bool endMenu = false;                // popup menus: cancel the menu
    int times = 1;                       // how many windows this rule answers; -1: any number
};

struct AnsweredDialog {
    std::string windowClass;
    std::string caption;
    std::string text;   // a message box's message (static 0xFFFF); else empty
    int button = 0;     // what was pressed
    size_t rule = 0;    // index of the rule that matched
};

class DialogAnswerer {
public:
    // Watches the top-level windows of `processId` (0: this process).
    explicit DialogAnswerer(DWORD processId = 0);
    ~DialogAnswerer();  // stops the watcher
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // Adds a rule; rules are tried in the order added, a used-up rule no longer matches.
    DialogAnswerer& add(DialogRule rule);
    // Shorthands.
    DialogAnswerer& messageBox(int button = IDOK, const std::string& caption = "");
    DialogAnswerer& openFile(const std::string& fileName, const std::string& caption = "");  // also Save
    DialogAnswerer& cancel(const std::string& caption = "");
    DialogAnswerer& browseFolder(const std::string& folder, const std::string& caption = "");
    DialogAnswerer& menuKeys(std::vector<UINT> keys);
    DialogAnswerer& closeMenu();

    std::vector<AnsweredDialog> answered() const;
    // Windows that matched no rule so far (class and caption), left alone.
    std::vector<std::string> unexpected() const;
    // Waits (pumping this thread's messages) until `count` windows were answered.
    bool waitAnswered(size_t count, DWORD ms = 5000) const;
    void stop();

private:
    void run();
    void look();

    DWORD processId_;
    mutable std::mutex lock_;
    std::vector<DialogRule> rules_;
    std::vector<int> uses_;
    std::vector<AnsweredDialog> answered_;
    std::vector<std::string> unexpected_;
    std::vector<HWND> seen_;
    std::vector<std::pair<HWND, int>> pendingPress_;  // pressed on the next round
    struct PendingBrowse {
        HWND window;
        const char* path;  // in keepAlive_
        int button;
        int tries;
    };
    std::vector<PendingBrowse> pendingBrowse_;  // pressed once the tree shows the selection
    std::deque<std::string> keepAlive_;  // texts whose pointers were posted (a deque never moves them)
    HANDLE stopEvent_ = nullptr;
    std::thread thread_;
};

// The text of a child control with id `id` (cross-process safe).
std::string controlText(HWND dialog, int id);

}  // namespace test
