#include "control/layers.h"

#include <shellapi.h>

#include <vector>

#include "control/context_menu.h"
#include "control/control_rules.h"
#include "control/dialogs.h"
#include "control/navigation.h"
#include "control/placement.h"
#include "control/timer.h"
#include "control/window_state.h"
#include "core/random.h"
#include "core/startup_marks.h"
#include "core/viewer.h"
#include "desktop/blackbox.h"
#include "desktop/wallpaper.h"
#include "display/geometry.h"
#include "display/monitors.h"
#include "display/paint.h"
#include "display/status.h"
#include "display/view.h"
#include "display/transitions.h"
#include "display/window_scale.h"
#include "display/wrap.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "resources/ids.h"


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
    if (viewer.window && GetWindowRect(viewer.window, &r)) viewer.settings.windowRect = fromRECT(r);
}

void invalidate(Viewer& viewer) {
    if (viewer.window) InvalidateRect(viewer.window, nullptr, FALSE);
}

// The tray icon stands for the window while `showTrayIcon` or `disabled` asks for it.
bool trayIconWanted(const Viewer& viewer) { return viewer.settings.showTrayIcon || viewer.settings.disabled; }

void enterFullscreen(Viewer& viewer) {
    if (viewer.window) SetWindowRgn(viewer.window, nullptr, TRUE);
    if (!viewer.settings.fullscreencursor) ShowCursor(FALSE);
    removeStatusBar(viewer);
    windowStateOf(viewer).savedLayout = viewer.settings.layout;
    viewer.settings.layout = viewer.settings.fullscreenlayout;
    zoomToSaved(viewer);
    changeStyle(viewer, 0, kFrameStyles);
    if (viewer.settings.collage) resetCanvas(viewer);
    // Onto the monitor that holds most of the window, as it is before it covers one.
    placeWindow(viewer, monitorArea(viewer), 0);
    invalidate(viewer);
}

void leaveFullscreen(Viewer& viewer) {
    // The frame and the status bar come back while the window still covers the screen, and the
    // size notifications they cause (the layer is Normal again) would record that as windowRect.
    const Rect normal = viewer.settings.windowRect;
    viewer.settings.layout = windowStateOf(viewer).savedLayout;
    if (!viewer.settings.crop) changeStyle(viewer, kFrameStyles, 0);
    if (viewer.settings.showStatusBar && !viewer.settings.crop && !viewer.statusBarWindow) createStatusBar(viewer);
    viewer.settings.windowRect = normal;
    if (!viewer.settings.fullscreencursor) ShowCursor(TRUE);
    // With wrap on the relayout sizes the window to the picture instead.
    if (!viewer.settings.wrap || viewer.settings.collage) placeWindow(viewer, viewer.settings.windowRect, 0);
    zoomToSaved(viewer);
    relayout(viewer);
}

void visibilityTail(Viewer& viewer) {
    if (viewer.window && !IsWindowVisible(viewer.window)) {
        if (viewer.settings.layer == LayerWallpaper) {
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
    return placementArea(workArea(viewer), viewer.blackboxShell != 0, viewer.settings.crop != 0, viewer.settings.bbCaptionAdjust);
}

// A rectangle from the settings file as the window can take it: at least the smallest size a
// framed window is given on the monitor it comes to, and on a monitor's work area (onto the nearest
// one when it meets none).
Rect storedRectOnScreen(const Rect& stored) {
    const std::vector<Monitor> monitors = listMonitors();
    const int holding = monitorHolding(monitors.data(), monitors.size(), stored);
    const uint32_t dpi = holding >= 0 ? monitors[holding].dpi : kBaseDpi;
    return storedRectOnMonitors(stored, monitors.data(), monitors.size(), systemMetricForDpi(SM_CXMINTRACK, dpi),
                                systemMetricForDpi(SM_CYMINTRACK, dpi));
}

void moveWindowTo(Viewer& viewer, Point at) {
    if (!viewer.window) return;
    moveWindowUnlessThere(viewer.window, at.x, at.y, viewer.settings.windowRect.width(), viewer.settings.windowRect.height());
    readBackWindowRect(viewer);
}

}  // namespace

void convertOldLayer(Viewer& viewer) {
    if (viewer.settings.version[0] == '\0') viewer.settings.layer = remapOldLayer(viewer.settings.layer, viewer.settings.ontop);
}

void setLayer(Viewer& viewer, int32_t target) {
    const int32_t old = viewer.settings.layer;
    switch (target) {
    case LayerFullscreen:
        if (old == LayerFullscreen) {
            viewer.settings.layer = LayerNormal;
            leaveFullscreen(viewer);
            visibilityTail(viewer);
        } else {
            viewer.settings.layer = LayerFullscreen;
            enterFullscreen(viewer);
            commonTail(viewer, old, target);
        }
        break;
    case LayerNormal:
        viewer.settings.layer = LayerNormal;
        if (viewer.window)
            SetWindowPos(viewer.window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        commonTail(viewer, old, target);
        break;
    case LayerWallpaper:
        viewer.settings.layer = LayerWallpaper;
        viewer.settings.collage = 0;
        if (!trayIconWanted(viewer) && old != LayerWallpaper) addTrayIcon(viewer);
        if (viewer.window) ShowWindow(viewer.window, SW_HIDE);
        writeWallpaperRegistry(viewer, 0);  // pointed at our bitmap, the style kept
        showCurrent(viewer, true);  // its relayout renews the wallpaper
        commonTail(viewer, old, target);
        break;
    default:
        return;
    }
    windowStateOf(viewer).layerInForce = viewer.settings.layer;
}

void relayout(Viewer& viewer) {
    if (viewer.settings.layer == LayerWallpaper) {
        applyWallpaper(viewer);
    } else if (viewer.settings.layer == LayerFullscreen) {
        placeWindow(viewer, monitorArea(viewer), 0);
        invalidate(viewer);
    } else {
        if (!viewer.settings.collage) {
            if (viewer.settings.wrap)
                wrapWindow(viewer);
            else if (viewer.settings.crop)
                cropRegion(viewer);
        }
        if (!viewer.settings.crop) postSkinRequest(viewer);
        invalidate(viewer);
        if (viewer.settings.autocenter && viewer.settings.wrap) centerWindow(viewer);
    }
    if (viewer.settings.trimMemory) trimWorkingSet();
}

void moveWindowUnlessThere(HWND window, int x, int y, int w, int h) {
    if (!window) return;
    RECT r = {};
    // A maximised window stays where it is until it is restored.
    if (IsZoomed(window)) return;
    // A minimised window reports another rectangle than the one it returns to.
    const bool placed = !IsIconic(window) && GetWindowRect(window, &r);
    if (placed && r.left == x && r.top == y && r.right - r.left == w && r.bottom - r.top == h) return;
    MoveWindow(window, x, y, w, h, TRUE);
}

void centerWindow(Viewer& viewer) {
    moveWindowTo(viewer, centeredWindowPosition(currentPlacementArea(viewer), viewer.settings.windowRect.width(),
                                                viewer.settings.windowRect.height()));
}

void roamWindow(Viewer& viewer) {
    moveWindowTo(viewer, roamingWindowPosition(currentPlacementArea(viewer), viewer.settings.windowRect.width(),
                                               viewer.settings.windowRect.height(), nextRandom));
}

void restorePreset(Viewer& viewer, int preset) {
    if (preset < 1 || preset > 5) return;
    if (windowStateOf(viewer).layerInForce == LayerFullscreen) setLayer(viewer, LayerNormal);
    viewer.settings.wrap = 0;
    zoomToSaved(viewer);
    viewer.settings.windowRect = storedRectOnScreen(viewer.settings.presets[preset - 1]);
    if (viewer.window) {
        const Rect& r = viewer.settings.windowRect;
        MoveWindow(viewer.window, r.left, r.top, r.width(), r.height(), TRUE);
    }
    if (viewer.settings.crop && viewer.settings.layer != LayerWallpaper) cropRegion(viewer);
}

void placeDefaultWindow(Viewer& viewer) {
    if (!viewer.window) return;
    const Monitor monitor = monitorOfWindow(viewer.window);
    const Rect r = defaultWindowRect(monitor.work, monitor.dpi);
    if (r.width() <= 0 || r.height() <= 0) return;
    SetWindowPos(viewer.window, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void applyWindowOptions(Viewer& viewer) {
    // The old layer numbering was converted when the settings were read (convertOldLayer).
    // Wrapped or not, the window starts from the stored rectangle's place: first put it on screen.
    viewer.settings.windowRect = storedRectOnScreen(viewer.settings.windowRect);
    if (viewer.settings.crop) setWindowFramed(viewer, false);
    if (viewer.settings.blend && viewer.setLayeredWindowAttributes && viewer.settings.layer != LayerWallpaper) applyTranslucency(viewer);
    if (viewer.settings.showTrayIcon)
        addTrayIcon(viewer);
    else
        setTaskbarButton(viewer, true);
    if (viewer.settings.decorate) setWindowDecorated(viewer, true);
    if (!viewer.settings.wrap && viewer.window) {
        const Rect& r = viewer.settings.windowRect;
        MoveWindow(viewer.window, r.left, r.top, r.width(), r.height(), TRUE);
    }
    if (viewer.settings.showStatusBar && !viewer.statusBarWindow && !viewer.settings.crop && viewer.settings.layer != LayerFullscreen)
        createStatusBar(viewer);
    startupMark("status_bar_made");
    if (viewer.settings.showhide) registerShowHideHotKey(viewer, true);
    if (viewer.settings.disabled) {
        if (viewer.window) EnableWindow(viewer.window, FALSE);
        if (!viewer.settings.showTrayIcon) addTrayIcon(viewer);
    }

    if (exhibitEmpty(viewer)) {
        char root[kPathSize];
        copyText(root, viewer.settings.folder);
        if (!scanExhibit(viewer, root, false)) browseRoot(viewer);
    }

    // The saved layer is entered from the one in force: Normal at start-up, whatever the window
    // shows when a later start hands its command line over.
    const int32_t wanted = viewer.settings.layer;
    const int32_t inForce = windowStateOf(viewer).layerInForce;
    const bool known = wanted == LayerNormal || wanted == LayerFullscreen || wanted == LayerWallpaper;
    if (wanted == LayerWallpaper || (known && wanted != inForce)) {
        viewer.settings.layer = inForce;
        setLayer(viewer, wanted);
    }
    startupMark("first_show");
    showCurrent(viewer, true);
    startupMark("first_shown");
    viewer.startupPending = 0;
}

void toggleShown(Viewer& viewer) {
    if (viewer.settings.layer == LayerWallpaper || !viewer.window) return;
    if (IsWindowVisible(viewer.window)) {
        pauseTimer(viewer);
        ShowWindow(viewer.window, SW_HIDE);
        return;
    }
    ShowWindow(viewer.window, SW_SHOWNORMAL);
    SetForegroundWindow(viewer.window);
    resumeTimer(viewer);
}

void addTrayIcon(Viewer& viewer) { Shell_NotifyIconA(NIM_ADD, &windowStateOf(viewer).trayIconData); }
void deleteTrayIcon(Viewer& viewer) { Shell_NotifyIconA(NIM_DELETE, &windowStateOf(viewer).trayIconData); }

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
    if (viewer.settings.layer != LayerWallpaper && viewer.settings.blend && viewer.setLayeredWindowAttributes) {
        changeExStyle(viewer, WS_EX_LAYERED, 0);
        viewer.setLayeredWindowAttributes(viewer.window, 0, static_cast<BYTE>(viewer.settings.opacity & 0xFF), LWA_ALPHA);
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
    if (viewer.settings.layer == LayerFullscreen || viewer.startupPending || !viewer.window || IsIconic(viewer.window)) return;
    readBackWindowRect(viewer);
    coverMovedWindow(viewer);
}

void onWindowSized(Viewer& viewer, WPARAM sizeType, int, int) {
    // A transition or glide still playing was made for the old size: it ends now.
    finishPlayback(viewer);
    if (viewer.settings.layer != LayerFullscreen && sizeType != SIZE_MINIMIZED && viewer.window) {
        if (!viewer.startupPending) readBackWindowRect(viewer);
        if (viewer.settings.collage) resetCanvas(viewer);
    }
    // The status bar re-docks itself on a size message without a size, and draws itself whole.
    if (viewer.statusBarWindow) {
        SendMessageA(viewer.statusBarWindow, WM_SIZE, 0, 0);
        InvalidateRect(viewer.statusBarWindow, nullptr, TRUE);
        UpdateWindow(viewer.statusBarWindow);
    }
    // The system keeps what the client showed at its old size: every new size is painted whole, and
    // one made for the next picture shows nothing of the old one away from where it was meanwhile.
    if (sizeType != SIZE_MINIMIZED) {
        coverMovedWindow(viewer);
        invalidate(viewer);
    }
    // Back from maximised after a picture change there: the window wraps around the picture on show.
    if (sizeType == SIZE_RESTORED && windowStateOf(viewer).wrapOwed && viewer.window && !IsZoomed(viewer.window)) {
        windowStateOf(viewer).wrapOwed = 0;
        if (viewer.settings.layer == LayerNormal && viewer.settings.wrap && !viewer.settings.collage) relayout(viewer);
    }
}

void onDpiChanged(Viewer& viewer, uint32_t dpi, const RECT* suggested) {
    // A transition or glide still playing was made for the old scale: it ends now.
    finishPlayback(viewer);
    followWindowDpi(viewer, dpi);
    if (viewer.settings.layer == LayerNormal && suggested && viewer.window) {
        placeWindow(viewer, fromRECT(*suggested), 0);
        readBackWindowRect(viewer);
    }
    if (viewer.settings.collage) resetCanvas(viewer);
    // A fullscreen window covers its monitor again, a wrapped one fits the picture at the new
    // frame metrics, a cropped one cuts it again.
    relayout(viewer);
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

// ---- Commands ------------------------------------------------------------------------------------

void normalLayerCommand(Viewer& viewer) { setLayer(viewer, LayerNormal); }

void fullscreenLayerCommand(Viewer& viewer) { setLayer(viewer, LayerFullscreen); }

void wallpaperLayerCommand(Viewer& viewer) { setLayer(viewer, LayerWallpaper); }

void toggleStayOnTopCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.ontop);
    SetWindowPos(viewer.window, viewer.settings.ontop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
}

void wrapCommand(Viewer& viewer) {
    if (viewer.settings.collage) {
        viewer.settings.wrap = 1;
        viewer.settings.collage = 0;
        invalidate(viewer);
    } else if (viewer.settings.layer == LayerFullscreen) {
        viewer.settings.wrap = 1;
    } else {
        toggleFlag(viewer.settings.wrap);
    }
    if (!viewer.settings.wrap) {
        if (viewer.settings.layer == LayerWallpaper) applyWallpaper(viewer);
        return;
    }
    switch (viewer.settings.layer) {
    case LayerWallpaper: applyWallpaper(viewer); break;
    case LayerFullscreen: setLayer(viewer, LayerNormal); break;
    default:
        zoomToSaved(viewer);
        wrapWindow(viewer);
        break;
    }
}

// Crop changes the frame of a shown window; in the Wallpaper layer the window is hidden and
// must stay so, hence nothing there either (the menu grays the item in both layers).
void cropCommand(Viewer& viewer) {
    if (viewer.settings.layer != LayerNormal) return;
    zoomToSaved(viewer);
    toggleFlag(viewer.settings.crop);
    if (!viewer.settings.crop) {
        setWindowFramed(viewer, true);
        if (viewer.settings.decorate) setWindowDecorated(viewer, true);
        if (viewer.settings.showStatusBar && !viewer.statusBarWindow) createStatusBar(viewer);
        SetWindowRgn(viewer.window, nullptr, TRUE);
        ShowWindow(viewer.window, SW_SHOW);
        postSkinRequest(viewer);
    } else {
        if (viewer.settings.showStatusBar) removeStatusBar(viewer);
        ShowWindow(viewer.window, SW_HIDE);
        setWindowFramed(viewer, false);
        ShowWindow(viewer.window, SW_SHOW);
        cropRegion(viewer);
    }
    if (viewer.settings.wrap && !viewer.settings.collage) wrapWindow(viewer);
}

void toggleBlendCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.blend);
    applyTranslucency(viewer);
}

void opacityCommand(Viewer& viewer) {
    uint32_t value = static_cast<uint32_t>(viewer.settings.opacity);
    bool ok = runNumberDialog(viewer, IDD_OPACITY, value);
    if (!viewerAlive(viewer)) return;
    if (ok) viewer.settings.opacity = static_cast<int32_t>(value < 255 ? value : 255);
    // Without effect while the window isn't layered.
    if (viewer.setLayeredWindowAttributes)
        viewer.setLayeredWindowAttributes(viewer.window, 0, static_cast<BYTE>(viewer.settings.opacity & 0xFF), LWA_ALPHA);
}

void toggleStatusBarCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.showStatusBar);
    if (!viewer.settings.showStatusBar || viewer.settings.crop || viewer.settings.layer == LayerFullscreen)
        removeStatusBar(viewer);
    else if (!viewer.statusBarWindow)
        createStatusBar(viewer);
    if (viewer.settings.layer == LayerNormal) relayout(viewer);
}

// Both hide and show the window to change its styles: not in the Wallpaper layer, where the
// window stays hidden and the tray icon is the way back (the menu grays both there).
void toggleTrayIconCommand(Viewer& viewer) {
    if (viewer.settings.layer == LayerWallpaper) return;
    toggleFlag(viewer.settings.showTrayIcon);
    ShowWindow(viewer.window, SW_HIDE);
    setTaskbarButton(viewer, !viewer.settings.showTrayIcon);
    if (viewer.settings.showTrayIcon)
        addTrayIcon(viewer);
    else
        deleteTrayIcon(viewer);
    ShowWindow(viewer.window, SW_SHOW);
}

void toggleDecorateCommand(Viewer& viewer) {
    if (viewer.settings.layer == LayerWallpaper) return;
    toggleFlag(viewer.settings.decorate);
    ShowWindow(viewer.window, SW_HIDE);
    setWindowDecorated(viewer, viewer.settings.decorate != 0);
    ShowWindow(viewer.window, SW_SHOW);
}

void toggleAutoCenterCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.autocenter);
    if (viewer.settings.autocenter) viewer.settings.roamwindow = 0;
    if (viewer.settings.wrap && viewer.settings.autocenter) centerWindow(viewer);
}

void toggleRoamCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.roamwindow);
    if (viewer.settings.roamwindow) viewer.settings.autocenter = 0;
    if (viewer.settings.wrap && viewer.settings.roamwindow) roamWindow(viewer);
}

void centerCommand(Viewer& viewer) {
    if (viewer.settings.layer == LayerFullscreen)
        setLayer(viewer, LayerNormal);
    else
        centerWindow(viewer);
}

void savePositionCommand(Viewer& viewer, int command) {
    if (viewer.settings.layer == LayerFullscreen) return;
    viewer.settings.wrap = 0;
    viewer.settings.presets[command - CMD_SAVE_POSITION1] = viewer.settings.windowRect;
}

void restorePositionCommand(Viewer& viewer, int command) { restorePreset(viewer, command - CMD_RESTORE_POSITION1 + 1); }

void toggleShowHideCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.showhide);
    registerShowHideHotKey(viewer, viewer.settings.showhide != 0);
}

// The Wallpaper layer shows the tray icon whatever `showTrayIcon` says; enabling the window there
// must not take away its only way back.
void toggleDisableCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.disabled);
    if (viewer.settings.disabled) {
        if (!viewer.settings.showTrayIcon && viewer.settings.layer != LayerWallpaper) addTrayIcon(viewer);
        EnableWindow(viewer.window, FALSE);
    } else {
        if (!viewer.settings.showTrayIcon && viewer.settings.layer != LayerWallpaper) deleteTrayIcon(viewer);
        EnableWindow(viewer.window, TRUE);
    }
}

void toggleFullscreenCursorCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.fullscreencursor);
    if (viewer.settings.layer == LayerFullscreen) ShowCursor(viewer.settings.fullscreencursor ? TRUE : FALSE);
}

void fullscreenLayoutCommand(Viewer& viewer, int command) {
    const int32_t chosen = command == CMD_FULLSCREEN_CENTERED ? LayoutCentered : LayoutRoaming;
    viewer.settings.fullscreenlayout = chosen;
    if (viewer.settings.layer == LayerFullscreen) {
        viewer.settings.layout = chosen;
        relayout(viewer);
    }
}

void toggleTrimMemoryCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.trimMemory);
    if (viewer.settings.trimMemory) trimWorkingSet();
}

void exitCommand(Viewer& viewer) { SendMessageA(viewer.window, WM_CLOSE, 0, 0); }
