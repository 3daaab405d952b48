#include "display/wrap.h"

#include "core/viewer.h"
#include "display/picture.h"

Size fitSize(const Picture&, const Rect&, uint32_t, bool, bool, bool) { return {}; }
uint32_t layoutPicture(Picture&, const Rect&, HDC, uint32_t, bool, bool, bool, int32_t) { return 0; }
void applyLockedRotation(Viewer& viewer) { viewer.rotationNow = 0; }
void wrapWindow(Viewer&) {}
void cropRegion(Viewer&) {}
Rect workArea() { return {}; }
