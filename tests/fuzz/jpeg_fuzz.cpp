// The JPEG decoder through the decoders' front on arbitrary bytes (decode_fuzz_kit.h).
#include "decode_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzDecode("\xFF\xD8", 2, data, size);
    return 0;
}
