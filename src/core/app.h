// The process-wide Application object: module handles, the main window, texts and message boxes.
// The spine of the program (entry point, windows, initialisation and shut-down) is app/program.h.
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
