// The orientation tag, read with every offset bounded, and the rotate-then-mirror steps.
#include "image/exif.h"

#include <cstring>

namespace {

constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kTypeShort = 3;
// Real JPEGs carry a few dozen segments (and rarely fill bytes) before the scan; a walk that has not
// met the Exif segment by then is not going to.
constexpr int kMaxJpegSteps = 1024;
// Directory entries are read this many at a time.
constexpr uint32_t kEntriesPerRead = 64;

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le32(const uint8_t* p) { return le16(p + 2) << 16 | le16(p); }

struct MemoryBytes {
    const uint8_t* data;
    size_t size;
};

size_t readMemory(void* context, uint64_t offset, uint8_t* out, size_t count) {
    const MemoryBytes* m = static_cast<const MemoryBytes*>(context);
    if (offset >= m->size) return 0;
    const size_t left = m->size - size_t(offset);
    const size_t n = count < left ? count : left;
    std::memcpy(out, m->data + offset, n);
    return n;
}

// Exactly `count` bytes at `offset`, all of them inside the source, or false.
bool readExact(const ByteSource& s, uint64_t offset, uint8_t* out, size_t count) {
    if (!s.readAt || offset > s.size || count > s.size - offset) return false;
    return s.readAt(s.context, offset, out, count) == count;
}

// Tag 274 of the first IFD of the TIFF structure that starts at `base` and ends at `limit` (its
// offsets count from `base`; nothing outside [base, limit) is read). The whole directory must lie
// inside, so a cut-short block gives either the same answer as the whole one or 0.
int orientationInTiff(const ByteSource& s, uint64_t base, uint64_t limit) {
    if (limit > s.size) limit = s.size;
    if (base > limit || limit - base < 8) return 0;
    const uint64_t span = limit - base;
    uint8_t head[8];
    if (!readExact(s, base, head, sizeof head)) return 0;
    bool little;
    if (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0)
        little = true;
    else if (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)
        little = false;
    else
        return 0;
    auto u16 = [little](const uint8_t* p) { return little ? le16(p) : be16(p); };
    auto u32 = [little](const uint8_t* p) { return little ? le32(p) : be32(p); };

    const uint64_t ifd = u32(head + 4);
    if (ifd < sizeof head || ifd > span || span - ifd < 2) return 0;  // inside the header or outside
    uint8_t countBytes[2];
    if (!readExact(s, base + ifd, countBytes, sizeof countBytes)) return 0;
    const uint32_t count = u16(countBytes);
    if (count == 0 || (span - ifd - 2) / 12 < count) return 0;  // a directory longer than its block

    uint8_t entries[12 * kEntriesPerRead];
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < kEntriesPerRead ? count - done : kEntriesPerRead;
        if (!readExact(s, base + ifd + 2 + uint64_t(done) * 12, entries, size_t(n) * 12)) return 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = entries + size_t(i) * 12;
            if (u16(e) != kOrientationTag) continue;
            // The first orientation entry decides; a SHORT with one value sits in the entry itself.
            if (u16(e + 2) != kTypeShort || u32(e + 4) != 1) return 0;
            const uint32_t value = u16(e + 8);
            return value >= 1 && value <= 8 ? int(value) : 0;
        }
        done += n;
    }
    return 0;
}

// Walks the markers of a JPEG to its first APP1 "Exif" segment, before the scan.
int orientationInJpeg(const ByteSource& s) {
    uint64_t at = 2;  // after the start-of-image marker
    for (int step = 0; step < kMaxJpegSteps; ++step) {
        uint8_t m[4];
        if (!readExact(s, at, m, 2) || m[0] != 0xFF) return 0;
        const uint8_t code = m[1];
        if (code == 0xFF) {  // a fill byte before a marker
            ++at;
            continue;
        }
        if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        if (code == 0xD9 || code == 0xDA || code == 0x00) return 0;  // the end, the scan, or no marker
        if (!readExact(s, at + 2, m + 2, 2)) return 0;
        const uint32_t length = be16(m + 2);  // counts its own two bytes
        if (length < 2) return 0;
        if (code == 0xE1 && length >= 2 + 6) {
            uint8_t id[6];
            if (readExact(s, at + 4, id, sizeof id) && std::memcmp(id, "Exif\0\0", 6) == 0)
                return orientationInTiff(s, at + 4 + 6, at + 2 + length);
            // Another APP1 (XMP, for one): keep walking.
        }
        at += 2 + uint64_t(length);
    }
    return 0;
}

}  // namespace

int exifOrientation(const ByteSource& source) {
    uint8_t magic[4];
    if (!readExact(source, 0, magic, sizeof magic)) return 0;
    if (magic[0] == 0xFF && magic[1] == 0xD8) return orientationInJpeg(source);
    if ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'))
        return orientationInTiff(source, 0, source.size);
    return 0;
}

int exifOrientation(const uint8_t* data, size_t size) {
    if (!data) return 0;
    MemoryBytes memory{data, size};
    ByteSource source;
    source.context = &memory;
    source.readAt = readMemory;
    source.size = size;
    return exifOrientation(source);
}

OrientationTransform uprightTransform(int orientation) {
    switch (orientation) {
    case 2: return {0, true};
    case 3: return {2, false};
    case 4: return {2, true};
    case 5: return {1, true};
    case 6: return {1, false};
    case 7: return {3, true};
    case 8: return {3, false};
    default: return {0, false};
    }
}

OrientationTransform withUserTurns(OrientationTransform first, int userTurns) {
    // A mirror followed by a turn is the opposite turn followed by the mirror.
    const int turns = ((first.turns % 4) + 4) % 4;
    const int more = ((userTurns % 4) + 4) % 4;
    OrientationTransform t;
    t.mirror = first.mirror;
    t.turns = first.mirror ? (turns - more + 4) % 4 : (turns + more) % 4;
    return t;
}

OrientationTransform composeTransforms(OrientationTransform first, OrientationTransform then) {
    // The second mirror comes after everything else, so it only toggles the first one.
    OrientationTransform t = withUserTurns(first, then.turns);
    t.mirror = first.mirror != then.mirror;
    return t;
}

OrientationTransform inverseTransform(OrientationTransform t) {
    const int turns = ((t.turns % 4) + 4) % 4;
    // A turn followed by a mirror undoes itself; a plain turn is undone by the opposite one.
    return t.mirror ? OrientationTransform{turns, true} : OrientationTransform{(4 - turns) % 4, false};
}

int rotateFlipType(OrientationTransform t) { return (((t.turns % 4) + 4) % 4) + (t.mirror ? 4 : 0); }

int rotateFlipType(int orientation, int userTurns) {
    return rotateFlipType(withUserTurns(uprightTransform(orientation), userTurns));
}

RotateFlipSteps portableRotateFlip(OrientationTransform t) {
    RotateFlipSteps steps;
    const int type = rotateFlipType(t);
    if (type == 5 || type == 7) {
        steps.count = 2;
        steps.types[0] = type - 4;
        steps.types[1] = 4;
    } else {
        steps.count = 1;
        steps.types[0] = type;
    }
    return steps;
}

bool swapsAxes(OrientationTransform t) { return (t.turns & 1) != 0; }

NaturalSize orientedSize(NaturalSize stored, OrientationTransform t) {
    return swapsAxes(t) ? NaturalSize{stored.height, stored.width} : stored;
}

Point orientedPoint(int32_t x, int32_t y, int32_t width, int32_t height, OrientationTransform t) {
    Point p;
    int32_t outWidth = width;
    switch (((t.turns % 4) + 4) % 4) {
    case 1:
        p = {height - 1 - y, x};
        outWidth = height;
        break;
    case 2: p = {width - 1 - x, height - 1 - y}; break;
    case 3:
        p = {y, width - 1 - x};
        outWidth = height;
        break;
    default: p = {x, y}; break;
    }
    if (t.mirror) p.x = outWidth - 1 - p.x;
    return p;
}

bool orientPixels(const ConstPixels& source, const Pixels& target, OrientationTransform t) {
    if (!source.bits || !target.bits || source.width <= 0 || source.height <= 0) return false;
    if (bytesPerPixel(source.layout) != 4) return false;
    const NaturalSize out = orientedSize(NaturalSize{uint32_t(source.width), uint32_t(source.height)}, t);
    if (uint32_t(target.width) != out.width || uint32_t(target.height) != out.height) return false;
    const ptrdiff_t sourceRow = ptrdiff_t(source.width) * 4, targetRow = ptrdiff_t(target.width) * 4;
    if ((source.stride < 0 ? -source.stride : source.stride) < sourceRow) return false;
    if ((target.stride < 0 ? -target.stride : target.stride) < targetRow) return false;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* from = source.row(y);
        for (int32_t x = 0; x < source.width; ++x) {
            const Point p = orientedPoint(x, y, source.width, source.height, t);
            std::memcpy(target.row(p.y) + ptrdiff_t(p.x) * 4, from + ptrdiff_t(x) * 4, 4);
        }
    }
    return true;
}
