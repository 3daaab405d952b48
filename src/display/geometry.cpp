/*
 * Works out how large a picture is drawn and where it or its window goes, from plain numbers.
 * fitSize settles the drawn size, and the placement, the crop region and the wrapped window all
 * build on it, so a change to its rules reaches each of them. Sums are done in 64 bits and
 * narrowed last: sizes through clampExtent, screen coordinates through clampToInt32. Nothing is
 * kept between calls, and chance comes in only through the random source the caller passes.
 */
#include "display/geometry.h"

#include <limits>

#include "core/setting_list.h"

namespace {

// Working values are 64-bit; nothing below ever converts an out-of-range floating value to an integer.
constexpr int64_t kWorkLimit = int64_t(1) << 62;

int64_t clampExtent(int64_t v) {
    if (v < 0) return 0;
    return v > kMaxExtent ? kMaxExtent : v;
}

// For coordinates, where a negative value is valid (a monitor left of or above the primary one)
// and must survive, unlike in clampExtent.
int32_t clampToInt32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// The aspect ratio w / h in extended precision; a zero height counts as an infinitely wide picture.
long double ratioOf(int64_t w, int64_t h) {
    // Infinity carries through the two helpers below: for a positive length truncTimes then gives
    // its limit and truncOver gives 0.
    if (h == 0) return std::numeric_limits<long double>::infinity();
    return static_cast<long double>(w) / static_cast<long double>(h);
}

// trunc(a x r), toward zero, bounded.
int64_t truncTimes(int64_t a, long double r) {
    // Zero times infinity would be NaN and come out as the limit; a zero factor has to give 0.
    if (a == 0 || r == 0) return 0;
    long double v = static_cast<long double>(a) * r;
    // The negated test catches infinity and NaN too; converting either to an integer is undefined.
    if (!(v < static_cast<long double>(kWorkLimit))) return kWorkLimit;
    return static_cast<int64_t>(v);
}

// trunc(a / r), toward zero, bounded.
int64_t truncOver(int64_t a, long double r) {
    if (a == 0) return 0;
    if (r == 0) return kWorkLimit;
    long double v = static_cast<long double>(a) / r;
    if (!(v < static_cast<long double>(kWorkLimit))) return kWorkLimit;
    return static_cast<int64_t>(v);
}

// Multiplies before dividing, so the fraction is dropped only once: 333 at 50 percent is 16650 /
// 100 = 166.
int64_t scaled(uint32_t natural, uint32_t percent) {
    // At most 4294967295 x 4294967295, which still fits in 64 unsigned bits.
    uint64_t v = uint64_t(natural) * uint64_t(percent) / 100u;
    return v > uint64_t(kWorkLimit) ? kWorkLimit : int64_t(v);
}

}  // namespace

// Subtracts in 64 bits, since two valid 32-bit edges can lie further apart than an int32_t can
// hold.
int32_t areaWidth(const Rect& area) {
    return static_cast<int32_t>(clampExtent(int64_t(area.right) - int64_t(area.left)));
}

int32_t areaHeight(const Rect& area) {
    return static_cast<int32_t>(clampExtent(int64_t(area.bottom) - int64_t(area.top)));
}

// A zoom overrides the area and all three flags. Otherwise stretch enlarges until the area is
// covered and squeeze then works on that result, so the two together fit the picture inside: 400 x
// 200 in 1000 x 600 is stretched to 1200 x 600, then squeezed to 1000 x 500.
Size fitSize(NaturalSize natural, const Rect& area, uint32_t zoomPercent, bool squeeze, bool shrink,
             bool stretch) {
    // An empty picture stays 0 x 0 and never reaches the one-pixel minimum at the end.
    if (natural.width == 0 || natural.height == 0) return {};
    const int64_t aw = areaWidth(area);
    const int64_t ah = areaHeight(area);
    int64_t w = natural.width;
    int64_t h = natural.height;

    if (zoomPercent > 0) {
        w = scaled(natural.width, zoomPercent);
        h = scaled(natural.height, zoomPercent);
    } else {
        if (stretch && (w < aw || h < ah)) {
            // Taken once, before either side changes, so the truncated width does not distort the
            // height computed from it.
            const long double r = ratioOf(w, h);
            if (h < ah) {
                h = ah;
                w = truncTimes(ah, r);
            }
            if (w < aw) {
                w = aw;
                h = truncOver(aw, r);
            }
        }
        if (squeeze) {
            const long double r = ratioOf(w, h);
            if (h > ah) {
                h = ah;
                w = truncTimes(ah, r);
            }
            if (w > aw) {
                w = aw;
                h = truncOver(aw, r);
            }
        } else if (shrink && w > aw && h > ah) {
            // Shrink reduces only a picture larger than the area both ways, and stops while it
            // still covers it. In 1000 x 600, 4000 x 2000 becomes 1200 x 600; 2000 x 2000 would be
            // only 600 wide at that height, so it becomes 1000 x 1000.
            const long double r = ratioOf(w, h);
            h = ah;
            const int64_t widthAtHeight = truncTimes(ah, r);
            if (widthAtHeight >= aw) {
                w = widthAtHeight;
            } else {
                w = aw;
                h = truncOver(aw, r);
            }
        }
    }
    // A picture thinner than a pixel at this size is still drawn: one pixel at least each way
    // (an area with no room draws nothing whatever the size).
    if (zoomPercent > 0 || (aw > 0 && ah > 0)) {
        if (w < 1) w = 1;
        if (h < 1) h = 1;
    }
    // Each side is clamped on its own, so a size beyond the limit loses its proportions.
    return Size{static_cast<int32_t>(clampExtent(w)), static_cast<int32_t>(clampExtent(h))};
}

uint32_t effectiveZoom(NaturalSize natural, Size shown, uint32_t zoomPercent) {
    if (zoomPercent > 0) return zoomPercent;
    if (natural.width == 0 || shown.width <= 0) return 0;
    // Judged by the width alone and truncated: 500 shown of 1500 reports 33, and less than one
    // percent reports 0.
    uint64_t z = uint64_t(shown.width) * 100u / natural.width;
    // Kept printable as a signed percent.
    return z > uint64_t(std::numeric_limits<int32_t>::max()) ? uint32_t(std::numeric_limits<int32_t>::max())
                                                              : uint32_t(z);
}

// Offsets may go negative while they are worked out. The clamp at the end pins a picture larger
// than the area to the left or top edge, so the excess lies to the right or below: centred in 800,
// a width of 500 starts at 150, and a width of 1000 at 0 instead of -100.
Point placeInArea(const Rect& area, Size shown, int32_t layout, RandomSource random) {
    const int64_t aw = areaWidth(area);
    const int64_t ah = areaHeight(area);
    const int64_t w = clampExtent(shown.width);
    const int64_t h = clampExtent(shown.height);
    int64_t x = 0, y = 0;
    switch (layout) {
    case LayoutCentered:
        x = (aw - w) / 2;
        y = (ah - h) / 2;
        break;
    case LayoutTopLeft:
        break;
    case LayoutTopRight:
        x = aw - w;
        break;
    case LayoutBottomLeft:
        y = ah - h;
        break;
    case LayoutBottomRight:
        x = aw - w;
        y = ah - h;
        break;
    case LayoutRoaming:
        // Never flush with the right or bottom edge; no division where the picture fills the area.
        if (aw > w && random) x = random() % (aw - w);
        // Without a random source the offset stays 0, the top left corner.
        if (ah > h && random) y = random() % (ah - h);
        break;
    default:
        break;
    }
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return Point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// The order matters: the reported zoom and the position are both derived from the fitted size.
Placement placePicture(NaturalSize natural, const Rect& area, uint32_t zoomPercent, bool squeeze,
                       bool shrink, bool stretch, int32_t layout, RandomSource random) {
    Placement p;
    p.size = fitSize(natural, area, zoomPercent, squeeze, shrink, stretch);
    p.zoom = effectiveZoom(natural, p.size, zoomPercent);
    p.at = placeInArea(area, p.size, layout, random);
    return p;
}

// With rotateaspect a picture that already lies the way the area does is left unturned, even for
// 180. A square picture or a square area matches neither test, so it is turned. Angles other than
// 90, 180 and 270 give no turn.
int lockedRotationTurns(int32_t rotation, bool rotateaspect, const Rect& area, NaturalSize natural) {
    if (rotation == 0) return 0;
    if (rotateaspect) {
        const int32_t aw = areaWidth(area);
        const int32_t ah = areaHeight(area);
        // The image already has the area's orientation.
        if (aw > ah && natural.width > natural.height) return 0;
        if (ah > aw && natural.width < natural.height) return 0;
    }
    switch (rotation) {
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return 0;
    }
}

// The region is the fitted size cut to the window, so the offsets cannot go negative. A picture
// drawn at 1000 x 300, centred in an 800 x 600 window, gives 0, 150, 800, 450.
Rect cropRect(NaturalSize natural, const Rect& windowRect, uint32_t zoomPercent, bool squeeze,
              bool shrink, bool stretch, int32_t layout) {
    Size s = fitSize(natural, windowRect, zoomPercent, squeeze, shrink, stretch);
    const int32_t ww = areaWidth(windowRect);
    const int32_t wh = areaHeight(windowRect);
    const int32_t w = s.width < ww ? s.width : ww;
    const int32_t h = s.height < wh ? s.height : wh;
    int32_t x = 0, y = 0;
    switch (layout) {
    case LayoutCentered:
        x = (ww - w) / 2;
        y = (wh - h) / 2;
        break;
    case LayoutTopRight:
        x = ww - w;
        break;
    case LayoutBottomLeft:
        y = wh - h;
        break;
    case LayoutBottomRight:
        x = ww - w;
        y = wh - h;
        break;
    default:  // TopLeft, and Roaming, which a region does not follow
        break;
    }
    return Rect{x, y, x + w, y + h};
}

// The frame is taken off every side, the caption only at the top and the status bar only at the
// bottom. Bars larger than the work area give a reversed rectangle, which areaWidth and areaHeight
// read as 0.
Rect wrapArea(const Rect& workArea, bool crop, const WrapMetrics& m) {
    if (crop) return workArea;
    int64_t left = int64_t(workArea.left) + m.frameWidth;
    int64_t right = int64_t(workArea.right) - m.frameWidth;
    int64_t top = int64_t(workArea.top) + m.frameHeight + m.captionHeight;
    if (m.blackboxShell) top -= m.bbCaptionAdjust;
    int64_t bottom = int64_t(workArea.bottom) - m.frameHeight - m.statusBarHeight;
    return Rect{clampToInt32(left), clampToInt32(top), clampToInt32(right), clampToInt32(bottom)};
}

Size wrapClientSize(NaturalSize natural, const Rect& reducedArea, uint32_t zoomPercent, bool squeeze,
                    bool shrink, bool stretch, bool zoomManual, bool crop, const WrapMetrics& m) {
    Size s = fitSize(natural, reducedArea, zoomPercent, squeeze, shrink, stretch);
    int64_t w = s.width;
    int64_t h = s.height;
    // Added before the cut below, so the cut limits the adjusted height as well.
    if (m.blackboxShell && !crop) h += m.bbWindowAdjust;
    if (!squeeze || zoomManual) {
        const int64_t aw = areaWidth(reducedArea);
        const int64_t ah = areaHeight(reducedArea);
        if (w > aw) w = aw;
        if (h > ah) h = ah;
    }
    // Added after the cut, so the bar comes on top of what the area allows: 600 high with a bar of
    // 20 gives 620.
    h += m.statusBarHeight;
    return Size{static_cast<int32_t>(clampExtent(w)), static_cast<int32_t>(clampExtent(h))};
}

// A wrapped picture is fitted twice: once to find the client, then into that client less its
// status bar. The first result cannot stand in for the second, because the client may have been
// cut to the area or had bbWindowAdjust added.
Size plannedDrawSize(const FitPlan& plan, NaturalSize natural) {
    if (!plan.wrap) return fitSize(natural, plan.area, plan.zoomPercent, plan.squeeze, plan.shrink, plan.stretch);
    const Size client = wrapClientSize(natural, plan.area, plan.zoomPercent, plan.squeeze, plan.shrink, plan.stretch,
                                       false, plan.crop, plan.metrics);
    // A status bar taller than the client leaves a height of 0, not a reversed rectangle.
    const int64_t pictureHeight = int64_t(client.height) - plan.metrics.statusBarHeight;
    const Rect inner{0, 0, client.width, static_cast<int32_t>(pictureHeight > 0 ? pictureHeight : 0)};
    return fitSize(natural, inner, plan.zoomPercent, plan.squeeze, plan.shrink, plan.stretch);
}

// Only the top moves, so a centred window rises by half the adjustment: 20 lifts it by 10.
Rect placementArea(const Rect& workArea, bool blackboxShell, bool crop, int32_t bbCaptionAdjust) {
    Rect r = workArea;
    if (blackboxShell && !crop) r.top = clampToInt32(int64_t(r.top) - bbCaptionAdjust);
    return r;
}

namespace {
int64_t centredOffset(int64_t available, int64_t extent) { return (available - extent) / 2; }
}  // namespace

// Unlike placeInArea this keeps a negative offset, so a window too large for the area overhangs
// both sides evenly: 1000 in 800 starts 100 before the edge.
Point centeredWindowPosition(const Rect& placement, int32_t ww, int32_t wh) {
    const int64_t aw = int64_t(placement.right) - placement.left;
    const int64_t ah = int64_t(placement.bottom) - placement.top;
    return Point{clampToInt32(placement.left + centredOffset(aw, ww)),
                 clampToInt32(placement.top + centredOffset(ah, wh))};
}

// Starts centred and replaces a coordinate only where there is room to move. In an area 1000 wide
// starting at 100, a window of 400 gets an x from 100 to 699.
Point roamingWindowPosition(const Rect& placement, int32_t ww, int32_t wh, RandomSource random) {
    const int64_t aw = int64_t(placement.right) - placement.left;
    const int64_t ah = int64_t(placement.bottom) - placement.top;
    int64_t x = placement.left + centredOffset(aw, ww);
    int64_t y = placement.top + centredOffset(ah, wh);
    if (ww < aw && random) x = placement.left + random() % (aw - ww);
    if (wh < ah && random) y = placement.top + random() % (ah - wh);
    return Point{clampToInt32(x), clampToInt32(y)};
}
