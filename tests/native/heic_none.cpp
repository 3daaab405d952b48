// The native build has no libheif: HEIC files fail to decode there, as they do on Windows without the
// DLLs. Only our container check of them is built and fuzzed natively.
#include "image/heic_decode.h"

int decodeHevcPicture(const uint8_t*, size_t, const HeifPicture&, const GlueRows&) { return GLUE_FAILED; }
bool heicLibraryLoaded() { return false; }
