// The HEIC container on arbitrary bytes: the native build has no libheif, so this fuzzes what runs
// before it, our reader and its structure check (every item's bytes joined as the decoders join
// them), then the decoders' front, which ends in the library's absence. The input is a whole file
// (the seeds are small HEIC files the build's host encoder made, and two put together by our writer).
#include "decode_fuzz_kit.h"
#include "image/heif_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (size_t(1) << 24)) return 0;
    HeifFile file;
    if (readHeifFile(data, size, file) == HeifFault::None) {
        HeifPicture picture;
        const HeifFault described = describeHeifPicture(file, picture);
        if (described == HeifFault::None) {
            REQUIRE(picture.width > 0 && picture.height > 0);
            REQUIRE(uint64_t(picture.width) * picture.height <= kMaxPicturePixels);
            REQUIRE(picture.colour.tiles.size() == size_t(picture.colour.rows) * picture.colour.columns);
        }
        std::vector<uint8_t> joined;
        for (const HeifItem& item : file.items) {
            const uint8_t* bytes = nullptr;
            size_t n = 0;
            if (heifItemBytes(file, item.id, joined, bytes, n)) {
                REQUIRE(n > 0 && n <= size);
                REQUIRE(bytes == joined.data() || (bytes >= data && bytes + n <= data + size));
            }
        }
    }
    fuzzDecode("", 0, data, size);
    return 0;
}
