// The process-wide Application object: module handles, the main window, texts and message boxes,
// and the spine of the program (entry point, windows, initialisation and shut-down).
#pragma once
#include <windows.h>

#include "core/types.h"

struct Viewer;

struct Application {
    HINSTANCE instance = nullptr;
    HINSTANCE resourceModule = nullptr;
    HWND mainWindow = nullptr;
    const char* productTitle = "Ostrel Vimora";
    const char* productVersion = "1.95";
    char commandLine[kCommandLineSize] = {};
    char textBuffer[264] = {};
    // Directory of the program file, without a trailing backslash: vimora.ini and the wallpaper
    // bitmap live here. Filled at entry; an embedding host (the test programs) may set it first.
    char programDirectory[kPathSize] = {};
    HWND hiddenWindow = nullptr;
    HACCEL accelerators = nullptr;
    UINT skinMessage = 0;  // the Blackbox shell's registered skin message
};

Application& app();

// Loads text `id` from the resource module, else from the program's own module; empty when neither has it.
void loadText(UINT id, char* buffer, int capacity);
// The same into app().textBuffer (256 bytes used); use the text at once.
const char* loadTextIntoBuffer(UINT id);
// Message boxes owned by the main window and captioned with the product title.
int messageBox(const char* text, UINT type);
int messageBoxById(UINT id, UINT type);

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
void shutDownViewer(Viewer& viewer);

// The hidden owner window's procedure (the receiving half of the hand-off: message 1027 and
// WM_COPYDATA) and the main dialog's procedure.
LRESULT CALLBACK hiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK mainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
