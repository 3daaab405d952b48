/*
 * Writes HEIF files from a HeifSpec and takes coded items back out of existing ones. heifFile puts
 * down ftyp, the meta box and one mdat; metaBox turns items, references and properties into the
 * tables that describe them. The take functions parse a file with the project's own reader and
 * rebuild an item as a HeifItemSpec, which heifGridOf and heifWithProperties renumber, link and
 * pass to heifFile again.
 */
#include "support/heif_bytes.h"

#include <cstring>

#include "image/heif_container.h"

namespace bytes {

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes box(const char* type, const Bytes& body) {
    Bytes out;
    put32be(out, uint32_t(8 + body.size()));
    out.insert(out.end(), type, type + 4);
    append(out, body);
    return out;
}

// Version sits in the top byte, flags in the low 24 bits: version 2 with flag 1 is 0x02000001.
Bytes fullBox(const char* type, uint32_t version, uint32_t flags, const Bytes& body) {
    Bytes b;
    put32be(b, version << 24 | (flags & 0xFFFFFF));
    append(b, body);
    return box(type, b);
}

Bytes ispeBox(uint32_t width, uint32_t height) {
    Bytes b;
    put32be(b, width);
    put32be(b, height);
    return fullBox("ispe", 0, 0, b);
}

Bytes irotBox(uint32_t quarterTurnsAnticlockwise) { return box("irot", Bytes{uint8_t(quarterTurnsAnticlockwise & 3)}); }
Bytes imirBox(uint32_t mode) { return box("imir", Bytes{uint8_t(mode & 1)}); }

Bytes auxcAlphaBox() {
    const char* urn = "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
    // The extra byte is the string's closing zero, which belongs to the box.
    Bytes b(urn, urn + std::strlen(urn) + 1);
    return fullBox("auxC", 0, 0, b);
}

// Rows and columns are stored less one in a byte, so each must be 1 to 256. The second byte tells
// a reader whether the canvas fields are 16 or 32 bits; one side above 65535 widens both.
Bytes gridData(uint32_t rows, uint32_t columns, uint32_t width, uint32_t height) {
    const bool wide = width > 0xFFFF || height > 0xFFFF;
    Bytes b{0, uint8_t(wide ? 1 : 0), uint8_t(rows - 1), uint8_t(columns - 1)};
    if (wide) {
        put32be(b, width);
        put32be(b, height);
    } else {
        put16be(b, width);
        put16be(b, height);
    }
    return b;
}

namespace {

// Four characters of a type or brand, padded with spaces.
void putType(Bytes& out, const std::string& type) {
    for (size_t i = 0; i < 4; ++i) out.push_back(uint8_t(i < type.size() ? type[i] : ' '));
}

// `dataStart` is the file offset of the first item's bytes. It only changes values in iloc, not
// the size of the result, and heifFile relies on that. Item ids are written in 16 bits throughout.
Bytes metaBox(const HeifSpec& spec, uint32_t dataStart) {
    Bytes hdlr;
    put32be(hdlr, 0);
    hdlr.insert(hdlr.end(), {'p', 'i', 'c', 't'});
    for (int i = 0; i < 12; ++i) hdlr.push_back(0);
    hdlr.push_back(0);
    Bytes pitm;
    put16be(pitm, spec.primary);

    Bytes iinf;
    put16be(iinf, uint32_t(spec.items.size()));
    for (const HeifItemSpec& item : spec.items) {
        Bytes infe;
        put16be(infe, item.id);
        put16be(infe, 0);
        putType(infe, item.type);
        infe.push_back(0);  // no name
        append(iinf, fullBox("infe", 2, item.hidden ? 1 : 0, infe));
    }

    Bytes iref;
    for (const HeifRefSpec& r : spec.refs) {
        Bytes body;
        put16be(body, r.from);
        put16be(body, uint32_t(r.to.size()));
        for (uint32_t t : r.to) put16be(body, t);
        append(iref, box(r.type.c_str(), body));
    }

    // `index` runs on across items and starts at 1, since 0 means no property. Properties aren't
    // shared: two items with equal ones get two entries in ipco.
    Bytes ipco, ipma;
    uint32_t index = 0;
    put32be(ipma, uint32_t(spec.items.size()));
    for (const HeifItemSpec& item : spec.items) {
        put16be(ipma, item.id);
        ipma.push_back(uint8_t(item.properties.size()));
        for (const Bytes& p : item.properties) {
            append(ipco, p);
            ++index;
            // ispe and the codec configuration are essential; the two-byte form holds any index.
            const bool essential = std::memcmp(p.data() + 4, "ispe", 4) != 0;
            // The top bit says essential, the low 15 hold the index: an ispe in first place gives
            // 0x0001, an irot in third 0x8003.
            put16be(ipma, (essential ? 0x8000u : 0u) | index);
        }
    }
    Bytes iprp = box("ipco", ipco);
    append(iprp, fullBox("ipma", 0, 1, ipma));

    Bytes iloc{0x44, 0x00};  // 32-bit offsets and lengths, no base offset
    put16be(iloc, uint32_t(spec.items.size()));
    // Offsets follow the order of spec.items, which must be the order heifFile fills mdat in.
    uint32_t at = dataStart;
    for (const HeifItemSpec& item : spec.items) {
        put16be(iloc, item.id);
        put16be(iloc, 0);  // this file
        put16be(iloc, 1);  // one extent
        put32be(iloc, at);
        put32be(iloc, uint32_t(item.data.size()));
        at += uint32_t(item.data.size());
    }

    Bytes meta = fullBox("hdlr", 0, 0, hdlr);
    append(meta, fullBox("pitm", 0, 0, pitm));
    append(meta, fullBox("iloc", 0, 0, iloc));
    append(meta, fullBox("iinf", 0, 0, iinf));
    if (!spec.refs.empty()) append(meta, fullBox("iref", 0, 0, iref));
    append(meta, box("iprp", iprp));
    return fullBox("meta", 0, 0, meta);
}

// Copies one item out of `file`, so `out` keeps no pointer into it. False when the file can't be
// read or the item or its bytes can't be found.
bool takeItem(const Bytes& file, uint32_t id, HeifItemSpec& out) {
    HeifFile f;
    if (readHeifFile(file.data(), file.size(), f) != HeifFault::None) return false;
    const HeifItem* item = f.item(id);
    if (!item) return false;
    std::vector<uint8_t> joined;
    const uint8_t* p = nullptr;
    size_t n = 0;
    if (!heifItemBytes(f, id, joined, p, n)) return false;
    out = HeifItemSpec{};
    out.id = id;
    // The type is a number with its first character in the top byte: 0x68766331 becomes "hvc1".
    for (int i = 3; i >= 0; --i) out.type.push_back(char(item->type >> (8 * i)));
    out.data.assign(p, p + n);
    out.hidden = item->hidden;
    for (uint32_t i = 0; i < item->associationCount; ++i) {
        // The reader gives the body's place and size, so the 8-byte box header is put back in
        // front.
        const HeifProperty& prop = f.properties[f.associations[item->firstAssociation + i].property];
        Bytes b;
        put32be(b, uint32_t(prop.size + 8));
        for (int k = 3; k >= 0; --k) b.push_back(uint8_t(prop.type >> (8 * k)));
        b.insert(b.end(), file.data() + prop.at, file.data() + prop.at + prop.size);
        out.properties.push_back(b);
    }
    return true;
}

}  // namespace

Bytes heifFile(const HeifSpec& spec) {
    Bytes ftyp;
    putType(ftyp, spec.brand);
    put32be(ftyp, 0);
    putType(ftyp, "mif1");
    putType(ftyp, spec.brand);
    Bytes out = box("ftyp", ftyp);
    // The offsets in meta depend on its own size. A first pass with 0 measures it; the second uses
    // ftyp's 24 bytes, that size and the 8 of mdat's header.
    const size_t metaSize = metaBox(spec, 0).size();
    append(out, metaBox(spec, uint32_t(out.size() + metaSize + 8)));
    Bytes mdat;
    for (const HeifItemSpec& item : spec.items) append(mdat, item.data);
    append(out, box("mdat", mdat));
    return out;
}

// A coded picture's one item: itself, or the single tile of a grid of one (as heif-enc writes a
// picture it pads to whole coding blocks).
bool takeImage(const Bytes& file, const HeifImage& image, HeifItemSpec& item) {
    if (image.tiles.size() != 1) return false;
    return takeItem(file, image.tiles[0], item);
}

bool takeHeifPrimary(const Bytes& file, HeifItemSpec& item) {
    HeifFile f;
    if (readHeifFile(file.data(), file.size(), f) != HeifFault::None) return false;
    HeifPicture picture;
    if (describeHeifPicture(f, picture) != HeifFault::None) return false;
    return takeImage(file, picture.colour, item);
}

bool takeHeifAlpha(const Bytes& file, HeifItemSpec& item) {
    HeifFile f;
    if (readHeifFile(file.data(), file.size(), f) != HeifFault::None) return false;
    HeifPicture picture;
    if (describeHeifPicture(f, picture) != HeifFault::None || !picture.hasAlpha) return false;
    return takeImage(file, picture.alpha, item);
}

bool heifGridOf(const std::vector<Bytes>& tiles, uint32_t rows, uint32_t columns, uint32_t width, uint32_t height,
                Bytes& out) {
    if (tiles.size() != size_t(rows) * columns || tiles.empty()) return false;
    HeifSpec spec;
    // Tiles get ids 1 to n and the grid n + 1: a 2 x 2 grid has tiles 1 to 4 and grid 5. The dimg
    // reference keeps the order of `tiles`, which is row by row.
    const uint32_t gridId = uint32_t(tiles.size()) + 1;
    spec.primary = gridId;
    HeifRefSpec dimg{"dimg", gridId, {}};
    std::vector<Bytes> shared;
    for (size_t i = 0; i < tiles.size(); ++i) {
        HeifItemSpec tile;
        if (!takeHeifPrimary(tiles[i], tile)) return false;
        tile.id = uint32_t(i + 1);
        tile.hidden = true;
        // The first tile decides the brand and lends its colr and pixi boxes to the grid.
        if (i == 0) spec.brand = tile.type == "av01" ? "avif" : "heic";
        if (i == 0)
            for (const Bytes& p : tile.properties)
                if (std::memcmp(p.data() + 4, "colr", 4) == 0 || std::memcmp(p.data() + 4, "pixi", 4) == 0) shared.push_back(p);
        dimg.to.push_back(tile.id);
        spec.items.push_back(tile);
    }
    HeifItemSpec grid;
    grid.id = gridId;
    grid.type = "grid";
    grid.data = gridData(rows, columns, width, height);
    grid.properties.push_back(ispeBox(width, height));
    for (const Bytes& p : shared) grid.properties.push_back(p);
    spec.items.push_back(grid);
    spec.refs.push_back(dimg);
    out = heifFile(spec);
    return true;
}

bool heifWithProperties(const Bytes& file, const std::vector<Bytes>& extra, Bytes& out) {
    HeifItemSpec item;
    if (!takeHeifPrimary(file, item)) return false;
    HeifSpec spec;
    spec.brand = item.type == "av01" ? "avif" : "heic";
    // Id 1 is the default primary of HeifSpec, and the auxl reference below points to it.
    item.id = 1;
    item.hidden = false;
    for (const Bytes& p : extra) item.properties.push_back(p);
    spec.items.push_back(item);
    HeifItemSpec alpha;
    if (takeHeifAlpha(file, alpha)) {
        // The alpha item keeps its own properties and hidden flag; `extra` goes to the colour
        // picture alone.
        alpha.id = 2;
        spec.items.push_back(alpha);
        spec.refs.push_back(HeifRefSpec{"auxl", 2, {1}});
    }
    out = heifFile(spec);
    return true;
}

}  // namespace bytes
