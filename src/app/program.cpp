#include "app/program.h"

#include "app/command_line.h"
#include "core/app.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "control/context_menu.h"
#include "control/dispatcher.h"
#include "control/layers.h"
#include "control/mouse.h"
#include "control/navigation.h"
#include "control/timer.h"
#include "control/window_state.h"
#include "core/hand_off.h"
#include "core/narrow_text.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup_marks.h"
#include "core/viewer.h"
#include "desktop/blackbox.h"
#include "display/decoder.h"
#include "display/monitors.h"
#include "display/window_scale.h"
#include "display/monitors.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/transition_steps.h"
#include "display/transitions.h"
#include "display/window_scale.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "image/platform_process.h"
#include "resources/ids.h"

namespace {

constexpr char kWindowClass[] = "Vimora";

void outOfMemory() {
    messageBoxById(IDS_OUT_OF_MEMORY, MB_ICONINFORMATION);
    ExitProcess(1);
}

void fillProgramDirectory() {
    Application& a = app();
    if (a.programDirectory[0]) return;
    char path[kPathSize] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    char* slash = strrchr(path, '\\');
    if (slash) *slash = '\0';
    copyPathInLimit(a.programDirectory, path);
}

// Program directory + name; left empty rather than cut into a different path.
void programFilePath(char (&out)[kPathSize], const char* name) {
    out[0] = '\0';
    char path[kPathSize];
    if (copyText(path, app().programDirectory) && appendText(path, name)) copyPathInLimit(out, path);
}

// The hand-off by atom: message 1027 carries a global atom named by the line (atom 0 for an empty
// line). The answer of the other instance, or -1 when no atom holds the line exactly: the atom
// table compares names without case, so an atom another program made for the same text in other
// case would hand over its name, not ours.
LRESULT handOverByAtom(HWND other, const char* line) {
    if (!line[0]) return SendMessageA(other, WM_VIMORA_HANDOFF, 0, 0);
    ScopedGlobalAtom atom(GlobalAddAtomA(line));
    if (!atom) return -1;
    char name[kPathSize] = {};
    const UINT n = GlobalGetAtomNameA(atom.get(), name, sizeof name);
    if (n == 0 || n >= sizeof name || strcmp(name, line) != 0) return -1;
    return SendMessageA(other, WM_VIMORA_HANDOFF, 0, static_cast<LPARAM>(atom.get()));
}

// The hand-off of a line too long for an atom: the whole line and its terminator by WM_COPYDATA.
LRESULT handOverByCopy(HWND other, const char* line) {
    COPYDATASTRUCT copy = {};
    copy.dwData = kHandOffCopyDataTag;
    copy.cbData = static_cast<DWORD>(strlen(line) + 1);
    copy.lpData = const_cast<char*>(line);
    return SendMessageA(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}


unsigned lowWord(LPARAM l) { return static_cast<unsigned>(l) & 0xFFFFu; }
unsigned highWord(LPARAM l) { return (static_cast<unsigned>(l) >> 16) & 0xFFFFu; }
// A screen coordinate packed in a word is signed: a monitor left of or above the primary one has
// negative coordinates.
int signedWord(unsigned word) { return static_cast<int16_t>(static_cast<uint16_t>(word)); }

// The window can be destroyed from inside a command still running further up the stack (Exit
// chosen while a dialog, the menu or a file operation waits). Such code goes on with its
// reference once its modal loop returns, so the shut-down record is freed only later, where no
// command can be running: before the next record is made, after the message loop, or when the
// embedding host destroys the window itself.
std::unique_ptr<Viewer> retiredViewer;

// Hand-offs taken and not yet acted on (see takeHandOff), oldest first.
std::deque<std::string> laterHandOffs;

void freeRetiredViewer() { retiredViewer.reset(); }

void destroyViewer(HWND) {
    Viewer* viewer = currentViewer();
    if (!viewer) return;
    // First: the shut-down answers messages while it waits for the decoder and the scan worker,
    // and none of them may reach a record half shut down.
    setCurrentViewer(nullptr);
    // Hand-offs still waiting were for this record; a later start runs on its own.
    laterHandOffs.clear();
    bool freeable = shutDownViewer(*viewer);
    freeRetiredViewer();
    // A scan worker that did not end within the shut-down wait still reads the record: it is
    // kept rather than freed under the worker; the process ends soon after.
    if (freeable) retiredViewer.reset(viewer);
}

// A hand-off is taken at once and acted on after the sender's message has returned: acting may
// show a box ("No .jpg files in X"), and the sender must never wait for a person. The lines wait
// here in the order they came; a posted message with this mark takes the first. One runs at a
// time: a hand-off that arrives while another is still being acted on, or while a box or dialog
// of ours is up, waits for it to end, so hand-offs never nest and their boxes never stack.
constexpr WPARAM kHandOffLater = 1;
// At most this many lines wait; a later one pushes out the oldest waiting (a burst of starts
// wants its last line, not a queue of thousands of rescans).
constexpr std::size_t kHandOffsWaiting = 64;
bool handOffActing = false;

// A box or dialog of ours is up: it disables the main window while it runs (the Disabled option
// disables it too, and then only the hand-off's own acting counts).
bool modalLoopUp(const Viewer& viewer) {
    return handOffActing || (viewer.window && !viewer.settings.disabled && !IsWindowEnabled(viewer.window));
}

// The receiving half, for either way the line came.
LRESULT takeHandOff(HWND window, const char* line) {
    Viewer* viewer = currentViewer();
    // Closing: the later start runs on its own.
    if (!viewer || scanClosed(*viewer) || !viewer->settings.singleInstance) return 0;
    // The same line again changes nothing the first did not.
    if (laterHandOffs.empty() || laterHandOffs.back() != line) {
        if (laterHandOffs.size() >= kHandOffsWaiting) laterHandOffs.pop_front();
        laterHandOffs.emplace_back(line);
    }
    PostMessageA(window, WM_VIMORA_HANDOFF, kHandOffLater, 0);
    return 65536;
}

// Acts on the first waiting hand-off, unless one is being acted on or a box is up (then the
// reminder comes again when that ends).
void actOnHandOff(HWND window) {
    Viewer* viewer = currentViewer();
    if (laterHandOffs.empty() || !viewer || modalLoopUp(*viewer)) return;
    const std::string line = std::move(laterHandOffs.front());
    laterHandOffs.pop_front();
    if (!scanClosed(*viewer)) {
        handOffActing = true;
        receiveHandOff(*viewer, line.c_str());
        handOffActing = false;
    }
    if (!laterHandOffs.empty() && IsWindow(window)) PostMessageA(window, WM_VIMORA_HANDOFF, kHandOffLater, 0);
}

// A box or dialog has ended (its owner is enabled again): a hand-off that waited for it goes on.
void onMainWindowEnabled() {
    if (!laterHandOffs.empty() && app().hiddenWindow)
        PostMessageA(app().hiddenWindow, WM_VIMORA_HANDOFF, kHandOffLater, 0);
}

// A command or close sent by another thread or process while the window thread waits for the
// scan job would run inside that wait, before the command that started the scan has finished:
// it is posted again, to run afterwards in its turn.
bool deferredPastScanWait(const Viewer& viewer, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!scanWaiting(viewer) || !InSendMessage()) return false;
    PostMessageA(window, message, wParam, lParam);
    return true;
}

INT_PTR onSysCommand(Viewer* viewer, WPARAM wParam) {
    switch (wParam) {
    case SC_SCREENSAVE:
        return TRUE;  // no screen saver while the viewer is active
    case SC_MINIMIZE:
        if (viewer) pauseTimer(*viewer);
        return FALSE;
    case SC_RESTORE:
        if (viewer) resumeTimer(*viewer);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace


bool forwardToRunningInstance() {
    HWND other = FindWindowA(kWindowClass, nullptr);
    if (!other) return false;
    const char* line = app().commandLine;
    // A line is never handed over cut: what no atom holds whole goes by copy.
    LRESULT answer = handOffFitsAtom(line) ? handOverByAtom(other, line) : -1;
    if (answer == -1) answer = handOverByCopy(other, line);
    if (answer == 0) return false;
    HWND popup = GetLastActivePopup(other);
    if (!popup) popup = other;
    SetForegroundWindow(popup);
    if (IsIconic(popup) || !IsWindowVisible(popup)) SendMessageA(popup, WM_SYSCOMMAND, SC_RESTORE, 0);
    return true;
}

LRESULT CALLBACK hiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VIMORA_HANDOFF) {
        if (wParam == kHandOffLater && !InSendMessage()) {
            // Our own posted reminder of a hand-off taken earlier.
            actOnHandOff(window);
            return 0;
        }
        // An atom's name holds 255 characters, up to 3 bytes each in UTF-8.
        char text[kPathSize];
        ZeroMemory(text, sizeof text);
        ATOM atom = static_cast<ATOM>(lParam & 0xFFFF);
        if (atom) GlobalGetAtomNameA(atom, text, sizeof text);
        text[sizeof text - 1] = '\0';
        return takeHandOff(window, text);
    }
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!copy) return 0;
        // Checked and copied before use: the sender's memory is only lent for this message.
        char line[kCommandLineSize];
        if (!takeHandOffPayload(copy->dwData, copy->lpData, copy->cbData, activeNarrowEncoding(), line)) return 0;
        return takeHandOff(window, line);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK mainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer* viewer = currentViewer();
    if (message == WM_INITDIALOG) {
        freeRetiredViewer();
        app().mainWindow = window;
        startupMark("dialog_created");
        layOutDpiChangesOurselves(window);
        Viewer* created = new Viewer;
        constructViewer(*created, window);
        startupMark("viewer_constructed");
        setCurrentViewer(created);
        initialiseViewer(*created);
        startupMark("viewer_initialised");
        return TRUE;
    }
    if (!viewer || viewer->window != window) {
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            return TRUE;
        }
        return FALSE;
    }
    Viewer& v = *viewer;
    switch (message) {
    case WM_MOVE:
        onWindowMoved(v);
        onMonitorColourMaybeChanged(v, false);
        return TRUE;
    case WM_DISPLAYCHANGE:
        onMonitorColourMaybeChanged(v, true);
        return FALSE;
    case WM_SIZE:
        onWindowSized(v, wParam, static_cast<int>(lowWord(lParam)), static_cast<int>(highWord(lParam)));
        return TRUE;
    case WM_DPICHANGED:
        onDpiChanged(v, HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    case WM_SETTEXT:
        // The caption is set by the default handling after this; the tray icon's tip follows it.
        followCaptionInTray(v, reinterpret_cast<const char*>(lParam));
        return FALSE;
    case WM_PAINT:
        startupMark("first_paint");
        paintWindow(v);
        if (!pictureEmpty(v.picture)) startupMark("picture_painted");
        return TRUE;
    case WM_CLOSE:
        if (deferredPastScanWait(v, window, message, wParam, lParam)) return TRUE;
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        destroyViewer(window);
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) destroyViewer(window);
        return TRUE;
    case WM_CONTEXTMENU:
        // From the keyboard (Shift+F10) there is no point: the menu opens where the menu key opens it.
        if (static_cast<DWORD>(lParam) == 0xFFFFFFFFu)
            menuCommand(v);
        else
            showContextMenu(v, signedWord(lowWord(lParam)), signedWord(highWord(lParam)), 0);
        return TRUE;
    case WM_COMMAND:
        if (deferredPastScanWait(v, window, message, wParam, lParam)) return TRUE;
        dispatchCommand(v, static_cast<int>(LOWORD(wParam)));
        return TRUE;
    case WM_SYSCOMMAND:
        return onSysCommand(&v, wParam);
    case WM_TIMER:
        if (wParam == TIMER_FRAME)
            onFrameTick(v);
        else if (!onDecodeTimer(v, wParam))
            onSlideTick(v, wParam);
        return TRUE;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject((v.settings.overlap || v.settings.collage) ? NULL_BRUSH : BLACK_BRUSH));
    case WM_MOUSEMOVE:
        onMouseMove(v);
        return TRUE;
    case WM_LBUTTONDOWN:
        onMouseDown(v);
        return TRUE;
    case WM_LBUTTONUP:
        onMouseUp(v);
        return TRUE;
    case WM_MOUSEWHEEL:
        onMouseWheel(v, GET_WHEEL_DELTA_WPARAM(wParam));
        return TRUE;
    case WM_ENABLE:
        if (wParam) onMainWindowEnabled();
        return FALSE;
    case WM_ENTERSIZEMOVE:
        pauseTimer(v);
        return TRUE;
    case WM_EXITSIZEMOVE:
        resumeTimer(v);
        return TRUE;
    case WM_DROPFILES:
        carryOut(v, dropFiles(v, reinterpret_cast<HDROP>(wParam)));
        return TRUE;
    case WM_HOTKEY:
        onHotKey(v, static_cast<int>(wParam));
        return TRUE;
    case WM_VIMORA_TRAY:
        onTrayNotify(v, lParam);
        return TRUE;
    case WM_VIMORA_SCANCOUNT:
        onScanCountMessage(v, wParam, lParam);
        return TRUE;
    case WM_VIMORA_SCANDONE:
        if (int command = onScanDone(v, wParam, lParam)) dispatchCommand(v, command);
        return TRUE;
    case WM_VIMORA_DECODED:
        onPictureDecoded(v);
        return TRUE;
    case WM_VIMORA_DECODING:
        // Whoever drives the window from outside can wait for the picture it asked for.
        SetWindowLongPtrA(window, DWLP_MSGRESULT, decodePending(v) ? 1 : 0);
        return TRUE;
    case WM_VIMORA_REOPENMENU:
        showContextMenu(v, signedWord(LOWORD(wParam)), signedWord(HIWORD(wParam)) - REOPENMENU_Y_BIAS,
                        static_cast<int>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void constructViewer(Viewer& viewer, HWND window) {
    // 1. The defaults are the record's member initialisers; only the window comes from outside.
    viewer.window = window;

    // 2. Memory surfaces, each with its own screen-compatible context and no bitmap yet.
    viewer.picture = Picture{};
    viewer.imageSurface = Surface{};
    viewer.imageSurface.makeDC();
    viewer.workSurface = Surface{};
    viewer.workSurface.makeDC();
    viewer.findRequest = FindRequest{};
    {
        ExhibitLock ex(viewer);
        ex->clear();
    }
    viewer.enabledTransitions.clear();

    // 3. The imaging library, and the thread that decodes pictures with it.
    viewer.gdiplusToken.start();
    startDecoding(viewer);

    // 4. The class icon.
    HICON icon = LoadIconA(app().instance, MAKEINTRESOURCEA(IDI_VIMORA));
    if (window && icon) SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));

    // 5. The notification-area record, not shown yet.
    makeTrayRecord(viewer, window, icon);

    // 6. Dropped files.
    if (window) DragAcceptFiles(window, TRUE);

    // 7. One generator for every random choice.
    seedRandom(GetTickCount());

    // 8. Translucency is optional on older systems.
    HMODULE user32 = GetModuleHandleA("user32");
    viewer.setLayeredWindowAttributes =
        user32 ? reinterpret_cast<SetLayeredWindowAttributesProc>(
                     reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")))
               : nullptr;

    // 9. A running Blackbox shell.
    viewer.blackboxWindow = FindWindowA("BlackboxClass", "Blackbox");
    viewer.blackboxShell = viewer.blackboxWindow ? 1 : 0;

    // 10. The font of the fullscreen file name and the lengths that follow the window's DPI; the
    // window tells its DPI again once it is placed (initialiseViewer) and whenever it changes.
    followWindowDpi(viewer, windowDpi(window));
}

HWND createMainWindow(HINSTANCE instance) {
    Application& a = app();
    a.instance = instance;
    if (!a.resourceModule) a.resourceModule = instance;
    fillProgramDirectory();
    // Every name the program registers is registered here, before any window or dialog runs:
    // left to the first layout, the skin message's registration was seen to upset the first
    // Browse for Folder dialog of a run under Wine.
    skinRequestMessage();

    WNDCLASSA wc = {};
    wc.lpfnWndProc = hiddenWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VIMORA));
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);  // already registered on a second call in the same process

    a.hiddenWindow = CreateWindowExA(0, kWindowClass, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    a.mainWindow = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), a.hiddenWindow, mainDialogProc, 0);
    return a.mainWindow;
}

void destroyMainWindow() {
    Application& a = app();
    if (a.mainWindow && IsWindow(a.mainWindow)) DestroyWindow(a.mainWindow);
    a.mainWindow = nullptr;
    if (a.hiddenWindow && IsWindow(a.hiddenWindow)) DestroyWindow(a.hiddenWindow);
    a.hiddenWindow = nullptr;
    freeRetiredViewer();
}

int runMessageLoop() {
    Application& a = app();
    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return 0;
        if (a.mainWindow && a.accelerators && TranslateAcceleratorA(a.mainWindow, a.accelerators, &msg)) continue;
        if (a.mainWindow && IsDialogMessageA(a.mainWindow, &msg)) continue;
        DispatchMessageA(&msg);
    }
}

void keepCommandLine(const char* line, char (&out)[kCommandLineSize]) {
    if (!line) line = "";
    if (copyText(out, line)) return;
    // Too long: find where the first token that does not end inside the copy starts. An option
    // runs to the next space; anything else is the rest of the line.
    const size_t limit = kCommandLineSize - 1;
    size_t keep = 0;
    size_t at = 0;
    for (;;) {
        while (line[at] == ' ') ++at;
        if (!line[at] || at >= limit) break;
        if (line[at] != '-') break;
        const char* space = strchr(line + at, ' ');
        if (!space) break;
        size_t end = static_cast<size_t>(space - line);
        if (end > limit) break;
        keep = end;
        at = end + 1;
    }
    out[keep] = '\0';
}

int runVimora(HINSTANCE instance, const char* commandLine) {
    startupMark("entry");
    std::set_new_handler(outOfMemory);
    Application& a = app();
    a.instance = instance;
    keepCommandLine(commandLine, a.commandLine);
    if (forwardToRunningInstance()) return 0;
    if (!a.resourceModule) a.resourceModule = instance;
    startupMark("no_running_instance");
    // The picture named on the line is decoded while the window, the settings and the status bar
    // are made; the first show takes it.
    beginEarlyDecode(a.commandLine);
    if (!createMainWindow(instance)) return 0;
    startupMark("main_window_created");
    a.accelerators = LoadAcceleratorsA(a.resourceModule, MAKEINTRESOURCEA(IDA_ACCEL));
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&icc)) {
        messageBoxById(IDS_COMMCTRL_NEEDED, MB_ICONINFORMATION);
        return 0;
    }
    startupMark("message_loop");
    int exitCode = runMessageLoop();
    freeRetiredViewer();
    writeStartupMarks();
    return exitCode;
}

void initialiseViewer(Viewer& viewer) {
    ZeroMemory(viewer.settings.version, sizeof viewer.settings.version);
    viewer.settings.folder[0] = '\0';
    char directory[kPathSize] = {};
    DWORD n = GetCurrentDirectoryA(sizeof directory, directory);
    if (n > 0 && n < sizeof directory) copyPathInLimit(viewer.settings.folder, directory);
    viewer.settings.archive[0] = '\0';
    programFilePath(viewer.settingsPath, "\\vimora.ini");

    // The rectangle at start is what a settings file without one leaves in force.
    placeDefaultWindow(viewer);
    RECT r = {};
    GetWindowRect(viewer.window, &r);
    viewer.settings.windowRect = fromRECT(r);
    for (Rect& preset : viewer.settings.presets) preset = viewer.settings.windowRect;

    followWindowDpi(viewer, windowDpi(viewer.window));
    programFilePath(viewer.wallpaperBitmapPath, "\\Vimora Wallpaper.bmp");
    {
        ExhibitLock ex(viewer);
        ex->setCurrentPath("");
    }
    viewer.enabledTransitions.clear();
    for (int kind = 0; kind < kTransitionKinds; ++kind) viewer.enabledTransitions.push_back(kind);

    startupMark("paths_set");
    loadSettings(viewer);
    convertOldLayer(viewer);
    startupMark("settings_loaded");

    if (app().commandLine[0]) {
        char line[kCommandLineSize];
        copyText(line, app().commandLine);
        processCommandLine(viewer, line);
        // Closed while a dialog of the command line was open (Browse): nothing more starts.
        if (scanClosed(viewer)) return;
        startupMark("command_line_done");
    }

    applyWindowOptions(viewer);
    startupMark("window_options_applied");
    if (viewer.settings.layer != LayerWallpaper) ShowWindow(viewer.window, SW_SHOWNORMAL);
    startupMark("window_shown");
}

bool shutDownViewer(Viewer& viewer) {
    // A decode in progress ends first; pictures decoded or held ahead go with the decoder.
    const bool decoderStopped = stopDecoding(viewer);
    // The platform decoders' worker goes too (a job it still runs is abandoned).
    stopPlatformWorker();
    // No scan starts from here on, and the worker is joined before anything it reads goes.
    const bool workerEnded = closeScan(viewer);
    endPlayback(viewer);

    // The decoded image belongs to the imaging library: let it go before the library does. A
    // decoder thread still inside it keeps it up.
    releasePicture(viewer.picture);
    if (decoderStopped)
        viewer.gdiplusToken.end();
    else
        viewer.gdiplusToken.abandon();

    if (trayIconShown(viewer)) Shell_NotifyIconA(NIM_DELETE, &windowStateOf(viewer).trayIconData);

    if (viewer.settings.savesettings) {
        copyText(viewer.settings.version, app().productVersion);
        if (viewer.settings.layer == LayerFullscreen) viewer.settings.layout = windowStateOf(viewer).savedLayout;
        if (viewer.settings.markexit) viewer.settings.bookmark = static_cast<int32_t>(ExhibitLock(viewer)->current);
        // A maximised window keeps the rectangle it is restored to, not the screen it covers.
        viewer.settings.windowRect = restoredWindowRect(viewer);
        reportSettingsSave(viewer, saveSettings(viewer));
    } else if (viewer.settings.markexit && strcmp(viewer.settings.version, app().productVersion) == 0) {
        // Only the bookmark is written, and only into a file of this same version.
        uint32_t current = ExhibitLock(viewer)->current;
        loadSettings(viewer);
        viewer.settings.bookmark = static_cast<int32_t>(current);
        reportSettingsSave(viewer, saveSettings(viewer));
    }

    PostQuitMessage(0);

    viewer.enabledTransitions.clear();
    viewer.enabledTransitions.shrink_to_fit();
    {
        ExhibitLock ex(viewer);
        ex->clear();
    }
    viewer.workSurface.release();
    viewer.imageSurface.release();
    viewer.textFont.reset();
    return workerEnded;
}
