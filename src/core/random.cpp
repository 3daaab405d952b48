/*
 * Advances one shared atomic state without a lock; equal seeds repeat the sequence.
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
    // A failed exchange reloads `old`, so the step is recomputed from the current state.
    do {
        next = old * 214013u + 2531011u;
    } while (!state.compare_exchange_weak(old, next));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}
