// The small modal dialogs: About (101) and the one-number dialogs (102 to 109).
#pragma once
#include <windows.h>

#include <cstdint>

#include "control/control_rules.h"  // parseUnsignedNumber

struct Viewer;

// Dialog procedures. The number dialogs take the address of a uint32_t as creation parameter
// and store into it only when closed with Ok.
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK numberDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs number dialog `dialogId` (102 to 109) owned by the main window on `value`.
// True when closed with Ok (value written), false otherwise (value untouched).
bool runNumberDialog(Viewer& viewer, int dialogId, uint32_t& value);
// The same inside the held sequence: timer held, cursor shown, dialog, cursor hidden, resumed.
bool runHeldNumberDialog(Viewer& viewer, int dialogId, uint32_t& value);
// Runs the About box owned by the main window.
void runAboutDialog(Viewer& viewer);

// The maker's web page the About button opens.
extern const char* makerWebPage;
