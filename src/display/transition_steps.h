// The fifteen transition kinds as step sequences: which rectangles of the new picture are copied to the
// screen, in what order, and how long to pause between them. Window-free: a sink receives the steps, so
// the screen side draws them and a test records them.
#pragma once
#include <cstdint>
#include <vector>

#include "display/geometry.h"  // RandomSource

constexpr int kTransitionKinds = 15;
constexpr int kCrossfadeFrames = 9;

enum TransitionKind : int32_t {
    TransitionShuttersRight = 0,
    TransitionShuttersLeft = 1,
    TransitionShuttersDown = 2,
    TransitionShuttersUp = 3,
    TransitionWipeRightLeft = 4,
    TransitionWipeLeftRight = 5,
    TransitionWipeDownUp = 6,
    TransitionWipeUpDown = 7,
    TransitionHorizontalSlide = 8,
    TransitionVerticalSlide = 9,
    TransitionQuadrantSlide = 10,
    TransitionQuadrantWipe = 11,
    TransitionQuadrantPeel = 12,
    TransitionDissolve = 13,
    TransitionCrossfade = 14
};

// Receives the steps of one transition. Coordinates are relative to the revealed area: copy takes the
// w x h rectangle at (sx, sy) of the new picture to (x, y) of the area.
class TransitionSink {
public:
    virtual ~TransitionSink() = default;
    virtual void copy(int x, int y, int w, int h, int sx, int sy) = 0;
    virtual void sleep(int ms) = 0;
    // Crossfade only: put frame `frame` (0..8, old content blended at crossfadeAlpha(frame)) over the area.
    virtual void showFrame(int frame) = 0;
};

// Emits every step of kind `kind` revealing a W x H picture. Each kind draws its own random parameters
// from `random` (the dissolve also its block places). Negative sizes count as 0; an unknown kind emits
// nothing.
void emitTransition(int kind, int W, int H, TransitionSink& sink, RandomSource random);

// The constant alpha (out of 255) of the old content in crossfade frame 0..8: 200 down to 40.
int crossfadeAlpha(int frame);

// The kind a paint runs: `random` modulo the number of enabled kinds indexes the list; -1 when empty.
int pickTransition(int random, const std::vector<int32_t>& enabled);
