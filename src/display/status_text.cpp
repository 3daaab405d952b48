#include "display/status_text.h"

#include "core/types.h"

void fileSizeText(char* out, std::size_t capacity, bool, uint32_t) { copyText(out, capacity, ""); }
void dimensionsText(char* out, std::size_t capacity, uint32_t, uint32_t, int) { copyText(out, capacity, ""); }
void zoomText(char* out, std::size_t capacity, bool, int32_t, uint32_t, uint32_t) { copyText(out, capacity, ""); }
int32_t overflowOf(int32_t, int32_t) { return 0; }
int32_t scrollSteps(int32_t, int32_t) { return 0; }
void scrollStepsText(char* out, std::size_t capacity, const char*, const char*, int32_t, int32_t, int32_t) { copyText(out, capacity, ""); }
void positionText(char* out, std::size_t capacity, uint32_t, std::size_t) { copyText(out, capacity, ""); }
void captionText(char* out, std::size_t capacity, const char*, bool, const char*, uint32_t, int32_t, int32_t) { copyText(out, capacity, ""); }
