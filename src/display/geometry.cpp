#include "display/geometry.h"

int32_t areaWidth(const Rect&) { return 0; }
int32_t areaHeight(const Rect&) { return 0; }
Size fitSize(NaturalSize, const Rect&, uint32_t, bool, bool, bool) { return {}; }
uint32_t effectiveZoom(NaturalSize, Size, uint32_t zoomPercent) { return zoomPercent; }
Point placeInArea(const Rect&, Size, int32_t, RandomSource) { return {}; }
Placement placePicture(NaturalSize, const Rect&, uint32_t, bool, bool, bool, int32_t, RandomSource) { return {}; }
int lockedRotationTurns(int32_t, bool, const Rect&, NaturalSize) { return 0; }
Rect cropRect(NaturalSize, const Rect&, uint32_t, bool, bool, bool, int32_t) { return {}; }
Rect wrapArea(const Rect& workArea, bool, const WrapMetrics&) { return workArea; }
Size wrapClientSize(NaturalSize, const Rect&, uint32_t, bool, bool, bool, bool, bool, const WrapMetrics&) { return {}; }
Rect placementArea(const Rect& workArea, bool, bool, int32_t) { return workArea; }
Point centeredWindowPosition(const Rect&, int32_t, int32_t) { return {}; }
Point roamingWindowPosition(const Rect&, int32_t, int32_t, RandomSource) { return {}; }
