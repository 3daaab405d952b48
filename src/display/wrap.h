// The geometry of the picture in the window: fitting and placing the decoded picture, the locked
// rotation and the plan of the size the paint will draw. The window itself is moved, wrapped and
// cropped by control (control/placement.h).
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/types.h"
#include "display/geometry.h"

struct Viewer;
struct Picture;

// fitSize for the decoded picture (natural size read from the image). The picture must not be empty.
Size fitSize(const Picture& picture, const Rect& area, uint32_t zoomPercent, bool squeeze, bool shrink,
             bool stretch);

// Sizes and places the picture in the area (writes its width, height, x, y), draws it there on `surface`
// and returns the zoom percent for zoomNow. Returns 0 and does nothing for an empty picture.
uint32_t layoutPicture(Picture& picture, const Rect& area, HDC surface, uint32_t zoomPercent, bool squeeze,
                       bool shrink, bool stretch, int32_t layout);

// The window's place, handed by control to what display plans for it: the monitor that holds most of
// the window (its whole rectangle and its work area) and the measures of a wrapped window's frame.
struct WindowPlace {
    Rect monitor;
    Rect work;
    WrapMetrics metrics;
};

// Run right after a successful load: rotationNow and the picture's turn by the locked rotation.
// `area` is the area whose orientation the rotation's aspect filter compares the picture with.
void applyLockedRotation(Viewer& viewer, const Rect& area);

// How the next picture shown will be sized by the paint in a window at `place`, for a decoder that
// prepares its fitted copy (plannedDrawSize). False where nothing can be told beforehand: the
// Wallpaper layer, collage mode, a locked rotation (the picture may be turned once it arrives).
bool fitPlanFor(const Viewer& viewer, const WindowPlace& place, FitPlan& plan);
