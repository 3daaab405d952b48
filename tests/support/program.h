// The whole-program level: a copy of Vimora.exe in a temp folder (its settings live beside it),
// started with a command line and driven by posting commands to its main window.
//
//   test::TempDir dir;
//   test::Program vimora(dir.path());                  // copies Vimora.exe (and Vimora.txt)
//   test::writeText(dir.path("vimora.ini"), "...");
//   ASSERT_TRUE(vimora.start("/x C:\\pics"));            // waits for its main window
//   vimora.postCommand(ID_EXIT);
//   EXPECT_EQ(vimora.waitExit(), 0);                     // killed (and a failure) on timeout
//   EXPECT_EQ(test::readText(dir.path("vimora.ini")), "...");
#pragma once
#include <windows.h>

#include <string>

namespace test {

// Path of the program under test (environment VIMORA_EXE, a Windows or Unix path).
std::string programUnderTest();

class Program {
public:
    // Copies the program into `folder` (with Vimora.txt when it is beside the original).
    explicit Program(const std::string& folder);
    ~Program();  // kills a process still running (and fails the test, see waitExit)
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const std::string& exePath() const { return exe_; }
    bool copied() const { return copied_; }

    // Starts "exe arguments" with `workingDirectory` (empty: the program's folder) and, when
    // waitForWindow, waits up to `ms` for its main window and its first picture (waitForDecodes).
    // False when it did not start or no window came.
    bool start(const std::string& arguments = "", bool waitForWindow = true, DWORD ms = 10000,
               const std::string& workingDirectory = "");
    // Starts it and waits for it to end by itself (a hand-off to a running instance exits at once).
    // Returns the exit code, or -1 when it did not start or did not end within `ms` (killed).
    int runToExit(const std::string& arguments, DWORD ms = 10000, const std::string& workingDirectory = "");

    DWORD processId() const { return processId_; }
    HANDLE process() const { return process_; }
    bool running() const;
    // The hidden owner window of class "Vimora" and the main dialog it owns (found again on
    // each call while null).
    HWND hiddenWindow();
    HWND mainWindow();
    bool waitForMainWindow(DWORD ms = 10000);
    // Waits until the program's decoder is idle and its pictures delivered (it answers
    // WM_VIMORA_DECODING); false when it still decodes after `ms` or does not answer.
    bool waitForDecodes(DWORD ms = 30000);

    bool postCommand(int id);
    // Sends WM_COMMAND and waits at most `ms` for it to be handled, then for its decodes.
    bool sendCommand(int id, DWORD ms = 5000);
    bool post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Asks the main window to close (WM_CLOSE).
    bool close();

    // Waits for the process to end; returns its exit code. On timeout the process is killed,
    // a test failure is recorded, and -1 is returned.
    int waitExit(DWORD ms = 10000);
    void kill();

private:
    std::string folder_;
    std::string exe_;
    bool copied_ = false;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    HWND hidden_ = nullptr;
    HWND main_ = nullptr;
};

}  // namespace test
