// The JPEG XL decoder through the decoders' front on arbitrary bytes (decode_fuzz_kit.h). The
// first byte chooses the form: even, a bare codestream (the rest after its two signature bytes);
// odd, the container (the rest are the boxes after its signature box).
#include "decode_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        std::vector<uint8_t> file(12 + size - 1);
        std::memcpy(file.data(), "\0\0\0\x0CJXL \r\n\x87\n", 12);
        if (size > 1) std::memcpy(file.data() + 12, data + 1, size - 1);
        fuzzDecode("\0\0\0\x0CJXL \r\n\x87\n", 12, file.data(), file.size());
    } else {
        std::vector<uint8_t> file(2 + size - 1);
        file[0] = 0xFF;
        file[1] = 0x0A;
        if (size > 1) std::memcpy(file.data() + 2, data + 1, size - 1);
        fuzzDecode("\xFF\x0A", 2, file.data(), file.size());
    }
    return 0;
}
