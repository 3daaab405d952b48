// The one state record of the program. Every operation takes it first.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/holders.h"
#include "core/types.h"
#include "exhibit/entry.h"
#include "exhibit/find_request.h"

enum Layer : int32_t { LayerNormal = 0, LayerFullscreen = 1, LayerWallpaper = 2 };
enum SortOrder : int32_t { SortForward = 0, SortReverse = 1, SortRandom = 2 };
enum SortKey : int32_t { SortByName = 0, SortByCreated = 1, SortByModified = 2, SortByAccessed = 3 };
enum LoopMode : int32_t { LoopLoop = 0, LoopPause = 1, LoopExit = 2 };
enum Layout : int32_t {
    LayoutCentered = 0, LayoutTopLeft = 1, LayoutTopRight = 2,
    LayoutBottomLeft = 3, LayoutBottomRight = 4, LayoutRoaming = 5
};
enum WallpaperStyle : int32_t { WallpaperCenter = 1, WallpaperTile = 2, WallpaperStretch = 3 };

// A memory drawing surface: its own memory dc with at most one bitmap selected in. The dc's own
// first bitmap goes back in before a bitmap is deleted, and the dc goes last. Move-only.
class Surface {
public:
    Surface() = default;
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // A memory dc compatible with `reference` (null: the screen) unless there is one. False when
    // there is none afterwards.
    bool makeDC(HDC reference = nullptr);
    // Selects `bitmap` (w x h) in, after the previous bitmap is gone. Nothing without a dc or a bitmap.
    void adopt(ScopedBitmap bitmap, int32_t w, int32_t h);
    // The bitmap goes; the dc stays.
    void dropBitmap();
    // The bitmap goes, then the dc.
    void release();

private:
    // Members go in reverse order: the selection is undone, then the bitmap deleted, then the dc.
    ScopedMemoryDC dc_;
    ScopedBitmap bitmap_;
    SelectObjectScope selected_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// The loaded current image; width/height/x/y are written by the placement when painting. Move-only:
// the image belongs to it alone.
struct Picture {
    std::unique_ptr<Gdiplus::Image> image;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The frame clock's state: the plan on the screen and the old picture kept for the next transition.
// Held here, defined and handled by the display module (display/transitions.h).
struct FrameClock;
struct FrameClockDeleter {
    void operator()(FrameClock* clock) const;
};

using SetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

struct Viewer {
    // Windows and handles
    SetLayeredWindowAttributesProc setLayeredWindowAttributes = nullptr;
    HWND window = nullptr;
    HWND statusBar = nullptr;

    // Geometry
    Rect windowRect;
    Rect presets[5];
    Rect screenRect;
    Point dragCursor;
    Rect dragWindowRect;
    ScopedFont textFont;
    HANDLE scanDoneEvent = nullptr;
    NOTIFYICONDATAA trayIcon = {};
    // The imaging library's session. Declared before `picture` so that, should the record go without
    // shutDownViewer, the decoded image is destroyed before the library it belongs to shuts down.
    GdiplusSession gdiplusToken;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t statusBarHeight = 0;

    // Persisted strings
    char version[5] = {};
    char folder[kPathSize] = {};
    char wallpaperBitmapPath[kPathSize] = {};
    char settingsPath[kPathSize] = {};
    char archive[kPathSize] = {};

    // Slideshow, folder, formats and image settings with their run-time companions
    uint8_t slide = 1;
    uint32_t timer = 5000;
    uint32_t countdownLeft = 0;
    uint32_t countdownStep = 1000;
    uint8_t countdown = 1;
    int32_t sort = SortForward;
    int32_t sortby = SortByName;
    int32_t hop = 0;
    int32_t layer = LayerNormal;
    uint8_t ontop = 0;
    int32_t loop = LoopLoop;
    uint8_t loopshuffle = 0;
    uint8_t autoscroll = 1;
    uint8_t subfolders = 1;
    uint8_t hidden = 1;
    uint8_t peek = 1;
    uint8_t peekrewind = 0;
    int32_t bookmark = 0;
    uint8_t markexit = 0;
    uint8_t bmp = 1, emf = 0, gif = 1, ico = 0, jpg = 1, png = 0, tif = 0;
    uint8_t wrap = 1;
    uint8_t crop = 0;
    uint8_t squeeze = 1;
    uint8_t shrink = 1;
    uint8_t stretch = 0;
    uint32_t zoomNow = 0;
    int32_t zoom = 0;
    uint32_t zoomstep = 10;
    int32_t rotationNow = 0;
    int32_t rotation = 0;
    uint8_t rotateaspect = 1;
    int32_t layout = LayoutCentered;
    uint8_t collage = 0;
    int32_t collagesize = 250;
    uint8_t collagewipe = 0;
    uint8_t transitions = 1;
    uint8_t overlap = 1;
    uint8_t blend = 0;
    int32_t opacity = 127;

    // Window options
    uint8_t title = 1;
    uint8_t fullname = 0;
    uint8_t statusbar = 1;
    uint8_t trayicon = 0;
    uint8_t decorate = 0;
    uint8_t autocenter = 1;
    uint8_t roamwindow = 0;
    uint8_t draggable = 1;
    uint8_t showhide = 1;
    uint8_t disabled = 0;
    uint8_t fullscreenname = 1;
    uint8_t fullscreencursor = 1;
    int32_t fullscreenlayout = LayoutCentered;

    // Shell options
    uint8_t archivelog = 1;
    uint8_t archiving = 0;
    uint8_t confirmdelete = 1;
    uint8_t trimMemory = 1;
    uint8_t singleInstance = 0;
    char fileManager[kPathSize] = {};

    // Desktop shell and remaining settings
    HWND blackboxWindow = nullptr;
    uint8_t blackboxShell = 0;
    int32_t wallpaperStyle = WallpaperCenter;
    int32_t bbCaptionAdjust = 6;
    int32_t bbWindowAdjust = 2;
    uint8_t bbWallpaper = 1;
    uint8_t savesettings = 1;
    uint8_t menuAtCursor = 1;

    // Run-time state
    uint8_t showErrors = 0;
    uint8_t logErrors = 1;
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
    std::unique_ptr<FrameClock, FrameClockDeleter> frameClock;  // made when first needed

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
