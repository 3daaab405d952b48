#include "display/monitor_rules.h"

#include <limits>

namespace {

int64_t overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    const int64_t lo = a0 > b0 ? a0 : b0;
    const int64_t hi = a1 < b1 ? a1 : b1;
    return hi > lo ? hi - lo : 0;
}

// The gap between [a0, a1) and [b0, b1) along one axis, 0 where they overlap or touch.
int64_t gap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    if (int64_t(a1) <= b0) return int64_t(b0) - a1;
    if (int64_t(b1) <= a0) return int64_t(a0) - b1;
    return 0;
}

int64_t boundedGap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    const int64_t g = gap(a0, a1, b0, b1);
    constexpr int64_t kFar = int64_t(1) << 30;
    return g > kFar ? kFar : g;
}

// A rectangle with its sides in order (a hand-edited one may come reversed).
Rect ordered(const Rect& r) {
    Rect o = r;
    if (o.left > o.right) { o.left = r.right; o.right = r.left; }
    if (o.top > o.bottom) { o.top = r.bottom; o.bottom = r.top; }
    return o;
}

}  // namespace

uint32_t usableDpi(uint32_t dpi) {
    if (dpi == 0) return kBaseDpi;
    if (dpi < kMinDpi) return kMinDpi;
    return dpi > kMaxDpi ? kMaxDpi : dpi;
}

int32_t scaleToDpi(int32_t value, uint32_t dpi) {
    const int64_t d = usableDpi(dpi);
    const int64_t product = int64_t(value) * d;
    const int64_t half = kBaseDpi / 2;
    const int64_t scaled = product >= 0 ? (product + half) / kBaseDpi : -((-product + half) / kBaseDpi);
    if (scaled > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (scaled < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

int monitorHolding(const Monitor* monitors, std::size_t count, const Rect& r) {
    if (!monitors || count == 0) return -1;
    const Rect w = ordered(r);
    int best = -1;
    int64_t bestArea = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Rect& m = monitors[i].area;
        const int64_t area = overlap(w.left, w.right, m.left, m.right) * overlap(w.top, w.bottom, m.top, m.bottom);
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) return best;
    // Off every monitor (or without area): the nearest by the distance between the rectangles.
    // Gaps are bounded at 2^30 (farther than any screen reaches), so the sum of their squares fits.
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (std::size_t i = 0; i < count; ++i) {
        const Rect& m = monitors[i].area;
        const int64_t dx = boundedGap(w.left, w.right, m.left, m.right);
        const int64_t dy = boundedGap(w.top, w.bottom, m.top, m.bottom);
        const int64_t distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int primaryMonitor(const Monitor* monitors, std::size_t count) {
    if (!monitors || count == 0) return -1;
    for (std::size_t i = 0; i < count; ++i)
        if (monitors[i].primary) return static_cast<int>(i);
    return 0;
}
