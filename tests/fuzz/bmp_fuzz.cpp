// The BMP decoder through the decoders' front on arbitrary bytes (decode_fuzz_kit.h), and the same
// bytes read in parts as a file too large to be held whole is: the same answer and the same pixels.
#include "decode_fuzz_kit.h"

namespace {

struct MemoryParts final : FileParts {
    explicit MemoryParts(const std::vector<uint8_t>& file) : file(file) {}
    bool read(uint64_t at, size_t length, uint8_t* into) override {
        if (at > file.size() || length > file.size() - at) return false;
        if (length) std::memcpy(into, file.data() + at, length);
        return true;
    }
    const std::vector<uint8_t>& file;
};

void fuzzInParts(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() < 2) file.resize(2);
    file[0] = 'B';
    file[1] = 'M';
    const ImageCheck claim = checkImage(file.data(), file.size());
    if (claim.sized && uint64_t(claim.width) * claim.height > (uint64_t(1) << 22)) return;
    DecodeRequest request;
    DecodedImage whole, parts;
    const DecodeStatus s = decodeImage(file.data(), file.size(), request, whole);
    MemoryParts reader(file);
    const size_t head = file.size() < kFileHeadBytes ? file.size() : kFileHeadBytes;
    const DecodeStatus p = decodeImageInParts(file.data(), head, file.size(), reader, request, parts);
    holdPicture(p, parts, 0, 0);
    REQUIRE((s == DecodeStatus::Ok) == (p == DecodeStatus::Ok));
    if (s != DecodeStatus::Ok) return;
    REQUIRE(parts.width == whole.width && parts.height == whole.height);
    REQUIRE(std::memcmp(parts.pixels.get(), whole.pixels.get(), size_t(whole.width) * size_t(whole.height) * 4) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzDecode("BM", 2, data, size);
    fuzzInParts(data, size);
    return 0;
}
