// The window's own state: what the main window is now, beside the settings that say what it should
// be. Control keeps it and hands display the values it needs (the monitor, the frame's measures) as
// plain values; nothing below control reads it.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "core/holders.h"
#include "core/setting_list.h"
#include "core/types.h"
#include "display/geometry.h"
#include "display/wrap.h"

struct Viewer;

struct WindowState {
    // The layer the window was last put into (setLayer), and the layout Fullscreen took the place
    // of, given back when it ends.
    int32_t layerInForce = LayerNormal;
    int32_t savedLayout = LayoutCentered;
    // A wrap left undone while the window was maximised, done when it is restored.
    uint8_t wrapOwed = 0;

    // A drag in progress: where the cursor was last, and the window's rectangle when it began.
    Point dragCursor;
    Rect dragWindowRect;

    // The notification-area record (shown or not) and the icon made for it at the window's DPI
    // when that is not the program's shared one.
    NOTIFYICONDATAA trayIconData = {};
    ScopedIcon trayIcon;
};

// The main window's state, made with its first use; it goes with the Viewer.
WindowState& windowStateOf(Viewer& viewer);
const WindowState& windowStateOf(const Viewer& viewer);

// Fills the notification-area record for `window` with `icon` (not shown yet): the record's first
// version, the tray message, the product title as its tip.
void makeTrayRecord(Viewer& viewer, HWND window, HICON icon);
// The tray icon stands for the window while the tray icon, Disable or the Wallpaper layer asks for it.
bool trayIconShown(const Viewer& viewer);
// The caption the window has just been given, repeated by the tray icon's tip while the tray icon
// is on and the caption names a picture.
void followCaptionInTray(Viewer& viewer, const char* caption);

// Makes everything that follows the DPI fit `dpi`: what display draws at it (display/window_scale.h)
// and the tray icon's picture (changed in the notification area when it is shown).
void followWindowDpi(Viewer& viewer, uint32_t dpi);

// The whole monitor and the work area of the monitor that holds most of the window: where it goes
// fullscreen, and what a wrap, a crop, centring and roaming fit into.
Rect monitorArea(const Viewer& viewer);
Rect workArea(const Viewer& viewer);
// The frame, caption, status bar and shell measures a wrap works with, at the window's DPI.
WrapMetrics wrapMetricsOf(const Viewer& viewer);
// The window's place as display plans pictures for it.
WindowPlace windowPlaceOf(const Viewer& viewer);
// The area whose orientation the locked rotation compares a picture with: the monitor when the
// window wraps or covers it, else the window's rectangle.
Rect lockedRotationArea(const Viewer& viewer);
// The window's rectangle as it is kept in the settings: while it is maximised (or minimised from
// there), the rectangle it is restored to, in screen coordinates; else windowRect.
Rect restoredWindowRect(const Viewer& viewer);
