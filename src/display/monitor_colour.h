// The colour profile of the monitor a window is on, the target of colour management. The system
// names it for a device context (GetICMProfile); its bytes are read on the window thread, once per
// monitor, and handed to the decoder with each request.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image/colour.h"

// The bytes of the profile of the monitor `window` is on (null: the screen's, the primary
// monitor's), or null when the system names none, its file cannot be read or is larger than
// kMaxProfileBytes: then the target is sRGB.
std::shared_ptr<const std::vector<uint8_t>> readScreenProfile(HWND window);

// The monitor a window was on when its profile was last read, and that profile.
struct MonitorColour {
    bool read = false;
    HMONITOR monitor = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> icc;
};

// Reads the profile again when `window` is now on another monitor than at the last read, or
// always when `force` (the displays changed). True when the profile differs from the one before.
bool refreshMonitorColour(MonitorColour& colour, HWND window, bool force = false);
