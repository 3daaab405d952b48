// The mouse on the main window: a drag scrolls a picture larger than the window or moves the
// window, the wheel steps through the exhibit (or scrolls while a scroll drag is held).
#pragma once

struct Viewer;

// Left button down / mouse move / left button up / wheel (delta: the message's signed wheel distance).
void onMouseDown(Viewer& viewer);
void onMouseMove(Viewer& viewer);
void onMouseUp(Viewer& viewer);
void onMouseWheel(Viewer& viewer, int delta);
