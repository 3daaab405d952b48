#include "control/window_state.h"

#include <cstring>
#include <utility>

#include "control/control_rules.h"
#include "core/app.h"
#include "core/text.h"
#include "core/viewer.h"
#include "display/monitor_rules.h"
#include "display/monitors.h"
#include "display/window_scale.h"
#include "resources/ids.h"

void WindowStateDelete::operator()(WindowState* state) const { delete state; }

namespace {

// The tray tip of the notification record's first version: 63 bytes and the terminator.
constexpr std::size_t kTrayTipSize = 64;
static_assert(sizeof(NOTIFYICONDATAA{}.szTip) >= kTrayTipSize, "the tip field of the tray record");

// At 96 DPI the notification area keeps the icon it always had (the program's icon, which it
// scales); elsewhere the picture made for the small-icon size at that DPI, from the sizes the
// icon holds. `made` owns it when it is not the shared one.
HICON trayIconFor(uint32_t dpi, ScopedIcon& made) {
    HICON shared = LoadIconA(app().instance, MAKEINTRESOURCEA(IDI_VIMORA));
    if (dpi == kBaseDpi) return shared;
    const int side = systemMetricForDpi(SM_CXSMICON, dpi);
    made.reset(static_cast<HICON>(
        LoadImageA(app().instance, MAKEINTRESOURCEA(IDI_VIMORA), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
    return made ? made.get() : shared;
}

}  // namespace

WindowState& windowStateOf(Viewer& viewer) {
    if (!viewer.windowState) viewer.windowState.reset(new WindowState);
    return *viewer.windowState;
}

const WindowState& windowStateOf(const Viewer& viewer) {
    // Not made yet: it reads as a new one.
    static const WindowState fresh;
    return viewer.windowState ? *viewer.windowState : fresh;
}

void makeTrayRecord(Viewer& viewer, HWND window, HICON icon) {
    NOTIFYICONDATAA& tray = windowStateOf(viewer).trayIconData;
    tray = NOTIFYICONDATAA{};
    // Its size is the first version's on this platform.
    tray.cbSize = NOTIFYICONDATAA_V1_SIZE;
    tray.hWnd = window;
    tray.uID = 0;
    tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray.uCallbackMessage = WM_VIMORA_TRAY;
    tray.hIcon = icon;
    copyText(tray.szTip, sizeof tray.szTip, app().productTitle);
}

bool trayIconShown(const Viewer& viewer) {
    return viewer.settings.showTrayIcon || viewer.settings.disabled || viewer.settings.layer == LayerWallpaper;
}

void followCaptionInTray(Viewer& viewer, const char* caption) {
    // The bare product title is the caption of no picture (the name off, or nothing to show):
    // the tip keeps the name it had.
    if (!viewer.settings.showTrayIcon || !caption || std::strcmp(caption, app().productTitle) == 0) return;
    NOTIFYICONDATAA& tray = windowStateOf(viewer).trayIconData;
    // The first version of the tray record holds 64 bytes of tip: the caption, cut between characters.
    copyTextCut(tray.szTip, kTrayTipSize, caption);
    Shell_NotifyIconA(NIM_MODIFY, &tray);
}

void followWindowDpi(Viewer& viewer, uint32_t dpi) {
    applyWindowDpi(viewer, dpi);
    WindowState& state = windowStateOf(viewer);
    ScopedIcon made;
    HICON icon = trayIconFor(viewer.dpi, made);
    if (icon && icon != state.trayIconData.hIcon) {
        state.trayIconData.hIcon = icon;
        if (trayIconShown(viewer)) Shell_NotifyIconA(NIM_MODIFY, &state.trayIconData);
        state.trayIcon = std::move(made);  // the old picture goes once the new one is shown
    }
}

Rect monitorArea(const Viewer& viewer) { return monitorOfWindow(viewer.window).area; }

Rect workArea(const Viewer& viewer) { return monitorOfWindow(viewer.window).work; }

WrapMetrics wrapMetricsOf(const Viewer& viewer) {
    WrapMetrics m;
    m.frameWidth = systemMetricForDpi(SM_CXFRAME, viewer.dpi);
    m.frameHeight = systemMetricForDpi(SM_CYFRAME, viewer.dpi);
    m.captionHeight = systemMetricForDpi(SM_CYCAPTION, viewer.dpi);
    m.statusBarHeight = viewer.statusBarWindow ? viewer.statusBarHeight : 0;
    m.blackboxShell = viewer.blackboxShell != 0;
    m.bbCaptionAdjust = viewer.settings.bbCaptionAdjust;
    m.bbWindowAdjust = viewer.settings.bbWindowAdjust;
    return m;
}

WindowPlace windowPlaceOf(const Viewer& viewer) {
    const Monitor monitor = monitorOfWindow(viewer.window);
    WindowPlace place;
    place.monitor = monitor.area;
    place.work = monitor.work;
    place.metrics = wrapMetricsOf(viewer);
    return place;
}

Rect lockedRotationArea(const Viewer& viewer) {
    return (viewer.settings.wrap || viewer.settings.layer == LayerFullscreen) ? monitorArea(viewer) : viewer.settings.windowRect;
}

Rect restoredWindowRect(const Viewer& viewer) {
    if (!viewer.window) return viewer.settings.windowRect;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    const bool maximised =
        IsZoomed(viewer.window) || (IsIconic(viewer.window) && GetWindowPlacement(viewer.window, &placement) &&
                                    (placement.flags & WPF_RESTORETOMAXIMIZED));
    if (!maximised || !GetWindowPlacement(viewer.window, &placement)) return viewer.settings.windowRect;
    // The restored rectangle is in workspace coordinates: the work area of the window's monitor
    // is their origin.
    const Monitor monitor = monitorOfWindow(viewer.window);
    return workspaceToScreen(fromRECT(placement.rcNormalPosition), monitor.area, monitor.work);
}
