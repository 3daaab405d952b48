// The PNG decoder through the decoders' front on arbitrary bytes (decode_fuzz_kit.h).
#include "decode_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzDecode("\x89PNG\r\n\x1a\n", 8, data, size);
    return 0;
}
