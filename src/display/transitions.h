// Revealing a newly composed picture on the screen through one of the fifteen transitions, and the one
// seam every drawing step that pauses goes through (the transitions and the scroll glide).
#pragma once
#include <windows.h>

#include "display/transition_steps.h"

struct Viewer;
class Surface;

// The copy-and-sleep seam. The program copies with BitBlt (SRCCOPY) and sleeps with Sleep; a test puts in
// its own functions to record the rectangles and skip the waiting (and may still call the defaults).
struct DrawingSeam {
    void (*copy)(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy);
    void (*sleep)(int ms);
};
DrawingSeam& drawingSeam();
void seamCopyDefault(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy);
void seamSleepDefault(int ms);

// Reveals the W x H picture at (0, 0) of `source` on `screen` at (x0, y0) by kind `kind` (0..14).
// Afterwards the area shows the whole new picture.
void runTransition(Viewer& viewer, HDC screen, int W, int H, const Surface& source, int kind, int x0, int y0);
