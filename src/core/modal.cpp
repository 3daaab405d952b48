#include "core/modal.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/text.h"
#include "core/viewer.h"
#include "resources/ids.h"

namespace {

// The value the open number dialog edits. The dialogs are modal and the commands that open them
// are refused (and greyed) while another hold is in force, so one slot is enough.
uint32_t* editedValue = nullptr;

}  // namespace

UINT armedInterval(const Viewer& viewer) { return viewer.settings.countdown ? kCountdownStep : viewer.settings.timer; }

void armSlideTimer(Viewer& viewer, UINT interval) {
    // Re-arming an armed timer replaces its interval.
    if (viewer.window) SetTimer(viewer.window, TIMER_SLIDE, interval, nullptr);
}

void killSlideTimer(Viewer& viewer) {
    if (viewer.window) KillTimer(viewer.window, TIMER_SLIDE);
}

void pauseTimer(Viewer& viewer) { killSlideTimer(viewer); }

void resumeTimer(Viewer& viewer) {
    // An outer hold resumes when it ends.
    if (viewer.timerHeld) return;
    // The Wallpaper layer keeps its show going behind the hidden window; a stopped show
    // stays stopped there too.
    if (!viewer.settings.slide) return;
    bool visible = viewer.window && IsWindowVisible(viewer.window);
    if (visible || viewer.settings.layer == LayerWallpaper) armSlideTimer(viewer, armedInterval(viewer));
}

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

bool runNumberDialog(Viewer& viewer, int dialogId, uint32_t& value) {
    if (dialogId < IDD_HOP || dialogId > IDD_BB_WINDOW_ADJUST) return false;
    INT_PTR result = DialogBoxParamA(resourceInstance(), MAKEINTRESOURCEA(dialogId), dialogOwner(viewer),
                                     numberDialogProc, reinterpret_cast<LPARAM>(&value));
    return result == IDOK;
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

