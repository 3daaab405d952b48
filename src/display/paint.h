// Painting the main window: the off-screen canvas, the transition or the one copy, the picture-sized
// surface for scrolling, collage tiles, the scroll glide, the mouse handlers and the fullscreen name.
#pragma once
#include <windows.h>

#include "display/geometry.h"
#include "display/paint_rules.h"

struct Picture;
struct Viewer;
class Surface;

// Replaces the surface's bitmap with a w x h one compatible with referenceDC (the screen's when
// null), making the surface's dc first when it has none. A bitmap that cannot be made leaves the surface empty (0 x 0, no bitmap).
void resizeSurface(Surface& surface, HDC referenceDC, int w, int h);

// Whether the picture as laid out reaches past a cw x ch drawing area: then only the part in view is
// drawn, from the picture itself, and scrolling moves that part.
bool picturePastArea(const Picture& picture, int cw, int ch);
// The extent the scroll position moves over: the picture as laid out where it reaches past the
// drawing area, else the surface the paint keeps (the picture alone, or the collage).
Size scrollExtent(const Viewer& viewer);

// The drawing area: the client width, and the client height less the status bar while it exists.
int clientWidth(const Viewer& viewer);
int clientHeight(const Viewer& viewer);

// The picture on show was drawn larger than its decoded pixels, or a part of it too large to be held
// whole came into view: the window is told (a decoded message without a tag), and the decoder
// thread decodes it again at the scale needed, or that part alone.
void askForMorePixelsIfWanted(const Viewer& viewer);

// The paint handler (WM_PAINT).
void paintWindow(Viewer& viewer);
// Clamps scrollX/scrollY and copies the visible part of the picture to the window, gliding there the
// first time for this image (the glide plays by the frame clock).
void scrollBlit(Viewer& viewer);
// Gives imageSurface the size of the drawing area (the screen in Fullscreen) and clears it to black.
void resetCanvas(Viewer& viewer);

// currentPath at (3, 3) in white on a transparent background, in textFont.
void drawFullscreenName(Viewer& viewer, HDC dc);
// `text` the same way, in `font`.
void drawFullscreenText(HDC dc, const char* text, HFONT font);
