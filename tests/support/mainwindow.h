// The in-process level: the real main dialog and Viewer in the test program itself.
//
//   test::TempDir dir;
//   test::MainWindow window(dir.path(), "[general]\r\n...");  // writes vimora.ini, creates the window
//   window.command(ID_NEXT);                // returns once the picture it asked for is shown
//   EXPECT_EQ(window.caption(), "...");
//   EXPECT_EQ(window.pixels().pixelAt(10, 10), 0xFF0000u);
//
// Start a DialogAnswerer before constructing when start-up opens a dialog (an empty exhibit
// asks for a folder).
//
// Pictures are decoded on the program's decoder thread. Creation, command(), send() and key()
// wait until it is idle and its results have been delivered (waitForDecodes), pumping messages
// while they wait and not at all when nothing is pending; commandWithoutWaiting() does not wait.
// A test that calls showCurrent and the like directly waits itself.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/exhibit_kit.h"
#include "support/files.h"
#include "support/windows.h"

struct Viewer;

namespace test {

struct MainWindowOptions {
    std::string programDirectory;           // where vimora.ini and the wallpaper bitmap live
    std::string currentDirectory;           // empty: the program directory
    std::optional<std::string> settings;    // written as vimora.ini first (bytes as given)
    std::string commandLine;                // app().commandLine, processed at start-up
    DWORD settleMs = 50;                    // messages pumped after creation
    bool waitForDecodes = true;             // then waits for the first picture (and the one ahead)
};

class MainWindow {
public:
    explicit MainWindow(const MainWindowOptions& options);
    // Shorthand: program and current directory `folder`, optional settings text.
    explicit MainWindow(const std::string& folder, const char* settings = nullptr, const char* commandLine = "");
    ~MainWindow();  // destroys the window if still there, restores the current directory
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND window() const { return window_; }  // null when creation failed
    Viewer* viewer() const;                  // currentViewer(); null after close()
    HWND statusBarWindow() const;
    const std::string& programDirectory() const { return programDirectory_; }
    std::string settingsPath() const { return joinPath(programDirectory_, "vimora.ini"); }

    // WM_COMMAND with `id`, sent (returns after the command ran and its decodes were delivered)
    // or posted (then pump).
    LRESULT command(int id);
    LRESULT commandWithoutWaiting(int id);
    void postCommand(int id);
    // Any message, sent to the main window; waits for decodes like command().
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void pump(DWORD ms = 0) { pumpMessages(ms); }
    // A key stroke through the accelerator table (hold modifiers with holdKeys); waits for decodes.
    void key(UINT virtualKey);
    // Pumps messages until no decode is pending (or `ms` passed); true when none is. Does not
    // pump at all when none is pending, nor once the window is gone.
    bool waitForDecodes(DWORD ms = 30000) const;

    std::string caption() const { return windowText(window_); }
    std::string status(int part) const { return statusText(statusBarWindow(), part); }
    RECT rect() const { return windowRect(window_); }
    RECT client() const { return clientRect(window_); }
    ClientPixels pixels(bool usePrintWindow = false) const { return captureClient(window_, usePrintWindow); }

    // Closes the window now (shut-down runs, settings saved by its rules); safe to call twice.
    void close();

private:
    void open(const MainWindowOptions& options);

    HWND window_ = nullptr;
    std::string programDirectory_;
    std::string previousDirectory_;
};

// The exhibit's paths in order, and the current entry's path ("" when there is none), read
// under the exhibit lock.
std::vector<std::string> exhibitPaths(Viewer& viewer);
std::string currentEntry(Viewer& viewer);

// The same wait for any Viewer (the current one after a call that may have replaced it).
bool waitForDecodes(Viewer& viewer, DWORD ms = 30000);

}  // namespace test
