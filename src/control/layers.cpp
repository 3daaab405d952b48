#include "control/layers.h"

#include <shellapi.h>

#include "control/context_menu.h"
#include "control/control_rules.h"
#include "control/navigation.h"
#include "control/timer.h"
#include "core/app.h"
#include "core/random.h"
#include "core/viewer.h"
#include "display/geometry.h"
#include "display/paint.h"
#include "display/status.h"
#include "display/transitions.h"
#include "display/wrap.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "resources/ids.h"

static_assert(LayerNormal == 0 && LayerFullscreen == 1 && LayerWallpaper == 2, "remapOldLayer uses these numbers");

void (*pointWallpaperHook)(Viewer&) = nullptr;
void (*renewWallpaperHook)(Viewer&) = nullptr;
void (*skinRequestHook)(Viewer&) = nullptr;

namespace {

constexpr LONG kFrameStyles = WS_CAPTION | WS_THICKFRAME;
constexpr LONG kDecorationStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

void changeStyle(Viewer& viewer, LONG add, LONG remove) {
    if (!viewer.window) return;
    LONG style = GetWindowLongA(viewer.window, GWL_STYLE);
    LONG changed = (style | add) & ~remove;
    if (changed == style) return;
    SetWindowLongA(viewer.window, GWL_STYLE, changed);
    // The client area follows a style change only with a frame change.
    SetWindowPos(viewer.window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void changeExStyle(Viewer& viewer, LONG add, LONG remove) {
    if (!viewer.window) return;
    LONG style = GetWindowLongA(viewer.window, GWL_EXSTYLE);
    LONG changed = (style | add) & ~remove;
    if (changed != style) SetWindowLongA(viewer.window, GWL_EXSTYLE, changed);
}

void placeWindow(Viewer& viewer, const Rect& r, UINT flags) {
    if (!viewer.window) return;
    SetWindowPos(viewer.window, nullptr, r.left, r.top, r.width(), r.height(), flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

void readBackWindowRect(Viewer& viewer) {
    RECT r;
    if (viewer.window && GetWindowRect(viewer.window, &r)) viewer.windowRect = fromRECT(r);
}

void invalidate(Viewer& viewer) {
    if (viewer.window) InvalidateRect(viewer.window, nullptr, FALSE);
}

// The tray icon stands for the window while `trayicon` or `disabled` asks for it.
bool trayIconWanted(const Viewer& viewer) { return viewer.trayicon || viewer.disabled; }

void postSkinRequestHere(Viewer& viewer) {
    if (skinRequestHook) {
        skinRequestHook(viewer);
    } else if (viewer.window && app().skinMessage) {
        PostMessageA(viewer.window, app().skinMessage, 2, 0);
    }
    viewer.skinPending = 0;
}

void enterFullscreen(Viewer& viewer) {
    if (viewer.window) SetWindowRgn(viewer.window, nullptr, TRUE);
    if (!viewer.fullscreencursor) ShowCursor(FALSE);
    removeStatusBar(viewer);
    viewer.savedLayout = viewer.layout;
    viewer.layout = viewer.fullscreenlayout;
    if (!viewer.zoomManual) viewer.zoomNow = static_cast<uint32_t>(viewer.zoom);
    changeStyle(viewer, 0, kFrameStyles);
    if (viewer.collage) resetCanvas(viewer);
    placeWindow(viewer, viewer.screenRect, 0);
    invalidate(viewer);
}

void leaveFullscreen(Viewer& viewer) {
    // The frame and the status bar come back while the window still covers the screen, and the
    // size notifications they cause (the layer is Normal again) would record that as windowRect.
    const Rect normal = viewer.windowRect;
    viewer.layout = viewer.savedLayout;
    if (!viewer.crop) changeStyle(viewer, kFrameStyles, 0);
    if (viewer.statusbar && !viewer.crop && !viewer.statusBar) createStatusBar(viewer);
    viewer.windowRect = normal;
    if (!viewer.fullscreencursor) ShowCursor(TRUE);
    // With wrap on the relayout sizes the window to the picture instead.
    if (!viewer.wrap || viewer.collage) placeWindow(viewer, viewer.windowRect, 0);
    if (!viewer.zoomManual) viewer.zoomNow = static_cast<uint32_t>(viewer.zoom);
    relayout(viewer);
}

void visibilityTail(Viewer& viewer) {
    if (viewer.window && !IsWindowVisible(viewer.window)) {
        if (viewer.layer == LayerWallpaper) {
            changeExStyle(viewer, 0, WS_EX_LAYERED);
            return;
        }
        ShowWindow(viewer.window, SW_SHOWNORMAL);
    }
    applyTranslucency(viewer);
}

void commonTail(Viewer& viewer, int32_t oldLayer, int32_t target) {
    if (oldLayer == LayerFullscreen) leaveFullscreen(viewer);
    // A disabled window keeps its icon: it is the only way back to it.
    if (oldLayer == LayerWallpaper && target != LayerWallpaper && !trayIconWanted(viewer)) deleteTrayIcon(viewer);
    visibilityTail(viewer);
}

Rect currentPlacementArea(const Viewer& viewer) {
    return placementArea(workArea(), viewer.blackboxShell != 0, viewer.crop != 0, viewer.bbCaptionAdjust);
}

void moveWindowTo(Viewer& viewer, Point at) {
    if (!viewer.window) return;
    MoveWindow(viewer.window, at.x, at.y, viewer.windowRect.width(), viewer.windowRect.height(), TRUE);
    readBackWindowRect(viewer);
}

}  // namespace

void convertOldLayer(Viewer& viewer) {
    if (viewer.version[0] == '\0') viewer.layer = remapOldLayer(viewer.layer, viewer.ontop);
}

void setLayer(Viewer& viewer, int32_t target) {
    const int32_t old = viewer.layer;
    switch (target) {
    case LayerFullscreen:
        if (old == LayerFullscreen) {
            viewer.layer = LayerNormal;
            leaveFullscreen(viewer);
            visibilityTail(viewer);
        } else {
            viewer.layer = LayerFullscreen;
            enterFullscreen(viewer);
            commonTail(viewer, old, target);
        }
        break;
    case LayerNormal:
        viewer.layer = LayerNormal;
        if (viewer.window)
            SetWindowPos(viewer.window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        commonTail(viewer, old, target);
        break;
    case LayerWallpaper:
        viewer.layer = LayerWallpaper;
        viewer.collage = 0;
        if (!trayIconWanted(viewer) && old != LayerWallpaper) addTrayIcon(viewer);
        if (viewer.window) ShowWindow(viewer.window, SW_HIDE);
        if (pointWallpaperHook) pointWallpaperHook(viewer);
        showCurrent(viewer, true);  // its relayout renews the wallpaper
        commonTail(viewer, old, target);
        break;
    default:
        return;
    }
    viewer.layerInForce = viewer.layer;
}

void relayout(Viewer& viewer) {
    if (viewer.layer == LayerWallpaper) {
        if (renewWallpaperHook) renewWallpaperHook(viewer);
    } else if (viewer.layer == LayerFullscreen) {
        placeWindow(viewer, viewer.screenRect, 0);
        invalidate(viewer);
    } else {
        if (!viewer.collage) {
            if (viewer.wrap)
                wrapWindow(viewer);
            else if (viewer.crop)
                cropRegion(viewer);
        }
        if (viewer.skinPending && !viewer.crop) postSkinRequestHere(viewer);
        invalidate(viewer);
        if (viewer.autocenter && viewer.wrap) centerWindow(viewer);
    }
    if (viewer.trimMemory) trimWorkingSet();
}

void centerWindow(Viewer& viewer) {
    moveWindowTo(viewer, centeredWindowPosition(currentPlacementArea(viewer), viewer.windowRect.width(),
                                                viewer.windowRect.height()));
}

void roamWindow(Viewer& viewer) {
    moveWindowTo(viewer, roamingWindowPosition(currentPlacementArea(viewer), viewer.windowRect.width(),
                                               viewer.windowRect.height(), nextRandom));
}

void restorePreset(Viewer& viewer, int preset) {
    if (preset < 1 || preset > 5) return;
    if (viewer.layerInForce == LayerFullscreen) setLayer(viewer, LayerNormal);
    viewer.wrap = 0;
    if (!viewer.zoomManual) viewer.zoomNow = static_cast<uint32_t>(viewer.zoom);
    viewer.windowRect = viewer.presets[preset - 1];
    if (viewer.window) {
        const Rect& r = viewer.windowRect;
        MoveWindow(viewer.window, r.left, r.top, r.width(), r.height(), TRUE);
    }
    if (viewer.crop && viewer.layer != LayerWallpaper) cropRegion(viewer);
}

void applyWindowOptions(Viewer& viewer) {
    // The old layer numbering was converted when the settings were read (convertOldLayer).
    if (viewer.crop) setWindowFramed(viewer, false);
    if (viewer.blend && viewer.setLayeredWindowAttributes && viewer.layer != LayerWallpaper) applyTranslucency(viewer);
    if (viewer.trayicon)
        addTrayIcon(viewer);
    else
        setTaskbarButton(viewer, true);
    if (viewer.decorate) setWindowDecorated(viewer, true);
    if (!viewer.wrap && viewer.window) {
        const Rect& r = viewer.windowRect;
        MoveWindow(viewer.window, r.left, r.top, r.width(), r.height(), TRUE);
    }
    if (viewer.statusbar && !viewer.statusBar && !viewer.crop && viewer.layer != LayerFullscreen)
        createStatusBar(viewer);
    if (viewer.showhide) registerShowHideHotKey(viewer, true);
    if (viewer.disabled) {
        if (viewer.window) EnableWindow(viewer.window, FALSE);
        if (!viewer.trayicon) addTrayIcon(viewer);
    }

    bool empty;
    {
        ExhibitLock lock(viewer);
        empty = viewer.entries.empty();
    }
    if (empty) {
        char root[kPathSize];
        copyText(root, viewer.folder);
        if (!scanExhibit(viewer, root, false)) browseRoot(viewer);
    }

    // The saved layer is entered from the one in force: Normal at start-up, whatever the window
    // shows when a later start hands its command line over.
    const int32_t wanted = viewer.layer;
    const int32_t inForce = viewer.layerInForce;
    const bool known = wanted == LayerNormal || wanted == LayerFullscreen || wanted == LayerWallpaper;
    if (wanted == LayerWallpaper || (known && wanted != inForce)) {
        viewer.layer = inForce;
        setLayer(viewer, wanted);
    }
    showCurrent(viewer, true);
    viewer.startupPending = 0;
}

void toggleShown(Viewer& viewer) {
    if (viewer.layer == LayerWallpaper || !viewer.window) return;
    if (IsWindowVisible(viewer.window)) {
        holdTimer(viewer, false);
        ShowWindow(viewer.window, SW_HIDE);
        return;
    }
    ShowWindow(viewer.window, SW_SHOWNORMAL);
    SetForegroundWindow(viewer.window);
    if (!viewer.timerHeld) resumeTimer(viewer);
}

void addTrayIcon(Viewer& viewer) { Shell_NotifyIconA(NIM_ADD, &viewer.trayIcon); }
void deleteTrayIcon(Viewer& viewer) { Shell_NotifyIconA(NIM_DELETE, &viewer.trayIcon); }

void setWindowFramed(Viewer& viewer, bool framed) {
    if (framed)
        changeStyle(viewer, kFrameStyles, 0);
    else
        changeStyle(viewer, 0, kFrameStyles);
}

void setWindowDecorated(Viewer& viewer, bool decorated) {
    if (decorated)
        changeStyle(viewer, kDecorationStyles, 0);
    else
        changeStyle(viewer, 0, kDecorationStyles);
}

void setTaskbarButton(Viewer& viewer, bool shown) {
    if (shown)
        changeExStyle(viewer, WS_EX_APPWINDOW, 0);
    else
        changeExStyle(viewer, 0, WS_EX_APPWINDOW);
}

void applyTranslucency(Viewer& viewer) {
    if (!viewer.window) return;
    if (viewer.layer != LayerWallpaper && viewer.blend && viewer.setLayeredWindowAttributes) {
        changeExStyle(viewer, WS_EX_LAYERED, 0);
        viewer.setLayeredWindowAttributes(viewer.window, 0, static_cast<BYTE>(viewer.opacity & 0xFF), LWA_ALPHA);
    } else {
        changeExStyle(viewer, 0, WS_EX_LAYERED);
    }
}

void registerShowHideHotKey(Viewer& viewer, bool on) {
    if (!viewer.window) return;
    // A key already taken (by another program, or by us before a hand-off) simply stays as it is.
    if (on)
        RegisterHotKey(viewer.window, HOTKEY_SHOWHIDE, MOD_CONTROL, VK_ESCAPE);
    else
        UnregisterHotKey(viewer.window, HOTKEY_SHOWHIDE);
}

void trimWorkingSet() {
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void onWindowMoved(Viewer& viewer) {
    // A minimised window sits far off screen: that is no place to remember.
    if (viewer.layer == LayerFullscreen || viewer.startupPending || !viewer.window || IsIconic(viewer.window)) return;
    readBackWindowRect(viewer);
}

void onWindowSized(Viewer& viewer, WPARAM sizeType, int, int) {
    // A transition or glide still playing was made for the old size: it ends now.
    finishPlayback(viewer);
    if (viewer.layer != LayerFullscreen && sizeType != SIZE_MINIMIZED && viewer.window) {
        if (!viewer.startupPending) readBackWindowRect(viewer);
        if (viewer.collage) resetCanvas(viewer);
    }
    // The status bar re-docks itself on a size message without a size, and draws itself whole.
    if (viewer.statusBar) {
        SendMessageA(viewer.statusBar, WM_SIZE, 0, 0);
        InvalidateRect(viewer.statusBar, nullptr, TRUE);
    }
    // The system keeps what the client showed at its old size: every new size is painted whole.
    if (sizeType != SIZE_MINIMIZED) invalidate(viewer);
}

void onHotKey(Viewer& viewer, int hotKeyId) {
    if (hotKeyId == HOTKEY_SHOWHIDE) toggleShown(viewer);
}

void onTrayNotify(Viewer& viewer, LPARAM mouseMessage) {
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONDOWN:
        toggleShown(viewer);
        break;
    case WM_RBUTTONUP: {
        POINT cursor = {};
        GetCursorPos(&cursor);
        showContextMenu(viewer, cursor.x, cursor.y, 0);
        // Lets the menu close properly when the click came through the tray.
        if (viewer.window) PostMessageA(viewer.window, WM_NULL, 0, 0);
        break;
    }
    default:
        break;
    }
}
