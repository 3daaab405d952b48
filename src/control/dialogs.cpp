#include "control/dialogs.h"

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

HINSTANCE dialogModule() {
    const Application& a = app();
    if (a.resourceModule) return a.resourceModule;
    if (a.instance) return a.instance;
    return GetModuleHandleA(nullptr);
}

}  // namespace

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
    HWND owner = app().mainWindow ? app().mainWindow : viewer.window;
    INT_PTR result = DialogBoxParamA(dialogModule(), MAKEINTRESOURCEA(dialogId), owner, numberDialogProc,
                                     reinterpret_cast<LPARAM>(&value));
    return result == IDOK;
}

bool runHeldNumberDialog(Viewer& viewer, int dialogId, uint32_t& value) {
    holdTimer(viewer, true);
    ShowCursor(TRUE);
    bool ok = runNumberDialog(viewer, dialogId, value);
    ShowCursor(FALSE);
    resumeTimer(viewer);
    return ok;
}

void runAboutDialog(Viewer& viewer) {
    HWND owner = app().mainWindow ? app().mainWindow : viewer.window;
    DialogBoxParamA(dialogModule(), MAKEINTRESOURCEA(IDD_ABOUT), owner, aboutDialogProc, 0);
}
