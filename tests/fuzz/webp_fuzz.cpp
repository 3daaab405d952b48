// The WebP decoder through the decoders' front on arbitrary bytes (decode_fuzz_kit.h): the input is
// the chunks, wrapped in a RIFF header whose size is theirs, so the walk reaches them.
#include "decode_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (size_t(1) << 24)) return 0;
    std::vector<uint8_t> file(12 + size);
    const uint32_t riff = uint32_t(size + 4);
    std::memcpy(file.data(), "RIFF", 4);
    for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(riff >> (8 * i));
    std::memcpy(file.data() + 8, "WEBP", 4);
    if (size) std::memcpy(file.data() + 12, data, size);
    fuzzDecode(reinterpret_cast<const char*>(file.data()), 12, file.data(), file.size());
    return 0;
}
