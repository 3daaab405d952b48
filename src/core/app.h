// The process-wide Application object: module handles, the main window, texts and message boxes,
// and the spine of the program (entry point, windows, initialisation and shut-down).
#pragma once
#include <windows.h>

#include "core/types.h"
#include "resources/version.h"

struct Viewer;

struct Application {
    HINSTANCE instance = nullptr;
    HINSTANCE resourceModule = nullptr;
    HWND mainWindow = nullptr;
    const char* productTitle = "Ostrel Vimora";
    const char* productVersion = VIMORA_VERSION_TEXT;
    char commandLine[kCommandLineSize] = {};
    char textBuffer[264] = {};
    // Directory of the program file, without a trailing backslash: vimora.ini and the wallpaper
    // bitmap live here. Filled at entry; an embedding host (the test programs) may set it first.
    char programDirectory[kPathSize] = {};
    HWND hiddenWindow = nullptr;
    HACCEL accelerators = nullptr;
};

Application& app();

// The module our dialogs and menus are loaded from: the resource module, else the program's
// own, else (embedded use, nothing stored yet) the module of the running program.
HINSTANCE resourceInstance();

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
// Saves and releases what the Viewer holds. False when its scan worker did not end within the
// shut-down wait: the record must then not be freed.
bool shutDownViewer(Viewer& viewer);
// Exit: closes the main window; the shut-down runs as it is destroyed.
void exitCommand(Viewer& viewer);

// The hidden owner window's procedure (the receiving half of the hand-off: message 1027 and
// WM_COPYDATA) and the main dialog's procedure.
LRESULT CALLBACK hiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK mainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
