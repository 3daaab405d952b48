// AVIF and HEIC files put together box by box: from the coded pictures an encoder wrote, a grid of
// them or one with a turn and a mirror added (fixtures no host encoder writes), and the hostile
// files of the container check's tests and fuzz seeds. Window-free, shared by the native build and
// by the host program that makes the build's fixtures (tools/heif_fixtures.sh).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/image_bytes.h"

namespace bytes {

// A box: its 32-bit size, its type and the body; a full box has version and flags first.
Bytes box(const char* type, const Bytes& body);
Bytes fullBox(const char* type, uint32_t version, uint32_t flags, const Bytes& body);
void append(Bytes& out, const Bytes& more);

// Common properties, as whole boxes.
Bytes ispeBox(uint32_t width, uint32_t height);
Bytes irotBox(uint32_t quarterTurnsAnticlockwise);
Bytes imirBox(uint32_t mode);  // 0: top and bottom exchanged, 1: left and right
Bytes auxcAlphaBox();
// ImageGrid item data: rows x columns tiles, the canvas size (32-bit fields when either needs them).
Bytes gridData(uint32_t rows, uint32_t columns, uint32_t width, uint32_t height);

struct HeifItemSpec {
    uint32_t id = 0;
    std::string type;            // "hvc1", "av01", "grid", "Exif"
    Bytes data;                  // its bytes, in the mdat box
    std::vector<Bytes> properties;  // whole property boxes, associated in this order
    bool hidden = false;
};

struct HeifRefSpec {
    std::string type;  // "dimg", "auxl", "thmb", ...
    uint32_t from = 0;
    std::vector<uint32_t> to;
};

struct HeifSpec {
    std::string brand = "heic";  // the major brand; "mif1" always follows among the compatible ones
    uint32_t primary = 1;
    std::vector<HeifItemSpec> items;
    std::vector<HeifRefSpec> refs;
};

// The whole file: ftyp, meta (hdlr, pitm, iinf, iref, iprp, iloc with 32-bit offsets into the file),
// then one mdat with every item's bytes in order.
Bytes heifFile(const HeifSpec& spec);

// The primary item of an encoded file, taken apart: its coded bytes, its properties as whole boxes
// (ispe, the codec configuration, colr, pixi, ...) and its type. False when our reader refuses it or
// the primary is not a single coded item.
bool takeHeifPrimary(const Bytes& file, HeifItemSpec& item);
// The same for the primary's alpha item, when it has one.
bool takeHeifAlpha(const Bytes& file, HeifItemSpec& item);

// A grid of the primary pictures of `tiles` (rows x columns, all one size), cropped to width x height.
bool heifGridOf(const std::vector<Bytes>& tiles, uint32_t rows, uint32_t columns, uint32_t width, uint32_t height,
                Bytes& out);
// The file's primary picture again with `extra` properties (irot, imir) appended to its own.
bool heifWithProperties(const Bytes& file, const std::vector<Bytes>& extra, Bytes& out);

}  // namespace bytes
