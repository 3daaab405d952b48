// The program on top of every room: the entry point, the windows and the message loop, the
// dialog procedure that routes each message to its room's handler, start-up and shut-down.
#pragma once
#include <windows.h>

#include "core/app.h"

struct Viewer;

// Fills a newly allocated Viewer for the given main window (defaults, surfaces, GDI+, tray record...).
void constructViewer(Viewer& viewer, HWND window);

// Copies a command line into the copy the program keeps (kCommandLineSize bytes). A line that does
// not fit keeps only its whole leading options: a cut option or path could name something else, so
// it goes.
void keepCommandLine(const char* line, char (&out)[kCommandLineSize]);

// Entry point steps: forward to a running instance or create the windows and run the loop.
int runVimora(HINSTANCE instance, const char* commandLine);
// The sending half of the single-instance hand-off: the command line as an atom with message
// 1027 while it fits one, otherwise whole by WM_COPYDATA (core/hand_off.h).
bool forwardToRunningInstance();
// Registers the class "Vimora", creates the hidden owner and the modeless main dialog 1000
// (which constructs and initialises the Viewer). Returns the dialog, or null.
HWND createMainWindow(HINSTANCE instance);
// Destroys the main dialog (shut-down runs) and the hidden owner window.
void destroyMainWindow();
// Message loop: accelerators first, then the dialog's keyboard handling, then dispatch.
int runMessageLoop();

void initialiseViewer(Viewer& viewer);
// Saves and releases what the Viewer holds. False when its scan worker did not end within the
// shut-down wait: the record must then not be freed.
bool shutDownViewer(Viewer& viewer);

// The hidden owner window's procedure (the receiving half of the hand-off: message 1027 and
// WM_COPYDATA) and the main dialog's procedure.
LRESULT CALLBACK hiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK mainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
