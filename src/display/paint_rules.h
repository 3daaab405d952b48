// The arithmetic of painting, scrolling and the mouse: scroll clamping, the glide, collage places,
// drag multipliers and the wheel. Window-free.
#pragma once
#include <cstdint>
#include <vector>

#include "core/types.h"

// The scroll commands' step in pixels; the glide and the status bar's step counts use it too.
constexpr int32_t kScrollStep = 100;

// The scroll offsets after clamping and the offset of a picture smaller than the client.
struct ScrollPosition {
    int32_t scrollX = 0, scrollY = 0;
    int32_t offX = 0, offY = 0;
};

// Clamps (scrollX, scrollY) for a picture surface of sw x sh placed at (px, py) in a cw x ch client.
// Where the picture is smaller than the client the offset ends at sw - cw (negative), where it is larger
// between 0 and the overflow. Computed in 64 bits and kept inside 32 bits.
ScrollPosition clampScroll(int32_t scrollX, int32_t scrollY, int32_t cw, int32_t ch, int32_t sw, int32_t sh,
                           int32_t px, int32_t py);

// The glide's source positions, one per frame, from (0, 0) toward (scrollX, scrollY), advancing by
// overflow / scrollStep + 1 (at least 1) in a direction until it reaches its target. Empty when neither
// target is positive.
std::vector<Point> glidePositions(int32_t scrollX, int32_t scrollY, int32_t overflowX, int32_t overflowY,
                                  int32_t scrollStep);

// The overflow of a picture extent over the client extent, 0 when it fits.
int32_t overflowOf(int32_t pictureExtent, int32_t clientExtent);

// A collage tile coordinate: random % (clientExtent - tileExtent), the remainder taking the dividend's
// sign, so a tile larger than the client lands at 0..|difference|-1 and overhangs; 0 for no difference.
int32_t collagePlace(int random, int32_t clientExtent, int32_t tileExtent);

// How far a drag scrolls per pixel of mouse movement: 2 with Shift, else 5 with Ctrl, else 1.
int dragMultiplier(bool shift, bool ctrl);

// The vertical scroll change of one wheel message while drag-scrolling: -delta / 10, truncated.
int32_t wheelScroll(int delta);
