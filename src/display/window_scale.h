// The lengths that follow the window's DPI. A picture is drawn in physical pixels (100 % covers its
// own pixel size on every display); everything else is written for 96 DPI and scaled to the DPI of
// the monitor the window is on: the frame metrics, the status bar's font and parts, the fullscreen
// name's font, the collage tile, the scroll steps and the tray icon.
#pragma once
#include <cstdint>

struct Viewer;

// Makes everything that follows the DPI fit `dpi` (0 or an absurd value counts as 96): viewer.dpi,
// the frame metrics, the fullscreen name's font, the tray icon (changed in the
// notification area when it is shown) and, when there is one, the status bar. Does not move or
// lay out the window.
void applyWindowDpi(Viewer& viewer, uint32_t dpi);

// A length written for 96 DPI at the window's DPI.
int32_t scaledLength(const Viewer& viewer, int32_t at96);
