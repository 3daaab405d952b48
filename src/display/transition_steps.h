// The fifteen transition kinds as step sequences: which rectangles of the new picture are copied to the
// screen, in what order, and how long to pause between them. Window-free: a sink receives the steps, so
// the screen side draws them and a test records them.
//
// Nothing waits here. The steps are recorded into a plan, and the frame clock plays the plan: in each
// frame it runs every step whose pauses before it have elapsed, so a kind lasts the sum of its pauses
// however coarse the frames are, and the window answers input between frames.
#pragma once
#include "core/types.h"
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/geometry.h"  // RandomSource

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
    // The kind pauses `ms` milliseconds before its next step (a recorded pause: nothing waits here).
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

// ---- Plans ----

enum class PlanStepKind : uint8_t {
    Copy,     // a copy through the drawing seam
    Blit,     // a plain copy the seam does not see (the scroll position's final copy)
    Frame,    // crossfade frame `value` over (x, y, w, h), blended from source `source`
    Pause,    // `value` milliseconds before the next step is due
    Overlay,  // the fullscreen name written over everything
};

struct PlanStep {
    PlanStepKind kind = PlanStepKind::Copy;
    int32_t source = 0;                  // which of the plan's sources a copy or frame reads
    int32_t x = 0, y = 0, w = 0, h = 0;  // where it lands
    int32_t sx = 0, sy = 0;              // where a copy reads
    int32_t value = 0;                   // a pause's milliseconds, a frame's number
};

// A copy of (sx, sy, w, h) of `source` to (x, y).
inline PlanStep copyStep(int32_t source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx = 0, int32_t sy = 0) {
    PlanStep step;
    step.kind = PlanStepKind::Copy;
    step.source = source;
    step.x = x;
    step.y = y;
    step.w = w;
    step.h = h;
    step.sx = sx;
    step.sy = sy;
    return step;
}

// What finishing a plan at once still draws: `step`, unless playback has already run the steps before
// index `until` (the segment it closes).
struct FinalStep {
    PlanStep step;
    std::size_t until = 0;
};

struct StepPlan {
    std::vector<PlanStep> steps;
    std::vector<FinalStep> ending;

    void add(const PlanStep& step) { steps.push_back(step); }
    void pause(int ms);
    // `step` shows the end state of everything recorded so far: finishing at once draws it, unless
    // playback got that far by itself.
    void closeSegment(const PlanStep& step) { ending.push_back(FinalStep{step, steps.size()}); }
    // The sum of the pauses: how long playing the plan takes.
    int64_t duration() const;
    bool empty() const { return steps.empty(); }
};

// Records a transition into a plan: its copies read source `source` and land moved by (x0, y0), its
// frames cover the W x H area at (x0, y0), its sleeps become pauses. Closing the transition's segment
// with the whole-picture copy is the caller's (recordTransition does both).
class PlanRecorder : public TransitionSink {
public:
    PlanRecorder(StepPlan& plan, int32_t source, int W, int H, int x0, int y0)
        : plan_(plan), source_(source), W_(W), H_(H), x0_(x0), y0_(y0) {}
    void copy(int x, int y, int w, int h, int sx, int sy) override;
    void sleep(int ms) override { plan_.pause(ms); }
    void showFrame(int frame) override;

private:
    StepPlan& plan_;
    int32_t source_;
    int W_, H_, x0_, y0_;
};

// Records kind `kind` revealing the W x H picture of source `source` at (x0, y0), and closes it with a
// copy of the whole picture, so that finishing at once leaves the new picture in place.
void recordTransition(StepPlan& plan, int kind, int W, int H, int32_t source, int x0, int y0, RandomSource random);

// Where playback stands: the next step to run, and when it is due (the pauses passed so far).
struct PlanPosition {
    std::size_t next = 0;
    int64_t dueMs = 0;
};

// Runs, in order, every step from `at` that is due at `elapsedMs` (a step is due once the pauses before
// it have elapsed; a pause is handed to `run` as it is reached). `spent()` is asked after each step and
// ends the frame early when it says the frame's work is done: the rest waits for the next frame, late
// rather than holding the window. True when the plan is over: every step run and the last pause elapsed.
template <typename Run, typename Spent>
bool playDueSteps(const StepPlan& plan, PlanPosition& at, double elapsedMs, Run&& run, Spent&& spent) {
    while (at.next < plan.steps.size()) {
        if (elapsedMs < double(at.dueMs)) return false;
        const PlanStep& step = plan.steps[at.next++];
        run(step);
        if (step.kind == PlanStepKind::Pause && step.value > 0) at.dueMs += step.value;
        if (at.next < plan.steps.size() && spent()) return false;
    }
    return elapsedMs >= double(at.dueMs);
}

// Hands `run` what finishing the plan at `at` still has to draw, in order.
template <typename Run>
void runEnding(const StepPlan& plan, const PlanPosition& at, Run&& run) {
    for (const FinalStep& f : plan.ending)
        if (at.next < f.until) run(f.step);
}
