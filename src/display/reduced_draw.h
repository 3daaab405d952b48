// Drawing the picture smaller than it is with the area-averaging reduction (display/reduce.h)
// instead of the imaging library's scaler.
#pragma once
#include <windows.h>

struct Picture;

// Draws the picture reduced to w x h at (x, y) of the surface, only what the surface's clip box
// shows of it, opaque. False, with nothing drawn, when this does not apply: an image that is not a
// bitmap of opaque 24- or 32-bit pixels, a size above the image's in either direction, or bits that
// could not be read. The caller then draws with the imaging library.
bool drawPictureReduced(const Picture& picture, HDC surface, int x, int y, int w, int h);
