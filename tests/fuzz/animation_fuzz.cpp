// The frame composer on arbitrary bytes: the first byte chooses GIF (the rest follows "GIF89a")
// or WebP (the rest is the chunks inside a RIFF header whose size is theirs). Up to 40 frames are
// composed at the canvas size and then at a third of it, across the end of a play, and each must
// keep its promises: its size, its place in the play, a delay of at least the smallest shown,
// premultiplied colours no larger than their alpha, and `opaque` exactly when every alpha is 255.
#include <cstdint>
#include <cstring>
#include <vector>

#include "decode_fuzz_kit.h"  // REQUIRE
#include "image/animation.h"

namespace {

void holdFrame(const AnimationFrame& f, int32_t width, int32_t height, uint32_t index) {
    REQUIRE(f.pixels != nullptr);
    REQUIRE(f.width == width && f.height == height);
    REQUIRE(f.index == index);
    REQUIRE(f.delay > kTinyFrameDelay);
    bool opaque = true;
    const uint8_t* p = f.pixels.get();
    for (size_t i = 0, n = size_t(f.width) * size_t(f.height); i < n; ++i, p += 4) {
        REQUIRE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
        opaque = opaque && p[3] == 255;
    }
    REQUIRE(opaque == f.opaque);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (size_t(1) << 24)) return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        const uint32_t riff = uint32_t(size - 1 + 4);
        file.resize(12 + size - 1);
        std::memcpy(file.data(), "RIFF", 4);
        for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(riff >> (8 * i));
        std::memcpy(file.data() + 8, "WEBP", 4);
        if (size > 1) std::memcpy(file.data() + 12, data + 1, size - 1);
    } else {
        file.assign({'G', 'I', 'F', '8', '9', 'a'});
        file.insert(file.end(), data + 1, data + size);
    }
    AnimationComposer composer;
    if (composer.open(file.data(), file.size()) != DecodeStatus::Ok) return 0;
    const AnimationInfo& info = composer.info();
    REQUIRE(info.width > 0 && info.height > 0);
    REQUIRE(info.frames >= 2 && info.frames <= kMaxAnimationFrames);
    // A canvas of a gigabyte is real but past the fuzzer's memory, and not where the faults are.
    if (uint64_t(info.width) * uint64_t(info.height) > (uint64_t(1) << 20)) return 0;
    const int32_t smallW = (info.width + 2) / 3, smallH = (info.height + 2) / 3;
    AnimationFrame f;
    for (uint32_t n = 0; n < 40; ++n) {
        const uint32_t index = composer.position() % info.frames;  // after the last: the first again
        const bool small = n >= 20;
        if (composer.next(f, small ? smallW : 0, small ? smallH : 0) != DecodeStatus::Ok) break;
        holdFrame(f, small ? smallW : info.width, small ? smallH : info.height, index);
        REQUIRE(composer.position() == index + 1);
    }
    return 0;
}
