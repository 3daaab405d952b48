// The orientation tag from JPEG and TIFF bytes, hostile ones included, and the rotate-then-mirror steps
// against reference pictures built from what each tag value means. Without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/exif.h"
#include "display/orientation_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace ref = orientation_reference;

// ---- byte builders ----

void put16(Bytes& b, size_t at, bool little, uint32_t v) {
    // The buffer must already reach past `at`, since nothing here grows it. 0x0112 becomes 12 01
    // in little-endian order and 01 12 in big-endian.
    b[at + (little ? 0 : 1)] = uint8_t(v);
    b[at + (little ? 1 : 0)] = uint8_t(v >> 8);
}
// Byte i of the value, counted from the lowest, goes to at + i in little-endian order and to at +
// 3 - i in big-endian.
void put32(Bytes& b, size_t at, bool little, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(little ? i : 3 - i)] = uint8_t(v >> (8 * i));
}
void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }
// The length is passed in because the strings hold zero bytes, where a strlen would stop early.
Bytes text(const char* s, size_t n) { return Bytes(s, s + n); }

// One directory entry, which tiff() writes as 12 bytes: tag 2, type 2, count 4, value 4.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};
// Type 3 is SHORT and the count is 1, the one form the parsing cases expect to be accepted.
Entry orientationEntry(uint32_t v) { return {0x0112, 3, 1, v}; }

// What a camera puts around the orientation: make, model, resolution and the Exif IFD pointer.
const std::vector<Entry> kCameraEntries = {
    {0x010F, 2, 6, 0x200}, {0x0110, 2, 9, 0x208}, {0x011A, 5, 1, 0x214}, {0x011B, 5, 1, 0x21C}, {0x8769, 4, 1, 0x230}};

std::vector<Entry> cameraWith(uint32_t orientation) {
    std::vector<Entry> e = kCameraEntries;
    // Position 2 falls between 0x0110 and 0x011A, which keeps the tags ascending as TIFF asks. The
    // orientation is therefore the third of six entries, and the truncation cases below count on
    // that.
    e.insert(e.begin() + 2, orientationEntry(orientation));
    return e;
}

// A TIFF structure: the header, `gap` bytes, then the first IFD (its offset at 4, its count at 8 + gap).
Bytes tiff(bool little, const std::vector<Entry>& entries, uint32_t gap = 0) {
    // Header 8, gap, entry count 2, 12 per entry, and 4 for the offset of the next directory, left
    // zero to say there is none. The six camera entries without a gap make 8 + 2 + 72 + 4 = 86
    // bytes, so the offsets 0x200 and up in kCameraEntries point past the end of what is built.
    Bytes b(8 + gap + 2 + entries.size() * 12 + 4, 0);
    b[0] = b[1] = little ? 'I' : 'M';
    put16(b, 2, little, 42);
    put32(b, 4, little, 8 + gap);
    put16(b, 8 + gap, little, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 8 + gap + 2 + i * 12;
        put16(b, at, little, entries[i].tag);
        put16(b, at + 2, little, entries[i].type);
        put32(b, at + 4, little, entries[i].count);
        // The half matters in big-endian order: 6 written as four bytes would be 00 00 00 06, and
        // a reader taking the SHORT from the first two would see 0.
        if (entries[i].type == 3 && entries[i].count == 1)
            put16(b, at + 8, little, entries[i].value);  // a single SHORT sits in the first half
        else
            put32(b, at + 8, little, entries[i].value);
    }
    return b;
}

// A JPEG marker segment. The length is big-endian whatever the byte order of the TIFF inside, and
// counts its own two bytes but not the marker: a payload of 14 gives 00 10. The payload can be at
// most 65533 bytes before the length no longer fits.
Bytes segment(uint8_t code, const Bytes& payload) {
    Bytes b(4 + payload.size());
    b[0] = 0xFF;
    b[1] = code;
    b[2] = uint8_t((payload.size() + 2) >> 8);
    b[3] = uint8_t(payload.size() + 2);
    std::copy(payload.begin(), payload.end(), b.begin() + 4);
    return b;
}
// Offsets inside the TIFF structure count from its own first byte, which sits 10 bytes into the
// segment: marker and length 4, name 6.
Bytes exifSegment(const Bytes& tiffBytes) {
    Bytes payload = text("Exif\0\0", 6);
    append(payload, tiffBytes);
    return segment(0xE1, payload);
}
Bytes jfifSegment() { return segment(0xE0, text("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)); }
// A scan header, then coded data holding a stuffed FF 00, which is data and not a marker, then the
// end-of-image marker FF D9.
Bytes scanAndEnd() {
    Bytes b = segment(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0});
    append(b, Bytes{0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9});
    return b;
}
Bytes jpeg(const std::vector<Bytes>& segments) {
    Bytes b = {0xFF, 0xD8};
    for (const Bytes& s : segments) append(b, s);
    append(b, scanAndEnd());
    return b;
}

int orientationOf(const Bytes& b) { return exifOrientation(b.data(), b.size()); }

// ---- parsing ----

struct ParseCase {
    // An expected value of 0 means that no orientation is found, whether the tag is absent,
    // invalid or refused.
    std::string name;
    Bytes bytes;
    int expected;
};

// Both the whole-file test and the prefix test run over these cases; the prefix test skips those
// whose answer is 0.
std::vector<ParseCase> parseCases() {
    std::vector<ParseCase> c;
    c.push_back({"little-endian Exif after JFIF", jpeg({jfifSegment(), exifSegment(tiff(true, cameraWith(6)))}), 6});
    c.push_back({"big-endian Exif after JFIF", jpeg({jfifSegment(), exifSegment(tiff(false, cameraWith(8)))}), 8});
    c.push_back({"Exif as the first segment", jpeg({exifSegment(tiff(true, {orientationEntry(3)}))}), 3});
    // XMP uses the same APP1 marker as Exif, so the reader has to compare the name and go on to
    // the next segment instead of giving up at the first 0xE1. The 42 bytes include the literal's
    // closing zero.
    c.push_back({"an XMP APP1 before the Exif one",
                 jpeg({segment(0xE1, text("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42)),
                       exifSegment(tiff(false, cameraWith(5)))}),
                 5});
    // The 300-byte payload has the length 302, 0x012E, so skipping it right takes both length
    // bytes.
    c.push_back({"ICC profile and comment before",
                 jpeg({jfifSegment(), segment(0xE2, Bytes(300, 7)), segment(0xFE, text("made here", 9)),
                       exifSegment(tiff(true, cameraWith(2)))}),
                 2});
    {
        // JPEG allows extra 0xFF bytes ahead of a marker. Here three of them come before the
        // segment's own FF E1.
        Bytes b = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF};  // fill bytes before the marker
        Bytes s = exifSegment(tiff(true, cameraWith(7)));
        append(b, s);
        append(b, scanAndEnd());
        c.push_back({"fill bytes before the Exif marker", b, 7});
    }
    {
        // Each comment takes 8 bytes, so the Exif segment starts 1602 bytes in; a low cap on the
        // number of segments walked would miss it.
        std::vector<Bytes> many(200, segment(0xFE, text("note", 4)));
        many.push_back(exifSegment(tiff(true, cameraWith(4))));
        c.push_back({"200 comments before the Exif segment", jpeg(many), 4});
    }
    // The directory starts at 48 here, so this fails if the reader assumes 8 instead of following
    // the offset in the header.
    c.push_back({"the IFD behind a gap", jpeg({exifSegment(tiff(false, cameraWith(6), 40))}), 6});
    c.push_back({"the first of two orientation entries",
                 jpeg({exifSegment(tiff(true, {orientationEntry(7), orientationEntry(2)}))}), 7});
    c.push_back({"every value 1..8 reads back: 1", jpeg({exifSegment(tiff(true, cameraWith(1)))}), 1});

    // No orientation.
    c.push_back({"no orientation entry", jpeg({jfifSegment(), exifSegment(tiff(true, kCameraEntries))}), 0});
    c.push_back({"value 0", jpeg({exifSegment(tiff(true, cameraWith(0)))}), 0});
    c.push_back({"value 9", jpeg({exifSegment(tiff(true, cameraWith(9)))}), 0});
    c.push_back({"value 0xFFFF", jpeg({exifSegment(tiff(false, cameraWith(0xFFFF)))}), 0});
    // The four value bytes are 06 00 00 00, which would read as a good 6 if the type were ignored,
    // so only the type check can give 0. The next case does the same for the count.
    c.push_back({"type LONG", jpeg({exifSegment(tiff(true, {{0x0112, 4, 1, 6}}))}), 0});
    c.push_back({"two values", jpeg({exifSegment(tiff(true, {{0x0112, 3, 2, 6}}))}), 0});
    // 0x0600 is 1536, outside 1..8. The reader is not to guess that the bytes were swapped.
    c.push_back({"a SHORT in the other byte order reads as 0x0600",
                 jpeg({exifSegment(tiff(true, {{0x0112, 3, 1, 0x0600}}))}), 0});
    // The walk over the segments has to end at the start of the scan: the valid Exif segment after
    // it must not be found.
    c.push_back({"Exif behind the scan", [] {
                     Bytes b = {0xFF, 0xD8};
                     append(b, scanAndEnd());
                     append(b, exifSegment(tiff(true, cameraWith(6))));
                     return b;
                 }(),
                 0});
    c.push_back({"an end-of-image before the Exif segment", [] {
                     Bytes b = {0xFF, 0xD8, 0xFF, 0xD9};
                     append(b, exifSegment(tiff(true, cameraWith(6))));
                     return b;
                 }(),
                 0});

    // Hostile.
    {
        // The same bytes are patched three times, each time overwriting the offset at 4. With
        // 0xFFFFFFFF, adding the 2 bytes of the entry count in 32 bits wraps round to 1, so a
        // careless bounds check would pass.
        Bytes t = tiff(true, cameraWith(6));
        put32(t, 4, true, 0x10000);
        c.push_back({"IFD offset past the segment", jpeg({exifSegment(t)}), 0});
        put32(t, 4, true, 0xFFFFFFFF);
        c.push_back({"IFD offset 0xFFFFFFFF", jpeg({exifSegment(t)}), 0});
        put32(t, 4, true, 4);
        c.push_back({"IFD offset inside the header", jpeg({exifSegment(t)}), 0});
    }
    {
        // 65535 entries would need 786420 bytes. The orientation entry itself is still within the
        // segment, yet the answer expected is 0: a directory that does not fit is refused as a
        // whole.
        Bytes t = tiff(false, cameraWith(6));
        put16(t, 8, false, 0xFFFF);
        c.push_back({"an entry count far beyond the segment", jpeg({exifSegment(t)}), 0});
        put16(t, 8, false, 0);
        c.push_back({"an entry count of 0", jpeg({exifSegment(t)}), 0});
    }
    {
        // The declared segment ends inside the directory; the rest of the directory's bytes follow in
        // the file but belong to no segment of it.
        Bytes s = exifSegment(tiff(true, cameraWith(6)));
        // The right length is s.size() - 2, here 94, and 20 less is 74. The orientation entry ends
        // 54 bytes into that length, so it lies inside; what is cut off is the end of the
        // directory, and that alone must refuse it.
        const size_t declared = s.size() - 2 - 20;
        s[2] = uint8_t(declared >> 8);
        s[3] = uint8_t(declared);
        c.push_back({"a directory that runs past its segment", jpeg({s}), 0});
    }
    {
        Bytes b = jpeg({jfifSegment(), exifSegment(tiff(true, cameraWith(6)))});
        const size_t exifStart = 2 + jfifSegment().size();
        // Marker and length 4, name 6, header 8, count 2 and three entries of 12. The cut falls
        // right after the orientation entry, which is complete, but the three entries behind it
        // are gone.
        b.resize(exifStart + 4 + 6 + 8 + 2 + 3 * 12);  // cut inside the directory, before its end
        c.push_back({"a file cut inside the directory", b, 0});
    }
    // The length counts its own two bytes, so 0 and 1 are impossible; taking 2 from them unsigned
    // would wrap to a huge payload.
    c.push_back({"segment length 0", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00, 'E', 'x', 'i', 'f', 0, 0}, 0});
    c.push_back({"segment length 1", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 'E', 'x', 'i', 'f', 0, 0}, 0});
    c.push_back({"an APP1 too short for the Exif header", jpeg({segment(0xE1, text("Exi", 3))}), 0});
    {
        // Only the low byte of the little-endian version changes, from 42 to 43; the rest is a
        // valid structure holding a 6.
        Bytes t = tiff(true, cameraWith(6));
        t[2] = 43;  // BigTIFF
        c.push_back({"a BigTIFF header inside Exif", jpeg({exifSegment(t)}), 0});
        Bytes u = tiff(true, cameraWith(6));
        u[1] = 'M';
        c.push_back({"mixed byte-order letters", jpeg({exifSegment(u)}), 0});
    }
    {
        // The sixth byte is X instead of zero. All behind it is valid, so only a comparison of the
        // full six bytes refuses it.
        Bytes payload = text("Exif\0X", 6);
        append(payload, tiff(true, cameraWith(6)));
        c.push_back({"an Exif name without its two zero bytes", jpeg({segment(0xE1, payload)}), 0});
    }
    // The reader must not hunt forward for the next 0xFF, or it would find the valid segment just
    // behind the stray byte.
    c.push_back({"a stray byte where a marker belongs", [] {
                     Bytes b = {0xFF, 0xD8, 0x00};
                     append(b, exifSegment(tiff(true, cameraWith(6))));
                     return b;
                 }(),
                 0});
    c.push_back({"marker 0xFF00", Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x00, 0x10}, 0});

    // TIFF files.
    {
        // A TIFF file is the bare structure with no JPEG around it. The 500 bytes behind the
        // directory must not disturb the reading.
        Bytes t = tiff(true, cameraWith(6));
        append(t, Bytes(500, 0x80));
        c.push_back({"TIFF, little-endian", t, 6});
    }
    {
        // Image data first, the directory at the end of the file, as many writers do.
        const std::vector<Entry> entries = cameraWith(8);
        // The gap puts the directory at 8 + 4096 = 4104, with the header's offset saying so.
        Bytes t = tiff(false, entries, 4096);
        c.push_back({"TIFF, big-endian, directory behind the image data", t, 8});
    }
    {
        Bytes t = tiff(true, cameraWith(3));
        t[2] = 43;
        c.push_back({"BigTIFF", t, 0});
    }
    c.push_back({"PNG", text("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 0});
    c.push_back({"empty", Bytes{}, 0});
    c.push_back({"a lone start-of-image", Bytes{0xFF, 0xD8}, 0});
    c.push_back({"start-of-image and a marker byte", Bytes{0xFF, 0xD8, 0xFF}, 0});
    return c;
}

TEST(ExifOrientation, ReadsTheTagAndRefusesHostileSegments) {
    for (const ParseCase& c : parseCases()) {
        // An exactly sized copy, so a read past the end lands outside the allocation.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size() + 1]);
        if (!c.bytes.empty()) std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.expected, exifOrientation(exact.get(), c.bytes.size())) << c.name;
    }
    // A null buffer gives 0 even when the size claims bytes.
    EXPECT_EQ(0, exifOrientation(nullptr, 100));
}

// A file still arriving, or cut off, may give no orientation yet but never a wrong one. Each
// prefix gets an allocation of its own size, so a memory checker can catch a read past the cut;
// the empty prefix gets one byte.
TEST(ExifOrientation, EveryPrefixGivesTheWholeAnswerOrNothing) {
    for (const ParseCase& c : parseCases()) {
        const int whole = orientationOf(c.bytes);
        if (whole == 0) continue;
        for (size_t n = 0; n <= c.bytes.size(); ++n) {
            std::unique_ptr<uint8_t[]> cut(new uint8_t[n ? n : 1]);
            if (n) std::memcpy(cut.get(), c.bytes.data(), n);
            const int got = exifOrientation(cut.get(), n);
            ASSERT_TRUE(got == 0 || got == whole) << c.name << ", cut at " << n << ": " << got;
        }
    }
}

TEST(ExifOrientation, AJpegCutJustAfterTheDirectoryStillReads) {
    // What is needed is the segment's directory, not the rest of the file.
    Bytes b = jpeg({jfifSegment(), exifSegment(tiff(true, cameraWith(6)))});
    // Start-of-image 2, JFIF segment 18, marker and length 4, name 6, TIFF header 8, count 2 and 6
    // x 12 of entries: 112 bytes. The next-directory offset is left out, so the reader may not
    // insist on it. One byte less cuts the last entry, and the answer turns to 0.
    const size_t directoryEnd = 2 + jfifSegment().size() + 4 + 6 + 8 + 2 + cameraWith(6).size() * 12;
    b.resize(directoryEnd);
    EXPECT_EQ(6, orientationOf(b));
    b.pop_back();
    EXPECT_EQ(0, orientationOf(b));
}

// ---- reading piece by piece ----

// A virtual file: a TIFF header at 0 pointing at a directory far into the file, zeros between.
struct FarDirectoryFile {
    uint64_t directoryAt = 0;
    Bytes head, directory;
    // Counted over all reads through this object and never reset, so each test builds a file of
    // its own.
    size_t largestRead = 0, bytesRead = 0, reads = 0;
    size_t shortBy = 0;  // a failing disk: every read comes back this much short

    // The reader callback, with the file handed back through `context`. The end of the file is
    // worked out from the directory's present size, so it can lie before the size a ByteSource
    // claims, which one test uses.
    static size_t readAt(void* context, uint64_t offset, uint8_t* out, size_t count) {
        FarDirectoryFile& f = *static_cast<FarDirectoryFile*>(context);
        ++f.reads;
        if (count > f.largestRead) f.largestRead = count;
        const uint64_t size = f.directoryAt + f.directory.size();
        if (offset >= size) return 0;
        size_t n = size_t(std::min<uint64_t>(count, size - offset));
        // Taken off after the clipping at the end of the file; a read of no more than shortBy
        // bytes gives nothing.
        if (f.shortBy) n = n > f.shortBy ? n - f.shortBy : 0;
        // Bytes between the header and the directory are made up as zeros, so a file of 200 MiB
        // takes no such memory.
        for (size_t i = 0; i < n; ++i) {
            const uint64_t at = offset + i;
            out[i] = at < f.head.size() ? f.head[size_t(at)]
                     : at >= f.directoryAt ? f.directory[size_t(at - f.directoryAt)]
                                           : 0;
        }
        f.bytesRead += n;
        return n;
    }
    // The source points at this object, which must outlive it and stay in place. The size is fixed
    // at the time of the call and does not follow later changes to the directory.
    ByteSource source() {
        ByteSource s;
        s.context = this;
        s.readAt = readAt;
        s.size = directoryAt + directory.size();
        return s;
    }
};

// Builds an ordinary little-endian TIFF and splits it after the 8-byte header, whose offset is
// then changed from 8 to `at`. That field has 32 bits, so `at` must fit in them.
FarDirectoryFile farDirectory(uint64_t at, const std::vector<Entry>& entries) {
    FarDirectoryFile f;
    f.directoryAt = at;
    Bytes whole = tiff(true, entries);
    f.head.assign(whole.begin(), whole.begin() + 8);
    put32(f.head, 4, true, uint32_t(at));
    f.directory.assign(whole.begin() + 8, whole.end());
    return f;
}

TEST(ExifOrientationSource, ATiffDirectoryFarIntoTheFileIsReadWithoutTheRest) {
    // The directory takes 2 + 72 + 4 = 78 bytes at 200 MiB, so the limit of 1024 bytes leaves room
    // for the header and some reading ahead, but not for passing through the zeros.
    FarDirectoryFile f = farDirectory(200u << 20, cameraWith(6));
    EXPECT_EQ(6, exifOrientation(f.source()));
    EXPECT_LT(f.bytesRead, 1024u);
    EXPECT_LE(f.largestRead, 64u * 1024);
}

TEST(ExifOrientationSource, AHugeDirectoryIsReadInSmallPieces) {
    // 20001 entries still fit the 16-bit count and make about 240 KB, over three times the largest
    // read allowed. The orientation comes last, so the search has to carry on across the pieces.
    std::vector<Entry> entries(20000, Entry{0x9000, 7, 4, 0});
    entries.push_back(orientationEntry(5));
    FarDirectoryFile f = farDirectory(4096, entries);
    EXPECT_EQ(5, exifOrientation(f.source()));
    EXPECT_LE(f.largestRead, 64u * 1024);
}

TEST(ExifOrientationSource, ShortReadsAndMissingReadersGiveNoOrientation) {
    FarDirectoryFile f = farDirectory(4096, cameraWith(6));
    // Every read comes back one byte short, and the reader must take that as a failure instead of
    // using a buffer that is not full.
    f.shortBy = 1;
    EXPECT_EQ(0, exifOrientation(f.source()));
    ByteSource none;
    none.size = 1000;
    EXPECT_EQ(0, exifOrientation(none));
    // A size claimed past what the reader gives.
    FarDirectoryFile g = farDirectory(4096, cameraWith(6));
    // Taken before the directory shrinks, so the source keeps claiming the old size plus 1 MiB.
    // The four bytes left hold the entry count and the first entry's tag.
    ByteSource longer = g.source();
    longer.size += 1u << 20;
    g.directory.resize(4);  // the directory's entries are not there
    EXPECT_EQ(0, exifOrientation(longer));
}

TEST(ExifOrientationSource, AJpegThroughAReaderMatchesTheBuffer) {
    // The 5000-byte segment has to be stepped over by its length; fetching it byte by byte would
    // break the limit on reads below.
    const Bytes b = jpeg({jfifSegment(), segment(0xE2, Bytes(5000, 1)), exifSegment(tiff(false, cameraWith(7)))});
    struct Memory {
        const Bytes* b;
        size_t reads = 0;
    } m{&b};
    ByteSource s;
    s.context = &m;
    s.size = b.size();
    s.readAt = [](void* context, uint64_t offset, uint8_t* out, size_t count) -> size_t {
        Memory& mm = *static_cast<Memory*>(context);
        ++mm.reads;
        if (offset >= mm.b->size()) return 0;
        const size_t n = std::min<size_t>(count, mm.b->size() - size_t(offset));
        std::memcpy(out, mm.b->data() + offset, n);
        return n;
    };
    EXPECT_EQ(7, exifOrientation(s));
    EXPECT_LT(m.reads, 20u);  // marker by marker, not byte by byte
}

// ---- applying it ----

ref::Grid oriented(const ref::Grid& g, OrientationTransform t) {
    // Turning and mirroring only move cells, so the target has as many as the source, with the
    // sides perhaps swapped. EXPECT_TRUE is used since an ASSERT cannot stand in a function that
    // returns a value; after a refusal the zeros go back to the caller.
    const NaturalSize size = orientedSize(NaturalSize{uint32_t(g.width), uint32_t(g.height)}, t);
    ref::Grid out{int(size.width), int(size.height), std::vector<uint32_t>(g.cells.size(), 0)};
    ConstPixels source;
    source.bits = reinterpret_cast<const uint8_t*>(g.cells.data());
    source.width = g.width;
    source.height = g.height;
    source.stride = g.width * 4;
    Pixels target;
    target.bits = reinterpret_cast<uint8_t*>(out.cells.data());
    target.width = out.width;
    target.height = out.height;
    target.stride = out.width * 4;
    EXPECT_TRUE(orientPixels(source, target, t));
    return out;
}

TEST(Orientation, EachValueMakesThePictureUpright) {
    // Unequal sides, so that swapped dimensions show up as well as misplaced cells. The loop takes
    // in 0 and 9, which are no valid tag values.
    const ref::Grid stored = ref::numbered(3, 2);
    for (int o = 0; o <= 9; ++o) {
        const ref::Grid want = ref::upright(stored, o);
        const ref::Grid got = oriented(stored, uprightTransform(o));
        EXPECT_TRUE(got == want) << "orientation " << o << "\n  got  " << ref::describe(got) << "\n  want "
                                 << ref::describe(want);
    }
}

TEST(Orientation, TheUserQuarterTurnsFollowTheUprightStep) {
    const ref::Grid stored = ref::numbered(4, 3);
    for (int o = 1; o <= 8; ++o) {
        // Turns count modulo 4, so -1 and 7 both mean three quarter turns, and 4 means none.
        for (int turns : {0, 1, 2, 3, 4, -1, 7}) {
            const ref::Grid want = ref::turnedClockwise(ref::upright(stored, o), turns);
            const OrientationTransform t = withUserTurns(uprightTransform(o), turns);
            EXPECT_TRUE(oriented(stored, t) == want) << "orientation " << o << ", turns " << turns;
            EXPECT_EQ(rotateFlipType(t), rotateFlipType(o, turns));
            EXPECT_GE(rotateFlipType(o, turns), 0);
            EXPECT_LE(rotateFlipType(o, turns), 7);
        }
    }
}

TEST(Orientation, GdiplusValuesOfTheUprightSteps) {
    // RotateNoneFlipNone 0, Rotate90FlipNone 1, Rotate180FlipNone 2, Rotate270FlipNone 3,
    // RotateNoneFlipX 4, Rotate90FlipX 5, Rotate180FlipX 6 (= RotateNoneFlipY), Rotate270FlipX 7.
    const int expected[10] = {0, 0, 4, 2, 6, 5, 1, 7, 3, 0};
    // The low two bits are the clockwise quarter turns, and 4 is added for a left-right flip after
    // them. Orientation 4 gives 6 = 4 + 2: half a turn and then a mirror, which is the same as a
    // top-bottom flip.
    for (int o = 0; o <= 9; ++o) EXPECT_EQ(expected[o], rotateFlipType(o, 0)) << o;
    // Turning a mirrored picture clockwise turns the step before the mirror the other way.
    EXPECT_EQ(4 + 3, rotateFlipType(2, 1));  // mirror, then 90 = 270, then mirror
    EXPECT_EQ(1 + 0, rotateFlipType(8, 2));  // 270 + 180 = 90
}

// Applies GDI+ RotateFlipType values to a grid the way GDI+ documents them: turn, then flip.
ref::Grid documentedRotateFlip(const ref::Grid& g, int type) {
    ref::Grid out = ref::turnedClockwise(g, type & 3);
    if (type & 4) {
        // The flip reads from a copy; done in place, the left half would be overwritten before the
        // right half had been read from it.
        const ref::Grid turned = out;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.at(x, y) = turned.at(out.width - 1 - x, y);
    }
    return out;
}

TEST(Orientation, PortableStepsAvoidTheTwoValuesGdiplusImplementationsDisagreeOn) {
    const ref::Grid stored = ref::numbered(4, 3);
    for (int o = 0; o <= 8; ++o) {
        for (int turns = 0; turns <= 3; ++turns) {
            const OrientationTransform t = withUserTurns(uprightTransform(o), turns);
            const RotateFlipSteps steps = portableRotateFlip(t);
            // Asserted first because the count bounds the index into steps.types. Two steps can
            // stand for one value: 1 and then 4 does what 5 does.
            ASSERT_TRUE(steps.count == 1 || steps.count == 2);
            ref::Grid g = stored;
            for (int i = 0; i < steps.count; ++i) {
                EXPECT_NE(5, steps.types[i]);
                EXPECT_NE(7, steps.types[i]);
                g = documentedRotateFlip(g, steps.types[i]);
            }
            EXPECT_TRUE(g == documentedRotateFlip(stored, rotateFlipType(t))) << o << ", " << turns;
            EXPECT_TRUE(g == ref::turnedClockwise(ref::upright(stored, o), turns)) << o << ", " << turns;
        }
    }
}

// The eight steps, each one once.
std::vector<OrientationTransform> everyStep() {
    // Four turns, each with and without the mirror that follows. Composing any two gives another
    // of the eight, which the next test relies on.
    std::vector<OrientationTransform> steps;
    for (int mirror = 0; mirror <= 1; ++mirror)
        for (int turns = 0; turns <= 3; ++turns) steps.push_back(OrientationTransform{turns, mirror != 0});
    return steps;
}

TEST(Orientation, TwoStepsComposeIntoOneAndEveryStepHasItsUndo) {
    const ref::Grid stored = ref::numbered(4, 3);
    for (const OrientationTransform a : everyStep()) {
        for (const OrientationTransform b : everyStep()) {
            // The order is a first, then b, and it matters once a mirror is involved. The pixels
            // are compared, as well as the range 0..3 for the turns.
            const OrientationTransform both = composeTransforms(a, b);
            EXPECT_TRUE(oriented(oriented(stored, a), b) == oriented(stored, both))
                << a.turns << (a.mirror ? "m" : "") << " then " << b.turns << (b.mirror ? "m" : "");
            EXPECT_GE(both.turns, 0);
            EXPECT_LE(both.turns, 3);
        }
        const OrientationTransform undo = inverseTransform(a);
        EXPECT_TRUE(oriented(oriented(stored, a), undo) == stored) << a.turns << (a.mirror ? "m" : "");
        // The undo has to cancel from either side. A mirrored step is its own undo: a quarter turn
        // and a mirror, done twice, gives back the start.
        EXPECT_EQ(OrientationTransform{}, composeTransforms(a, undo));
        EXPECT_EQ(OrientationTransform{}, composeTransforms(undo, a));
    }
    // The user's quarter turns are the plain turns among them.
    for (int o = 0; o <= 8; ++o)
        for (int turns = -1; turns <= 5; ++turns)
            EXPECT_EQ(withUserTurns(uprightTransform(o), turns),
                      composeTransforms(uprightTransform(o), OrientationTransform{((turns % 4) + 4) % 4, false}));
}

TEST(Orientation, UprightSizeSwapsForTheSidewaysValues) {
    const NaturalSize stored{64, 48};
    for (int o = 0; o <= 8; ++o) {
        const NaturalSize s = orientedSize(stored, uprightTransform(o));
        // Values 5 to 8 include a quarter turn and so swap the sides. One more turn by the user
        // swaps them again, which brings 64 back as the width.
        const bool sideways = o >= 5;
        EXPECT_EQ(sideways ? 48u : 64u, s.width) << o;
        EXPECT_EQ(sideways ? 64u : 48u, s.height) << o;
        const NaturalSize turned = orientedSize(stored, withUserTurns(uprightTransform(o), 1));
        EXPECT_EQ(sideways ? 64u : 48u, turned.width) << o;
    }
}

TEST(Orientation, OrientPixelsRefusesAMismatchedTarget) {
    // The target starts as zeros and is checked at the end, so a refused call may not have written
    // even part of it.
    uint32_t from[6] = {1, 2, 3, 4, 5, 6}, to[6] = {0};
    ConstPixels source{reinterpret_cast<const uint8_t*>(from), 3, 2, 12, PixelLayout::Bgra32};
    Pixels wrongWay{reinterpret_cast<uint8_t*>(to), 3, 2, 12};
    EXPECT_FALSE(orientPixels(source, wrongWay, uprightTransform(6)));  // wants 2 x 3
    // The size is right this time, but a row of two 4-byte pixels needs 8 bytes and the stride
    // gives 4.
    Pixels shortStride{reinterpret_cast<uint8_t*>(to), 2, 3, 4};
    EXPECT_FALSE(orientPixels(source, shortStride, uprightTransform(6)));
    ConstPixels threeBytes = source;
    threeBytes.layout = PixelLayout::Bgr24;
    // Orientation 1 keeps 3 x 2 and the stride fits, which leaves the three-byte layout as the
    // only ground for refusal.
    EXPECT_FALSE(orientPixels(threeBytes, Pixels{reinterpret_cast<uint8_t*>(to), 3, 2, 12}, uprightTransform(1)));
    for (uint32_t v : to) EXPECT_EQ(0u, v);
}

}  // namespace
