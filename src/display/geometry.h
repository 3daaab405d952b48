// Fit, zoom, rotation and placement arithmetic. Window-free: plain values in, plain values out,
// so the tests call it directly and it builds without <windows.h>.
//
// Every displayed or area extent is kept within 0..kMaxExtent. Natural sizes come from the decoder as
// unsigned 32-bit numbers and zoom percents from the settings file, so a zoom of two thousand million
// on a large image would not fit a 32-bit width: such results are computed in 64 bits and clamped,
// never wrapped. Two clamped extents still add up inside a signed 32-bit number.
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr int32_t kMaxExtent = 0x3FFFFFFF;

struct NaturalSize {
    uint32_t width = 0, height = 0;
};

struct Size {
    int32_t width = 0, height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

using RandomSource = int (*)();  // non-negative random numbers; the program passes nextRandom

// Width and height of an area, clamped to 0..kMaxExtent (a reversed or absurd rectangle gives 0 or the limit).
int32_t areaWidth(const Rect& area);
int32_t areaHeight(const Rect& area);

// The displayed size of a picture of the given natural size in the area: zoom when zoomPercent > 0,
// else stretch, then squeeze, or shrink when squeeze is off.
Size fitSize(NaturalSize natural, const Rect& area, uint32_t zoomPercent, bool squeeze, bool shrink,
             bool stretch);

// The zoom percent a placement reports: zoomPercent itself when set, else shown width x 100 / natural width.
uint32_t effectiveZoom(NaturalSize natural, Size shown, uint32_t zoomPercent);

// Top-left of a picture of the shown size in the area by the layout, relative to the area, never negative.
// Roaming draws from `random` only in a direction where the area is larger than the picture.
Point placeInArea(const Rect& area, Size shown, int32_t layout, RandomSource random);

// Everything a layout decides: size, position and the zoom percent to store in zoomNow.
struct Placement {
    Size size;
    Point at;
    uint32_t zoom = 0;
};
Placement placePicture(NaturalSize natural, const Rect& area, uint32_t zoomPercent, bool squeeze,
                       bool shrink, bool stretch, int32_t layout, RandomSource random);

// The quarter turns (0..3) the locked rotation applies to an image of the given natural size.
// `area` is the area whose orientation the aspect filter compares with.
int lockedRotationTurns(int32_t rotation, bool rotateaspect, const Rect& area, NaturalSize natural);

// The visible region of a cropped window, in window coordinates (0, 0 = the window's top-left).
Rect cropRect(NaturalSize natural, const Rect& windowRect, uint32_t zoomPercent, bool squeeze,
              bool shrink, bool stretch, int32_t layout);

// The inputs of the wrapped-window arithmetic besides the flags.
struct WrapMetrics {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t captionHeight = 0;
    int32_t statusBarHeight = 0;  // 0 while there is no status bar
    bool blackboxShell = false;
    int32_t bbCaptionAdjust = 0;
    int32_t bbWindowAdjust = 0;
};

// The part of the work area a wrapped window's picture may fill: less the frame, caption and status bar
// unless the window is cropped.
Rect wrapArea(const Rect& workArea, bool crop, const WrapMetrics& metrics);

// The client size of a wrapped window (picture plus the status bar) for the reduced area.
Size wrapClientSize(NaturalSize natural, const Rect& reducedArea, uint32_t zoomPercent, bool squeeze,
                    bool shrink, bool stretch, bool zoomManual, bool crop, const WrapMetrics& metrics);

// How the next paint will size a picture, known before the picture is decoded: the area it is fitted
// into (for a wrapped window, the area the wrap fills), the zoom and the fit flags.
struct FitPlan {
    bool wrap = false;
    Rect area;
    uint32_t zoomPercent = 0;
    bool squeeze = false, shrink = false, stretch = false, crop = false;
    WrapMetrics metrics;
};

// The size the paint will draw a picture of `natural` size at by the plan: fitted into the area, or for a
// wrapped window into the client the wrap gives it (the status bar below it left out).
Size plannedDrawSize(const FitPlan& plan, NaturalSize natural);

// The work area with its top raised by bbCaptionAdjust when the Blackbox shell runs and the window is not
// cropped: where a window is centred or roams.
Rect placementArea(const Rect& workArea, bool blackboxShell, bool crop, int32_t bbCaptionAdjust);

// Top-left of a window of ww x wh centred in the placement area (halvings toward zero).
Point centeredWindowPosition(const Rect& placement, int32_t ww, int32_t wh);

// Top-left of a roaming window: random within the area in a direction where the window is smaller,
// centred where it is not.
Point roamingWindowPosition(const Rect& placement, int32_t ww, int32_t wh, RandomSource random);
