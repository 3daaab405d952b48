// A stand-in for outside programs the desktop and file-operation tests need, run as a second
// process:
//   standin.exe blackbox LOGFILE   a top-level window of class "BlackboxClass" titled "Blackbox"
//                                  that appends every WM_COPYDATA it receives to LOGFILE
//                                  (8 bytes dwData, 4 bytes cbData, then the bytes) until it
//                                  gets WM_CLOSE;
//   standin.exe ANYTHING ELSE      a program for Explore to start: writes its whole command line
//                                  to the file named by VIMORA_STANDIN_RECORD and ends.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

char logPath[MAX_PATH];

void appendRecord(const COPYDATASTRUCT& copy) {
    FILE* log = std::fopen(logPath, "ab");
    if (!log) return;
    uint64_t id = copy.dwData;
    uint32_t size = copy.cbData;
    std::fwrite(&id, sizeof id, 1, log);
    std::fwrite(&size, sizeof size, 1, log);
    if (size && copy.lpData) std::fwrite(copy.lpData, 1, size, log);
    std::fclose(log);
}

LRESULT CALLBACK shellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA:
        appendRecord(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int runShell(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = shellProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BlackboxClass";
    if (!RegisterClassA(&windowClass)) return 2;
    // Never shown: found by class and title, like the real shell's window.
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "BlackboxClass", "Blackbox", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 3;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int recordCommandLine() {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("VIMORA_STANDIN_RECORD", path, sizeof path);
    if (n == 0 || n >= sizeof path) return 4;
    FILE* record = std::fopen(path, "wb");
    if (!record) return 5;
    std::fputs(GetCommandLineA(), record);
    std::fclose(record);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const char* rest = commandLine;
    if (std::strncmp(rest, "blackbox ", 9) == 0) {
        rest += 9;
        std::size_t n = std::strlen(rest);
        if (n == 0 || n >= sizeof logPath) return 1;
        std::memcpy(logPath, rest, n + 1);
        return runShell(instance);
    }
    return recordCommandLine();
}
