/*
 * Runs the program's real main window inside the test process. Opening it prepares the settings
 * file, the current directory and the process-wide Application record before the window is
 * created, then pumps messages until start-up settles. Input is sent straight to the window, and
 * most calls then wait for the decoder, so a test sees the finished picture. Closing destroys the
 * window and drains the queue; the destructor also restores the directory.
 */
#include "support/mainwindow.h"

#include <commctrl.h>

#include "control/navigation.h"
#include "app/program.h"
#include "core/viewer.h"
#include "resources/ids.h"

namespace test {

MainWindow::MainWindow(const MainWindowOptions& options) { open(options); }

// Null `settings` leaves an existing vimora.ini untouched, while "" overwrites it with an empty
// one.
MainWindow::MainWindow(const std::string& folder, const char* settings, const char* commandLine) {
    MainWindowOptions options;
    options.programDirectory = folder;
    if (settings) options.settings = std::string(settings);
    options.commandLine = commandLine ? commandLine : "";
    open(options);
}

void MainWindow::open(const MainWindowOptions& options) {
    programDirectory_ = options.programDirectory;
    if (!programDirectory_.empty() && programDirectory_.back() == '\\') programDirectory_.pop_back();
    // Has to be read before SetCurrentDirectoryA below, because the destructor returns to it.
    previousDirectory_ = currentDirectory();
    if (options.settings) writeText(settingsPath(), *options.settings);
    std::string cwd = options.currentDirectory.empty() ? programDirectory_ : options.currentDirectory;
    SetCurrentDirectoryA(cwd.c_str());

    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    Application& a = app();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    copyText(a.programDirectory, programDirectory_.c_str());
    copyText(a.commandLine, options.commandLine.c_str());
    a.resourceModule = instance;
    // The table stays in app() after this window is gone, so later windows reuse it.
    if (!a.accelerators) a.accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDA_ACCEL));
    resetQuit();
    window_ = createMainWindow(instance);
    pumpMessages(options.settleMs);
    // The wait returns at once when nothing is pending, so messages that may start a decode are
    // pumped first.
    if (options.waitForDecodes) waitForDecodes();
}

MainWindow::~MainWindow() {
    close();
    Application& a = app();
    a.programDirectory[0] = '\0';
    a.commandLine[0] = '\0';
    if (!previousDirectory_.empty()) SetCurrentDirectoryA(previousDirectory_.c_str());
}

Viewer* MainWindow::viewer() const { return currentViewer(); }

HWND MainWindow::statusBarWindow() const {
    // The viewer's own handle wins; otherwise the window's direct children are searched by class.
    if (Viewer* v = currentViewer())
        if (v->statusBarWindow) return v->statusBarWindow;
    return window_ ? FindWindowExA(window_, nullptr, STATUSCLASSNAMEA, nullptr) : nullptr;
}

LRESULT MainWindow::command(int id) {
    LRESULT result = SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    waitForDecodes();
    return result;
}

LRESULT MainWindow::commandWithoutWaiting(int id) { return SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void MainWindow::postCommand(int id) { PostMessageA(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

LRESULT MainWindow::send(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = SendMessageA(window_, message, wParam, lParam);
    waitForDecodes();
    return result;
}

void MainWindow::key(UINT virtualKey) {
    pressKey(window_, virtualKey);
    waitForDecodes();
}

bool MainWindow::waitForDecodes(DWORD ms) const {
    if (!window_) return true;
    Viewer* v = currentViewer();
    // The test:: prefix is needed because the member hides the free function of the same name.
    return !v || test::waitForDecodes(*v, ms);
}

void MainWindow::close() {
    if (!window_) return;
    destroyMainWindow();
    // Makes a second close(), such as the destructor's, do nothing.
    window_ = nullptr;
    // The quit message that shut-down posts ends up here rather than in a later test.
    pumpMessages(0);
}

std::vector<std::string> exhibitPaths(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return orderPaths(*ex);
}

// A viewer that is no longer current counts as idle, and the address test comes first so that
// decodePending is not called on it.
bool waitForDecodes(Viewer& viewer, DWORD ms) {
    // The record may be shut down by what the pumped messages do (an Exit): look it up each time.
    auto idle = [&viewer] { return currentViewer() != &viewer || !decodePending(viewer); };
    if (idle()) return true;
    return pumpUntil(idle, ms);
}

std::string currentEntry(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return pathAt(*ex, ex->current);
}

}  // namespace test
