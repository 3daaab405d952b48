#include "control/placement.h"

#include "control/layers.h"
#include "control/window_state.h"
#include "core/holders.h"
#include "core/viewer.h"
#include "display/geometry.h"
#include "display/monitors.h"
#include "display/picture.h"
#include "display/transitions.h"
#include "display/wrap.h"

namespace {

// A stored rectangle may come from a hand-edited settings file: add without wrapping.
int32_t addClamped(int32_t a, int32_t b) {
    int64_t v = int64_t(a) + b;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

void cropRegion(Viewer& viewer) {
    if (viewer.settings.layer == LayerFullscreen || viewer.settings.collage || pictureEmpty(viewer.picture) || !viewer.window) return;
    Rect r = cropRect(naturalSize(viewer.picture), viewer.settings.windowRect, viewer.zoomNow, viewer.settings.squeeze != 0,
                      viewer.settings.shrink != 0, viewer.settings.stretch != 0, viewer.settings.layout);
    ScopedRegion region(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    if (!region) return;
    // The window owns the region once it is set.
    if (SetWindowRgn(viewer.window, region.get(), TRUE)) region.detach();
}

void wrapWindow(Viewer& viewer) {
    if (pictureEmpty(viewer.picture) || !viewer.window) return;
    // A maximised window stays so: the paint lays the picture out for the maximised client, and the
    // window is wrapped around the picture on show once it is restored.
    if (IsZoomed(viewer.window)) {
        windowStateOf(viewer).wrapOwed = 1;
        return;
    }
    windowStateOf(viewer).wrapOwed = 0;
    // The window is about to change place or size under the picture on show: the next transition
    // starts from that picture where it is on the screen now.
    keepOldPicture(viewer);
    const bool crop = viewer.settings.crop != 0;
    const Rect work = workArea(viewer);

    const WrapMetrics m = wrapMetricsOf(viewer);

    const Rect area = wrapArea(work, crop, m);
    const Size client = wrapClientSize(naturalSize(viewer.picture), area, viewer.zoomNow, viewer.settings.squeeze != 0,
                                       viewer.settings.shrink != 0, viewer.settings.stretch != 0, viewer.zoomManual != 0, crop, m);

    const Rect old = viewer.settings.windowRect;
    viewer.settings.windowRect.right = addClamped(viewer.settings.windowRect.left, client.width);
    viewer.settings.windowRect.bottom = addClamped(viewer.settings.windowRect.top, client.height);

    if (crop) {
        cropRegion(viewer);
    } else {
        RECT r = toRECT(viewer.settings.windowRect);
        adjustWindowRectForDpi(r, static_cast<DWORD>(GetWindowLongA(viewer.window, GWL_STYLE)), 0, viewer.dpi);
        viewer.settings.windowRect = fromRECT(r);
    }

    const int32_t ww = areaWidth(viewer.settings.windowRect);
    const int32_t wh = areaHeight(viewer.settings.windowRect);
    if (viewer.settings.autocenter) {
        Point p = centeredWindowPosition(placementArea(work, viewer.blackboxShell != 0, crop, viewer.settings.bbCaptionAdjust),
                                         ww, wh);
        moveWindowUnlessThere(viewer.window, p.x, p.y, ww, wh);
    } else if (viewer.settings.roamwindow) {
        roamWindow(viewer);
        return;
    } else {
        moveWindowUnlessThere(viewer.window, old.left, old.top, ww, wh);
    }

    RECT placed = {};
    GetWindowRect(viewer.window, &placed);
    viewer.settings.windowRect = fromRECT(placed);
}
