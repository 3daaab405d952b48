// The AVIF and HEIC container check on files put together box by box: what a sound file claims, and
// each hostile shape refused by our reader before any codec library sees it (the structure check
// says why; the probe and the decode say Refused). Window-free: the native build runs it under the
// sanitizers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "image/decode.h"
#include "support/heif_bytes.h"

namespace {

using bytes::Bytes;
using bytes::HeifItemSpec;
using bytes::HeifSpec;

// A coded item whose bytes are no real AV1 or HEVC: enough for the container, which never decodes.
HeifItemSpec codedItem(uint32_t id, const char* type, uint32_t w, uint32_t h) {
    HeifItemSpec item;
    item.id = id;
    item.type = type;
    item.data = Bytes(40, 0x5A);
    // The size box must stay the first property, since the case with tiles of two sizes replaces
    // properties[0].
    item.properties.push_back(bytes::ispeBox(w, h));
    item.properties.push_back(bytes::box(std::string(type) == "av01" ? "av1C" : "hvcC",
                                         std::string(type) == "av01" ? Bytes{0x81, 0x00, 0x0C, 0x00} : Bytes(23, 0)));
    return item;
}

// The lone item has id 1, and spec.primary keeps its default. Brand and item type are separate
// arguments, so a caller changing one must change the other to match.
HeifSpec still(const char* brand = "avif", const char* type = "av01", uint32_t w = 64, uint32_t h = 48) {
    HeifSpec spec;
    spec.brand = brand;
    spec.items.push_back(codedItem(1, type, w, h));
    return spec;
}

// A grid item 5 of four tiles 1..4, rows x columns as its data says.
HeifSpec grid(Bytes data, uint32_t tileW = 64, uint32_t tileH = 48) {
    HeifSpec spec;
    spec.brand = "heic";
    spec.primary = 5;
    for (uint32_t i = 1; i <= 4; ++i) {
        spec.items.push_back(codedItem(i, "hvc1", tileW, tileH));
        spec.items.back().hidden = true;
    }
    HeifItemSpec g;
    g.id = 5;
    g.type = "grid";
    g.data = data;
    // The declared size stays 100 x 80 whatever `data` says, so a case that changes only the grid
    // data tests the check on the grid data itself.
    g.properties.push_back(bytes::ispeBox(100, 80));
    spec.items.push_back(g);
    spec.refs.push_back({"dimg", 5, {1, 2, 3, 4}});
    return spec;
}

// Returns where the type starts; the box's 32-bit size lies four bytes before it. The first match
// anywhere wins, and 0 also stands for no match, so use it only for boxes the file is sure to
// contain.
size_t find(const Bytes& b, const char* type) {
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, type, 4) == 0) return i;
    return 0;
}

// The first item's extent fields in the iloc box heifFile writes (version 0, 32-bit offsets).
size_t ilocOffsetAt(const Bytes& b) { return find(b, "iloc") + 18; }
// Counted from the type: 4 bytes of type, 4 of version and flags, 2 of field sizes, 2 of item
// count and 2 of item id make 14. The 2-byte reference and a 2-byte extent count then lead to the
// extent offset at 18.
size_t ilocReferenceAt(const Bytes& b) { return find(b, "iloc") + 14; }

uint32_t be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Overwrites four bytes in place, most significant first, so nothing else in the file moves.
void setBe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

TEST(HeifCheck, ASoundFileClaimsItsSizeAndKind) {
    const Bytes avif = bytes::heifFile(still());
    const ImageCheck a = checkImage(avif.data(), avif.size());
    EXPECT_TRUE(a.ok()) << imageFaultName(a.fault);
    EXPECT_EQ(a.kind, ImageKind::Avif);
    EXPECT_TRUE(a.sized);
    EXPECT_EQ(a.width, 64u);
    EXPECT_EQ(a.height, 48u);
    EXPECT_EQ(imageKindOf(avif.data(), avif.size()), ImageKind::Avif);

    const Bytes heic = bytes::heifFile(grid(bytes::gridData(2, 2, 100, 80)));
    const ImageCheck h = checkImage(heic.data(), heic.size());
    EXPECT_TRUE(h.ok()) << imageFaultName(h.fault);
    EXPECT_EQ(h.kind, ImageKind::Heic);
    // The claim is the grid's own 100 x 80, not the 128 x 96 that its four 64 x 48 tiles cover.
    EXPECT_EQ(h.width, 100u);
    EXPECT_EQ(h.height, 80u);

    // A turn a quarter round exchanges the sides it claims.
    HeifSpec turned = still();
    turned.items[0].properties.push_back(bytes::irotBox(1));
    const Bytes t = bytes::heifFile(turned);
    const ImageCheck c = checkImage(t.data(), t.size());
    EXPECT_EQ(c.width, 48u);
    EXPECT_EQ(c.height, 64u);
}

// `make` builds the file when its test runs, and `fault` is what checkImage must report. The name
// also becomes part of the test's name.
struct Hostile {
    const char* name;
    std::function<Bytes()> make;
    ImageFault fault;
};

// Each entry starts from still() or grid() and spoils a claim, either in the spec before it is
// written or in the finished bytes.
const Hostile kHostile[] = {
    {"cut inside the meta box", [] { Bytes b = bytes::heifFile(still()); b.resize(find(b, "meta") + 60); return b; },
     ImageFault::Truncated},
    {"meta box larger than the file",
     [] {
         Bytes b = bytes::heifFile(still());
         // The size field sits just before the type; doubling the file's length makes the box end
         // past the data.
         setBe32(b, find(b, "meta") - 4, uint32_t(b.size() * 2));
         return b;
     },
     ImageFault::Truncated},
    {"ispe of 100000 x 100000", [] { return bytes::heifFile(still("avif", "av01", 100000, 100000)); },
     ImageFault::TooManyPixels},
    {"grid of 65535 x 65535", [] { return bytes::heifFile(grid(bytes::gridData(2, 2, 65535, 65535))); },
     ImageFault::TooManyPixels},
    {"grid claiming 256 x 256 tiles with four", [] { return bytes::heifFile(grid(bytes::gridData(256, 256, 16384, 12288))); },
     ImageFault::BadStructure},
    {"grid whose tiles do not cover it", [] { return bytes::heifFile(grid(bytes::gridData(2, 2, 200, 80))); },
     ImageFault::BadStructure},
    {"grid whose tiles pass the pixel limit",
     [] { return bytes::heifFile(grid(bytes::gridData(2, 2, 16384, 16384), 8193, 8193)); }, ImageFault::TooManyPixels},
    {"extent outside the file",
     [] {
         Bytes b = bytes::heifFile(still());
         setBe32(b, ilocOffsetAt(b), uint32_t(b.size() + 100));
         return b;
     },
     ImageFault::Truncated},
    {"extent running past the end",
     [] {
         Bytes b = bytes::heifFile(still());
         // The offset stays valid and only the length is wrong. The value is near the 32-bit
         // limit, so a 32-bit sum could wrap: an offset of 300 would give an end of 44, which
         // looks to be inside the file.
         setBe32(b, ilocOffsetAt(b) + 4, 0xFFFFFF00u);
         return b;
     },
     ImageFault::Truncated},
    {"item in another file",
     [] {
         Bytes b = bytes::heifFile(still());
         // Sets the low byte of the 16-bit data reference; 0 would mean this same file.
         b[ilocReferenceAt(b) + 1] = 1;
         return b;
     },
     ImageFault::Refused},
    {"grid naming itself as a tile",
     [] {
         HeifSpec s = grid(bytes::gridData(2, 2, 100, 80));
         // Still four tiles, as the 2 x 2 layout asks, so the count is right and the reference
         // back to item 5 is what is wrong.
         s.refs[0].to = {1, 2, 3, 5};
         return bytes::heifFile(s);
     },
     ImageFault::BadStructure},
    {"two grids naming each other",
     [] {
         HeifSpec s = grid(bytes::gridData(2, 2, 100, 80));
         // A copy of grid 5 under id 6. Each then lists the other as its first tile, a loop that a
         // test for direct self-reference alone would not catch.
         HeifItemSpec other = s.items.back();
         other.id = 6;
         s.items.push_back(other);
         s.refs.push_back({"dimg", 6, {5, 2, 3, 4}});
         s.refs[0].to = {6, 2, 3, 4};
         return bytes::heifFile(s);
     },
     ImageFault::BadStructure},
    {"tiles of two sizes",
     [] {
         HeifSpec s = grid(bytes::gridData(2, 2, 100, 80));
         // Tile 4 becomes 32 x 48 while the other three stay 64 x 48.
         s.items[3].properties[0] = bytes::ispeBox(32, 48);
         return bytes::heifFile(s);
     },
     ImageFault::BadStructure},
    {"no primary item",
     [] {
         HeifSpec s = still();
         // No item has id 9, so the primary id leads nowhere.
         s.primary = 9;
         return bytes::heifFile(s);
     },
     ImageFault::BadStructure},
    {"seventy thousand boxes in ipco",
     [] {
         // Empty boxes put at the end of ipco, every size around them and the data's offset moved on.
         Bytes b = bytes::heifFile(still());
         Bytes more;
         // An empty box is just its 8-byte header, so this adds 560000 bytes, and the number of
         // boxes is more than 16 bits can count.
         for (int i = 0; i < 70000; ++i) bytes::append(more, bytes::box("free", Bytes()));
         const uint32_t grow = uint32_t(more.size());
         const size_t ipco = find(b, "ipco") - 4, iprp = find(b, "iprp") - 4, meta = find(b, "meta") - 4;
         // The end has to be worked out from the old size, before the next line enlarges it.
         // Adding at the end also keeps the positions of the existing properties, which items
         // refer to by index.
         const size_t ipcoEnd = ipco + be32(b, ipco);
         // ipco lies inside iprp, which lies inside meta, so all three sizes must grow by the same
         // amount or the nesting would break before the box count is reached.
         for (size_t at : {ipco, iprp, meta}) setBe32(b, at, be32(b, at) + grow);
         b.insert(b.begin() + ptrdiff_t(ipcoEnd), more.begin(), more.end());
         // The coded data follows the meta box and has moved by `grow`. iloc is looked up afresh
         // because the insertion may have moved it too.
         setBe32(b, ilocOffsetAt(b), be32(b, ilocOffsetAt(b)) + grow);
         return b;
     },
     ImageFault::TooManyRecords},
};

class HeifHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(HeifHostile, IsRefusedBeforeAnyLibrary) {
    const Hostile& h = GetParam();
    const Bytes file = h.make();
    const ImageCheck c = checkImage(file.data(), file.size());
    // Only checkImage gives the particular fault; the probe and the decode below answer every case
    // with the same Refused.
    EXPECT_EQ(c.fault, h.fault) << h.name << ": " << imageFaultName(c.fault);
    ImageInfo info;
    EXPECT_EQ(probeImage(file.data(), file.size(), info), DecodeStatus::Refused) << h.name;
    DecodedImage out;
    EXPECT_EQ(decodeImage(file.data(), file.size(), DecodeRequest(), out), DecodeStatus::Refused) << h.name;
    EXPECT_EQ(out.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, HeifHostile, ::testing::ValuesIn(kHostile), [](const ::testing::TestParamInfo<Hostile>& i) {
    std::string name;
    // Test names may hold only letters, digits and underscores, so "no primary item" becomes
    // no_primary_item. Names must still differ after this change. The cast matters because isalnum
    // is undefined for negative char values.
    for (const char* p = i.param.name; *p; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
    return name;
});

// A sound container whose coded bytes are not AV1: the library's failure, not a crash, and nothing out.
TEST(HeifCheck, CodedBytesThatAreNoPictureFailInTheLibrary) {
    const Bytes avif = bytes::heifFile(still());
    DecodedImage out;
    // Failed rather than Refused shows that the container check let the file through and the error
    // came later, in decoding.
    EXPECT_EQ(decodeImage(avif.data(), avif.size(), DecodeRequest(), out), DecodeStatus::Failed);
    EXPECT_EQ(out.pixels, nullptr);
}

}  // namespace
