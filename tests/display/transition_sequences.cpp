// The fifteen transitions as step sequences, recorded through the sink without a window or a wait, and
// the plans the frame clock plays them from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/transition_steps.h"

namespace {

// A scripted random source: the values cycle.
std::vector<int> randomScript{0};
size_t randomCalls = 0;
int scriptedRandom() { return randomScript[randomCalls++ % randomScript.size()]; }
void scriptRandom(std::vector<int> values) {
    randomScript = std::move(values);
    randomCalls = 0;
}

struct Copy {
    int x, y, w, h, sx, sy;
};

// Records every step and replays the copies on a W x H canvas of source-pixel numbers, so a test
// sees what the area would show. Pixels copied from outside the picture become -2.
class Recorder : public TransitionSink {
public:
    Recorder(int W, int H) : W_(W), H_(H), canvas_(size_t(W > 0 ? W : 0) * size_t(H > 0 ? H : 0), -1) {}

    void copy(int x, int y, int w, int h, int sx, int sy) override {
        copies.push_back(Copy{x, y, w, h, sx, sy});
        // A one-pixel line of the picture is written as "x5" (column) or "y5" (row); anything else in full.
        if (w == 1 && h == H_ && y == 0 && sy == 0 && sx == x)
            add("x" + std::to_string(x));
        else if (h == 1 && w == W_ && x == 0 && sx == 0 && sy == y)
            add("y" + std::to_string(y));
        else
            add("c" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                std::to_string(h) + "<" + std::to_string(sx) + "," + std::to_string(sy));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int dx = x + i, dy = y + j, px = sx + i, py = sy + j;
                if (dx < 0 || dy < 0 || dx >= W_ || dy >= H_) continue;
                bool inside = px >= 0 && py >= 0 && px < W_ && py < H_;
                canvas_[size_t(dy) * W_ + dx] = inside ? py * W_ + px : -2;
            }
    }
    void sleep(int ms) override {
        sleeps.push_back(ms);
        add("z" + std::to_string(ms));
    }
    void showFrame(int frame) override {
        frames.push_back(frame);
        add("f" + std::to_string(frame));
    }

    // The area shows the whole new picture.
    bool complete() const {
        for (size_t i = 0; i < canvas_.size(); ++i)
            if (canvas_[i] != static_cast<int>(i)) return false;
        return true;
    }
    bool lastCopyIsWhole() const {
        if (copies.empty()) return false;
        const Copy& c = copies.back();
        return c.x == 0 && c.y == 0 && c.w == W_ && c.h == H_ && c.sx == 0 && c.sy == 0;
    }
    // Every copy lies inside the picture, at the same place it came from.
    bool copiesInPlaceAndInside() const {
        for (const Copy& c : copies)
            if (c.x != c.sx || c.y != c.sy || c.x < 0 || c.y < 0 || c.x + c.w > W_ || c.y + c.h > H_) return false;
        return true;
    }
    int totalSleep() const {
        int t = 0;
        for (int s : sleeps) t += s;
        return t;
    }

    std::string trace;
    std::vector<Copy> copies;
    std::vector<int> sleeps;
    std::vector<int> frames;

private:
    void add(const std::string& step) {
        if (!trace.empty()) trace += ' ';
        trace += step;
    }
    int W_, H_;
    std::vector<int> canvas_;
};

Recorder run(int kind, int W, int H, std::vector<int> randoms) {
    scriptRandom(std::move(randoms));
    Recorder r(W, H);
    emitTransition(kind, W, H, r, scriptedRandom);
    return r;
}

// Small areas whose every step can be read.
struct TraceCase {
    const char* name;
    int kind, W, H;
    std::vector<int> randoms;
    const char* trace;
};

const TraceCase kTraceCases[] = {
    // e = 1 % 5 + 0 + 1 = 2: a sleep after the first, third ... copy of each sweep; the return sweep
    // starts at column 7, outside the picture, which counts but draws nothing.
    {"wipe right/left, 7 wide: 0 2 4 6 then 5 3 1", 4, 7, 3, {1},
     "x0 z1 x2 x4 z1 x6 z1 x5 x3 z1 x1"},
    {"wipe left/right, 8 wide: 6 4 2 0 then 1 3 5 7", 5, 8, 3, {0},
     "z2 x6 z2 x4 z2 x2 z2 x0 z2 z2 x1 z2 x3 z2 x5 z2 x7 z2"},
    {"wipe down/up, 5 high, paced by the width", 6, 3, 5, {4},
     "y0 z2 y2 y4 z2 y3 y1"},
    {"wipe up/down, 4 high", 7, 3, 4, {0},
     "z2 y2 z2 y0 z2 z2 y1 z2 y3 z2"},
    // s = 0 % 80 + 2 = 2, n = 6 / 2 + 5 = 8 slats wider than the picture: pause 500 / 8 + 0 = 62.
    {"shutters right, 6 wide: one column per pass, then empty passes", 0, 6, 2, {0},
     "x0 z62 x1 z62 x2 z62 x3 z62 x4 z62 x5 z62 z62 z62"},
    {"shutters left: column 0 first, then from the far end of the slat", 1, 6, 2, {0},
     "x0 z62 z62 z62 x5 z62 x4 z62 x3 z62 x2 z62 x1 z62"},
    {"shutters down, 3 high", 2, 2, 3, {0}, "y0 z83 y1 z83 y2 z83 z83 z83 z83"},
    {"shutters up, 3 high", 3, 2, 3, {0}, "y0 z83 z83 z83 z83 y2 z83 y1 z83"},
    // ms = 3 % 10 + 5 = 8, d = 1; the first step copies nothing.
    {"horizontal slide, 3 x 2", 8, 3, 2, {3},
     "c0,0,0,1<3,0 c3,1,0,1<0,1 z8 c0,0,1,1<2,0 c2,1,1,1<0,1 z8 c0,0,2,1<1,0 c1,1,2,1<0,1 z8 c0,0,3,2<0,0"},
    {"vertical slide, 2 x 2", 9, 2, 2, {0},
     "c0,0,1,0<0,2 c1,2,1,0<1,0 z5 c0,0,1,1<0,1 c1,1,1,1<1,0 z5 c0,0,2,2<0,0"},
    // ms = 10, dx = dy = 1, hw = hh = 2: two rounds governed by s.
    {"quadrant slide, 4 x 4", 10, 4, 4, {0},
     "c0,0,2,0<0,2 c4,0,0,2<2,0 c2,4,2,0<2,2 c0,2,0,2<2,2 z10 "
     "c0,0,2,1<0,1 c3,0,1,2<2,0 c2,3,2,1<2,2 c0,2,1,2<1,2 z10 c0,0,4,4<0,0"},
    // ms = 12, dx = dy = 1, hw = hh = 1, W / 20 = H / 20 = 0: one step per phase.
    {"quadrant wipe, 2 x 2", 11, 2, 2, {0},
     "c0,1,1,0<0,1 z12 c1,0,0,1<1,0 z12 c1,1,2,2<1,1 z12 c1,1,0,2<1,1 z12 c0,0,2,2<0,0"},
    {"quadrant peel, 2 x 2: the first phase copies once before it tests", 12, 2, 2, {0},
     "c0,0,1,0<0,0 z12 c0,0,1,1<0,0 c2,0,0,1<2,0 z12 c1,2,2,0<1,2 z12 c0,1,0,2<0,1 z12 c0,0,2,2<0,0"},
    {"crossfade: nine frames of 70 ms, then the picture", 14, 2, 2, {0},
     "f0 z70 f1 z70 f2 z70 f3 z70 f4 z70 f5 z70 f6 z70 f7 z70 f8 z70 c0,0,2,2<0,0"},
};

class TransitionTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TransitionTrace, EmitsTheStepsInOrder) {
    const TraceCase& c = GetParam();
    Recorder r = run(c.kind, c.W, c.H, c.randoms);
    EXPECT_EQ(c.trace, r.trace) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, TransitionTrace, ::testing::ValuesIn(kTraceCases));

// Full-size runs: how many pauses, how long each, and whether a whole copy ends the run.
struct RhythmCase {
    const char* name;
    int kind, W, H;
    std::vector<int> randoms;
    size_t sleeps;
    int each;  // every pause this long
    bool wholeCopyLast;
    size_t randomDraws;
};

const RhythmCase kRhythmCases[] = {
    {"shutters right, s = 2: 405 passes of 1 ms", 0, 800, 600, {0}, 405, 1, false, 1},
    {"shutters right, s = 81: 14 passes of 35 + 8 ms", 0, 800, 600, {79}, 14, 43, false, 1},
    {"shutters down, s = 2: 305 passes", 2, 800, 600, {0}, 305, 1, false, 1},
    {"shutters up, s = 41: 19 passes of 26 + 4 ms", 3, 800, 600, {39}, 19, 30, false, 1},
    {"horizontal slide: 48 steps of 17 columns, 8 ms", 8, 800, 600, {3}, 48, 8, true, 1},
    {"vertical slide: 47 steps of 13 rows, 7 ms", 9, 800, 600, {12}, 47, 7, true, 1},
    {"quadrant slide: 37 steps of 11, 15 ms", 10, 800, 600, {5}, 37, 15, true, 1},
    {"quadrant wipe: four phases of 11 steps, 12 ms", 11, 800, 600, {0}, 44, 12, true, 1},
    {"quadrant peel: 10 + 11 + 11 + 11 steps, 47 ms", 12, 800, 600, {35}, 43, 47, true, 1},
    {"dissolve on a 90 x 90 tile: 150 pauses, nothing but the final copy", 13, 90, 90, {4}, 150, 5, true, 1},
    {"dissolve of a zero-width picture: no remainder by zero", 13, 0, 50, {9}, 150, 10, true, 1},
    {"crossfade draws nothing at random", 14, 800, 600, {0}, 9, 70, true, 0},
};

class TransitionRhythm : public ::testing::TestWithParam<RhythmCase> {};

TEST_P(TransitionRhythm, PausesAsManyTimesAsTheKindSays) {
    const RhythmCase& c = GetParam();
    Recorder r = run(c.kind, c.W, c.H, c.randoms);
    ASSERT_EQ(c.sleeps, r.sleeps.size()) << c.name;
    for (int s : r.sleeps) ASSERT_EQ(c.each, s) << c.name;
    EXPECT_EQ(c.wholeCopyLast, r.lastCopyIsWhole()) << c.name;
    EXPECT_EQ(c.randomDraws, randomCalls) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, TransitionRhythm, ::testing::ValuesIn(kRhythmCases));

TEST(TransitionSequence, ShuttersRightCopiesColumnIAndIPlus405InPassI) {
    Recorder r = run(0, 800, 600, {0});
    ASSERT_EQ(800u, r.copies.size());
    size_t k = 0;
    for (int pass = 0; pass < 405; ++pass) {
        for (int x = pass; x < 800; x += 405) {
            ASSERT_LT(k, r.copies.size());
            EXPECT_EQ(x, r.copies[k].x) << "pass " << pass;
            EXPECT_EQ(600, r.copies[k].h);
            ++k;
        }
    }
}

TEST(TransitionSequence, ShuttersLeftCopiesTheSlatStartsFirstThenWalksLeftward) {
    Recorder r = run(1, 100, 10, {8});  // s = 10, n = 15
    std::vector<int> xs;
    for (const Copy& c : r.copies) xs.push_back(c.x);
    ASSERT_EQ(100u, xs.size());
    const std::vector<int> firstPass{0, 15, 30, 45, 60, 75, 90};
    EXPECT_EQ(firstPass, std::vector<int>(xs.begin(), xs.begin() + 7));
    const std::vector<int> secondPass{14, 29, 44, 59, 74, 89};  // n - 1 in every slat
    EXPECT_EQ(secondPass, std::vector<int>(xs.begin() + 7, xs.begin() + 13));
    EXPECT_EQ(91, xs.back());  // the last pass: 1, 16, ... 91
}

TEST(TransitionSequence, WipesPaceTheirSleepsByTheWidthEvenWhenSweepingRows) {
    // e = 3 % 5 + 1000 / 200 + 1 = 9 for a 1000-wide area, rows or columns alike.
    for (int kind : {4, 5, 6, 7}) {
        Recorder r = run(kind, 1000, 40, {3});
        const int lines = (kind <= 5) ? 1000 : 40;
        EXPECT_EQ(size_t(lines), r.copies.size()) << kind;
        // Two sweeps of every second position, each position counted, one sleep per nine counts.
        const int perSweep = lines / 2 + 1;  // one position beyond the picture in each sweep
        const size_t expected = size_t((perSweep + 8) / 9) * 2;
        EXPECT_EQ(expected, r.sleeps.size()) << kind;
        EXPECT_EQ(kind == 4 ? 1 : 2, r.sleeps.front()) << kind;
    }
}

TEST(TransitionSequence, DissolveCopiesHBlocksPerPassAtRandomPlaces) {
    scriptRandom({0, 123, 45});
    Recorder r(300, 200);
    emitTransition(13, 300, 200, r, scriptedRandom);
    ASSERT_EQ(150u * 200u + 1u, r.copies.size());
    EXPECT_EQ(1u + 150u * 200u * 2u, randomCalls);
    // ms = 0 % 10 + 1; then places (123 % 300, 45 % 200), (0 % 300, 123 % 200), ...
    EXPECT_EQ(1, r.sleeps.front());
    EXPECT_EQ(123, r.copies[0].x);
    EXPECT_EQ(45, r.copies[0].y);
    EXPECT_EQ(3, r.copies[0].w);
    EXPECT_EQ(2, r.copies[0].h);
    EXPECT_EQ(0, r.copies[1].x);
    EXPECT_EQ(123, r.copies[1].y);
    EXPECT_TRUE(r.lastCopyIsWhole());
}

// Whatever the size and the random draw, every kind ends with the whole picture in the area, and the
// line kinds get there by copying each line once, in place, inside the picture.
TEST(TransitionSequence, EveryKindEndsWithTheWholePicture) {
    const int sizes[][2] = {{1, 1}, {2, 3}, {7, 5}, {8, 8}, {33, 21}, {101, 57}, {250, 120}};
    for (int kind = 0; kind < kTransitionKinds; ++kind) {
        for (const auto& s : sizes) {
            for (int random : {0, 4, 79, 32767}) {
                Recorder r = run(kind, s[0], s[1], {random});
                EXPECT_TRUE(r.complete()) << "kind " << kind << " " << s[0] << "x" << s[1] << " R " << random;
                if (kind <= 7) {
                    EXPECT_TRUE(r.copiesInPlaceAndInside()) << "kind " << kind;
                    const size_t lines = size_t(kind <= 1 || kind == 4 || kind == 5 ? s[0] : s[1]);
                    EXPECT_EQ(lines, r.copies.size()) << "kind " << kind << ": each line once";
                    EXPECT_FALSE(r.lastCopyIsWhole() && lines > 1) << "kind " << kind;
                } else {
                    EXPECT_TRUE(r.lastCopyIsWhole()) << "kind " << kind;
                }
            }
        }
    }
}

TEST(TransitionSequence, ShuttersTakeAboutHalfASecondPlusTheSlatTime) {
    // 500 ms spread over the passes plus s / 10 per pass: s = 81 gives 14 x 43.
    EXPECT_EQ(602, run(0, 800, 600, {79}).totalSleep());
    EXPECT_EQ(405, run(0, 800, 600, {0}).totalSleep());
}

TEST(TransitionSequence, NegativeSizesAndUnknownKindsAreHarmless) {
    Recorder odd = run(5, -40, -3, {2});  // counts as 0 x 0: e stays positive, nothing drawn
    EXPECT_TRUE(odd.copies.empty());
    EXPECT_FALSE(odd.sleeps.empty());
    Recorder unknown = run(15, 10, 10, {0});
    EXPECT_TRUE(unknown.trace.empty());
    Recorder negative = run(-1, 10, 10, {0});
    EXPECT_TRUE(negative.trace.empty());
}

TEST(Crossfade, OldContentFadesFrom200DownTo40InStepsOf20) {
    const int expected[kCrossfadeFrames] = {200, 180, 160, 140, 120, 100, 80, 60, 40};
    for (int k = 0; k < kCrossfadeFrames; ++k) EXPECT_EQ(expected[k], crossfadeAlpha(k)) << k;
}

TEST(TransitionChoice, ARandomNumberModuloTheListIndexesTheEnabledKinds) {
    EXPECT_EQ(-1, pickTransition(5, {}));
    const std::vector<int32_t> enabled{3, 9, 14};
    EXPECT_EQ(3, pickTransition(0, enabled));
    EXPECT_EQ(9, pickTransition(4, enabled));
    EXPECT_EQ(14, pickTransition(32765, enabled));  // 32765 % 3 = 2
    EXPECT_EQ(7, pickTransition(32767, {7}));
}

// ---- Plans and the frame clock ----

// A plan's steps in the trace notation above; a pause is "z", a frame "f", an overlay "o", a plain
// copy "b".
std::string planTrace(const std::vector<PlanStep>& steps, int W, int H) {
    std::string out;
    for (const PlanStep& p : steps) {
        std::string step;
        switch (p.kind) {
        case PlanStepKind::Pause: step = "z" + std::to_string(p.value); break;
        case PlanStepKind::Frame: step = "f" + std::to_string(p.value); break;
        case PlanStepKind::Overlay: step = "o"; break;
        case PlanStepKind::Blit:
        case PlanStepKind::Copy:
            if (p.w == 1 && p.h == H && p.y == 0 && p.sy == 0 && p.sx == p.x)
                step = "x" + std::to_string(p.x);
            else if (p.h == 1 && p.w == W && p.x == 0 && p.sx == 0 && p.sy == p.y)
                step = "y" + std::to_string(p.y);
            else
                step = "c" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.w) + "," +
                       std::to_string(p.h) + "<" + std::to_string(p.sx) + "," + std::to_string(p.sy);
            if (p.kind == PlanStepKind::Blit) step = "b" + step;
            break;
        }
        if (!out.empty()) out += ' ';
        out += step;
    }
    return out;
}

StepPlan recordPlan(int kind, int W, int H, std::vector<int> randoms, int x0 = 0, int y0 = 0) {
    scriptRandom(std::move(randoms));
    StepPlan plan;
    recordTransition(plan, kind, W, H, 3, x0, y0, scriptedRandom);
    return plan;
}

// The plan holds exactly the sequence the sink receives: every trace above, step for step.
TEST_P(TransitionTrace, ThePlanRecordsTheSameSteps) {
    const TraceCase& c = GetParam();
    StepPlan plan = recordPlan(c.kind, c.W, c.H, c.randoms);
    EXPECT_EQ(c.trace, planTrace(plan.steps, c.W, c.H)) << c.name;
    for (const PlanStep& step : plan.steps) {
        if (step.kind != PlanStepKind::Pause) {
            EXPECT_EQ(3, step.source) << c.name;
        }
    }
}

// A plan lasts the sum of its pauses, the same as the kind's sleeps, for every kind and several draws.
TEST(TransitionPlan, LastsTheSumOfTheKindsPauses) {
    for (int kind = 0; kind < kTransitionKinds; ++kind)
        for (int random : {0, 7, 79, 32767}) {
            const int64_t slept = run(kind, 320, 240, {random}).totalSleep();
            EXPECT_EQ(slept, recordPlan(kind, 320, 240, {random}).duration()) << "kind " << kind << " R " << random;
        }
}

// The plan's copies land at the area's origin; its frames cover the area there.
TEST(TransitionPlan, StepsLandAtTheOrigin) {
    StepPlan wipe = recordPlan(TransitionWipeRightLeft, 3, 2, {4}, 100, 50);
    ASSERT_FALSE(wipe.steps.empty());
    const PlanStep& first = wipe.steps[0];
    EXPECT_EQ(100, first.x);
    EXPECT_EQ(50, first.y);
    EXPECT_EQ(0, first.sx);
    EXPECT_EQ(0, first.sy);
    StepPlan fade = recordPlan(TransitionCrossfade, 30, 20, {0}, 7, 9);
    const PlanStep& frame = fade.steps[0];
    EXPECT_EQ(PlanStepKind::Frame, frame.kind);
    EXPECT_EQ(7, frame.x);
    EXPECT_EQ(9, frame.y);
    EXPECT_EQ(30, frame.w);
    EXPECT_EQ(20, frame.h);
    // Finished at once, the transition's segment closes with the whole picture at the origin.
    ASSERT_EQ(1u, fade.ending.size());
    EXPECT_EQ("c7,9,30,20<0,0", planTrace({fade.ending[0].step}, 30, 20));
}

TEST(TransitionPlan, AnUnknownKindShowsThePictureAtOnce) {
    for (int kind : {-1, kTransitionKinds, 99}) {
        StepPlan plan = recordPlan(kind, 8, 6, {0});
        EXPECT_EQ("c0,0,8,6<0,0", planTrace(plan.steps, 8, 6)) << kind;
        EXPECT_EQ(0, plan.duration());
    }
}

struct Played {
    std::vector<std::size_t> perFrame;  // steps run in each frame
    std::vector<double> frameTimes;
    double overAt = -1;                 // the frame time that reported the plan over
    std::string trace;
};

// Plays `plan` by frames every `interval` ms (the frame at `stall` comes late instead, at `stallTo`),
// with a budget of `budget` steps per frame (0: none).
Played playByFrames(const StepPlan& plan, double interval, std::size_t budget = 0, double stall = -1,
                    double stallTo = -1) {
    Played p;
    PlanPosition at;
    std::vector<PlanStep> ran;
    for (double t = 0; t < 100000; t += interval) {
        if (stall >= 0 && t == stall) t = stallTo;
        std::size_t inFrame = 0;
        const bool over = playDueSteps(
            plan, at, t,
            [&](const PlanStep& step) {
                ran.push_back(step);
                ++inFrame;
            },
            [&] { return budget > 0 && inFrame >= budget; });
        p.perFrame.push_back(inFrame);
        p.frameTimes.push_back(t);
        if (over) {
            p.overAt = t;
            break;
        }
    }
    p.trace = planTrace(ran, 800, 600);
    return p;
}

// 405 passes of 1 ms, played by frames of 16 ms: every step in order, over as soon as the 405 ms have
// passed, in 27 frames rather than 405.
TEST(FrameClock, ManyShortPausesTakeTheirSumNotOneFrameEach) {
    StepPlan plan = recordPlan(TransitionShuttersRight, 800, 600, {0});
    ASSERT_EQ(405, plan.duration());
    Played p = playByFrames(plan, 16);
    EXPECT_EQ(planTrace(plan.steps, 800, 600), p.trace);
    EXPECT_EQ(416, p.overAt);  // the first frame at or past 405 ms
    EXPECT_EQ(27u, p.perFrame.size());
    // The first frame runs what is due at once: pass 0 (its two columns) and its pause.
    EXPECT_EQ(3u, p.perFrame[0]);
}

// Each step is due once the pauses before it have elapsed, and not before.
TEST(FrameClock, AStepWaitsForThePausesBeforeIt) {
    StepPlan plan;
    PlanStep a;
    a.x = 1;
    PlanStep b;
    b.x = 2;
    PlanStep c;
    c.x = 3;
    plan.add(a);
    plan.pause(30);
    plan.add(b);
    plan.pause(0);  // a pause of nothing holds nothing back
    plan.add(c);
    plan.pause(20);
    struct Case {
        double at;
        std::size_t next;
        bool over;
    };
    const Case cases[] = {{0, 2, false}, {29.9, 2, false}, {30, 6, false}, {49, 6, false}, {50, 6, true}};
    for (const Case& k : cases) {
        PlanPosition at;
        std::size_t ran = 0;
        const bool over = playDueSteps(plan, at, k.at, [&](const PlanStep&) { ++ran; }, [] { return false; });
        EXPECT_EQ(k.next, at.next) << k.at;
        EXPECT_EQ(k.next, ran) << k.at;
        EXPECT_EQ(k.over, over) << k.at;
    }
}

// A frame that comes late catches up with everything due by then; the plan still ends on time.
TEST(FrameClock, ALateFrameCatchesUp) {
    StepPlan plan = recordPlan(TransitionShuttersDown, 800, 600, {0});  // 305 passes of 1 ms
    Played p = playByFrames(plan, 10, 0, 20, 290);
    EXPECT_EQ(planTrace(plan.steps, 800, 600), p.trace);
    ASSERT_GE(p.perFrame.size(), 3u);
    EXPECT_GT(p.perFrame[2], 2u * 250u);  // the 270 passes that fell due during the stall, with their pauses
    EXPECT_EQ(310, p.overAt);
}

// A frame whose work is spent stops early and loses nothing: the rest runs in later frames.
TEST(FrameClock, AFrameOutOfBudgetLeavesTheRestForTheNext) {
    StepPlan plan = recordPlan(TransitionDissolve, 200, 100, {0});  // 150 passes of 100 blocks, 1 ms apart
    Played p = playByFrames(plan, 10, 40);
    EXPECT_EQ(planTrace(plan.steps, 800, 600), p.trace);
    for (std::size_t n : p.perFrame) EXPECT_LE(n, 40u);
    EXPECT_GT(p.overAt, 150);  // late, since the drawing could not keep up
}

// Finished at once, a plan draws only what closes the segments it has not got through.
TEST(FrameClock, FinishingDrawsTheFinalPictureOfWhatIsLeft) {
    StepPlan plan = recordPlan(TransitionShuttersRight, 6, 2, {0});  // x0 z62 x1 z62 ... x5 z62 z62 z62
    const std::size_t transitionEnd = plan.steps.size();
    PlanStep glide;
    glide.kind = PlanStepKind::Copy;
    glide.source = 1;
    glide.w = 6;
    glide.h = 2;
    glide.sx = 1;
    plan.add(glide);
    plan.pause(1);
    PlanStep last = glide;
    last.kind = PlanStepKind::Blit;
    last.sx = 2;
    plan.add(last);
    plan.closeSegment(last);
    PlanStep overlay;
    overlay.kind = PlanStepKind::Overlay;
    plan.add(overlay);
    plan.closeSegment(overlay);

    struct Case {
        std::size_t next;
        const char* drawn;
    };
    const Case cases[] = {
        {0, "c0,0,6,2<0,0 bc0,0,6,2<2,0 o"},          // nothing played yet
        {3, "c0,0,6,2<0,0 bc0,0,6,2<2,0 o"},          // in the middle of the transition
        {transitionEnd, "bc0,0,6,2<2,0 o"},           // the transition done, the glide not
        {transitionEnd + 3, "o"},                     // only the name still to write
        {plan.steps.size(), ""},                      // all played
    };
    for (const Case& c : cases) {
        PlanPosition at;
        at.next = c.next;
        std::vector<PlanStep> drawn;
        runEnding(plan, at, [&](const PlanStep& step) { drawn.push_back(step); });
        EXPECT_EQ(c.drawn, planTrace(drawn, 6, 2)) << c.next;
    }
}

}  // namespace
