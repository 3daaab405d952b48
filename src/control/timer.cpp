#include "control/timer.h"

#include "core/viewer.h"

void formatCountdownText(char* out, std::size_t capacity, uint32_t) { if (capacity) out[0] = '\0'; }
SlideTickPlan planSlideTick(const SlideTickState&) { return SlideTickPlan{}; }
void holdTimer(Viewer&, bool) {}
void resumeTimer(Viewer&) {}
void restartTimer(Viewer&) {}
void onSlideTick(Viewer&, UINT_PTR) {}
void writeCountdownText(Viewer&) {}
void toggleSlideshow(Viewer&) {}
void toggleCountdown(Viewer&) {}
void editSlideInterval(Viewer&) {}
