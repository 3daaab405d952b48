#include "display/window_scale.h"

#include <windows.h>

#include <utility>

#include "core/viewer.h"
#include "display/monitor_rules.h"
#include "display/monitors.h"
#include "display/status.h"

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

}  // namespace

void applyWindowDpi(Viewer& viewer, uint32_t dpi) {
    viewer.dpi = usableDpi(dpi);

    ScopedFont name = nameFontFor(viewer.dpi);
    if (name) viewer.textFont = std::move(name);

    fitStatusBarToDpi(viewer);
}

int32_t scaledLength(const Viewer& viewer, int32_t at96) { return scaleToDpi(at96, viewer.dpi); }
