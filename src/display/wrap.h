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

// Run right after a successful load: rotationNow and the picture's turn by the locked rotation.
void applyLockedRotation(Viewer& viewer);

// The frame, caption, status bar and shell measures a wrap works with (the window is placed in
// control/placement.h; the decoder plans the size it will draw with them).
WrapMetrics wrapMetricsOf(const Viewer& viewer);

// The whole monitor and the work area of the monitor that holds most of the window: where it goes
// fullscreen, and what a wrap, a crop, centring and roaming fit into.
Rect monitorArea(const Viewer& viewer);
Rect workArea(const Viewer& viewer);

// How the next picture shown will be sized by the paint, for a decoder that prepares its fitted copy
// (plannedDrawSize). False where nothing can be told beforehand: the Wallpaper layer, collage mode, a
// locked rotation (the picture may be turned once it arrives).
bool fitPlanFor(const Viewer& viewer, FitPlan& plan);
