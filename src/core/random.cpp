/*
 * Draws advance one shared atomic state without a lock, so concurrent callers each take their own
 * step of the sequence.
 */
#include "core/random.h"

#include <atomic>

namespace {
std::atomic<uint32_t> state{1};
}

void seedRandom(uint32_t seed) { state.store(seed); }

int nextRandom() {
    uint32_t old = state.load();
    uint32_t next;
    do {
        // A failed exchange reloads `old`, so `next` must be recomputed on every pass.
        next = old * 214013u + 2531011u;
    } while (!state.compare_exchange_weak(old, next));
    // State 1 gives 2745024, which returns 41.
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

uint32_t randomBelow(uint32_t bound) {
    if (bound <= static_cast<uint32_t>(kRandomMax) + 1) return static_cast<uint32_t>(nextRandom()) % bound;
    // Separate statements fix which draw becomes the high 15 bits.
    const uint32_t high = static_cast<uint32_t>(nextRandom());
    return ((high << 15) | static_cast<uint32_t>(nextRandom())) % bound;
}
