#include "display/paint.h"

#include "core/viewer.h"

void resizeSurface(Surface&, HDC, int, int) {}
int clientWidth(const Viewer&) { return 0; }
int clientHeight(const Viewer&) { return 0; }
void paintWindow(Viewer& viewer) {
    PAINTSTRUCT ps;
    BeginPaint(viewer.window, &ps);
    EndPaint(viewer.window, &ps);
}
void scrollBlit(Viewer&) {}
void resetCanvas(Viewer&) {}
void onMouseDown(Viewer&) {}
void onMouseMove(Viewer&) {}
void onMouseUp(Viewer&) {}
void onMouseWheel(Viewer&, int) {}
void drawFullscreenName(Viewer&, HDC) {}
