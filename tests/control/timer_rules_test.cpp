// The slide timer's tick decided from plain values, and the countdown text. Window-free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_rules.h"

namespace {

// The numbers of SortOrder and LoopMode.
constexpr int32_t SortForward = 0, SortReverse = 1, SortRandom = 2;
constexpr int32_t LoopLoop = 0, LoopPause = 1, LoopExit = 2;

std::string countdownText(uint32_t ms, size_t capacity = 32) {
    char buffer[32];
    formatCountdownText(buffer, capacity, ms);
    return buffer;
}

TEST(CountdownText, TabThenSecondsWithTwoDecimals) {
    EXPECT_EQ(countdownText(5000), "\t5.00");
    EXPECT_EQ(countdownText(1500), "\t1.50");
    EXPECT_EQ(countdownText(500), "\t0.50");
    EXPECT_EQ(countdownText(0), "\t0.00");
    EXPECT_EQ(countdownText(65535), "\t65.53");
    EXPECT_EQ(countdownText(4294967000u), "\t4294967.00");
    // A short buffer is cut, never overrun.
    EXPECT_EQ(countdownText(5000, 4), "\t5.");
}

SlideTickState running(uint32_t current, uint32_t count) {
    SlideTickState s;
    s.current = current;
    s.count = count;
    return s;
}

// Ticks until the plan says something other than counting down; returns the intervals armed
// and the seconds shown on the way.
struct Countdown {
    std::vector<uint32_t> intervals;
    std::vector<uint32_t> left;
    SlideTickPlan last;
};
Countdown runDown(SlideTickState s) {
    Countdown c;
    for (int guard = 0; guard < 100; ++guard) {
        SlideTickPlan p = planSlideTick(s);
        if (p.action != TickCountingDown) {
            c.last = p;
            return c;
        }
        c.intervals.push_back(p.rearmInterval);
        c.left.push_back(p.countdownLeft);
        s.countdownLeft = p.countdownLeft;
    }
    ADD_FAILURE() << "the countdown never ran out";
    return c;
}

TEST(SlideTick, FiveSecondsCountDownInWholeSteps) {
    SlideTickState s = running(0, 3);
    s.countdownLeft = 5000;  // restartTimer shows 5.00 and arms one step
    Countdown c = runDown(s);
    EXPECT_EQ(c.left, (std::vector<uint32_t>{4000, 3000, 2000, 1000}));
    EXPECT_EQ(c.intervals, (std::vector<uint32_t>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(c.last.action, TickAdvance);
    EXPECT_EQ(c.last.nextIndex, 1u);
}

TEST(SlideTick, TwoAndAHalfSecondsEndWithAHalfStep) {
    SlideTickState s = running(0, 3);
    s.countdownLeft = 2500;
    Countdown c = runDown(s);
    EXPECT_EQ(c.left, (std::vector<uint32_t>{1500, 500}));
    EXPECT_EQ(c.intervals, (std::vector<uint32_t>{1000, 500}));
    EXPECT_EQ(c.last.action, TickAdvance);
}

TEST(SlideTick, ShortIntervalOrCountdownOffAdvancesAtOnce) {
    SlideTickState s = running(1, 3);
    s.countdownLeft = 300;  // less than a step: the first (full-step) tick advances
    SlideTickPlan p = planSlideTick(s);
    EXPECT_EQ(p.action, TickAdvance);
    EXPECT_EQ(p.countdownLeft, 0u);
    EXPECT_EQ(p.nextIndex, 2u);

    s.countdown = 0;
    s.countdownLeft = 5000;
    p = planSlideTick(s);
    EXPECT_EQ(p.action, TickAdvance);
    EXPECT_EQ(p.countdownLeft, 0u);
}

TEST(SlideTick, EndOfTheListByLoopMode) {
    struct Case {
        int32_t loop;
        SlideTickAction action;
    } cases[] = {{LoopLoop, TickAdvance}, {LoopPause, TickPause}, {LoopExit, TickExit}};
    for (const Case& c : cases) {
        SlideTickState s = running(3, 4);
        s.loop = c.loop;
        SlideTickPlan p = planSlideTick(s);
        EXPECT_EQ(p.action, c.action) << "loop " << c.loop;
        if (c.action == TickAdvance) {
            EXPECT_EQ(p.nextIndex, 0u);
        }
        // Before the last image every mode advances.
        s.current = 2;
        EXPECT_EQ(planSlideTick(s).action, TickAdvance) << "loop " << c.loop;
    }
}

TEST(SlideTick, ReshuffleOnlyAtTheWrapOfARandomOrder) {
    struct Case {
        uint32_t current, count;
        uint8_t loopshuffle;
        int32_t sort, loop;
        bool reshuffle;
    } cases[] = {
        {4, 5, 1, SortRandom, LoopLoop, true},
        {3, 5, 1, SortRandom, LoopLoop, false},    // not the last image
        {4, 5, 0, SortRandom, LoopLoop, false},    // reshuffle off
        {4, 5, 1, SortForward, LoopLoop, false},   // sorted order
        {4, 5, 1, SortReverse, LoopLoop, false},
        {0, 1, 1, SortRandom, LoopLoop, false},    // a single image is not shuffled
        {4, 5, 1, SortRandom, LoopPause, true},    // shuffled, then paused on the last index
    };
    for (const Case& c : cases) {
        SlideTickState s = running(c.current, c.count);
        s.loopshuffle = c.loopshuffle;
        s.sort = c.sort;
        s.loop = c.loop;
        EXPECT_EQ(planSlideTick(s).reshuffle, c.reshuffle)
            << c.current << "/" << c.count << " shuffle " << int(c.loopshuffle) << " sort " << c.sort;
    }
}

TEST(SlideTick, FewerThanTwoEntriesStopUnlessCollage) {
    SlideTickState one = running(0, 1);
    EXPECT_EQ(planSlideTick(one).action, TickStop);
    one.collage = 1;  // the same image is added to the collage again
    SlideTickPlan p = planSlideTick(one);
    EXPECT_EQ(p.action, TickAdvance);
    EXPECT_EQ(p.nextIndex, 0u);

    SlideTickState none = running(0, 0);
    none.collage = 1;
    EXPECT_EQ(planSlideTick(none).action, TickStop);
}

TEST(SlideTick, HopEveryThirdAdvanceInSortedOrders) {
    SlideTickState s = running(0, 10);
    s.hop = 3;
    std::vector<bool> hops;
    for (int i = 0; i < 7; ++i) {
        SlideTickPlan p = planSlideTick(s);
        ASSERT_EQ(p.action, TickAdvance);
        hops.push_back(p.hop);
        s.hopCounter = p.hopCounter;
        s.current = p.nextIndex;
    }
    EXPECT_EQ(hops, (std::vector<bool>{false, false, true, false, false, true, false}));

    // A random order never hops and leaves the counter alone.
    s.sort = SortRandom;
    s.hopCounter = 2;
    SlideTickPlan p = planSlideTick(s);
    EXPECT_FALSE(p.hop);
    EXPECT_EQ(p.hopCounter, 2);

    // Zero or less never hops.
    s.sort = SortForward;
    s.hop = 0;
    EXPECT_FALSE(planSlideTick(s).hop);
    s.hop = -4;
    EXPECT_FALSE(planSlideTick(s).hop);

    // Counting only happens on an advance: a tick still counting down does not count.
    s.hop = 1;
    s.hopCounter = 0;
    s.countdownLeft = 3000;
    p = planSlideTick(s);
    EXPECT_EQ(p.action, TickCountingDown);
    EXPECT_EQ(p.hopCounter, 0);
}

}  // namespace

namespace {

FailedEntryState failedAt(uint32_t failed, uint32_t count, bool slideTick, int32_t loop) {
    FailedEntryState s;
    s.failed = failed;
    s.count = count;
    s.failures = 1;
    s.slideTick = slideTick;
    s.loop = loop;
    return s;
}

// A failed entry counts as visited: a slide tick skipping past the last entry ends the pass by
// the loop mode, as the tick does at the last entry; every other show skips round the end.
TEST(FailedEntry, ASlideTickPastTheLastEntryEndsThePassByLoopMode) {
    struct Case {
        const char* name;
        FailedEntryState state;
        FailedEntryAction action;
        uint32_t next;
    } cases[] = {
        {"Exit, last entry", failedAt(1, 2, true, LoopExit), FailedExit, 0},
        {"Pause, last entry", failedAt(4, 5, true, LoopPause), FailedPause, 0},
        {"Loop, last entry", failedAt(4, 5, true, LoopLoop), FailedTryNext, 0},
        {"Exit, before the last", failedAt(2, 5, true, LoopExit), FailedTryNext, 3},
        {"Exit, a command's show", failedAt(1, 2, false, LoopExit), FailedTryNext, 0},
        {"Pause, a command's show", failedAt(4, 5, false, LoopPause), FailedTryNext, 0},
        {"an index past the end is taken modulo", failedAt(6, 5, true, LoopExit), FailedTryNext, 2},
    };
    for (const Case& c : cases) {
        const FailedEntryPlan p = planFailedEntry(c.state);
        EXPECT_EQ(p.action, c.action) << c.name;
        if (c.action == FailedTryNext) {
            EXPECT_EQ(p.next, c.next) << c.name;
        }
        EXPECT_FALSE(p.reshuffle) << c.name;
    }
    // Travelling backwards (Previous) the end of the list is no end of a pass.
    FailedEntryState back = failedAt(0, 3, true, LoopExit);
    back.forward = false;
    EXPECT_EQ(planFailedEntry(back).action, FailedTryNext);
    EXPECT_EQ(planFailedEntry(back).next, 2u);
    back.failed = 2;
    EXPECT_EQ(planFailedEntry(back).next, 1u);
}

TEST(FailedEntry, EveryEntryFailedGivesUp) {
    for (int32_t loop : {LoopLoop, LoopPause, LoopExit}) {
        FailedEntryState s = failedAt(1, 3, true, loop);
        s.failures = 3;
        EXPECT_EQ(planFailedEntry(s).action, FailedGiveUp) << loop;
        s.failures = 2;
        EXPECT_EQ(planFailedEntry(s).action, FailedTryNext) << loop;
    }
    EXPECT_EQ(planFailedEntry(failedAt(0, 0, false, LoopLoop)).action, FailedGiveUp);
}

TEST(FailedEntry, LoopReshufflesARandomOrderWhenItGoesRound) {
    struct Case {
        uint32_t failed, count;
        uint8_t loopshuffle;
        int32_t sort;
        bool slideTick, reshuffle;
    } cases[] = {
        {4, 5, 1, SortRandom, true, true},
        {3, 5, 1, SortRandom, true, false},   // not the last entry
        {4, 5, 0, SortRandom, true, false},   // reshuffle off
        {4, 5, 1, SortForward, true, false},  // a sorted order
        {4, 5, 1, SortReverse, true, false},
        {4, 5, 1, SortRandom, false, false},  // a command's show wraps as it is
    };
    for (const Case& c : cases) {
        FailedEntryState s = failedAt(c.failed, c.count, c.slideTick, LoopLoop);
        s.loopshuffle = c.loopshuffle;
        s.sort = c.sort;
        const FailedEntryPlan p = planFailedEntry(s);
        EXPECT_EQ(p.action, FailedTryNext);
        EXPECT_EQ(p.reshuffle, c.reshuffle) << c.failed << "/" << c.count << " sort " << c.sort;
        if (c.reshuffle) {
            EXPECT_EQ(p.next, 0u);
        }
    }
}

}  // namespace
