#include "display/transitions.h"

#include "core/viewer.h"

void seamCopyDefault(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy) {
    BitBlt(target, x, y, w, h, source, sx, sy, SRCCOPY);
}

void seamSleepDefault(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

DrawingSeam& drawingSeam() {
    static DrawingSeam seam{seamCopyDefault, seamSleepDefault};
    return seam;
}

void runTransition(Viewer&, HDC screen, int W, int H, const Surface& source, int, int x0, int y0) {
    drawingSeam().copy(screen, x0, y0, W, H, source.dc, 0, 0);
}
