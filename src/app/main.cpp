#include <windows.h>

#include "app/program.h"
#include "core/types.h"
#include "image/platform_process.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // Started by ourselves as the platform decoders' worker: nothing of the viewer runs.
    const int worker = runPlatformWorkerIfAsked(commandLine);
    if (worker >= 0) return worker;
    char self[kPathSize];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n > 0 && n < sizeof self) setPlatformWorkerProgram(self);
    return runVimora(instance, commandLine);
}
