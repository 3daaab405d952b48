// The lengths that follow the window's DPI. A picture is drawn in physical pixels (100 % covers its
// own pixel size on every display); everything else is written for 96 DPI and scaled to the DPI of
// the monitor the window is on: the status bar's font and parts, the fullscreen name's font, the
// collage tile and the scroll steps. (The frame's measures and the tray icon are the window's:
// control/window_state.h.)
#pragma once
#include <cstdint>

struct Viewer;

// Makes what display draws at the DPI fit `dpi` (0 or an absurd value counts as 96): viewer.dpi,
// the fullscreen name's font and, when there is one, the status bar. Does not move or lay out the
// window.
void applyWindowDpi(Viewer& viewer, uint32_t dpi);

// A length written for 96 DPI at the window's DPI.
int32_t scaledLength(const Viewer& viewer, int32_t at96);
