#include "control/dialogs.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "control/control_rules.h"
#include "control/timer.h"
#include "core/app.h"
#include "core/viewer.h"
#include "resources/ids.h"

const char* makerWebPage = "https://ostrel.example.com/vimora";

namespace {

// The value the open number dialog edits. The dialogs are modal and the commands that open them
// are grayed while another held operation runs, so one slot is enough.
uint32_t* editedValue = nullptr;

bool started(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

}  // namespace

bool viewerAlive(const Viewer& viewer) { return currentViewer() == &viewer; }

HWND dialogOwner(const Viewer& viewer) { return app().mainWindow ? app().mainWindow : viewer.window; }

ModalGuard::ModalGuard(Viewer& viewer, ModalCursor cursor, ModalEnd end) : viewer_(viewer), end_(end) {
    ++viewer_.timerHeld;
    pauseTimer(viewer_);
    if (cursor == ModalCursor::Shown) cursor_.emplace();
}

ModalGuard::~ModalGuard() {
    cursor_.reset();
    // A Viewer shut down inside the modal loop has no timer left to resume.
    if (!viewerAlive(viewer_)) return;
    if (viewer_.timerHeld) --viewer_.timerHeld;
    if (end_ == ModalEnd::Resume) resumeTimer(viewer_);
}

INT_PTR CALLBACK numberDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        editedValue = reinterpret_cast<uint32_t*>(lParam);
        char text[16];
        std::snprintf(text, sizeof text, "%u", editedValue ? static_cast<unsigned>(*editedValue) : 0u);
        SetDlgItemTextA(dialog, IDC_EDIT, text);
        return TRUE;  // the system sets the focus
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            char text[32] = {};
            GetDlgItemTextA(dialog, IDC_EDIT, text, sizeof text);
            // A text too long for the buffer is no number this dialog can hold.
            uint32_t value = strnlen(text, sizeof text) >= sizeof text - 1 ? 0 : parseUnsignedNumber(text);
            if (editedValue) *editedValue = value;
            editedValue = nullptr;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            editedValue = nullptr;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return TRUE;  // swallowed
        }
    case WM_CLOSE:
        editedValue = nullptr;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // The box stays open; a failed start of the browser is not reported.
            SetFocus(dialog);
            ShellExecuteA(dialog, nullptr, makerWebPage, nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return TRUE;
        }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

bool runNumberDialog(Viewer& viewer, int dialogId, uint32_t& value) {
    if (dialogId < IDD_HOP || dialogId > IDD_BB_WINDOW_ADJUST) return false;
    INT_PTR result = DialogBoxParamA(resourceInstance(), MAKEINTRESOURCEA(dialogId), dialogOwner(viewer),
                                     numberDialogProc, reinterpret_cast<LPARAM>(&value));
    return result == IDOK;
}

void runAboutDialog(Viewer& viewer) {
    DialogBoxParamA(resourceInstance(), MAKEINTRESOURCEA(IDD_ABOUT), dialogOwner(viewer), aboutDialogProc, 0);
}

bool runFileDialog(const FileDialogSetUp& setUp, bool save, char* file, DWORD size, WORD* nameOffset) {
    OPENFILENAMEA dialog = {};
    // The full structure of this platform (88 bytes on 32-bit Windows, more on 64-bit).
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = setUp.owner;
    dialog.lpstrFilter = setUp.filter;
    dialog.nFilterIndex = setUp.filterIndex;
    dialog.lpstrFile = file;
    dialog.nMaxFile = size;
    dialog.lpstrTitle = setUp.title;
    dialog.lpstrInitialDir = setUp.initialFolder;
    dialog.lpstrDefExt = setUp.defaultExtension;
    dialog.Flags = setUp.flags;
    BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    if (nameOffset) *nameOffset = chosen ? dialog.nFileOffset : 0;
    return chosen != FALSE;
}

HelpShown showHelpFile(Viewer& viewer, const char* path, const char* textEditor) {
    if (started(ShellExecuteA(viewer.window, "open", path, nullptr, nullptr, SW_SHOWNORMAL))) return HelpShown::Shell;
    // No program for .txt files on this system: the editor every Windows has, on the quoted path.
    char quoted[kPathSize + 2];
    if (copyText(quoted, "\"") && appendText(quoted, path) && appendText(quoted, "\"") &&
        started(ShellExecuteA(viewer.window, "open", textEditor, quoted, nullptr, SW_SHOWNORMAL)))
        return HelpShown::TextEditor;
    // What failed first, then where the help is (the path whole, on a line of its own).
    char text[kPathSize + 256];
    loadText(IDS_HELP_NOT_OPENED, text, sizeof text - kPathSize - 2);
    if (!appendText(text, "\r\n") || !appendText(text, path)) copyText(text, path);
    ModalGuard held(viewer, ModalCursor::Shown);
    messageBox(text, MB_ICONINFORMATION);
    return HelpShown::PathInBox;
}

void helpCommand(Viewer& viewer) {
    char name[kPathSize];
    loadText(IDS_HELP_FILE, name, sizeof name);
    char path[kPathSize];
    if (!name[0] || !copyText(path, app().programDirectory) || !appendText(path, "\\") || !appendText(path, name))
        return;
    showHelpFile(viewer, path, "notepad.exe");
}
