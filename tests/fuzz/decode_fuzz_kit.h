// The decoders' front on arbitrary bytes of one kind: the input gets that kind's signature, is
// decoded whole, at a smaller scale and band by band over a tiny budget, and every picture that
// comes out must hold its promises: its size, premultiplied colours no larger than their alpha,
// and `opaque` exactly when every alpha is 255. The sanitizers catch the rest.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/decode.h"

#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

inline void holdPicture(DecodeStatus status, const DecodedImage& out, int32_t wantWidth, int32_t wantHeight) {
    if (status != DecodeStatus::Ok) {
        REQUIRE(out.pixels == nullptr);
        return;
    }
    REQUIRE(out.pixels != nullptr && out.width > 0 && out.height > 0);
    REQUIRE(out.width <= out.fullWidth && out.height <= out.fullHeight);
    if (wantWidth > 0) REQUIRE(out.width == wantWidth && out.height == wantHeight);
    bool opaque = true;
    const uint8_t* p = out.pixels.get();
    for (size_t i = 0, n = size_t(out.width) * size_t(out.height); i < n; ++i, p += 4) {
        REQUIRE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
        opaque = opaque && p[3] == 255;
    }
    REQUIRE(opaque == out.opaque);
}

inline void fuzzDecode(const char* signature, size_t signatureSize, const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() < signatureSize) file.resize(signatureSize);
    std::memcpy(file.data(), signature, signatureSize);

    ImageInfo info;
    const DecodeStatus probed = probeImage(file.data(), file.size(), info);
    if (probed == DecodeStatus::Ok) REQUIRE(info.width > 0 && info.height > 0);
    // A few bytes may claim the largest picture allowed, a gigabyte of pixels: real, but past the
    // fuzzer's memory limit, and not where the decoders' faults are.
    const ImageCheck claim = checkImage(file.data(), file.size());
    if (claim.sized && uint64_t(claim.width) * claim.height > (uint64_t(1) << 22)) return;
    if (probed == DecodeStatus::Ok && uint64_t(info.width) * uint64_t(info.height) > (uint64_t(1) << 22)) return;

    DecodedImage whole;
    const DecodeStatus s = decodeImage(file.data(), file.size(), DecodeRequest(), whole);
    holdPicture(s, whole, 0, 0);
    if (s != DecodeStatus::Ok) return;

    DecodeRequest smaller;
    smaller.atLeastWidth = (whole.fullWidth + 2) / 3;
    smaller.atLeastHeight = (whole.fullHeight + 2) / 3;
    DecodedImage scaled;
    const DecodeStatus ss = decodeImage(file.data(), file.size(), smaller, scaled);
    holdPicture(ss, scaled, 0, 0);
    if (ss == DecodeStatus::Ok) REQUIRE(scaled.width >= smaller.atLeastWidth && scaled.height >= smaller.atLeastHeight);

    DecodeRequest banded;
    banded.budgetBytes = 16;
    banded.reduceToWidth = (whole.width + 1) / 2;
    banded.reduceToHeight = (whole.height + 1) / 2;
    DecodedImage reduced;
    const bool overBudget = uint64_t(whole.width) * uint64_t(whole.height) * 4 > banded.budgetBytes;
    holdPicture(decodeImage(file.data(), file.size(), banded, reduced), reduced, overBudget ? banded.reduceToWidth : 0,
                overBudget ? banded.reduceToHeight : 0);

    // The middle of the picture alone: refused by a decoder that cannot give a part, else exactly
    // the full decode's pixels there.
    DecodeRequest middle;
    middle.regionX = whole.width / 4;
    middle.regionY = whole.height / 4;
    middle.regionWidth = whole.width / 2 > 0 ? whole.width / 2 : 1;
    middle.regionHeight = whole.height / 2 > 0 ? whole.height / 2 : 1;
    DecodedImage part;
    const DecodeStatus ps = decodeImage(file.data(), file.size(), middle, part);
    holdPicture(ps, part, 0, 0);
    REQUIRE(ps == DecodeStatus::Ok || ps == DecodeStatus::Refused);
    if (ps != DecodeStatus::Ok) return;
    REQUIRE(part.width == middle.regionWidth && part.height == middle.regionHeight);
    for (int32_t y = 0; y < part.height; ++y)
        REQUIRE(std::memcmp(part.pixels.get() + size_t(y) * size_t(part.width) * 4,
                            whole.pixels.get() + (size_t(middle.regionY + y) * size_t(whole.width) + size_t(middle.regionX)) * 4,
                            size_t(part.width) * 4) == 0);
}
