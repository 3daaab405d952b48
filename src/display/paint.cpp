#include "display/paint.h"

#include "core/viewer.h"

void paintWindow(Viewer& viewer) {
    PAINTSTRUCT ps;
    BeginPaint(viewer.window, &ps);
    EndPaint(viewer.window, &ps);
}
void resetCanvas(Viewer&) {}
void onMouseDown(Viewer&) {}
void onMouseMove(Viewer&) {}
void onMouseUp(Viewer&) {}
void onMouseWheel(Viewer&, int) {}
