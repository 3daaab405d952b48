#include "display/wrap.h"

#include "control/layers.h"
#include "core/random.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/monitors.h"
#include "display/transitions.h"

namespace {
// A stored rectangle may come from a hand-edited settings file: add without wrapping.
int32_t addClamped(int32_t a, int32_t b) {
    int64_t v = int64_t(a) + b;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
WrapMetrics wrapMetricsOf(const Viewer& viewer) {
    WrapMetrics m;
    m.frameWidth = viewer.frameWidth;
    m.frameHeight = viewer.frameHeight;
    m.captionHeight = systemMetricForDpi(SM_CYCAPTION, viewer.dpi);
    m.statusBarHeight = viewer.statusBarWindow ? viewer.statusBarHeight : 0;
    m.blackboxShell = viewer.blackboxShell != 0;
    m.bbCaptionAdjust = viewer.bbCaptionAdjust;
    m.bbWindowAdjust = viewer.bbWindowAdjust;
    return m;
}
}  // namespace

Size fitSize(const Picture& picture, const Rect& area, uint32_t zoomPercent, bool squeeze, bool shrink,
             bool stretch) {
    return fitSize(naturalSize(picture), area, zoomPercent, squeeze, shrink, stretch);
}

uint32_t layoutPicture(Picture& picture, const Rect& area, HDC surface, uint32_t zoomPercent, bool squeeze,
                       bool shrink, bool stretch, int32_t layout) {
    if (pictureEmpty(picture)) return 0;
    Placement p = placePicture(naturalSize(picture), area, zoomPercent, squeeze, shrink, stretch, layout, nextRandom);
    picture.width = p.size.width;
    picture.height = p.size.height;
    picture.x = p.at.x;
    picture.y = p.at.y;
    drawPictureAt(picture, surface, picture.x, picture.y, picture.width, picture.height);
    return p.zoom;
}

void applyLockedRotation(Viewer& viewer) {
    viewer.rotationNow = 0;
    if (viewer.rotation == 0 || pictureEmpty(viewer.picture)) return;
    const Rect area = (viewer.wrap || viewer.layer == LayerFullscreen) ? monitorArea(viewer) : viewer.windowRect;
    int turns = lockedRotationTurns(viewer.rotation, viewer.rotateaspect != 0, area, naturalSize(viewer.picture));
    if (turns == 0) return;
    rotatePicture(viewer.picture, turns);
    viewer.rotationNow = turns * 90;
}

Rect monitorArea(const Viewer& viewer) { return monitorOfWindow(viewer.window).area; }

Rect workArea(const Viewer& viewer) { return monitorOfWindow(viewer.window).work; }

void cropRegion(Viewer& viewer) {
    if (viewer.layer == LayerFullscreen || viewer.collage || pictureEmpty(viewer.picture) || !viewer.window) return;
    Rect r = cropRect(naturalSize(viewer.picture), viewer.windowRect, viewer.zoomNow, viewer.squeeze != 0,
                      viewer.shrink != 0, viewer.stretch != 0, viewer.layout);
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
        viewer.wrapOwed = 1;
        return;
    }
    viewer.wrapOwed = 0;
    // The window is about to change place or size under the picture on show: the next transition
    // starts from that picture where it is on the screen now.
    keepOldPicture(viewer);
    const bool crop = viewer.crop != 0;
    const Rect work = workArea(viewer);

    const WrapMetrics m = wrapMetricsOf(viewer);

    const Rect area = wrapArea(work, crop, m);
    const Size client = wrapClientSize(naturalSize(viewer.picture), area, viewer.zoomNow, viewer.squeeze != 0,
                                       viewer.shrink != 0, viewer.stretch != 0, viewer.zoomManual != 0, crop, m);

    const Rect old = viewer.windowRect;
    viewer.windowRect.right = addClamped(viewer.windowRect.left, client.width);
    viewer.windowRect.bottom = addClamped(viewer.windowRect.top, client.height);

    if (crop) {
        cropRegion(viewer);
    } else {
        RECT r = toRECT(viewer.windowRect);
        adjustWindowRectForDpi(r, static_cast<DWORD>(GetWindowLongA(viewer.window, GWL_STYLE)), 0, viewer.dpi);
        viewer.windowRect = fromRECT(r);
    }

    const int32_t ww = areaWidth(viewer.windowRect);
    const int32_t wh = areaHeight(viewer.windowRect);
    if (viewer.autocenter) {
        Point p = centeredWindowPosition(placementArea(work, viewer.blackboxShell != 0, crop, viewer.bbCaptionAdjust),
                                         ww, wh);
        moveWindowUnlessThere(viewer.window, p.x, p.y, ww, wh);
    } else if (viewer.roamwindow) {
        roamWindow(viewer);
        return;
    } else {
        moveWindowUnlessThere(viewer.window, old.left, old.top, ww, wh);
    }

    RECT placed = {};
    GetWindowRect(viewer.window, &placed);
    viewer.windowRect = fromRECT(placed);
}

bool fitPlanFor(const Viewer& viewer, FitPlan& plan) {
    if (viewer.layer == LayerWallpaper || viewer.collage || viewer.rotation != 0 || !viewer.window) return false;
    plan = FitPlan{};
    // A show sets zoomNow to the saved zoom before its first paint.
    plan.zoomPercent = static_cast<uint32_t>(viewer.zoom);
    plan.squeeze = viewer.squeeze != 0;
    plan.shrink = viewer.shrink != 0;
    plan.stretch = viewer.stretch != 0;
    plan.crop = viewer.crop != 0;
    if (viewer.layer == LayerNormal && viewer.wrap) {
        plan.wrap = true;
        plan.metrics = wrapMetricsOf(viewer);
        plan.area = wrapArea(workArea(viewer), plan.crop, plan.metrics);
    } else if (viewer.layer == LayerFullscreen) {
        const Rect screen = monitorArea(viewer);
        plan.area = Rect{0, 0, screen.width(), screen.height()};
    } else {
        plan.area = Rect{0, 0, clientWidth(viewer), clientHeight(viewer)};
    }
    return true;
}
