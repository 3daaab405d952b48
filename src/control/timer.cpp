#include "control/timer.h"

#include "core/viewer.h"

void holdTimer(Viewer&, bool) {}
void resumeTimer(Viewer&) {}
void restartTimer(Viewer&) {}
void onSlideTick(Viewer&, UINT_PTR) {}
