// The window placed around the picture: wrapped to it (and moved where the options say) or cut to
// it. Display says how large the picture is drawn; this moves the window.
#pragma once

struct Viewer;

// The normal-layer window wrapped around the picture; reads the result back into windowRect.
void wrapWindow(Viewer& viewer);

// The window's visible region cut to the picture (nothing in Fullscreen, collage or without a picture).
void cropRegion(Viewer& viewer);
