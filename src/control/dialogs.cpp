#include "control/dialogs.h"

#include "core/viewer.h"

const char* makerWebPage = "https://ostrel.example.com/vimora";

uint32_t parseUnsignedNumber(const char*) { return 0; }
INT_PTR CALLBACK aboutDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK numberDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
bool runNumberDialog(Viewer&, int, uint32_t&) { return false; }
bool runHeldNumberDialog(Viewer&, int, uint32_t&) { return false; }
void runAboutDialog(Viewer&) {}
