#include "control/dialogs.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/viewer.h"
#include "resources/ids.h"

const char* makerWebPage = "https://ostrel.example.com/vimora";

namespace {

bool started(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

}  // namespace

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

void runAboutDialog(Viewer& viewer) {
    DialogBoxParamA(resourceInstance(), MAKEINTRESOURCEA(IDD_ABOUT), dialogOwner(viewer), aboutDialogProc, 0);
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
