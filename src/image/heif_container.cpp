/*
 * Reads the box tree of a HEIF file into flat tables, then turns them into one checked description
 * of the primary picture, without decoding pixels. readHeifFile comes first: Parse fills a
 * HeifFile with items, extents, properties and references that name each other by index or id.
 * describeHeifPicture then lets Describe follow those links, check sizes and ranges, and gather
 * codec, colour, transform and alpha. Both results point into the caller's bytes, which must
 * outlive them. heifItemBytes fetches one item's data from the same tables.
 */
#include "image/heif_container.h"

#include <algorithm>
#include <cstring>

#include "image/image_check.h"  // kMaxPicturePixels

namespace {

// A range of the file with bounds-checked big-endian reads. `at` moves forward; a read past the end
// sets `bad` and returns 0, so a parser checks once after a group of fields.
struct Reader {
    // `p` is the start of the whole buffer, not of the range; begin, end and at are offsets from
    // it. Positions found by one Reader can therefore be handed to another over the same data.
    const uint8_t* p = nullptr;
    uint64_t begin = 0, end = 0, at = 0;
    bool bad = false;

    Reader(const uint8_t* data, uint64_t from, uint64_t to) : p(data), begin(from), end(to), at(from) {}
    uint64_t left() const { return at <= end ? end - at : 0; }
    bool take(uint64_t n) {
        // Compares with what is left instead of adding n to `at`, so a huge 64-bit size cannot
        // wrap round. Once `bad` is set, later reads fail too and `at` stays where it is.
        if (bad || n > left()) {
            bad = true;
            return false;
        }
        at += n;
        return true;
    }
    // take has already moved `at`, so the bytes lie just behind it. Bytes 01 02 give 0x0102 = 258.
    // A width of 0 reads nothing and gives 0, which iloc relies on for fields a file leaves out.
    uint64_t uint(unsigned bytes) {
        if (!take(bytes)) return 0;
        uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) v = v << 8 | p[at - bytes + i];
        return v;
    }
    uint32_t u8() { return uint32_t(uint(1)); }
    uint32_t u16() { return uint32_t(uint(2)); }
    uint32_t u32() { return uint32_t(uint(4)); }
};

// Offsets count from the start of the data and not from the parent box, so a Reader over the same
// data can open the payload directly.
struct Box {
    uint32_t type = 0;
    uint64_t at = 0;       // the payload
    uint64_t end = 0;      // the end of the box
};

// The next box inside r, which moves past it. False at the end of r; `fault` says why otherwise.
bool nextBox(Reader& r, Box& box, uint32_t& boxes, HeifFault& fault) {
    // False means both a clean end and a failure, so callers look at `fault` after their loop. The
    // end of the range leaves it untouched.
    if (r.left() == 0) return false;
    // The counter belongs to the caller and is passed down through nested boxes, so the limit
    // holds for the tree as a whole and not for each parent.
    if (++boxes > kHeifMaxBoxes) {
        fault = HeifFault::TooMany;
        return false;
    }
    const uint64_t start = r.at;
    uint64_t size = r.u32();
    box.type = r.u32();
    // A size of 1 announces a 64-bit size after the type, which makes the header 16 bytes long
    // instead of 8.
    if (size == 1) size = r.uint(8);
    if (r.bad) {
        fault = HeifFault::Truncated;
        return false;
    }
    const uint64_t header = r.at - start;
    if (size == 0) size = r.end - start;  // to the end of its parent
    // The size includes the header: with an 8-byte header, 8 is an empty box and 7 is refused.
    // Testing against the header first keeps the subtraction from wrapping, and the second test
    // keeps the child inside its parent, so start + size below cannot overflow.
    if (size < header || size - header > r.end - r.at) {
        fault = HeifFault::Truncated;
        return false;
    }
    box.at = r.at;
    box.end = start + size;
    r.at = box.end;
    return true;
}

// version and flags of a full box, read from its payload.
bool fullBox(Reader& r, uint32_t& version, uint32_t& flags) {
    // One byte of version, then three of flags: 0x01000001 is version 1 with flag bit 0 set.
    const uint32_t v = r.u32();
    version = v >> 24;
    flags = v & 0xFFFFFF;
    return !r.bad;
}

// Fills `file` from the meta box. Each box method opens its own Reader over the payload and, when
// it returns false, has left the reason in `fault`. `boxes` also counts the top-level boxes,
// because readHeifFile passes in the same counter.
struct Parse {
    HeifFile& file;
    uint32_t boxes = 0;
    HeifFault fault = HeifFault::None;

    // Keeps the first fault, so a later one cannot hide the cause, and returns false so that
    // callers can return its result directly.
    bool failed(HeifFault f) {
        if (fault == HeifFault::None) fault = f;
        return false;
    }
    HeifItem* itemOf(uint32_t id) {
        for (HeifItem& i : file.items)
            if (i.id == id) return &i;
        return nullptr;
    }
    // The item with this id, made when it is new.
    HeifItem* itemFor(uint32_t id) {
        // iloc, infe and ipma may each be the first to name an item, as the order of the boxes is
        // free. The pointer leads into a vector that can move when it grows, so it must not be
        // kept across the next itemFor. Null means the item limit is reached.
        if (HeifItem* i = itemOf(id)) return i;
        if (file.items.size() >= kHeifMaxItems) return nullptr;
        file.items.push_back(HeifItem{});
        file.items.back().id = id;
        return &file.items.back();
    }

    // The reads need no test one by one, because `bad` stays set until the check at the end. A
    // handler other than pict means the file is not a still picture for us.
    bool hdlr(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        r.u32();  // pre_defined
        const uint32_t handler = r.u32();
        if (r.bad) return failed(HeifFault::Truncated);
        if (handler != fourcc("pict")) return failed(HeifFault::NotHeif);
        return true;
    }

    bool pitm(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        if (version > 1) return failed(HeifFault::BadStructure);
        // Version 0 stores the id in 16 bits, version 1 in 32. Whether such an item exists is left
        // to describeHeifPicture, as the item tables may not have been read yet.
        file.primary = version == 0 ? r.u16() : r.u32();
        return !r.bad || failed(HeifFault::Truncated);
    }

    bool iloc(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        if (version > 2) return failed(HeifFault::BadStructure);
        const uint32_t sizes = r.u16();
        // Four nibbles give the byte widths of the fields that follow: 0x4480 means offsets of 4
        // bytes, lengths of 4, a base of 8 and no index. In version 0 the last nibble is not an
        // index size and is ignored.
        const unsigned offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15;
        const unsigned indexSize = version >= 1 ? sizes & 15 : 0;
        auto valid = [](unsigned s) { return s == 0 || s == 4 || s == 8; };
        if (!valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize))
            return failed(HeifFault::BadStructure);
        const uint32_t count = version < 2 ? r.u16() : r.u32();
        if (r.bad) return failed(HeifFault::Truncated);
        if (count > kHeifMaxItems) return failed(HeifFault::TooMany);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = version < 2 ? r.u16() : r.u32();
            const uint32_t construction = version >= 1 ? r.u16() & 15 : 0;
            const uint32_t reference = r.u16();
            const uint64_t base = r.uint(baseSize);
            const uint32_t extents = r.u16();
            if (r.bad) return failed(HeifFault::Truncated);
            // Tested before the extents are read, with the declared number, so the table cannot
            // grow past its limit inside the loop.
            if (file.extents.size() + extents > kHeifMaxExtents) return failed(HeifFault::TooMany);
            HeifItem* item = itemFor(id);
            if (!item) return failed(HeifFault::TooMany);
            // A second entry for the same id would overwrite firstExtent and lose the first run,
            // so it is refused.
            if (item->located) return failed(HeifFault::BadStructure);
            item->located = true;
            // Data in another file, or made from other items' bytes, is nothing we read.
            item->construction = construction;
            const bool readable = reference == 0 && construction <= 1;
            // An item's extents are one unbroken run in the shared table, given by its start and a
            // count. That holds because nothing else appends to the table until this item is
            // finished.
            item->firstExtent = uint32_t(file.extents.size());
            for (uint32_t e = 0; e < extents; ++e) {
                // The index is read only to step over it.
                r.uint(indexSize);
                const uint64_t offset = r.uint(offsetSize);
                const uint64_t length = r.uint(lengthSize);
                if (r.bad) return failed(HeifFault::Truncated);
                // Extents of an unreadable item are still read, so that the reader ends up at the
                // next entry, but they are not stored and extentCount comes out as 0.
                if (!readable) continue;
                // A sum that wrapped would look like a small valid offset. Whether the range lies
                // inside the file or the idat is checked later, by located and heifItemBytes,
                // since the idat box may not have been seen yet.
                if (offset > UINT64_MAX - base) return failed(HeifFault::Truncated);
                file.extents.push_back(HeifExtent{base + offset, length});
            }
            item->extentCount = uint32_t(file.extents.size()) - item->firstExtent;
            // Overrides the value from the file, because an entry with a foreign data reference
            // may carry construction 0 and would otherwise pass for readable.
            if (!readable) item->construction = 2;  // marks it as unreadable
        }
        return true;
    }

    bool infe(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        if (version < 2) return true;  // the old form names no item type: nothing we show
        if (version > 3) return failed(HeifFault::BadStructure);
        const uint32_t id = version == 2 ? r.u16() : r.u32();
        r.u16();  // protection index
        const uint32_t type = r.u32();
        if (r.bad) return failed(HeifFault::Truncated);
        HeifItem* item = itemFor(id);
        if (!item) return failed(HeifFault::TooMany);
        // The type is 0 until an entry names it, so an item that iloc or ipma made earlier is
        // completed here, while a second entry for an item already typed is refused.
        if (item->type != 0) return failed(HeifFault::BadStructure);
        item->type = type;
        item->hidden = (flags & 1) != 0;
        return true;
    }

    bool iinf(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        const uint32_t count = version == 0 ? r.u16() : r.u32();
        if (r.bad) return failed(HeifFault::Truncated);
        if (count > kHeifMaxItems) return failed(HeifFault::TooMany);
        Box child;
        uint32_t seen = 0;
        while (nextBox(r, child, boxes, fault))
            if (child.type == fourcc("infe")) {
                // More entries than declared are a fault; fewer are accepted. Children of other
                // types are passed over but still count towards the box limit.
                if (++seen > count) return failed(HeifFault::BadStructure);
                if (!infe(child)) return false;
            }
        return fault == HeifFault::None;
    }

    bool iref(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        if (version > 1) return failed(HeifFault::BadStructure);
        // The id width is fixed for the whole box and applies to the source and the targets alike.
        const unsigned idSize = version == 0 ? 2 : 4;
        Box child;
        while (nextBox(r, child, boxes, fault)) {
            Reader c(file.data, child.at, child.end);
            HeifReference ref;
            // Each child box is one reference, and its box type is the kind of link, such as dimg
            // from a grid to its tiles or auxl from an auxiliary picture to its master.
            ref.type = child.type;
            ref.from = uint32_t(c.uint(idSize));
            const uint32_t count = c.u16();
            if (c.bad) return failed(HeifFault::Truncated);
            if (file.references.size() >= kHeifMaxItems || file.targets.size() + count > kHeifMaxItems * 16)
                return failed(HeifFault::TooMany);
            ref.firstTarget = uint32_t(file.targets.size());
            // In a child box that is too short the reads give 0 and the loop still ends, as
            // `count` was held to the limit above. The check after it then refuses the file.
            for (uint32_t i = 0; i < count; ++i) file.targets.push_back(uint32_t(c.uint(idSize)));
            if (c.bad) return failed(HeifFault::Truncated);
            ref.targetCount = count;
            file.references.push_back(ref);
        }
        return fault == HeifFault::None;
    }

    bool ipco(const Box& b) {
        Reader r(file.data, b.at, b.end);
        Box child;
        while (nextBox(r, child, boxes, fault)) {
            if (file.properties.size() >= kHeifMaxProperties) return failed(HeifFault::TooMany);
            // Only type, place and length are kept; the contents are read when something asks for
            // them. Each child must be stored, even of an unknown type, because ipma refers to
            // properties by their position here.
            file.properties.push_back(HeifProperty{child.type, child.at, child.end - child.at});
        }
        return fault == HeifFault::None;
    }

    bool ipma(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        if (version > 1) return failed(HeifFault::BadStructure);
        const uint32_t count = r.u32();
        if (r.bad) return failed(HeifFault::Truncated);
        if (count > kHeifMaxItems) return failed(HeifFault::TooMany);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = version == 0 ? r.u16() : r.u32();
            const uint32_t n = r.u8();
            if (r.bad) return failed(HeifFault::Truncated);
            if (file.associations.size() + n > kHeifMaxItems * 16) return failed(HeifFault::TooMany);
            HeifItem* item = itemFor(id);
            if (!item) return failed(HeifFault::TooMany);
            // An item that already has associations may not get a second list, which would replace
            // its run in the shared table.
            if (item->associationCount != 0) return failed(HeifFault::BadStructure);
            item->firstAssociation = uint32_t(file.associations.size());
            for (uint32_t a = 0; a < n; ++a) {
                uint32_t v = 0, index = 0;
                bool essential = false;
                // Flag bit 0 selects 16-bit entries. 0x8003 there and 0x83 in the short form both
                // mean property 3, essential.
                if (flags & 1) {
                    v = r.u16();
                    essential = (v & 0x8000) != 0;
                    index = v & 0x7FFF;
                } else {
                    v = r.u8();
                    essential = (v & 0x80) != 0;
                    index = v & 0x7F;
                }
                if (r.bad) return failed(HeifFault::Truncated);
                if (index == 0) continue;  // no property
                // The file counts properties from 1 and the table from 0, so property 3 is stored
                // as 2. The upper bound is not checked here because ipma may come before ipco; it
                // is tested wherever the index is used.
                file.associations.push_back(HeifAssociation{index - 1, essential});
            }
            item->associationCount = uint32_t(file.associations.size()) - item->firstAssociation;
        }
        return true;
    }

    bool iprp(const Box& b) {
        Reader r(file.data, b.at, b.end);
        Box child;
        bool sawIpco = false;
        while (nextBox(r, child, boxes, fault)) {
            if (child.type == fourcc("ipco")) {
                // A second ipco would append to the same table and blur what the indices mean.
                // Several ipma boxes are accepted, as each may cover other items.
                if (sawIpco) return failed(HeifFault::BadStructure);
                sawIpco = true;
                if (!ipco(child)) return false;
            } else if (child.type == fourcc("ipma")) {
                if (!ipma(child)) return false;
            }
        }
        return fault == HeifFault::None;
    }

    bool meta(const Box& b) {
        Reader r(file.data, b.at, b.end);
        uint32_t version = 0, flags = 0;
        if (!fullBox(r, version, flags)) return failed(HeifFault::Truncated);
        if (version != 0) return failed(HeifFault::BadStructure);
        Box child;
        bool sawHdlr = false, sawPitm = false, sawIloc = false, sawIinf = false, sawIref = false, sawIprp = false;
        // Wraps the test for a repeated box, so the || below stops before the box is parsed a
        // second time into tables that are already filled.
        auto once = [&](bool& seen) {
            if (seen) return failed(HeifFault::BadStructure);
            seen = true;
            return true;
        };
        // The children may come in whatever order, since each fills its own table and the links
        // between them are followed only afterwards. Unknown types are skipped.
        while (nextBox(r, child, boxes, fault)) {
            const uint32_t t = child.type;
            if (t == fourcc("hdlr")) {
                if (!once(sawHdlr) || !hdlr(child)) return false;
            } else if (t == fourcc("pitm")) {
                if (!once(sawPitm) || !pitm(child)) return false;
            } else if (t == fourcc("iloc")) {
                if (!once(sawIloc) || !iloc(child)) return false;
            } else if (t == fourcc("iinf")) {
                if (!once(sawIinf) || !iinf(child)) return false;
            } else if (t == fourcc("iref")) {
                if (!once(sawIref) || !iref(child)) return false;
            } else if (t == fourcc("iprp")) {
                if (!once(sawIprp) || !iprp(child)) return false;
            } else if (t == fourcc("idat")) {
                // hasIdat serves as its own "seen" flag. Only the place of the bytes is kept;
                // items with construction 1 count their offsets from there.
                if (file.hasIdat) return failed(HeifFault::BadStructure);
                file.hasIdat = true;
                file.idatAt = child.at;
                file.idatSize = child.end - child.at;
            }
        }
        if (fault != HeifFault::None) return false;
        // iref and idat are left out of this list: a single coded picture without alpha needs no
        // references, and idat matters only to items that point into it.
        if (!sawHdlr || !sawPitm || !sawIloc || !sawIinf || !sawIprp) return failed(HeifFault::BadStructure);
        return true;
    }
};

bool avifBrand(uint32_t b) { return b == fourcc("avif") || b == fourcc("avis"); }
// mif1 and msf1 are general brands that name no codec, yet they count here. An AVIF file that also
// lists mif1 sets both flags, so the codec is settled by the item type in codecOf and not by the
// brand.
bool heicBrand(uint32_t b) {
    return b == fourcc("heic") || b == fourcc("heix") || b == fourcc("heim") || b == fourcc("heis") ||
           b == fourcc("hevc") || b == fourcc("hevx") || b == fourcc("mif1") || b == fourcc("msf1");
}

// The brands of the ftyp box at the start, when there is one.
bool readBrands(const uint8_t* data, uint64_t size, HeifFile& file, uint64_t& ftypEnd) {
    Reader r(data, 0, size);
    Box box;
    uint32_t boxes = 0;
    HeifFault fault = HeifFault::None;
    // ftyp must be the very first box and lie wholly inside the bytes given, or the file is not
    // taken for HEIF.
    if (!nextBox(r, box, boxes, fault) || box.type != fourcc("ftyp")) return false;
    Reader f(data, box.at, box.end);
    file.majorBrand = f.u32();
    f.u32();  // minor version
    if (f.bad) return false;
    auto note = [&](uint32_t b) {
        file.avifBrand = file.avifBrand || avifBrand(b);
        file.heicBrand = file.heicBrand || heicBrand(b);
    };
    note(file.majorBrand);
    // After the major brand and the minor version, the rest of the box is a list of compatible
    // brands. The scan stops at 1024 of them or when fewer than four bytes are left.
    for (uint32_t i = 0; f.left() >= 4 && i < 1024; ++i) note(f.u32());
    ftypEnd = box.end;
    return file.avifBrand || file.heicBrand;
}

// ---- the picture ----

struct Describe {
    // Works on the finished tables and does not change them, so pointers to items and properties
    // stay good throughout. As in Parse, a false return comes with its reason in `fault`.
    const HeifFile& file;
    HeifFault fault = HeifFault::None;

    bool failed(HeifFault f) {
        if (fault == HeifFault::None) fault = f;
        return false;
    }

    const HeifProperty* property(const HeifItem& item, uint32_t type, bool* essential = nullptr) const {
        // The first match in the item's own list wins, and indices outside the property table are
        // passed over. Null means the item has no such property, which the caller judges.
        for (uint32_t i = 0; i < item.associationCount; ++i) {
            const HeifAssociation& a = file.associations[item.firstAssociation + i];
            if (a.property >= file.properties.size()) continue;
            if (file.properties[a.property].type == type) {
                if (essential) *essential = a.essential;
                return &file.properties[a.property];
            }
        }
        return nullptr;
    }

    // The targets of the reference of `type` from `from`: one box per type and item.
    bool referenceFrom(uint32_t type, uint32_t from, const HeifReference*& found) {
        // True with `found` still null means there is no such reference, which is no fault in
        // itself. Two of the same type from one item are refused, since it would be unclear which
        // list counts.
        found = nullptr;
        for (const HeifReference& r : file.references)
            if (r.type == type && r.from == from) {
                if (found) return failed(HeifFault::BadStructure);
                found = &r;
            }
        return true;
    }

    bool ispe(const HeifItem& item, uint32_t& w, uint32_t& h) {
        const HeifProperty* p = property(item, fourcc("ispe"));
        if (!p) return failed(HeifFault::BadStructure);
        Reader r(file.data, p->at, p->at + p->size);
        uint32_t version = 0, flags = 0;
        fullBox(r, version, flags);
        w = r.u32();
        h = r.u32();
        if (r.bad) return failed(HeifFault::Truncated);
        if (w == 0 || h == 0) return failed(HeifFault::BadStructure);
        // Multiplied in 64 bits, because 65536 by 65536 would come out as 0 in 32 and slip under
        // the limit.
        if (uint64_t(w) * h > kMaxPicturePixels) return failed(HeifFault::TooManyPixels);
        return true;
    }

    HeifCodec codecOf(uint32_t type) const {
        if (type == fourcc("av01")) return HeifCodec::Av1;
        if (type == fourcc("hvc1")) return HeifCodec::Hevc;
        return HeifCodec::None;
    }

    // Every extent of the item inside the file (or its idat), and at least one byte in all.
    bool located(const HeifItem& item) {
        // An item that iloc did not mention is a bad reference; one that iloc marked with
        // construction 2 is there but in a form we do not read.
        if (!item.located || item.construction > 1) return failed(item.located ? HeifFault::Unsupported : HeifFault::BadReference);
        if (item.construction == 1 && !file.hasIdat) return failed(HeifFault::BadReference);
        const uint64_t limit = item.construction == 1 ? file.idatSize : file.size;
        uint64_t total = 0;
        for (uint32_t i = 0; i < item.extentCount; ++i) {
            const HeifExtent& e = file.extents[item.firstExtent + i];
            // The offset is tested before the subtraction, which therefore cannot wrap, and the
            // length is compared with the room that is left. An extent of no length is refused as
            // well.
            if (e.length == 0 || e.offset > limit || e.length > limit - e.offset) return failed(HeifFault::Truncated);
            total += e.length;
        }
        // Extents may not promise more than the file holds, however many there are.
        if (total == 0 || total > limit) return failed(HeifFault::Truncated);
        return true;
    }

    // A coded item: its codec, size, configuration and depth.
    bool coded(const HeifItem& item, HeifCodec& codec, uint32_t& w, uint32_t& h, const HeifProperty*& config) {
        // Passing this gives the caller a known codec, a size within the pixel limit, extents
        // inside the data and a configuration property that is not null. Plain pictures and tiles
        // both go through it.
        codec = codecOf(item.type);
        if (codec == HeifCodec::None) return failed(HeifFault::Unsupported);
        if (!ispe(item, w, h) || !located(item)) return false;
        config = property(item, codec == HeifCodec::Av1 ? fourcc("av1C") : fourcc("hvcC"));
        if (!config) return failed(HeifFault::BadStructure);
        return true;
    }

    // Bits a channel: pixi when present, else what the codec configuration says.
    void depthOf(const HeifItem& item, HeifImage& image) {
        // The caller must have set codec, config and configSize, as they are the fallback. From
        // pixi only the first channel's bits are read and stand for the others.
        if (const HeifProperty* p = property(item, fourcc("pixi"))) {
            Reader r(file.data, p->at, p->at + p->size);
            uint32_t version = 0, flags = 0;
            fullBox(r, version, flags);
            const uint32_t n = r.u8();
            const uint32_t bits = r.u8();
            if (!r.bad && n > 0) {
                image.channels = n;
                image.depth = bits;
            }
        }
        if (image.depth == 0 && image.configSize >= 3) {
            if (image.codec == HeifCodec::Av1) {
                // high_bitdepth and twelve_bit in the third byte of av1C
                const uint8_t b = image.config[2];
                // 0x60 in that byte means 12 bits, 0x40 alone means 10, and without 0x40 it is 8.
                image.depth = (b & 0x40) ? ((b & 0x20) ? 12 : 10) : 8;
            } else if (image.configSize >= 18) {
                // The low three bits count from 8, so a stored 2 means 10 bits.
                image.depth = (image.config[17] & 7) + 8;  // bitDepthLumaMinus8
            }
        }
        if (image.depth == 0) image.depth = 8;
        if (image.codec == HeifCodec::Av1 && image.configSize >= 3) image.monochrome = (image.config[2] & 0x10) != 0;
        // The low two bits are the chroma format of hvcC, where 0 is 4:0:0: luma only.
        if (image.codec == HeifCodec::Hevc && image.configSize >= 17) image.monochrome = (image.config[16] & 3) == 0;
        if (image.channels == 1) image.monochrome = true;
    }

    // Fills `out` for a grid or for a single coded item. In both cases `tiles` lists the items to
    // decode; a plain picture is its own only tile, as large as the whole.
    bool image(uint32_t id, HeifImage& out) {
        const HeifItem* item = file.item(id);
        if (!item) return failed(HeifFault::BadReference);
        out = HeifImage{};
        out.id = id;
        if (item->type == fourcc("grid")) {
            out.grid = true;
            if (!located(*item)) return false;
            std::vector<uint8_t> joined;
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            // The grid's few bytes may be split over extents, so they are fetched in one piece.
            // `joined` may own them and has to live as long as the Reader does.
            if (!heifItemBytes(file, id, joined, bytes, size)) return failed(HeifFault::Truncated);
            Reader r(bytes, 0, size);
            const uint32_t version = r.u8();
            const uint32_t flags = r.u8();
            // Rows and columns are stored less one: bytes 1 and 2 mean 2 rows of 3 columns, and
            // the dimg reference must then list exactly 6 tiles.
            out.rows = r.u8() + 1;
            out.columns = r.u8() + 1;
            // Flag bit 0 selects 32-bit sides for the canvas in place of 16-bit ones.
            out.width = (flags & 1) ? r.u32() : r.u16();
            out.height = (flags & 1) ? r.u32() : r.u16();
            if (r.bad) return failed(HeifFault::Truncated);
            if (version != 0) return failed(HeifFault::BadStructure);
            if (out.width == 0 || out.height == 0) return failed(HeifFault::BadStructure);
            if (uint64_t(out.width) * out.height > kMaxPicturePixels) return failed(HeifFault::TooManyPixels);
            const HeifReference* ref = nullptr;
            if (!referenceFrom(fourcc("dimg"), id, ref)) return false;
            if (!ref || ref->targetCount != out.rows * out.columns) return failed(HeifFault::BadReference);
            out.tiles.assign(file.targets.begin() + ref->firstTarget,
                             file.targets.begin() + ref->firstTarget + ref->targetCount);
            const HeifProperty* config = nullptr;
            for (size_t i = 0; i < out.tiles.size(); ++i) {
                // A tile is a coded picture: a grid of grids, or a grid that names itself, is refused.
                const HeifItem* tile = file.item(out.tiles[i]);
                if (!tile || out.tiles[i] == id) return failed(HeifFault::BadReference);
                HeifCodec codec = HeifCodec::None;
                uint32_t w = 0, h = 0;
                const HeifProperty* c = nullptr;
                if (tile->type == fourcc("grid")) return failed(HeifFault::BadReference);
                if (!coded(*tile, codec, w, h, c)) return false;
                // The first tile sets codec and size, and each later one must agree, so one tile
                // size serves the whole grid.
                if (i == 0) {
                    out.codec = codec;
                    out.tileWidth = w;
                    out.tileHeight = h;
                    config = c;
                } else if (codec != out.codec || w != out.tileWidth || h != out.tileHeight) {
                    return failed(HeifFault::BadStructure);
                }
            }
            // The tiles cover the canvas, and the last column and row reach past it by less than a
            // tile; the pixels decoded in all are held to the limit too.
            const uint64_t coveredW = uint64_t(out.tileWidth) * out.columns, coveredH = uint64_t(out.tileHeight) * out.rows;
            // A 4032 by 3024 canvas with 512-pixel tiles needs 8 columns (4096, 64 over) and 6
            // rows (3072, 48 over). A ninth column would reach 576 past the edge, more than a
            // tile, and is refused.
            if (coveredW < out.width || coveredH < out.height || coveredW - out.width >= out.tileWidth ||
                coveredH - out.height >= out.tileHeight)
                return failed(HeifFault::BadStructure);
            // Tiles are decoded whole, so the example above counts as 4096 by 3072 and not as its
            // smaller canvas.
            if (coveredW * coveredH > kMaxPicturePixels) return failed(HeifFault::TooManyPixels);
            // A grid has at least one row and one column, so the loop has run and `config` is set.
            // It is the first tile's configuration that describes the picture.
            out.config = file.data + config->at;
            out.configSize = size_t(config->size);
            depthOf(*file.item(out.tiles[0]), out);
            // Read second, so that the grid's own pixi replaces the channels and depth found
            // through the tile. Without one, the tile's values stand.
            if (const HeifProperty* p = property(*item, fourcc("pixi"))) {
                (void)p;
                depthOf(*item, out);
            }
            return true;
        }
        const HeifProperty* config = nullptr;
        if (!coded(*item, out.codec, out.width, out.height, config)) return false;
        out.tileWidth = out.width;
        out.tileHeight = out.height;
        out.tiles.push_back(id);
        out.config = file.data + config->at;
        out.configSize = size_t(config->size);
        depthOf(*item, out);
        return true;
    }

    void colour(const HeifItem& item, HeifColour& c) {
        // An ICC profile and code points may both be given; each is kept.
        for (uint32_t i = 0; i < item.associationCount; ++i) {
            const HeifAssociation& a = file.associations[item.firstAssociation + i];
            // Colour is not a reason to refuse a file: a wrong index, a short box or an unknown
            // kind is passed over. Of each of the two forms the first usable one is kept.
            if (a.property >= file.properties.size() || file.properties[a.property].type != fourcc("colr")) continue;
            const HeifProperty& p = file.properties[a.property];
            Reader r(file.data, p.at, p.at + p.size);
            const uint32_t kind = r.u32();
            if (r.bad) continue;
            if (kind == fourcc("nclx") && !c.hasNclx) {
                // Read into locals and stored only after the check, so `c` does not end up with
                // half a set. The declarations run from left to right, which is the order of the
                // fields in the file.
                const uint32_t primaries = r.u16(), transfer = r.u16(), matrix = r.u16(), range = r.u8();
                if (r.bad) continue;
                c.hasNclx = true;
                c.primaries = uint16_t(primaries);
                c.transfer = uint16_t(transfer);
                c.matrix = uint16_t(matrix);
                // Only the top bit of the last byte is the range flag.
                c.fullRange = (range & 0x80) != 0;
            } else if ((kind == fourcc("prof") || kind == fourcc("rICC")) && !c.icc && r.left() > 0) {
                // The profile is what remains of the box after its four-byte kind. It points into
                // the file's bytes and is not copied.
                c.icc = file.data + r.at;
                c.iccSize = size_t(r.left());
            }
        }
    }

    // irot and imir in the order listed, as one step. A property marked essential that we do not
    // know would change the picture in a way we cannot show: such a file is refused.
    bool transform(const HeifItem& item, OrientationTransform& t) {
        uint32_t count = 0;
        for (uint32_t i = 0; i < item.associationCount; ++i) {
            const HeifAssociation& a = file.associations[item.firstAssociation + i];
            // Here an index outside the table fails the file, whereas property and colour pass it
            // over.
            if (a.property >= file.properties.size()) return failed(HeifFault::BadReference);
            const HeifProperty& p = file.properties[a.property];
            const bool rotation = p.type == fourcc("irot"), mirror = p.type == fourcc("imir");
            if (!rotation && !mirror) continue;
            if (++count > kHeifMaxTransforms) return failed(HeifFault::TooMany);
            if (p.size < 1) return failed(HeifFault::Truncated);
            const uint8_t v = file.data[p.at];
            OrientationTransform step;
            // Both kinds become clockwise quarter turns plus a left-right mirror. An irot of 1
            // gives (4 - 1) % 4 = 3 turns, and 0 gives 4 % 4 = 0. Exchanging top and bottom is the
            // mirror with a half turn.
            if (rotation) {
                step.turns = (4 - (v & 3)) % 4;  // irot turns anti-clockwise
            } else {
                // 0: top and bottom exchanged; 1: left and right (as encoders and libheif write and read it).
                step = (v & 1) ? OrientationTransform{0, true} : OrientationTransform{2, true};
            }
            // Turning and mirroring do not commute, so each step is joined to the result so far in
            // the order of the item's list.
            t = composeTransforms(t, step);
        }
        return true;
    }

    // The alpha item: an auxiliary item whose auxl reference names the primary, of the alpha type.
    bool alphaOf(uint32_t primary, HeifPicture& picture) {
        // Needs picture.colour filled in, since the alpha is compared with it. Finding no alpha
        // also returns true and leaves hasAlpha false; auxiliary pictures of other types are
        // passed over.
        for (const HeifReference& r : file.references) {
            if (r.type != fourcc("auxl")) continue;
            bool toPrimary = false;
            // One reference may name several targets, and it is enough that the primary is among
            // them.
            for (uint32_t i = 0; i < r.targetCount; ++i) toPrimary = toPrimary || file.targets[r.firstTarget + i] == primary;
            if (!toPrimary) continue;
            const HeifItem* aux = file.item(r.from);
            if (!aux || r.from == primary) return failed(HeifFault::BadReference);
            const HeifProperty* p = property(*aux, fourcc("auxC"));
            if (!p) continue;
            Reader rd(file.data, p->at, p->at + p->size);
            uint32_t version = 0, flags = 0;
            fullBox(rd, version, flags);
            if (rd.bad) continue;
            const char* urn = reinterpret_cast<const char*>(file.data + rd.at);
            const size_t left = size_t(rd.left());
            auto is = [&](const char* s) {
                const size_t n = std::strlen(s);
                // The name must end exactly where `s` does, at a zero byte or at the end of the
                // box, so a longer name with the same start does not match. The length test comes
                // first and keeps memcmp inside the box.
                return left >= n && std::memcmp(urn, s, n) == 0 && (left == n || urn[n] == 0);
            };
            if (!is("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha") && !is("urn:mpeg:hevc:2015:auxid:1")) continue;
            // The alpha picture goes through the same checks as the colour picture and may be a
            // grid too. hasAlpha is set only once it has passed and matches in size and codec.
            if (!image(r.from, picture.alpha)) return false;
            if (picture.alpha.width != picture.colour.width || picture.alpha.height != picture.colour.height ||
                picture.alpha.codec != picture.colour.codec)
                return failed(HeifFault::BadStructure);
            picture.hasAlpha = true;
            const HeifReference* prem = nullptr;
            if (!referenceFrom(fourcc("prem"), primary, prem)) return false;
            // The presence of a prem reference from the primary is what counts; its targets are
            // not looked at.
            picture.alphaPremultiplied = prem != nullptr;
            return true;
        }
        return true;
    }
};

}  // namespace

const HeifItem* HeifFile::item(uint32_t id) const {
    // Ids are unique because itemFor makes only one item for each. Null means the file never named
    // this id.
    for (const HeifItem& i : items)
        if (i.id == id) return &i;
    return nullptr;
}

bool isHeifFile(const uint8_t* data, size_t size, bool& avif) {
    avif = false;
    // 16 bytes is the least a usable ftyp takes: an 8-byte header, the major brand and the minor
    // version. The whole ftyp box must be in the buffer, so a prefix of the file will do if it
    // reaches that far.
    if (!data || size < 16) return false;
    HeifFile file;
    uint64_t end = 0;
    if (!readBrands(data, size, file, end)) return false;
    avif = file.avifBrand;
    return true;
}

HeifFault readHeifFile(const uint8_t* data, size_t size, HeifFile& file) {
    // Starts from empty tables, because the parser appends to them and takes what it finds there
    // as part of this file.
    file = HeifFile{};
    file.data = data;
    file.size = data ? uint64_t(size) : 0;
    uint64_t ftypEnd = 0;
    if (!data || !readBrands(data, file.size, file, ftypEnd)) return HeifFault::NotHeif;
    Parse parse{file};
    Reader r(data, ftypEnd, file.size);
    Box box;
    bool sawMeta = false;
    file.extent = ftypEnd;
    while (nextBox(r, box, parse.boxes, parse.fault)) {
        // Follows the end of the last whole top-level box, so bytes behind it can be told from the
        // file proper. After a fault it holds what was reached so far.
        file.extent = box.end;
        // Other top-level boxes, such as mdat, are skipped unread; items reach into them through
        // offsets counted from the start of the file.
        if (box.type == fourcc("meta")) {
            if (sawMeta) return HeifFault::BadStructure;
            sawMeta = true;
            if (!parse.meta(box)) return parse.fault;
        }
    }
    if (parse.fault != HeifFault::None) return parse.fault;
    if (!sawMeta) return HeifFault::BadStructure;
    return HeifFault::None;
}

HeifFault describeHeifPicture(const HeifFile& file, HeifPicture& picture) {
    picture = HeifPicture{};
    Describe d{file};
    // No grid may be made of grids or of itself, wherever it is: libraries that follow such a
    // reference would follow it for ever.
    for (const HeifReference& r : file.references) {
        if (r.type != fourcc("dimg")) continue;
        for (uint32_t i = 0; i < r.targetCount; ++i) {
            const uint32_t to = file.targets[r.firstTarget + i];
            const HeifItem* target = file.item(to);
            if (to == r.from || (target && target->type == fourcc("grid"))) return HeifFault::BadReference;
        }
    }
    const HeifItem* primary = file.item(file.primary);
    if (!primary) return HeifFault::BadReference;
    // Colour goes first, because alphaOf compares with it and the upright size is worked out from
    // it.
    if (!d.image(file.primary, picture.colour)) return d.fault;
    picture.codec = picture.colour.codec;
    d.colour(*primary, picture.stated);
    if (!d.transform(*primary, picture.transform)) return d.fault;
    if (!d.alphaOf(file.primary, picture)) return d.fault;
    // The stated size is that after the transform: 4032 by 3024 with a quarter turn becomes 3024
    // by 4032.
    const NaturalSize upright = orientedSize(NaturalSize{picture.colour.width, picture.colour.height}, picture.transform);
    picture.width = upright.width;
    picture.height = upright.height;
    return HeifFault::None;
}

bool heifItemBytes(const HeifFile& file, uint32_t id, std::vector<uint8_t>& joined, const uint8_t*& bytes,
                   size_t& size) {
    bytes = nullptr;
    size = 0;
    const HeifItem* item = file.item(id);
    // Repeats the tests of `located`, so it can be called for an id that describeHeifPicture never
    // looked at. On failure `bytes` stays null and `size` 0.
    if (!item || !item->located || item->construction > 1 || item->extentCount == 0) return false;
    const uint8_t* base = item->construction == 1 ? file.data + file.idatAt : file.data;
    // Without an idat the limit is 0, so each extent, which must have at least one byte, fails the
    // test below.
    const uint64_t limit = item->construction == 1 ? (file.hasIdat ? file.idatSize : 0) : file.size;
    uint64_t total = 0;
    for (uint32_t i = 0; i < item->extentCount; ++i) {
        const HeifExtent& e = file.extents[item->firstExtent + i];
        if (e.length == 0 || e.offset > limit || e.length > limit - e.offset) return false;
        total += e.length;
    }
    if (total > limit) return false;
    // A single extent is not copied: `bytes` points into the file and `joined` is left alone. With
    // several, `bytes` points into `joined`, which the caller must then keep alive and unchanged.
    if (item->extentCount == 1) {
        const HeifExtent& e = file.extents[item->firstExtent];
        bytes = base + e.offset;
        size = size_t(e.length);
        return true;
    }
    joined.clear();
    // `total` was held to the size of the file or idat above, so overlapping extents cannot ask
    // for more memory than that.
    joined.reserve(size_t(total));
    for (uint32_t i = 0; i < item->extentCount; ++i) {
        const HeifExtent& e = file.extents[item->firstExtent + i];
        joined.insert(joined.end(), base + e.offset, base + e.offset + e.length);
    }
    bytes = joined.data();
    size = joined.size();
    return true;
}

const char* heifFaultName(HeifFault fault) {
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // fault without a name. The "?" answers values outside the enum.
    switch (fault) {
    case HeifFault::None: return "none";
    case HeifFault::NotHeif: return "not heif";
    case HeifFault::Truncated: return "truncated";
    case HeifFault::BadStructure: return "bad structure";
    case HeifFault::TooMany: return "too many";
    case HeifFault::TooManyPixels: return "too many pixels";
    case HeifFault::BadReference: return "bad reference";
    case HeifFault::Unsupported: return "unsupported";
    }
    return "?";
}
