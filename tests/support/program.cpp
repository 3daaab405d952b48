/*
 * Copies the program into a test's folder, starts it as a separate process and controls it through
 * window messages. start() needs a successful copy; it resets the cached window handles, creates
 * the process and can then wait for the main window and its decodes. The posting and sending
 * methods look the window up through mainWindow(), which first needs the hidden owner found by
 * hiddenWindow(). The process handle stays open after the process ends, so waitExit() can still
 * read the exit code, until the next start() or the destructor closes it.
 */
#include "support/program.h"

#include <gtest/gtest.h>

#include <vector>

#include "resources/ids.h"
#include "support/files.h"
#include "support/windows.h"

namespace test {
namespace {

struct Search {
    DWORD processId;
    HWND owner;         // null: look for the hidden window of class "Vimora"
    HWND result;
};

// Fills the Search behind param and stops the enumeration at the first match by returning FALSE.
// Windows of other processes are skipped first, so another running instance is not mistaken for
// this one.
BOOL CALLBACK findWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->processId) return TRUE;
    if (!search->owner) {
        if (className(window) == "Vimora") {
            search->result = window;
            return FALSE;
        }
    } else if (GetWindow(window, GW_OWNER) == search->owner && className(window) == "#32770") {
        search->result = window;
        return FALSE;
    }
    return TRUE;
}

// For example, /tmp/a.exe becomes Z:\tmp\a.exe, while C:\a.exe comes back unchanged.
std::string fromUnixPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    // Wine maps the Unix root to drive Z:.
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

}  // namespace

std::string programUnderTest() {
    char buffer[1024] = {};
    DWORD n = GetEnvironmentVariableA("VIMORA_EXE", buffer, sizeof buffer);
    // A value too long for the buffer makes the call return the size it needs, so n of 1024 or
    // more counts as not set.
    if (n == 0 || n >= sizeof buffer) return std::string();
    return fromUnixPath(buffer);
}

Program::Program(const std::string& folder) : folder_(folder) {
    std::string source = programUnderTest();
    exe_ = joinPath(folder_, "Vimora.exe");
    copied_ = !source.empty() && CopyFileA(source.c_str(), exe_.c_str(), FALSE);
    size_t cut = source.find_last_of('\\');
    if (copied_ && cut != std::string::npos) {
        std::string help = source.substr(0, cut) + "\\Vimora.txt";
        if (fileExists(help)) CopyFileA(help.c_str(), joinPath(folder_, "Vimora.txt").c_str(), FALSE);
    }
}

Program::~Program() {
    if (running()) {
        ADD_FAILURE() << "Vimora.exe was still running at the end of the test; killed";
        kill();
    }
    if (process_) CloseHandle(process_);
}

bool Program::start(const std::string& arguments, bool waitForWindow, DWORD ms, const std::string& workingDirectory) {
    if (!copied_) return false;
    if (process_) {
        if (running()) kill();
        CloseHandle(process_);
        process_ = nullptr;
    }
    // Handles of an earlier run must not be kept, as Windows may reuse their values for other
    // windows.
    hidden_ = main_ = nullptr;
    std::string line = "\"" + exe_ + "\"";
    if (!arguments.empty()) line += " " + arguments;
    // CreateProcessA takes a non-const command line, hence the terminated, writable copy.
    std::vector<char> mutableLine(line.begin(), line.end());
    mutableLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string cwd = workingDirectory.empty() ? folder_ : workingDirectory;
    if (!CreateProcessA(exe_.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    if (!waitForWindow) return true;
    if (!waitForMainWindow(ms)) return false;
    // The result is ignored: a decode still pending after ms does not make the start fail.
    waitForDecodes(ms);
    return true;
}

int Program::runToExit(const std::string& arguments, DWORD ms, const std::string& workingDirectory) {
    if (!start(arguments, false, ms, workingDirectory)) return -1;
    return waitExit(ms);
}

bool Program::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

HWND Program::hiddenWindow() {
    if (!hidden_ || !IsWindow(hidden_)) {
        Search search{processId_, nullptr, nullptr};
        EnumWindows(findWindow, LPARAM(&search));
        hidden_ = search.result;
    }
    return hidden_;
}

HWND Program::mainWindow() {
    if (!main_ || !IsWindow(main_)) {
        main_ = nullptr;
        if (HWND owner = hiddenWindow()) {
            Search search{processId_, owner, nullptr};
            EnumWindows(findWindow, LPARAM(&search));
            main_ = search.result;
        }
    }
    return main_;
}

bool Program::waitForMainWindow(DWORD ms) {
    if (process_) WaitForInputIdle(process_, ms);
    DWORD start = GetTickCount();
    while (!mainWindow()) {
        // A process that ends before showing a window, as in a hand-off to a running instance,
        // stops the wait at once.
        if (!running() || GetTickCount() - start >= ms) return false;
        Sleep(20);
    }
    return true;
}

bool Program::waitForDecodes(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND window = mainWindow();
        if (!window) return !running();
        DWORD_PTR pending = 0;
        DWORD spent = GetTickCount() - start;
        // Passes on what is left of ms, so 10000 with 1200 spent gives 8800, and at least 1. A
        // failed send counts as success when the process or window has gone, since nothing is left
        // to decode.
        if (!SendMessageTimeoutA(window, WM_VIMORA_DECODING, 0, 0, SMTO_NORMAL, spent < ms ? ms - spent : 1, &pending))
            return !running() || !IsWindow(window);
        if (!pending) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(5);
    }
}

bool Program::postCommand(int id) { return post(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

bool Program::sendCommand(int id, DWORD ms) {
    HWND window = mainWindow();
    if (!window) return false;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_NORMAL, ms, &result)) return false;
    waitForDecodes(ms);
    return true;
}

bool Program::post(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = mainWindow();
    return window && PostMessageA(window, message, wParam, lParam);
}

bool Program::close() { return post(WM_CLOSE); }

int Program::waitExit(DWORD ms) {
    if (!process_) return -1;
    if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "Vimora.exe did not end within " << ms << " ms; killed";
        kill();
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return int(code);
}

void Program::kill() {
    if (!running()) return;
    TerminateProcess(process_, 255);
    // TerminateProcess returns before the process has really ended; waiting lets a following
    // running() see it as finished.
    WaitForSingleObject(process_, 5000);
}

}  // namespace test
