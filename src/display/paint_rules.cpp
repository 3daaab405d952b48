/*
 * Turns plain integers into scroll offsets, glide frames and tile places, keeping no state between
 * calls. In a normal paint, half of what overflowOf returns becomes the starting scroll,
 * clampScroll limits it, and glidePositions supplies the frames leading up to it.
 */
#include "display/paint_rules.h"

#include <cstdint>
#include <limits>

namespace {

// Saturates instead of wrapping, so an extreme coordinate keeps its sign.
int32_t toInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

ScrollPosition clampScroll(int32_t scrollX, int32_t scrollY, int32_t cw, int32_t ch, int32_t sw, int32_t sh,
                           int32_t px, int32_t py) {
    // With cw 800, sw 600 and px 100, offX is 100 and x ends at -200; the caller adds the two and
    // copies from -100, which shows the picture at 100.
    const int64_t offX = cw > sw ? int64_t(cw) - (int64_t(sw) + px) : 0;
    const int64_t offY = ch > sh ? int64_t(ch) - (int64_t(sh) + py) : 0;
    int64_t x = scrollX;
    int64_t y = scrollY;
    if (x < offX) x = offX;
    if (y < offY) y = offY;
    // The far edge wins: a picture smaller than the client ends at sw - cw.
    if (x + cw > sw) x = int64_t(sw) - cw;
    if (y + ch > sh) y = int64_t(sh) - ch;
    ScrollPosition p;
    p.scrollX = toInt32(x);
    p.scrollY = toInt32(y);
    p.offX = toInt32(offX);
    p.offY = toInt32(offY);
    return p;
}

std::vector<Point> glidePositions(int32_t scrollX, int32_t scrollY, int32_t overflowX, int32_t overflowY,
                                  int32_t scrollStep) {
    std::vector<Point> frames;
    if (scrollX <= 0 && scrollY <= 0) return frames;
    if (scrollStep <= 0) scrollStep = 1;
    // A stale or negative overflow must still move the glide forward.
    int64_t stepX = int64_t(overflowX) / scrollStep + 1;
    int64_t stepY = int64_t(overflowY) / scrollStep + 1;
    if (stepX < 1) stepX = 1;
    if (stepY < 1) stepY = 1;
    int64_t gx = 0;
    int64_t gy = 0;
    do {
        // The last frame may overshoot: target 100, overflow 200 and scrollStep 10 step by 21 to
        // 105, so the caller adds an exact final copy.
        if (scrollX > gx) gx += stepX;
        if (scrollY > gy) gy += stepY;
        frames.push_back(Point{toInt32(gx), toInt32(gy)});
    } while (gx < scrollX || gy < scrollY);
    return frames;
}

int32_t overflowOf(int32_t pictureExtent, int32_t clientExtent) {
    const int64_t d = int64_t(pictureExtent) - clientExtent;
    return d > 0 ? toInt32(d) : 0;
}

int32_t collagePlace(int random, int32_t clientExtent, int32_t tileExtent) {
    const int64_t difference = int64_t(clientExtent) - tileExtent;
    if (difference == 0) return 0;
    // Widened before negating, because the lowest int has no positive counterpart.
    const int64_t r = random < 0 ? -int64_t(random) : int64_t(random);
    return toInt32(r % difference);  // C++ keeps the dividend's sign: never negative here
}

int dragMultiplier(bool shift, bool ctrl) {
    if (shift) return 2;
    if (ctrl) return 5;
    return 1;
}

// A delta of 120 gives -12, towards the top; below 10 either way it gives 0.
int32_t wheelScroll(int delta) { return -(delta / 10); }
