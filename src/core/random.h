// The program's one pseudo-random generator (the C library's linear congruential rule, 0..32767),
// shared by the window thread and the scan worker. Window-free.
#pragma once
#include <cstdint>

constexpr int kRandomMax = 32767;

void seedRandom(uint32_t seed);
// A fresh non-negative random number, 0 to kRandomMax.
int nextRandom();
// A random number in [0, bound) for bound >= 1: one draw's remainder while the bound is within the
// generator's range, two draws (30 bits) beyond it, so that every place of a long list is reached.
uint32_t randomBelow(uint32_t bound);
