// The picture structure check on arbitrary bytes, on metafiles built record by record from the
// input, and on valid files of every kind with input-chosen bytes overwritten, cut or extended.
// AddressSanitizer traps any read outside the file; the checks below hold the verdict to its
// properties: the same bytes give the same verdict, a passing file stays passing with bytes after
// it and fails when cut short of its structure, a passing claim is within the pixel limit, and a
// valid file made by the builders passes untouched.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/image_check.h"
#include "support/image_bytes.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {

using bytes::Bytes;

bool sameVerdict(const ImageCheck& a, const ImageCheck& b) {
    return a.kind == b.kind && a.fault == b.fault && a.sized == b.sized && a.width == b.width &&
           a.height == b.height && a.extent == b.extent && a.records == b.records;
}

// Checks `file` in a buffer of exactly its size, so any read past its end is caught.
ImageCheck checkExactly(const Bytes& file, size_t size) {
    std::vector<uint8_t> exact(file.begin(), file.begin() + long(size));
    return checkImage(exact.empty() ? nullptr : exact.data(), exact.size());
}

void holdProperties(const Bytes& file) {
    const ImageCheck v = checkExactly(file, file.size());
    REQUIRE(sameVerdict(v, checkExactly(file, file.size())));
    uint32_t w = 0, h = 0;
    REQUIRE(claimedImageSize(file.data(), file.size(), w, h) == v.sized);
    if (v.sized) REQUIRE(w == v.width && h == v.height);
    if (!v.ok() || v.kind == ImageKind::Unknown) return;
    REQUIRE(v.extent <= file.size());
    if (v.sized) REQUIRE(uint64_t(v.width) * v.height <= kMaxPicturePixels);
    if (v.kind == ImageKind::Emf) REQUIRE(v.records >= 2 && v.records <= kMaxMetafileRecords && v.cost <= kMetafileCostLimit);
    // Bytes after the structure change nothing.
    Bytes longer = file;
    longer.insert(longer.end(), {0, 0x3B, 0xFF, 0xD9, 0x0E, 0, 0, 0});
    const ImageCheck after = checkExactly(longer, longer.size());
    REQUIRE(after.ok() && after.kind == v.kind && after.extent == v.extent && after.width == v.width &&
            after.height == v.height);
    // A cut short of the structure is not the same file.
    if (v.extent > 0) {
        const ImageCheck cut = checkExactly(file, size_t(v.extent - 1));
        REQUIRE(cut.kind != v.kind || !cut.ok());
    }
}

// A metafile of records chosen by the input: types across the whole table, bodies of input
// words, sometimes with a size field of the input's choosing.
Bytes metafileFrom(FuzzedDataProvider& in) {
    bytes::Emf emf(in.ConsumeIntegralInRange<uint32_t>(1, 64), in.ConsumeIntegralInRange<uint32_t>(1, 64),
                   in.ConsumeIntegralInRange<uint32_t>(0, 6));
    const int records = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < records && in.remaining_bytes() > 0; ++i) {
        const uint32_t type = in.ConsumeIntegralInRange<uint32_t>(0, 124);
        std::vector<uint32_t> body(in.ConsumeIntegralInRange<size_t>(0, 48));
        for (uint32_t& word : body) {
            // Small numbers mostly, so offsets and counts land inside the record now and then.
            word = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 260) : in.ConsumeIntegral<uint32_t>();
        }
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            Bytes raw;
            bytes::put32(raw, type);
            bytes::put32(raw, in.ConsumeIntegral<uint32_t>());
            for (uint32_t word : body) bytes::put32(raw, word);
            emf.raw(raw);
        } else {
            emf.record(type, body);
        }
    }
    return in.ConsumeBool() ? emf.finish() : emf.finishWithoutEnd();
}

// A metafile whose comments carry EMF+ records of input-chosen types, flags and data: object
// types, object ids and the records that name them.
Bytes plusMetafileFrom(FuzzedDataProvider& in) {
    bytes::Emf emf(in.ConsumeIntegralInRange<uint32_t>(1, 64), in.ConsumeIntegralInRange<uint32_t>(1, 64));
    const int comments = in.ConsumeIntegralInRange<int>(1, 3);
    for (int c = 0; c < comments && in.remaining_bytes() > 0; ++c) {
        std::vector<uint32_t> plus;
        const int records = in.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < records; ++i) {
            const uint32_t type = 0x4000u + in.ConsumeIntegralInRange<uint32_t>(0, 0x40);
            const uint32_t flags = in.ConsumeBool() ? (in.ConsumeIntegralInRange<uint32_t>(0, 10) << 8 |
                                                       in.ConsumeIntegralInRange<uint32_t>(0, 66))
                                                    : in.ConsumeIntegral<uint16_t>();
            std::vector<uint32_t> data(in.ConsumeIntegralInRange<size_t>(0, 8));
            for (uint32_t& word : data) word = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 66) : in.ConsumeIntegral<uint32_t>();
            plus.push_back(type | flags << 16);
            plus.push_back(uint32_t(12 + data.size() * 4));
            plus.push_back(uint32_t(data.size() * 4));
            plus.insert(plus.end(), data.begin(), data.end());
        }
        std::vector<uint32_t> body = {uint32_t(4 + plus.size() * 4), 0x2B464D45u};
        body.insert(body.end(), plus.begin(), plus.end());
        emf.record(70, body);
        if (in.ConsumeBool()) emf.record(in.ConsumeIntegralInRange<uint32_t>(41, 47), {in.ConsumeIntegral<uint32_t>(),
                                         in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>(),
                                         in.ConsumeIntegral<uint32_t>(), 0, 0, 0, 0});
    }
    return emf.finish();
}

// A valid file of a kind chosen by the input, which passes untouched.
Bytes validFrom(FuzzedDataProvider& in) {
    const uint32_t w = in.ConsumeIntegralInRange<uint32_t>(1, 12), h = in.ConsumeIntegralInRange<uint32_t>(1, 12);
    const uint32_t rgb = in.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
    Bytes file;
    switch (in.ConsumeIntegralInRange<int>(0, 8)) {
    case 0: file = bytes::bmpFile(w, h, rgb); break;
    case 1: file = bytes::pngFile(w, h, rgb); break;
    case 2: file = bytes::gifFile(w, h, rgb); break;
    case 3: file = bytes::tiffFile(w, h, rgb, in.ConsumeBool()); break;
    case 4: file = bytes::icoFile(w, rgb); break;
    case 5: file = bytes::icoWithPng(w, rgb); break;
    case 6: file = bytes::jpegMarkers(w, h, in.ConsumeIntegralInRange<size_t>(0, 300)); break;
    case 7: file = bytes::Emf(w, h).fill(1, 0, 0, int32_t(w) - 1, int32_t(h) - 1, rgb).finish(); break;
    default: file = bytes::Emf(w + 8, h + 8).stretchDibits(1, 2, w, h, rgb).finish(); break;
    }
    REQUIRE(checkExactly(file, file.size()).ok());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    Bytes file;
    switch (data[0] % 5) {
    case 0:  // the bytes as they are
        file.assign(data + 1, data + size);
        break;
    case 1:
        file = metafileFrom(in);
        break;
    case 4:
        file = plusMetafileFrom(in);
        break;
    default: {  // a valid file, damaged
        file = validFrom(in);
        const int edits = in.ConsumeIntegralInRange<int>(0, 6);
        for (int i = 0; i < edits && !file.empty(); ++i) {
            const size_t at = in.ConsumeIntegralInRange<size_t>(0, file.size() - 1);
            file[at] = in.ConsumeBool() ? uint8_t(file[at] ^ (1u << in.ConsumeIntegralInRange<int>(0, 7)))
                                        : in.ConsumeIntegral<uint8_t>();
        }
        if (in.ConsumeBool()) file.resize(in.ConsumeIntegralInRange<size_t>(0, file.size()));
        break;
    }
    }
    holdProperties(file);
    return 0;
}
