// The box container of AVIF and HEIC files, read by our own code: which item is the picture, where
// its coded bytes lie, its properties (size, codec configuration, colour, depth, turn and mirror),
// its tiles when it is a grid, and its alpha item. The structure check and both decoders read it
// through here, so a file the check passed is read the same way by the decoder.
//
// Everything a file claims is bounded before it is used: every box and field inside its parent and
// the file, box, item, property and extent counts limited, the picture's size held to
// kMaxPicturePixels from its ispe and from its grid before anything is allocated for it.
// Window-free: no <windows.h>.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/exif.h"  // OrientationTransform

// Limits on what one file may hold. Phone pictures hold a few dozen items (tiles, a thumbnail, the
// EXIF block) and a few dozen properties; these are far beyond any encoder and keep the walk short.
constexpr uint32_t kHeifMaxBoxes = 1u << 16;     // boxes walked in all
constexpr uint32_t kHeifMaxItems = 4096;         // items, references and associations each
constexpr uint32_t kHeifMaxProperties = 4096;
constexpr uint32_t kHeifMaxExtents = 4096;       // extents of all items together
constexpr uint32_t kHeifMaxTransforms = 8;       // irot/imir properties on one item

enum class HeifFault : int32_t {
    None = 0,
    NotHeif,        // no ftyp box first, or no brand we read
    Truncated,      // a box or field runs past its parent or the file
    BadStructure,   // a box missing, twice where once is allowed, or of an unknown version
    TooMany,        // more boxes, items, properties, extents or tiles than the limits above
    TooManyPixels,  // the picture, a tile or the grid claims more than kMaxPicturePixels
    BadReference,   // an item, property or reference that names something absent, or a loop
    Unsupported,    // data in another file, construction from other items, an unknown codec
};

enum class HeifCodec : int32_t { None = 0, Av1, Hevc };

// Where an item's bytes lie: extents of the file (or of the meta box's idat), in order.
struct HeifExtent {
    uint64_t offset = 0, length = 0;
};

// The colour a file states for its picture (colr): an ICC profile's bytes, or code points.
struct HeifColour {
    const uint8_t* icc = nullptr;  // inside the file's bytes
    size_t iccSize = 0;
    bool hasNclx = false;
    uint16_t primaries = 2, transfer = 2, matrix = 2;  // 2: unspecified
    bool fullRange = false;
};

// One coded picture (the primary item, or its alpha): its tiles in rows, left to right, top to
// bottom (one tile when it is no grid), the canvas they cover, and what applies to the whole.
struct HeifImage {
    HeifCodec codec = HeifCodec::None;
    uint32_t id = 0;
    bool grid = false;
    uint32_t rows = 1, columns = 1;
    uint32_t tileWidth = 0, tileHeight = 0;  // each tile's ispe
    uint32_t width = 0, height = 0;          // the canvas as stored (the grid's output size)
    std::vector<uint32_t> tiles;             // item ids; tiles[0] carries the codec configuration
    const uint8_t* config = nullptr;         // av1C or hvcC payload (after the box header)
    size_t configSize = 0;
    uint32_t depth = 0;                      // bits a channel, from pixi or the codec configuration
    uint32_t channels = 0;                   // from pixi, 0 when absent
    bool monochrome = false;                 // one channel (pixi or the codec configuration)
};

struct HeifPicture {
    HeifCodec codec = HeifCodec::None;
    HeifImage colour;
    bool hasAlpha = false;
    HeifImage alpha;
    bool alphaPremultiplied = false;  // a 'prem' reference: colour already multiplied by alpha
    HeifColour stated;
    // irot and imir in the order the item lists them, as one step from stored to upright.
    OrientationTransform transform;
    uint32_t width = 0, height = 0;   // upright: the canvas after the step
};

// A file's boxes as read: items with their locations, properties and references.
struct HeifItem {
    uint32_t id = 0;
    uint32_t type = 0;  // four characters, big-endian ('av01', 'hvc1', 'grid', 'Exif', ...)
    bool hidden = false;
    bool located = false;
    uint32_t construction = 0;  // 0 the file, 1 the idat box
    uint32_t firstExtent = 0, extentCount = 0;
    uint32_t firstAssociation = 0, associationCount = 0;
};

struct HeifProperty {
    uint32_t type = 0;
    uint64_t at = 0, size = 0;  // the payload after the box header, in the file
};

struct HeifAssociation {
    uint32_t property = 0;  // index into properties (0-based)
    bool essential = false;
};

struct HeifReference {
    uint32_t type = 0;
    uint32_t from = 0;
    uint32_t firstTarget = 0, targetCount = 0;  // into HeifFile::targets
};

struct HeifFile {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint32_t majorBrand = 0;
    bool avifBrand = false, heicBrand = false;
    uint32_t primary = 0;
    uint64_t idatAt = 0, idatSize = 0;
    bool hasIdat = false;
    uint64_t extent = 0;  // the end of the last top-level box read
    std::vector<HeifItem> items;
    std::vector<HeifExtent> extents;
    std::vector<HeifProperty> properties;
    std::vector<HeifAssociation> associations;
    std::vector<HeifReference> references;
    std::vector<uint32_t> targets;

    const HeifItem* item(uint32_t id) const;
};

constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Whether the bytes start with an ftyp box naming a brand of these files; avif tells which.
bool isHeifFile(const uint8_t* data, size_t size, bool& avif);

// Reads the boxes of a whole file in memory. Reads nothing outside [data, data + size).
HeifFault readHeifFile(const uint8_t* data, size_t size, HeifFile& file);

// The primary picture of a file read above, its tiles, alpha and properties, every extent inside
// the file and every size within the limits.
HeifFault describeHeifPicture(const HeifFile& file, HeifPicture& picture);

// An item's bytes: a view into the file when it is one extent, else its extents joined into
// `joined`. False when an extent lies outside the file or its idat.
bool heifItemBytes(const HeifFile& file, uint32_t id, std::vector<uint8_t>& joined, const uint8_t*& bytes,
                   size_t& size);

const char* heifFaultName(HeifFault fault);
