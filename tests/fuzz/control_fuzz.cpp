// Arbitrary positions, counts, steps, timer states and dialog texts through the window-free rules of
// navigation, the slide timer, the entry decoded ahead, the old layer numbers and the number dialogs.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/control_rules.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);

    // Navigation: always an index of the list, the plain modular step where the position is one.
    const uint32_t current = in.ConsumeIntegral<uint32_t>();
    const uint32_t count = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 20) : in.ConsumeIntegral<uint32_t>();
    const uint32_t step = in.ConsumeBool() ? navigationStep(in.ConsumeBool(), in.ConsumeBool()) : in.ConsumeIntegral<uint32_t>();
    const bool forward = in.ConsumeBool();
    const uint32_t index = steppedIndex(current, count, step, forward);
    if (count == 0) {
        REQUIRE(index == 0);
    } else {
        REQUIRE(index < count);
        if (current < count) {
            const int64_t c = current, n = count, s = int64_t(step % count);
            REQUIRE(int64_t(index) == (forward ? (c + s) % n : ((c - s) % n + n) % n));
        }
    }

    // One slide tick from any state the timer can be in (the countdown step is never 0, the hop
    // counter is reset before it passes the hop).
    SlideTickState s;
    s.countdown = in.ConsumeBool();
    s.countdownLeft = in.ConsumeIntegral<uint32_t>();
    s.countdownStep = in.ConsumeBool() ? 1000 : in.ConsumeIntegralInRange<uint32_t>(1, UINT32_MAX);
    s.current = in.ConsumeIntegral<uint32_t>();
    s.count = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 5) : in.ConsumeIntegral<uint32_t>();
    if (in.ConsumeBool() && s.count > 0) s.current %= s.count;
    s.loopshuffle = in.ConsumeBool();
    s.sort = in.ConsumeIntegralInRange<int32_t>(-1, 3);
    s.loop = in.ConsumeIntegralInRange<int32_t>(-1, 3);
    s.collage = in.ConsumeBool();
    s.hop = in.ConsumeIntegral<int32_t>();
    s.hopCounter = in.ConsumeIntegralInRange<int32_t>(0, INT32_MAX - 1);
    const SlideTickPlan plan = planSlideTick(s);
    REQUIRE(plan.action >= TickCountingDown && plan.action <= TickAdvance);
    REQUIRE(plan.countdownLeft <= s.countdownLeft);
    if (plan.action == TickCountingDown) {
        REQUIRE(plan.countdownLeft > 0 && plan.countdownLeft < s.countdownLeft);
        REQUIRE(plan.rearmInterval > 0 && plan.rearmInterval <= s.countdownStep);
    } else {
        REQUIRE(plan.countdownLeft == 0);
    }
    if (plan.action == TickAdvance) {
        REQUIRE(s.count > 0 && plan.nextIndex < s.count);
        REQUIRE(s.count >= 2 || s.collage);
    }
    if (plan.hop) REQUIRE(plan.action == TickAdvance && plan.hopCounter == 0 && s.hop > 0);
    REQUIRE(plan.hopCounter >= 0);
    if (plan.reshuffle) REQUIRE(s.count >= 2 && s.current + 1 == s.count);

    // The entry decoded ahead: none, or another entry of the list; in a show, the one the tick
    // that runs out goes to, which is never a random one.
    const bool slide = in.ConsumeBool(), travelForward = in.ConsumeBool();
    const int64_t ahead = aheadIndex(s, slide, travelForward);
    REQUIRE(ahead >= -1);
    if (ahead >= 0) {
        REQUIRE(s.count >= 2 && s.current < s.count && uint64_t(ahead) < s.count && uint32_t(ahead) != s.current);
        if (slide) {
            SlideTickState runOut = s;
            runOut.countdownLeft = 0;
            const SlideTickPlan next = planSlideTick(runOut);
            REQUIRE(next.action == TickAdvance && !next.hop && !next.reshuffle && next.nextIndex == uint32_t(ahead));
        } else {
            REQUIRE(uint32_t(ahead) == steppedIndex(s.current, s.count, 1, travelForward));
        }
    }

    // A show skipping failed entries: a list of up to 20 entries, some failing, the show starting
    // anywhere. Each failed entry is met once, the skipping ends within the list's length, a pass
    // ends only at the last entry of a forward slide tick, and giving up means every entry failed.
    {
        const uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 20);
        const uint32_t failing = in.ConsumeIntegral<uint32_t>();
        FailedEntryState f;
        f.count = n;
        f.forward = in.ConsumeBool();
        f.slideTick = in.ConsumeBool();
        f.loopshuffle = in.ConsumeBool();
        f.sort = in.ConsumeIntegralInRange<int32_t>(-1, 3);
        f.loop = in.ConsumeIntegralInRange<int32_t>(-1, 3);
        uint32_t at = n ? in.ConsumeIntegralInRange<uint32_t>(0, n - 1) : 0;
        bool met[20] = {};
        uint32_t failures = 0;
        while (n > 0 && (failing >> at & 1)) {
            REQUIRE(!met[at]);
            met[at] = true;
            f.failed = at;
            f.failures = ++failures;
            const FailedEntryPlan p = planFailedEntry(f);
            REQUIRE(p.action >= FailedTryNext && p.action <= FailedGiveUp);
            if (p.action == FailedPause || p.action == FailedExit) {
                REQUIRE(f.slideTick && f.forward && at == n - 1 && p.action == f.loop);
                break;
            }
            if (p.action == FailedGiveUp) {
                REQUIRE(failures == n);
                break;
            }
            REQUIRE(p.next < n);
            if (p.reshuffle) REQUIRE(at == n - 1 && p.next == 0 && f.slideTick && f.loopshuffle && f.sort == 2);
            at = p.next;
        }
        REQUIRE(failures <= n);
    }

    // Old layer numbers.
    const int32_t layer = in.ConsumeIntegral<int32_t>();
    uint8_t ontop = 0;
    const int32_t remapped = remapOldLayer(layer, ontop);
    if (layer >= 1 && layer <= 3) REQUIRE(remapped == layer - 1);
    else REQUIRE(remapped == layer && ontop == 0);

    // The countdown text inside a canvas: nothing written past its capacity.
    char canvas[64];
    std::memset(canvas, 0x5A, sizeof canvas);
    const std::size_t capacity = in.ConsumeIntegralInRange<std::size_t>(0, 32);
    formatCountdownText(canvas, capacity, in.ConsumeIntegral<uint32_t>());
    for (std::size_t k = capacity; k < sizeof canvas; ++k) REQUIRE(canvas[k] == 0x5A);
    if (capacity > 0) REQUIRE(strnlen(canvas, capacity) < capacity);

    // A number dialog's text: a plain decimal number up to 32 bits, else 0.
    const std::string text = in.ConsumeRemainingBytesAsString();
    const uint32_t number = parseUnsignedNumber(text.c_str());
    const char* t = text.c_str();
    const std::size_t digits = std::strspn(t, "0123456789");
    if (t[0] == '\0' || t[digits] != '\0') {
        REQUIRE(number == 0);
    } else {
        const std::size_t first = std::strspn(t, "0");
        if (digits - first <= 9) REQUIRE(number == std::strtoul(t, nullptr, 10));
        if (digits - first > 10) REQUIRE(number == 0);
    }
    return 0;
}
