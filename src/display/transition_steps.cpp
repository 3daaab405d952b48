/*
 * Turns a transition kind and a picture size into an ordered run of copies, frames and pauses.
 * recordTransition wraps a plan in a PlanRecorder, emitTransition picks the function for the kind,
 * and that function calls the sink, which appends steps to the plan. The shutters and wipes reach
 * every line by themselves and need no final copy; the slides, quadrants, dissolve and crossfade
 * can leave gaps or old content, so they end with a copy of the whole picture.
 */
#include "display/transition_steps.h"

namespace {

// Copies one line of the picture; positions outside it count for the caller's rhythm but draw nothing.
void column(TransitionSink& sink, int x, int W, int H) {
    if (x >= 0 && x < W) sink.copy(x, 0, 1, H, x, 0);
}
void row(TransitionSink& sink, int y, int W, int H) {
    if (y >= 0 && y < H) sink.copy(0, y, W, 1, 0, y);
}

void line(TransitionSink& sink, bool columns, int at, int W, int H) {
    if (columns)
        column(sink, at, W, H);
    else
        row(sink, at, W, H);
}

// A pass draws lines n apart, so n passes reach every line once. With an extent of 800 and a
// random value of 38, s is 40, n is 25 and the pause is 20 + 4 = 24 ms, 600 ms in all. The + 5
// keeps n above zero when the extent is smaller than s, where 500 / n would otherwise divide by
// zero.
void shutters(TransitionSink& sink, int kind, int W, int H, RandomSource random) {
    const int s = random() % 80 + 2;
    const bool columns = kind == TransitionShuttersRight || kind == TransitionShuttersLeft;
    const int extent = columns ? W : H;
    const int n = extent / s + 5;
    const int pause = 500 / n + s / 10;
    const bool backward = kind == TransitionShuttersLeft || kind == TransitionShuttersUp;
    // With n = 25 a backward kind takes the values 0, 24, 23 ... 1: still each remainder once.
    for (int pass = 0; pass < n; ++pass) {
        // The backward kinds open the first slat line first, then walk back through each slat.
        const int value = (!backward || pass == 0) ? pass : n - pass;
        for (int at = value; at < extent; at += n) line(sink, columns, at, W, H);
        sink.sleep(pause);
    }
}

// Draws every second line one way and the lines between them on the way back, so the two parities
// together cover the extent. A pause comes at count 0 and then after each `every` lines: W = 800
// and a random value of 2 give 2 + 4 + 1 = 7.
void wipe(TransitionSink& sink, int kind, int W, int H, RandomSource random) {
    const int every = random() % 5 + W / 200 + 1;  // the width paces the vertical wipes too
    const bool columns = kind == TransitionWipeRightLeft || kind == TransitionWipeLeftRight;
    const int extent = columns ? W : H;
    const int pause = kind == TransitionWipeRightLeft ? 1 : 2;
    if (kind == TransitionWipeRightLeft || kind == TransitionWipeDownUp) {
        // 0, 2, 4 ... up to the far edge, then back over the other parity from just beyond where it turned.
        int last = 0;
        int count = 0;
        // An extent of 5 gives 0, 2, 4 here and 5, 3, 1 on the way back. Position 5 is outside the
        // picture, so line() draws nothing there while the count still moves on.
        for (int at = 0; at <= extent; at += 2, ++count) {
            line(sink, columns, at, W, H);
            if (count % every == 0) sink.sleep(pause);
            last = at;
        }
        count = 0;
        for (int at = last + 1; at >= 0; at -= 2, ++count) {
            line(sink, columns, at, W, H);
            if (count % every == 0) sink.sleep(pause);
        }
    } else {
        // extent, extent - 2 ... down to 0 or 1, then forward over the other parity from just before it.
        int last = extent;
        int count = 0;
        // An extent of 4 gives 4, 2, 0 here and then -1, 1, 3; an extent of 5 gives 5, 3, 1 and
        // then 0, 2, 4. Positions at -1 or at the extent draw nothing.
        for (int at = extent; at >= 0; at -= 2, ++count) {
            line(sink, columns, at, W, H);
            if (count % every == 0) sink.sleep(pause);
            last = at;
        }
        count = 0;
        for (int at = last - 1; at <= extent; at += 2, ++count) {
            line(sink, columns, at, W, H);
            if (count % every == 0) sink.sleep(pause);
        }
    }
}

// The top half enters at the left edge with its right end first, while the bottom half enters at
// the right edge with its left end first.
void horizontalSlide(TransitionSink& sink, int W, int H, RandomSource random) {
    const int ms = random() % 10 + 5;
    const int d = W / 50 + 1;
    const int hh = H / 2;
    for (int s = 0; s < W; s += d) {
        sink.copy(0, 0, s, hh, W - s, 0);
        sink.copy(W - s, hh, s, hh, 0, hh);
        sink.sleep(ms);
    }
    // The loop stops with s below W (at 799 for W = 800, in steps of 17), and an odd H leaves a
    // row that belongs to neither half. This copy settles both.
    sink.copy(0, 0, W, H, 0, 0);
}

// The left half comes down from the top edge and the right half up from the bottom edge; an odd W
// leaves a last column for the closing copy.
void verticalSlide(TransitionSink& sink, int W, int H, RandomSource random) {
    const int ms = random() % 10 + 5;
    const int d = H / 50 + 1;
    const int hw = W / 2;
    for (int t = 0; t < H; t += d) {
        sink.copy(0, 0, hw, t, 0, H - t);
        sink.copy(hw, H - t, hw, t, hw, 0);
        sink.sleep(ms);
    }
    sink.copy(0, 0, W, H, 0, 0);
}

// Each quarter moves in from its own edge: top-left from above, top-right from the right,
// bottom-right from below, bottom-left from the left. At 800 x 600 the last round has s = 396 and
// t = 288, so the quarters are still 4 columns or 12 rows from their places when the closing copy
// puts them right.
void quadrantSlide(TransitionSink& sink, int W, int H, RandomSource random) {
    const int ms = random() % 20 + 10;
    const int dx = W / 80 + 1;
    const int dy = H / 80 + 1;
    const int hw = W / 2;
    const int hh = H / 2;
    // Governed by the horizontal counter alone: the vertical quarters may run short or long.
    for (int s = 0, t = 0; s < hw; s += dx, t += dy) {
        sink.copy(0, 0, hw, t, 0, hh - t);
        sink.copy(W - s, 0, s, hh, hw, 0);
        sink.copy(hw, H - t, hw, t, hw, hh);
        sink.copy(0, hh, s, hh, hw - s, hh);
        sink.sleep(ms);
    }
    sink.copy(0, 0, W, H, 0, 0);
}

// The quarters open one after another, clockwise from the top-left, each growing outward from a
// centre line. Source and target are the same place, so drawing a strip again changes nothing.
void quadrantWipe(TransitionSink& sink, int W, int H, RandomSource random) {
    const int ms = random() % 36 + 12;
    const int dx = W / 20 + 1;
    const int dy = H / 20 + 1;
    const int hw = W / 2;
    const int hh = H / 2;
    // Running H / 20 past the half brings the last t to at least hh - 1 whatever the step: at H =
    // 600 dy is 31 and t ends at 310, against a half of 300.
    for (int t = 0; t < hh + H / 20; t += dy) {
        sink.copy(0, hh - t, hw, t, 0, hh - t);
        sink.sleep(ms);
    }
    for (int s = 0; s < hw + W / 20; s += dx) {
        sink.copy(hw, 0, s, hh, hw, 0);
        sink.sleep(ms);
    }
    for (int t = 0; t < hh + H / 20; t += dy) {
        // The extra column takes in the last one of an odd width: W = 801 gives hw = 400, and 401
        // columns from there reach the edge.
        sink.copy(hw, hh, hw + 1, t + 2, hw, hh);
        sink.sleep(ms);
    }
    for (int s = 0; s < hw + W / 20; s += dx) {
        sink.copy(hw - s, hh, s, hh + 1, hw - s, hh);
        sink.sleep(ms);
    }
    sink.copy(0, 0, W, H, 0, 0);
}

// Opens the quarters in the same order as quadrantWipe, but each grows inward from an outer edge
// of the picture.
void quadrantPeel(TransitionSink& sink, int W, int H, RandomSource random) {
    const int ms = random() % 36 + 12;
    const int dx = W / 20 + 1;
    const int dy = H / 20 + 1;
    const int hw = W / 2;
    const int hh = H / 2;
    int t = 0;
    do {
        sink.copy(0, 0, hw, t, 0, 0);
        sink.sleep(ms);
        t += dy;
    } while (t < hh);
    // The loop ends before t reaches hh (the last copy has 279 of 300 rows at H = 600), so the
    // quarter is completed here before the next one starts.
    sink.copy(0, 0, hw, hh, 0, 0);
    for (int s = 0; s < hw + W / 20; s += dx) {
        sink.copy(W - s, 0, s, hh, W - s, 0);
        sink.sleep(ms);
    }
    for (t = 0; t < hh + H / 20; t += dy) {
        sink.copy(hw, H - t, hw + 1, t, hw, H - t);
        sink.sleep(ms);
    }
    for (int s = 0; s < hw + W / 20; s += dx) {
        sink.copy(0, hh, s, hh + 1, 0, hh);
        sink.sleep(ms);
    }
    sink.copy(0, 0, W, H, 0, 0);
}

// At 800 x 600 a block is 8 x 6 and a pass copies 600 of them, which makes 90,000 copies over the
// 150 passes, each a step of its own in a recorded plan. Places can repeat or be missed, so the
// closing copy is what completes the picture.
void dissolve(TransitionSink& sink, int W, int H, RandomSource random) {
    const int ms = random() % 10 + 1;
    const int bw = W / 100;
    const int bh = H / 100;
    // Blocks of a picture under 100 pixels are empty: no places are drawn (and no remainder by zero taken).
    const bool blocks = bw > 0 && bh > 0;
    for (int pass = 0; pass < 150; ++pass) {
        if (blocks) {
            for (int n = 0; n < H; ++n) {
                const int rx = random() % W;
                const int ry = random() % H;
                sink.copy(rx, ry, bw, bh, rx, ry);
            }
        }
        sink.sleep(ms);
    }
    sink.copy(0, 0, W, H, 0, 0);
}

// Nine frames of 70 ms last 630 ms. The last one still blends the old content at alpha 40, and the
// closing copy removes that remainder.
void crossfade(TransitionSink& sink, int W, int H) {
    for (int frame = 0; frame < kCrossfadeFrames; ++frame) {
        sink.showFrame(frame);
        sink.sleep(70);
    }
    sink.copy(0, 0, W, H, 0, 0);
}

}  // namespace

// A negative pause is stored as 0, so due times can't run backwards. A pause of 0 is still
// recorded as a step.
void StepPlan::pause(int ms) {
    PlanStep step;
    step.kind = PlanStepKind::Pause;
    step.value = ms > 0 ? ms : 0;
    steps.push_back(step);
}

int64_t StepPlan::duration() const {
    int64_t total = 0;
    for (const PlanStep& step : steps)
        if (step.kind == PlanStepKind::Pause) total += step.value;
    return total;
}

// Only the target moves by the area's origin; sx and sy stay relative to the picture.
void PlanRecorder::copy(int x, int y, int w, int h, int sx, int sy) {
    plan_.add(copyStep(source_, x0_ + x, y0_ + y, w, h, sx, sy));
}

void PlanRecorder::showFrame(int frame) {
    PlanStep step;
    step.kind = PlanStepKind::Frame;
    step.source = source_;
    step.x = x0_;
    step.y = y0_;
    step.w = W_;
    step.h = H_;
    step.value = frame;
    plan_.add(step);
}

void recordTransition(StepPlan& plan, int kind, int W, int H, int32_t source, int x0, int y0, RandomSource random) {
    // Clamped here because the recorder and the closing copy take these sizes too, and
    // emitTransition's own clamp would not reach them.
    if (W < 0) W = 0;
    if (H < 0) H = 0;
    PlanRecorder recorder(plan, source, W, H, x0, y0);
    // A kind from nowhere still shows the picture, by its closing copy alone.
    if (kind >= 0 && kind < kTransitionKinds) emitTransition(kind, W, H, recorder, random);
    const PlanStep whole = copyStep(source, x0, y0, W, H);
    if (kind < 0 || kind >= kTransitionKinds) plan.add(whole);
    // For a known kind the whole copy is no step of the plan: it is drawn only if the plan is
    // finished before playback has passed every step recorded so far.
    plan.closeSegment(whole);
}

int crossfadeAlpha(int frame) { return 200 - 20 * frame; }

int pickTransition(int random, const std::vector<int32_t>& enabled) {
    // -1 lies outside the kinds, so recordTransition answers it with one plain copy of the
    // picture. Returning here also keeps the remainder below from dividing by zero.
    if (enabled.empty()) return -1;
    if (random < 0) random = -random;
    return enabled[static_cast<std::size_t>(random) % enabled.size()];
}

void emitTransition(int kind, int W, int H, TransitionSink& sink, RandomSource random) {
    if (W < 0) W = 0;
    if (H < 0) H = 0;
    switch (kind) {
    case TransitionShuttersRight:
    case TransitionShuttersLeft:
    case TransitionShuttersDown:
    case TransitionShuttersUp:
        shutters(sink, kind, W, H, random);
        break;
    case TransitionWipeRightLeft:
    case TransitionWipeLeftRight:
    case TransitionWipeDownUp:
    case TransitionWipeUpDown:
        wipe(sink, kind, W, H, random);
        break;
    case TransitionHorizontalSlide:
        horizontalSlide(sink, W, H, random);
        break;
    case TransitionVerticalSlide:
        verticalSlide(sink, W, H, random);
        break;
    case TransitionQuadrantSlide:
        quadrantSlide(sink, W, H, random);
        break;
    case TransitionQuadrantWipe:
        quadrantWipe(sink, W, H, random);
        break;
    case TransitionQuadrantPeel:
        quadrantPeel(sink, W, H, random);
        break;
    case TransitionDissolve:
        dissolve(sink, W, H, random);
        break;
    case TransitionCrossfade:
        crossfade(sink, W, H);
        break;
    default:
        break;
    }
}
