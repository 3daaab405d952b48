// AVIF through the decoders' front on arbitrary bytes (decode_fuzz_kit.h): our container reader,
// dav1d on whatever items it finds, our YUV conversion, tiles, alpha, the turn and the mirror. The
// input is a whole file (the seeds are small AVIF files the build's host encoder made from our
// pictures); one that does not start with an AVIF ftyp box goes nowhere.
#include "decode_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (size_t(1) << 24)) return 0;
    fuzzDecode("", 0, data, size);
    return 0;
}
