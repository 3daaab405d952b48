// The one state record of the program. Every operation takes it first.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/holders.h"
#include "core/setting_list.h"
#include "core/types.h"
#include "exhibit/exhibit.h"
#include "exhibit/find_request.h"
#include "exhibit/scan_job.h"

#include "display/geometry.h"
#include "display/picture.h"
#include "display/surface.h"

// The frame clock's state: the plan on the screen and the old picture kept for the next transition.
// Held here, defined and handled by the display module (display/transitions.h).
struct FrameClock;
struct FrameClockDeleter {
    void operator()(FrameClock* clock) const;
};

using SetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// The show waiting for its picture, the decoder thread and the picture held ahead (navigation.cpp).
struct ShowState;
struct ShowStateDelete {
    void operator()(ShowState* state) const;
};

// The window's own state: the layer in force, the tray record, a drag... Defined and kept by control
// (control/window_state.h); the record only carries it for the window's handlers.
struct WindowState;
struct WindowStateDelete {
    void operator()(WindowState* state) const;
};

struct Viewer {
    // Every setting (its name, type and default come from the list of settings): what the settings
    // file, the command line and the menu marks read and write.
    SettingFields settings;

    // Windows and handles
    SetLayeredWindowAttributesProc setLayeredWindowAttributes = nullptr;
    HWND window = nullptr;
    HWND statusBarWindow = nullptr;

    // The fullscreen name's font
    ScopedFont textFont;
    // The imaging library's session. Declared before `picture` so that, should the record go without
    // shutDownViewer, the decoded image is destroyed before the library it belongs to shuts down.
    GdiplusSession gdiplusToken;
    int32_t statusBarHeight = 0;
    // The window's DPI, which every length but the picture's follows (display/window_scale.h), and
    // the status bar's font made for it.
    uint32_t dpi = 96;
    ScopedFont statusFont;

    // Paths set at initialisation
    char wallpaperBitmapPath[kPathSize] = {};
    char settingsPath[kPathSize] = {};

    // Run-time companions of the settings
    uint32_t countdownLeft = 0;
    uint32_t zoomNow = 0;
    int32_t rotationNow = 0;

    // The desktop shell found at construction
    HWND blackboxWindow = nullptr;
    uint8_t blackboxShell = 0;

    // The window's own state (control/window_state.h), made with its first use.
    std::unique_ptr<WindowState, WindowStateDelete> windowState;

    // Run-time state
    uint32_t timerHeld = 0;  // the ModalGuards in force (control/dialogs.h)
    uint8_t startupPending = 1;
    int32_t paintedIndex = 99999;
    int32_t scrollX = 0, scrollY = 0;
    int32_t overflowX = 0, overflowY = 0;
    uint8_t mouseScrolling = 0;
    uint8_t scrollDrawn = 0;
    std::atomic<bool> scanRunning{false};
    std::atomic<bool> scanStop{false};
    uint8_t skinPending = 1;
    uint8_t zoomManual = 0;
    int32_t hopCounter = 0;
    uint8_t mainMenuPinned = 0;
    uint8_t settingsSaveReported = 0;  // a failed save was said in a box: once a run
    int32_t pinnedMenu = -1;
    int32_t pinnedSubmenu = -1;
    int32_t pinnedSubmenuParent = -1;

    // Picture, surfaces, find request and exhibit
    Picture picture;
    // Pictures being decoded or held ahead are part of it: it goes before the imaging session.
    std::unique_ptr<ShowState, ShowStateDelete> showState;
    uint64_t decodeAheadBudget = 0;  // bytes of pixels a picture ahead may take; set when decoding starts
    Surface imageSurface;
    Surface workSurface;
    FindRequest findRequest;
    std::vector<int32_t> enabledTransitions;
    std::unique_ptr<FrameClock, FrameClockDeleter> frameClock;  // made when first needed

    // The files, their order and the current one, behind the lock shared with the scan worker
    // (exhibit/exhibit.h). Held briefly; never while waiting for the scan event.
    Exhibit exhibit;

    // Last, so that it goes first: its worker is joined while everything it reads still exists.
    ScanJob scanJob;
};

// Scoped hold of the exhibit lock: the exhibit's state through -> and *.
class ExhibitLock : public Exhibit::Hold {
public:
    explicit ExhibitLock(Viewer& v) : Exhibit::Hold(v.exhibit) {}
};

// Rectangle conversions at the Win32 edge.
inline RECT toRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline Rect fromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The process-wide reference: null while there is no Viewer.
Viewer* currentViewer();
void setCurrentViewer(Viewer* viewer);
