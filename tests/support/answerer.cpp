#include "support/answerer.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "support/windows.h"

namespace test {
namespace {

constexpr int kFileNameCombo = 1148;  // cmb13 of the Open/Save dialogs
constexpr int kMessageText = 0xFFFF;  // the message of a message box
// Rounds (100 ms each) a Browse for Folder gets to show the folder asked for. A loaded machine has
// been seen to take more than 3 s to expand the tree down to a temp folder.
constexpr int kBrowseTries = 100;

struct Found {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == found->processId && IsWindowVisible(window)) found->windows.push_back(window);
    return TRUE;
}

struct ChildSearch {
    const std::string* text;
    bool found;
};

BOOL CALLBACK findChildText(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    char buffer[512] = {};
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof buffer, LPARAM(buffer), SMTO_ABORTIFHUNG, 1000, nullptr);
    if (*search->text == buffer) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// The caption without a message to the window's thread: the watcher must never wait for the
// test thread, which may be blocked on the watcher's lock or joining it.
std::string captionOf(HWND window) {
    wchar_t wide[512] = {};
    int n = InternalGetWindowText(window, wide, 512);
    if (n <= 0) return std::string();
    char buffer[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, n, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

std::string treeItemText(HWND tree, DWORD_PTR item) {
    char text[MAX_PATH] = {};
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageTimeoutA(tree, TVM_GETITEMA, 0, LPARAM(&tv), SMTO_ABORTIFHUNG, 500, nullptr);
    return text;
}

// Selects the item named `leaf` among the caret's siblings, when there is one.
void selectSibling(HWND tree, const std::string& leaf) {
    DWORD_PTR caret = 0, parent = 0, item = 0;
    SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 500, &caret);
    if (!caret) return;
    SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_PARENT, LPARAM(caret), SMTO_ABORTIFHUNG, 500, &parent);
    if (!parent) return;
    SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(parent), SMTO_ABORTIFHUNG, 500, &item);
    for (int n = 0; item && n < 10000; ++n) {
        if (lstrcmpiA(treeItemText(tree, item).c_str(), leaf.c_str()) == 0) {
            SendMessageTimeoutA(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item), SMTO_ABORTIFHUNG, 500, nullptr);
            return;
        }
        DWORD_PTR next = 0;
        SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item), SMTO_ABORTIFHUNG, 500, &next);
        item = next;
    }
}

HWND editFor(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return nullptr;
    if (className(control) == "Edit") return control;
    // A ComboBoxEx holds a combo box that holds the edit; a plain combo box holds it directly.
    HWND inner = FindWindowExA(control, nullptr, "ComboBox", nullptr);
    HWND edit = FindWindowExA(inner ? inner : control, nullptr, "Edit", nullptr);
    return edit ? edit : control;
}

}  // namespace

std::string controlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return std::string();
    char buffer[1024] = {};
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof buffer, LPARAM(buffer), SMTO_ABORTIFHUNG, 1000, nullptr);
    return buffer;
}

DialogAnswerer::DialogAnswerer(DWORD processId) : processId_(processId ? processId : GetCurrentProcessId()) {
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { run(); });
}

DialogAnswerer::~DialogAnswerer() {
    stop();
    if (stopEvent_) CloseHandle(stopEvent_);
}

void DialogAnswerer::stop() {
    if (thread_.joinable()) {
        SetEvent(stopEvent_);
        thread_.join();
    }
}

DialogAnswerer& DialogAnswerer::add(DialogRule rule) {
    std::lock_guard<std::mutex> guard(lock_);
    rules_.push_back(std::move(rule));
    uses_.push_back(0);
    return *this;
}

DialogAnswerer& DialogAnswerer::messageBox(int button, const std::string& caption) {
    DialogRule rule;
    rule.caption = caption;
    rule.button = button;
    return add(rule);
}

DialogAnswerer& DialogAnswerer::openFile(const std::string& fileName, const std::string& caption) {
    DialogRule rule;
    rule.caption = caption;
    rule.setTexts.push_back({kFileNameCombo, fileName});
    return add(rule);
}

DialogAnswerer& DialogAnswerer::cancel(const std::string& caption) {
    DialogRule rule;
    rule.caption = caption;
    rule.button = IDCANCEL;
    return add(rule);
}

DialogAnswerer& DialogAnswerer::browseFolder(const std::string& folder, const std::string& caption) {
    DialogRule rule;
    rule.caption = caption;
    rule.browseSelection = folder;
    return add(rule);
}

DialogAnswerer& DialogAnswerer::menuKeys(std::vector<UINT> keys) {
    DialogRule rule;
    rule.windowClass = "#32768";
    rule.keys = std::move(keys);
    rule.button = 0;
    return add(rule);
}

DialogAnswerer& DialogAnswerer::closeMenu() {
    DialogRule rule;
    rule.windowClass = "#32768";
    rule.endMenu = true;
    rule.button = 0;
    return add(rule);
}

std::vector<AnsweredDialog> DialogAnswerer::answered() const {
    std::lock_guard<std::mutex> guard(lock_);
    return answered_;
}

std::vector<std::string> DialogAnswerer::unexpected() const {
    std::lock_guard<std::mutex> guard(lock_);
    return unexpected_;
}

bool DialogAnswerer::waitAnswered(size_t count, DWORD ms) const {
    return pumpUntil(
        [&] {
            std::lock_guard<std::mutex> guard(lock_);
            return answered_.size() >= count;
        },
        ms);
}

void DialogAnswerer::run() {
    while (WaitForSingleObject(stopEvent_, 100) == WAIT_TIMEOUT) look();
}

void DialogAnswerer::look() {
    // Presses left from the last round: the texts and selections went first.
    std::vector<std::pair<HWND, int>> presses;
    {
        std::lock_guard<std::mutex> guard(lock_);
        presses.swap(pendingPress_);
    }
    for (auto& press : presses)
        if (IsWindow(press.first)) PostMessageA(press.first, WM_COMMAND, MAKEWPARAM(press.second, BN_CLICKED), 0);

    // Browse for Folder: a selection set before a fresh dialog has filled its tree chooses
    // nothing, so press only once the tree's selected item is the folder asked for; else ask again.
    std::vector<PendingBrowse> browses;
    {
        std::lock_guard<std::mutex> guard(lock_);
        browses.swap(pendingBrowse_);
    }
    std::vector<PendingBrowse> again;
    for (PendingBrowse& b : browses) {
        if (!IsWindow(b.window)) continue;
        std::string leaf = b.path;
        while (!leaf.empty() && leaf.back() == '\\') leaf.pop_back();
        size_t slash = leaf.find_last_of('\\');
        if (slash != std::string::npos) leaf = leaf.substr(slash + 1);
        HWND tree = FindWindowExA(b.window, nullptr, "SysTreeView32", nullptr);
        char text[MAX_PATH] = {};
        if (tree) {
            DWORD_PTR item = 0;
            SendMessageTimeoutA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 500, &item);
            if (item) {
                TVITEMA tv = {};
                tv.mask = TVIF_TEXT;
                tv.hItem = reinterpret_cast<HTREEITEM>(item);
                tv.pszText = text;
                tv.cchTextMax = sizeof text;
                SendMessageTimeoutA(tree, TVM_GETITEMA, 0, LPARAM(&tv), SMTO_ABORTIFHUNG, 500, nullptr);
            }
        }
        // A loaded machine's dialog sometimes ignores the selection it is given: a folder beside the
        // one it shows is then chosen in the tree itself.
        if (tree && text[0] && lstrcmpiA(text, leaf.c_str()) != 0 && b.tries >= 10 && b.tries % 10 == 0)
            selectSibling(tree, leaf);
        if (b.tries == kBrowseTries) std::printf("browse gave up: caret [%s] want [%s]\n", text, leaf.c_str());
        if (!tree || lstrcmpiA(text, leaf.c_str()) == 0 || ++b.tries > kBrowseTries) {
            PostMessageA(b.window, WM_COMMAND, MAKEWPARAM(b.button, BN_CLICKED), 0);
        } else {
            PostMessageA(b.window, BFFM_SETSELECTIONA, TRUE, LPARAM(b.path));
            again.push_back(b);
        }
    }
    if (!again.empty()) {
        std::lock_guard<std::mutex> guard(lock_);
        pendingBrowse_.insert(pendingBrowse_.end(), again.begin(), again.end());
    }

    Found found{processId_, {}};
    EnumWindows(collect, LPARAM(&found));

    std::lock_guard<std::mutex> guard(lock_);
    // Forget windows that are gone, so a reused handle counts as new.
    // A hidden window counts as new when it shows again: the system reuses its menu window.
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [](HWND w) { return !IsWindow(w) || !IsWindowVisible(w); }),
                seen_.end());
    for (HWND window : found.windows) {
        if (std::find(seen_.begin(), seen_.end(), window) != seen_.end()) continue;
        std::string cls = className(window);
        if (cls != "#32770" && cls != "#32768") continue;  // not a dialog, box or menu: the program's own windows
        // A dialog is listed while it is still being built: its texts are not in its controls until it
        // shows, so it is looked at again next round instead of being read half made.
        if (cls == "#32770" && !IsWindowVisible(window)) continue;
        // The main window is a dialog too, owned by the hidden window of class "Vimora": never an answer's target.
        HWND owner = GetWindow(window, GW_OWNER);
        if (owner && className(owner) == "Vimora") {
            seen_.push_back(window);
            continue;
        }
        std::string caption = captionOf(window);
        size_t match = rules_.size();
        for (size_t i = 0; i < rules_.size() && match == rules_.size(); ++i) {
            const DialogRule& rule = rules_[i];
            if (rule.times >= 0 && uses_[i] >= rule.times) continue;
            if (rule.windowClass != cls) continue;
            if (!rule.caption.empty() && rule.caption != caption) continue;
            if (!rule.controlText.empty()) {
                ChildSearch search{&rule.controlText, false};
                EnumChildWindows(window, findChildText, LPARAM(&search));
                if (!search.found) continue;
            }
            match = i;
        }
        seen_.push_back(window);
        if (match == rules_.size()) {
            unexpected_.push_back(cls + " \"" + caption + "\"");
            continue;
        }
        const DialogRule& rule = rules_[match];
        ++uses_[match];
        AnsweredDialog answer;
        answer.windowClass = cls;
        answer.caption = caption;
        answer.button = rule.button;
        answer.rule = match;
        if (cls == "#32768") {
            for (UINT key : rule.keys) {
                PostMessageA(window, WM_KEYDOWN, key, 1);
                PostMessageA(window, WM_KEYUP, key, LPARAM(1 | (3u << 30)));
            }
            if (rule.endMenu) {
                DWORD pid = 0;
                GetWindowThreadProcessId(window, &pid);
                if (pid == GetCurrentProcessId()) EndMenu();
                else PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
            }
        } else {
            answer.text = controlText(window, kMessageText);
            for (const auto& setting : rule.setTexts) {
                HWND edit = editFor(window, setting.first);
                if (edit)
                    SendMessageTimeoutA(edit, WM_SETTEXT, 0, LPARAM(setting.second.c_str()), SMTO_ABORTIFHUNG, 2000,
                                        nullptr);
            }
            if (!rule.browseSelection.empty()) {
                keepAlive_.push_back(rule.browseSelection);
                // The path must outlive the posted message: it stays in keepAlive_.
                PostMessageA(window, BFFM_SETSELECTIONA, TRUE, LPARAM(keepAlive_.back().c_str()));
            }
            if (rule.button && !rule.browseSelection.empty()) {
                pendingBrowse_.push_back({window, keepAlive_.back().c_str(), rule.button, 0});
            } else if (rule.button) {
                if (rule.setTexts.empty() && rule.browseSelection.empty())
                    PostMessageA(window, WM_COMMAND, MAKEWPARAM(rule.button, BN_CLICKED), 0);
                else
                    pendingPress_.push_back({window, rule.button});
            }
        }
        answered_.push_back(answer);
    }
}

}  // namespace test
