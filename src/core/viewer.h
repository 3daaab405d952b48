// The one state record of the program. Every operation takes it first.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/setting_list.h"
#include "core/types.h"
#include "exhibit/entry.h"
#include "exhibit/find_request.h"

namespace Gdiplus { class Image; }

// A memory drawing surface: its dc lives as long as the Viewer, its bitmap is replaced as needed.
struct Surface {
    HDC fallbackDC = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP previousBitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The loaded current image; width/height/x/y are written by the placement when painting.
struct Picture {
    Gdiplus::Image* image = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};

using SetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// The settings fields (their names, types and defaults) come from the list of settings.
struct Viewer : SettingFields {
    // Windows and handles
    SetLayeredWindowAttributesProc setLayeredWindowAttributes = nullptr;
    HWND window = nullptr;
    HWND statusBar = nullptr;

    // Geometry
    Rect screenRect;
    Point dragCursor;
    Rect dragWindowRect;
    HFONT textFont = nullptr;
    HANDLE scanDoneEvent = nullptr;
    NOTIFYICONDATAA trayIcon = {};
    ULONG_PTR gdiplusToken = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t statusBarHeight = 0;

    // Paths set at initialisation
    char wallpaperBitmapPath[kPathSize] = {};
    char settingsPath[kPathSize] = {};

    // Run-time companions of the settings
    uint32_t countdownLeft = 0;
    uint32_t countdownStep = 1000;
    uint32_t zoomNow = 0;
    int32_t rotationNow = 0;

    // The desktop shell found at construction
    HWND blackboxWindow = nullptr;
    uint8_t blackboxShell = 0;

    // Run-time state
    uint8_t timerHeld = 0;
    uint8_t startupPending = 1;
    int32_t paintedIndex = 99999;
    int32_t scrollStep = 100;
    int32_t scrollX = 0, scrollY = 0;
    int32_t overflowX = 0, overflowY = 0;
    uint8_t mouseScrolling = 0;
    uint8_t scrollDrawn = 0;
    std::atomic<bool> scanRunning{false};
    std::atomic<bool> scanStop{false};
    int32_t savedLayout = LayoutCentered;
    int32_t layerInForce = LayerNormal;  // the layer the window was last put into (setLayer)
    uint8_t skinPending = 1;
    uint8_t zoomManual = 0;
    int32_t hopCounter = 0;
    uint8_t mainMenuPinned = 0;
    int32_t pinnedMenu = -1;
    int32_t pinnedSubmenu = -1;
    int32_t pinnedSubmenuParent = -1;

    // Picture, surfaces, find request and exhibit
    Picture picture;
    Surface imageSurface;
    Surface workSurface;
    FindRequest findRequest;
    uint32_t current = 0;           // guarded by exhibitLock
    char currentPath[kPathSize] = {};  // guarded by exhibitLock
    std::vector<ExhibitEntry> entries;  // guarded by exhibitLock
    std::vector<int32_t> enabledTransitions;

    // The one lock shared with the scan worker: entries, current and currentPath.
    // Held briefly; never held while waiting for the scan event.
    SRWLOCK exhibitLock = SRWLOCK_INIT;
};

// Scoped hold of the exhibit lock.
class ExhibitLock {
public:
    explicit ExhibitLock(Viewer& v) : lock_(&v.exhibitLock) { AcquireSRWLockExclusive(lock_); }
    ~ExhibitLock() { ReleaseSRWLockExclusive(lock_); }
    ExhibitLock(const ExhibitLock&) = delete;
    ExhibitLock& operator=(const ExhibitLock&) = delete;
private:
    SRWLOCK* lock_;
};

// Rectangle conversions at the Win32 edge.
inline RECT toRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline Rect fromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// Fills a newly allocated Viewer for the given main window (defaults, surfaces, GDI+, tray record...).
void constructViewer(Viewer& viewer, HWND window);

// The process-wide reference: null while there is no Viewer.
Viewer* currentViewer();
void setCurrentViewer(Viewer* viewer);

// Releases a surface: previous bitmap back, bitmap deleted, dc deleted.
void releaseSurface(Surface& surface);
