/*
 * Passes the instance and command line to runVimora, whose result becomes the exit code.
 */
#include <windows.h>

#include "core/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return runVimora(instance, commandLine);
}
