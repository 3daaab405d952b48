// Modal loops, the base every room builds on: the hold of the slide timer around a dialog, a box
// or a shell operation, and the dialogs any room may run (the one-number dialogs, the system's file
// dialogs). Depends only on the record and the resources.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "core/holders.h"

struct Viewer;

// ---- The held sequence around a modal loop ------------------------------------------------------

// The slide timer's switch (TIMER_SLIDE on the Viewer's window). Kill and arm do only that;
// pauseTimer kills it without holding it: a drag, a move or size loop, a minimised or hidden
// window, a show that has stopped. resumeTimer arms it again when the show runs and no hold is in
// force (timerHeld is 0); the window must be visible, or the layer Wallpaper. A hold (a modal
// loop) is only ever taken by a ModalGuard.
void killSlideTimer(Viewer& viewer);
void armSlideTimer(Viewer& viewer, UINT interval);
// The interval the slide timer runs at: the countdown's step, or the whole interval.
UINT armedInterval(const Viewer& viewer);
void pauseTimer(Viewer& viewer);
void resumeTimer(Viewer& viewer);

// A modal loop (a dialog, a message box, a shell operation that asks) runs its own message loop,
// in which Exit can still arrive (the tray menu, a posted command, a log-off): the window is
// destroyed and the Viewer shut down before the loop returns. Code after a modal loop asks this
// before it touches the Viewer again.
bool viewerAlive(const Viewer& viewer);

enum class ModalCursor { Kept, Shown };
// What the end of the outermost hold does to the slide timer: arm it again (when the show runs), or
// leave it off (a box after a failed picture: the next successful show re-arms it).
enum class ModalEnd { Resume, KeepStopped };

// The one way to hold the slide timer. While the guard lives the timer is off and counted as held
// (`timerHeld`, a count: guards nest), so no tick starts a second show under the modal loop, the
// menu greys and the dispatcher refuses what would start a second held operation, and nothing
// else re-arms the timer. When asked, the cursor is shown one step meanwhile. Afterwards the cursor
// goes back and, when the Viewer is still alive, the count goes down; the outermost guard's end
// resumes the timer (ModalEnd::Resume).
class ModalGuard {
public:
    ModalGuard(Viewer& viewer, ModalCursor cursor, ModalEnd end = ModalEnd::Resume);
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    Viewer& viewer_;
    ModalEnd end_;
    std::optional<ScopedCursorShown> cursor_;
};

// ---- Dialogs -------------------------------------------------------------------------------------

// The owner of the program's dialogs: the main window, or the Viewer's window before it is known.
HWND dialogOwner(const Viewer& viewer);

// Dialog procedures. The number dialogs take the address of a uint32_t as creation parameter
// and store into it only when closed with Ok.
INT_PTR CALLBACK numberDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs number dialog `dialogId` (102 to 109) owned by the main window on `value`.
// True when closed with Ok (value written), false otherwise (value untouched).
bool runNumberDialog(Viewer& viewer, int dialogId, uint32_t& value);

// Number dialog `dialogId` on a copy of the Viewer's `field`, written back when the dialog was
// closed with Ok and the Viewer is still alive. True when written.
template <typename Field>
bool editNumberField(Viewer& viewer, int dialogId, Field& field) {
    uint32_t value = static_cast<uint32_t>(field);
    if (!runNumberDialog(viewer, dialogId, value) || !viewerAlive(viewer)) return false;
    field = static_cast<Field>(value);
    return true;
}

// One of the system's file dialogs, Open or Save, on the caller's buffer.
struct FileDialogSetUp {
    HWND owner = nullptr;
    const char* title = nullptr;
    const char* filter = nullptr;  // pairs of texts, each ending in a NUL, the list in an extra NUL
    DWORD filterIndex = 1;         // the pair shown first (0 also means the first)
    const char* initialFolder = nullptr;
    const char* defaultExtension = nullptr;
    DWORD flags = 0;
};
// `file` (`size` bytes) holds the name to start with and gets the choice; a choice longer than
// the buffer fails the dialog rather than being cut. True when something was chosen;
// `nameOffset`, when given, gets where the file name starts (after the folder of a
// multi-file choice).
bool runFileDialog(const FileDialogSetUp& setUp, bool save, char* file, DWORD size, WORD* nameOffset = nullptr);

