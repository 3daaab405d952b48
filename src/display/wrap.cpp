/*
 * Turns a picture's natural size into a drawn size, place and zoom for a given area, and forecasts
 * those inputs for a picture not yet shown. The arithmetic is left to the geometry functions; this
 * code supplies settings and areas and stores the results. The locked rotation has to come before
 * the layout, since a quarter turn changes the natural size.
 */
#include "display/wrap.h"

#include <algorithm>

#include "core/random.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/transitions.h"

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
    const int32_t aw = areaWidth(area), ah = areaHeight(area);
    // One side too large is enough. A 1000 x 500 picture placed at (0, 50) in an 800 x 600 area
    // draws 800 x 500, starting from its own top left.
    if (picture.width > aw || picture.height > ah) {
        // Larger than the area: only the part inside it is drawn.
        const int w = std::min(picture.width, aw - picture.x), h = std::min(picture.height, ah - picture.y);
        drawPicturePart(picture, surface, picture.x, picture.y, w, h, 0, 0,
                        Size{picture.width, picture.height});
    } else {
        drawPictureAt(picture, surface, picture.x, picture.y, picture.width, picture.height);
    }
    return p.zoom;
}

void applyLockedRotation(Viewer& viewer, const Rect& area) {
    // Cleared before the early returns, so a picture that isn't turned doesn't inherit the
    // previous one's rotation.
    viewer.rotationNow = 0;
    if (viewer.settings.rotation == 0 || pictureEmpty(viewer.picture)) return;
    int turns = lockedRotationTurns(viewer.settings.rotation, viewer.settings.rotateaspect != 0, area, naturalSize(viewer.picture));
    if (turns == 0) return;
    rotatePicture(viewer.picture, turns);
    viewer.rotationNow = turns * 90;
}

bool fitPlanFor(const Viewer& viewer, const WindowPlace& place, FitPlan& plan) {
    if (viewer.settings.layer == LayerWallpaper || viewer.settings.collage || viewer.settings.rotation != 0 || !viewer.window) return false;
    // Resets what an earlier use left behind, as wrap and metrics are set in one branch only.
    plan = FitPlan{};
    // A show sets zoomNow to the saved zoom before its first paint.
    plan.zoomPercent = static_cast<uint32_t>(viewer.settings.zoom);
    plan.squeeze = viewer.settings.squeeze != 0;
    plan.shrink = viewer.settings.shrink != 0;
    plan.stretch = viewer.settings.stretch != 0;
    plan.crop = viewer.settings.crop != 0;
    if (viewer.settings.layer == LayerNormal && viewer.settings.wrap) {
        plan.wrap = true;
        plan.metrics = place.metrics;
        plan.area = wrapArea(place.work, plan.crop, plan.metrics);
    } else if (viewer.settings.layer == LayerFullscreen) {
        const Rect& screen = place.monitor;
        // Moved to a zero origin: a monitor spanning x 1920 to 3840 gives an area from 0 to 1920.
        plan.area = Rect{0, 0, screen.width(), screen.height()};
    } else {
        plan.area = Rect{0, 0, clientWidth(viewer), clientHeight(viewer)};
    }
    return true;
}
