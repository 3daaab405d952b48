// The one state record of the program. Every operation takes it first.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/holders.h"
#include "core/setting_list.h"
#include "core/types.h"
#include "display/picture_stamp.h"
#include "exhibit/entry.h"
#include "exhibit/find_request.h"
#include "exhibit/scan_job.h"

#include "display/exif.h"
#include "display/file_copy.h"
#include "display/geometry.h"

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

// The picture reduced by our own filter for one drawn size and turn, kept so that a repaint, a
// transition or a scroll step at that size draws it again without reducing a second time.
struct ReducedPicture {
    Size size;                  // its pixels' extent: the drawn size
    OrientationTransform view;  // the picture's view it was made for
    bool opaque = true;         // every alpha is 255: drawn as a plain copy
    std::unique_ptr<uint8_t[]> pixels;        // 32-bpp premultiplied rows, top row first
    std::unique_ptr<Gdiplus::Bitmap> bitmap;  // PARGB over `pixels` (declared after it: goes first)
};

// The loaded current image; width/height/x/y are written by the placement when painting. Move-only:
// the image belongs to it alone.
struct Picture {
    std::unique_ptr<Gdiplus::Image> image;
    // The file's bytes the image is decoded from, alive as long as the image.
    ComPtr<FileCopy> source;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The file the image was decoded from, and its stamp then (display/picture_stamp.h); empty
    // again whenever the image goes.
    char decodedPath[kPathSize] = {};
    FileStamp decodedStamp;
    // The orientation the file records (EXIF tag 274: 1..8, 0 for none), read at load.
    int32_t orientation = 0;
    // The step from the image as the file stores it to the picture on show: upright by `orientation`
    // (when the setting asks for it), then the user's quarter turns. Natural size, drawing and saving
    // all see the picture through it.
    OrientationTransform view;
    // The part of `view` already carried out on the decoded image itself (RotateFlip is costly on a
    // large image, so it happens only where the platform draws the picture at or above half its
    // size); the rest is applied to the reduced pixels. Changed by drawing, hence mutable.
    mutable OrientationTransform applied;
    // The one reduced copy, or none; dropped on load, release and rotation.
    mutable std::unique_ptr<ReducedPicture> reduced;
};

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

// The settings fields (their names, types and defaults) come from the list of settings.
struct Viewer : SettingFields {
    // Windows and handles
    SetLayeredWindowAttributesProc setLayeredWindowAttributes = nullptr;
    HWND window = nullptr;
    HWND statusBarWindow = nullptr;

    // Geometry
    Rect screenRect;
    Point dragCursor;
    Rect dragWindowRect;
    ScopedFont textFont;
    HANDLE scanDoneEvent = nullptr;
    NOTIFYICONDATAA trayIconData = {};
    // The imaging library's session. Declared before `picture` so that, should the record go without
    // shutDownViewer, the decoded image is destroyed before the library it belongs to shuts down.
    GdiplusSession gdiplusToken;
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
    uint8_t wrapOwed = 0;  // a wrap left undone while the window was maximised, done when it is restored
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
    // Pictures being decoded or held ahead are part of it: it goes before the imaging session.
    std::unique_ptr<ShowState, ShowStateDelete> showState;
    uint8_t decodeAhead = 1;  // run-time only: decode the next picture while this one shows
    uint64_t decodeAheadBudget = 0;  // bytes of pixels a picture ahead may take; set when decoding starts
    Surface imageSurface;
    Surface workSurface;
    FindRequest findRequest;
    uint32_t current = 0;           // guarded by exhibitLock
    char currentPath[kPathSize] = {};  // guarded by exhibitLock
    std::vector<ExhibitEntry> entries;  // guarded by exhibitLock
    // Counts every change of `entries` but their access times, so a picture decoded ahead for
    // one of them is known to be stale. Guarded by exhibitLock.
    uint32_t exhibitGeneration = 0;
    std::vector<int32_t> enabledTransitions;
    std::unique_ptr<FrameClock, FrameClockDeleter> frameClock;  // made when first needed

    // The one lock shared with the scan worker: entries, current and currentPath.
    // Held briefly; never held while waiting for the scan event.
    SRWLOCK exhibitLock = SRWLOCK_INIT;

    // Last, so that it goes first: its worker is joined while everything it reads still exists.
    ScanJob scanJob;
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
