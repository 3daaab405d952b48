#include "display/window_scale.h"

#include <windows.h>
#include <shellapi.h>

#include <utility>

#include "core/app.h"
#include "core/viewer.h"
#include "display/monitor_rules.h"
#include "display/monitors.h"
#include "display/status.h"
#include "resources/ids.h"

namespace {

// The font mapper's default for the name is 16 pixels high at 96 DPI, at every DPI: elsewhere the
// name asks for its height.
constexpr int32_t kNameFontHeightAt96 = 16;

ScopedFont nameFontFor(uint32_t dpi) {
    LOGFONTA font = {};
    font.lfPitchAndFamily = VARIABLE_PITCH;
    // Any character set: the name may be in any script.
    font.lfCharSet = DEFAULT_CHARSET;
    if (dpi != kBaseDpi) font.lfHeight = scaleToDpi(kNameFontHeightAt96, dpi);
    return ScopedFont(CreateFontIndirectA(&font));
}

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

bool trayIconShown(const Viewer& viewer) {
    return viewer.settings.showTrayIcon || viewer.settings.disabled || viewer.settings.layer == LayerWallpaper;
}

}  // namespace

void applyWindowDpi(Viewer& viewer, uint32_t dpi) {
    viewer.dpi = usableDpi(dpi);
    viewer.frameWidth = systemMetricForDpi(SM_CXFRAME, viewer.dpi);
    viewer.frameHeight = systemMetricForDpi(SM_CYFRAME, viewer.dpi);

    ScopedFont name = nameFontFor(viewer.dpi);
    if (name) viewer.textFont = std::move(name);

    ScopedIcon made;
    HICON icon = trayIconFor(viewer.dpi, made);
    if (icon && icon != viewer.trayIconData.hIcon) {
        viewer.trayIconData.hIcon = icon;
        if (trayIconShown(viewer)) Shell_NotifyIconA(NIM_MODIFY, &viewer.trayIconData);
        viewer.trayIcon = std::move(made);  // the old picture goes once the new one is shown
    }

    fitStatusBarToDpi(viewer);
}

int32_t scaledLength(const Viewer& viewer, int32_t at96) { return scaleToDpi(at96, viewer.dpi); }
