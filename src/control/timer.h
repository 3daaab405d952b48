// The slide timer and its countdown.
#pragma once
#include <windows.h>

struct Viewer;

void holdTimer(Viewer& viewer, bool hold);
void resumeTimer(Viewer& viewer);
void restartTimer(Viewer& viewer);
void onSlideTick(Viewer& viewer, UINT_PTR timerId);
