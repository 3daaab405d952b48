// Find, Find Next, Filter, the bookmark and Go To on the window thread. The matching rules are
// window-free (exhibit_rules.cpp).
#include "exhibit/find.h"

#include "core/modal.h"
#include "core/app.h"
#include "core/viewer.h"
#include "exhibit/opening.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

// Names are UTF-8 where the manifest's code page is in force; an older system keeps its ANSI code page.
NarrowEncoding activeEncoding() { return GetACP() == CP_UTF8 ? NarrowEncoding::Utf8 : NarrowEncoding::LegacyAnsi; }

void readFindDialog(HWND dialog, FindRequest& request) {
    // The edit holds at most 79 characters, up to 3 bytes each in UTF-8 (4 for a surrogate pair):
    // read them all, then keep what fits the pattern, cut between characters.
    char pattern[sizeof request.pattern * 3 + 4] = {};
    GetDlgItemTextA(dialog, IDC_EDIT, pattern, sizeof pattern);
    copyTextCut(request.pattern, pattern);
    request.filenameOnly = IsDlgButtonChecked(dialog, IDC_MATCH_FILENAME) == BST_CHECKED ? 1 : 0;
    request.matchCase = IsDlgButtonChecked(dialog, IDC_MATCH_CASE) == BST_CHECKED ? 1 : 0;
}

}  // namespace

bool findNext(Viewer& viewer, bool skipCurrent) {
    if (exhibitEmpty(viewer)) {
        messageBoxById(IDS_NO_FILES, MB_ICONINFORMATION);
        return false;
    }
    if (viewer.findRequest.pattern[0] == '\0') return openFindDialog(viewer);
    viewer.findRequest.encoding = activeEncoding();  // the filter that follows matches the same way
    {
        ExhibitLock ex(viewer);
        int32_t found = findNextIndex(*ex, viewer.findRequest, ex->current, skipCurrent);
        if (found >= 0) {
            ex->choose(static_cast<uint32_t>(found));
            return true;
        }
    }
    messageBoxById(IDS_NO_MATCH, MB_ICONINFORMATION);
    return false;
}

bool filterExhibit(Viewer& viewer) {
    if (!findNext(viewer, false)) return false;
    ExhibitLock ex(viewer);
    // findNext has made the first match current; the rest follow it in their former order.
    auto kept = std::make_shared<std::vector<uint32_t>>(filteredOrder(*ex, viewer.findRequest, ex->current));
    if (kept->empty()) return false;
    ex->order = std::move(kept);
    ++ex->generation;
    ex->choose(0);
    return true;
}

INT_PTR CALLBACK findDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* request = reinterpret_cast<FindRequest*>(lParam);
        if (request) {
            SendDlgItemMessageA(dialog, IDC_EDIT, EM_LIMITTEXT, sizeof request->pattern - 1, 0);
            SetDlgItemTextA(dialog, IDC_EDIT, request->pattern);
            CheckDlgButton(dialog, IDC_MATCH_FILENAME, request->filenameOnly ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, IDC_MATCH_CASE, request->matchCase ? BST_CHECKED : BST_UNCHECKED);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        auto* request = reinterpret_cast<FindRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
        int id = LOWORD(wParam);
        if (id == IDC_FIND || id == IDC_FILTER) {
            if (request) {
                readFindDialog(dialog, *request);
                request->result = id == IDC_FIND ? FindResultFind : FindResultFilter;
            }
            EndDialog(dialog, id);
            return TRUE;
        }
        if (id == IDCANCEL) {
            if (request) request->result = FindResultCancel;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE: {
        auto* request = reinterpret_cast<FindRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (request) request->result = FindResultCancel;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

bool openFindDialog(Viewer& viewer) {
    if (exhibitEmpty(viewer)) {
        messageBoxById(IDS_NO_FILES, MB_ICONINFORMATION);
        return false;
    }
    FindRequest& request = viewer.findRequest;
    ScopedCursorShown cursor;
    request.result = FindResultCancel;  // a dialog that never opens changes nothing
    DialogBoxParamA(resourceInstance(), MAKEINTRESOURCEA(IDD_FIND), viewer.window, findDialogProc,
                    reinterpret_cast<LPARAM>(&request));
    bool result = false;
    if (request.result != FindResultCancel && request.pattern[0] != '\0')
        result = request.result == FindResultFilter ? filterExhibit(viewer) : findNext(viewer, false);
    return result;
}

void bookmarkCurrent(Viewer& viewer) {
    if (viewer.scanRunning.load()) return;
    ExhibitLock ex(viewer);
    viewer.settings.bookmark = static_cast<int32_t>(ex->current);
}

bool goToMark(Viewer& viewer) {
    ExhibitLock ex(viewer);
    // A negative bookmark (a hand-edited settings file) designates no entry.
    if (viewer.settings.bookmark < 0 || static_cast<std::size_t>(viewer.settings.bookmark) >= ex->count()) return false;
    ex->choose(static_cast<uint32_t>(viewer.settings.bookmark));
    return true;
}

bool goToNumber(Viewer& viewer) {
    uint32_t number;
    {
        ExhibitLock ex(viewer);
        number = ex->current + 1;
    }
    ScopedCursorShown cursor;
    runNumberDialog(viewer, IDD_GOTO, number);  // Esc keeps current + 1: the same image again
    ExhibitLock ex(viewer);
    uint32_t index = 0;
    const bool moved = goToIndexFor(number, ex->count(), index);
    if (moved) ex->choose(index);
    return moved;
}

Effect findCommand(Viewer& viewer) {
    return openFindDialog(viewer) ? Effect::ShowAgain : Effect::None;
}

Effect findNextCommand(Viewer& viewer) {
    return findNext(viewer, true) ? Effect::ShowAgain : Effect::None;
}

Effect goToMarkCommand(Viewer& viewer) {
    return goToMark(viewer) ? Effect::ShowAgain : Effect::None;
}

Effect goToCommand(Viewer& viewer) {
    return goToNumber(viewer) ? Effect::ShowAgain : Effect::None;
}
