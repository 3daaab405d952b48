// The monitors and their DPI as plain values: which monitor holds a window, the primary one, and
// lengths scaled from 96 DPI. Window-free: the Win32 side (display/monitors.h) fills the list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/types.h"

// The DPI every length of the program is written for; 100 % scale.
constexpr uint32_t kBaseDpi = 96;
// Windows scales from 100 % to 500 %; anything outside that came from a broken source.
constexpr uint32_t kMinDpi = 96 / 2;
constexpr uint32_t kMaxDpi = 96 * 5;

struct Monitor {
    Rect area;  // the whole monitor in virtual-screen coordinates (the primary's top-left is 0, 0)
    Rect work;  // its work area: the area less the task bar and docked bars
    uint32_t dpi = kBaseDpi;
    bool primary = false;
};

// A DPI as the program uses it: 96 for 0 (unknown), otherwise kept within kMinDpi..kMaxDpi.
uint32_t usableDpi(uint32_t dpi);

// `value`, a length at 96 DPI, at `dpi`: rounded to the nearest, halves away from zero (as MulDiv
// does), so 96 gives `value` itself. Kept inside 32 bits.
int32_t scaleToDpi(int32_t value, uint32_t dpi);

// The index of the monitor that holds most of `r`; where `r` meets none (or has no area), the one
// nearest to it; on a tie the first in the list. -1 for an empty list.
int monitorHolding(const Monitor* monitors, std::size_t count, const Rect& r);

// The index of the primary monitor (the first marked, else the first); -1 for an empty list.
int primaryMonitor(const Monitor* monitors, std::size_t count);
