// Painting, scrolling and the mouse.
#pragma once
#include <windows.h>

struct Viewer;

void paintWindow(Viewer& viewer);
void resetCanvas(Viewer& viewer);
void onMouseDown(Viewer& viewer);
void onMouseMove(Viewer& viewer);
void onMouseUp(Viewer& viewer);
void onMouseWheel(Viewer& viewer, int delta);
