// Arbitrary bytes through the orientation parser, as a whole buffer and through a byte source, in an
// exactly sized heap copy so AddressSanitizer catches any read past the end. Properties: the result is
// always 0..8; the byte source never asks for a byte outside the file and agrees with the buffer; a cut
// short copy gives the whole copy's answer or 0, never another value; the steps stay in their range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/exif.h"

#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {

struct Exact {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
    Exact(const uint8_t* data, size_t n) : bytes(new uint8_t[n ? n : 1]), size(n) {
        if (n) std::memcpy(bytes.get(), data, n);
    }
};

struct Checked {
    const uint8_t* data;
    size_t size;
    size_t reads = 0;
    static size_t readAt(void* context, uint64_t offset, uint8_t* out, size_t count) {
        Checked& c = *static_cast<Checked*>(context);
        ++c.reads;
        REQUIRE(count > 0);
        REQUIRE(offset <= c.size && count <= c.size - offset);  // only what the file holds is asked for
        REQUIRE(count <= 64 * 1024);
        std::memcpy(out, c.data + offset, count);
        return count;
    }
};

int orientationOf(const uint8_t* data, size_t size) {
    Exact copy(data, size);
    return exifOrientation(copy.bytes.get(), copy.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int whole = orientationOf(data, size);
    REQUIRE(whole >= 0 && whole <= 8);
    if (whole != 0) REQUIRE(size >= 4 && ((data[0] == 0xFF && data[1] == 0xD8) || data[0] == 'I' || data[0] == 'M'));

    Exact copy(data, size);
    Checked checked{copy.bytes.get(), copy.size};
    ByteSource source;
    source.context = &checked;
    source.readAt = Checked::readAt;
    source.size = copy.size;
    REQUIRE(exifOrientation(source) == whole);

    // Cut short anywhere: every length for small inputs, a spread of lengths for larger ones.
    const size_t step = size <= 512 ? 1 : size / 256;
    for (size_t n = 0; n < size; n += step) {
        const int cut = orientationOf(data, n);
        REQUIRE(cut == 0 || cut == whole);
    }
    if (size > 0) {
        const int cut = orientationOf(data, size - 1);
        REQUIRE(cut == 0 || cut == whole);
    }

    // The steps: any orientation byte and any turns.
    const int o = size ? data[0] % 12 : 0;
    const int turns = size > 1 ? int(int8_t(data[1])) : 0;
    const OrientationTransform t = uprightTransform(o);
    const OrientationTransform u = withUserTurns(t, turns);
    REQUIRE(u.turns >= 0 && u.turns <= 3);
    REQUIRE(rotateFlipType(o, turns) >= 0 && rotateFlipType(o, turns) <= 7);
    REQUIRE(withUserTurns(u, -turns) == t);  // turning back undoes the turns
    const NaturalSize s = orientedSize(NaturalSize{3, 5}, u);
    REQUIRE(swapsAxes(u) ? (s.width == 5 && s.height == 3) : (s.width == 3 && s.height == 5));
    return 0;
}
