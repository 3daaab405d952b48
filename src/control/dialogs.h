// The small modal dialogs of control: About (101) and Help. The guard every modal loop runs inside
// and the dialogs every room may run (the number dialogs 102 to 109, the system's file dialogs)
// are in core/modal.h.
#pragma once
#include <windows.h>

#include "core/modal.h"  // ModalGuard, viewerAlive, the number and file dialogs

struct Viewer;

// ---- Dialogs -------------------------------------------------------------------------------------

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the About box owned by the main window.
void runAboutDialog(Viewer& viewer);

// The maker's web page the About button opens.
extern const char* makerWebPage;

// ---- Help ----------------------------------------------------------------------------------------

enum class HelpShown { Shell, TextEditor, PathInBox };
// Opens the help text at `path` with the program the shell has for it; when the shell has none
// (or cannot start it), with `textEditor`; when that cannot be started either, shows the path in
// a message box, so the user knows where the help is.
HelpShown showHelpFile(Viewer& viewer, const char* path, const char* textEditor);

// ---- Commands ------------------------------------------------------------------------------------

// Help: the help text (IDS_HELP_FILE, "Vimora.txt") beside the program, notepad.exe as the
// fallback. Nothing when the path would not fit.
void helpCommand(Viewer& viewer);
