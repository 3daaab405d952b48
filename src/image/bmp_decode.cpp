/*
 * Turns the headers of a BMP held in memory into a BmpLayout, then uses that layout to produce
 * rows of BGRA pixels. readBmpLayout does the validation: it must return true before a row is
 * asked for, because the row functions check neither bounds nor header values again. bmpRow finds
 * a row's bytes in the whole file and passes them to bmpRowFrom, which does the pixel work and
 * also serves callers holding just one row. No state is kept between calls, so rows can be read in
 * any order.
 */
#include "image/bmp_decode.h"

namespace {

// Assembled byte by byte, so neither the alignment of p nor the machine's byte order matters.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// The shift and width of a contiguous mask; false for none or a broken one.
bool maskShape(uint32_t mask, int& shift, int& width) {
    // Without this test a zero mask would keep the shift loop below running forever.
    if (mask == 0) return false;
    shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    width = 0;
    while (mask & 1) {
        mask >>= 1;
        ++width;
    }
    // Bits left over mean a gap in the mask: 0xF800 gives shift 11, width 5 and ends at 0, while
    // 0x0A stops after one bit with 2 remaining.
    return mask == 0;
}

// A masked sample scaled to eight bits, the top bits repeated into the low ones.
uint8_t sample(uint32_t value, uint32_t mask) {
    int shift = 0, width = 0;
    if (!maskShape(mask, shift, width)) return 0;
    uint32_t v = (value & mask) >> shift;
    if (width >= 8) return uint8_t(v >> (width - 8));
    uint32_t out = 0;
    // For width 5 and v = 16 the loop runs twice, giving the ten bits 10000 10000 (528); the shift
    // below is then 10 - 8 = 2, and the result 132. Full scale, 31, becomes 255.
    for (int have = 0; have < 8; have += width) out = (out << width) | v;
    return uint8_t(out >> ((8 + width - 1) / width * width - 8));
}

}  // namespace

// On false the layout may be partly filled, so it has meaning just after a true return.
bool readBmpLayout(const uint8_t* data, size_t size, BmpLayout& layout) {
    layout = BmpLayout{};
    // These 54 bytes cover each fixed header field read below.
    if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* info = data + 14;
    const uint32_t headerSize = le32(info);
    if (headerSize < 40 || headerSize > 124 || 14 + uint64_t(headerSize) > size) return false;
    const int32_t width = int32_t(le32(info + 4)), rawHeight = int32_t(le32(info + 8));
    const uint32_t planes = le16(info + 12), bits = le16(info + 14), compression = le32(info + 16);
    // INT32_MIN is refused because its negation, needed for top-down files, does not fit in an
    // int32_t.
    if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    layout.width = width;
    layout.height = rawHeight < 0 ? -rawHeight : rawHeight;
    layout.bottomUp = rawHeight > 0;
    layout.bits = int32_t(bits);
    uint64_t pixelsAt = le32(data + 10);
    if (compression == 0) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
        if (bits == 16) {
            layout.masks[0] = 0x7C00;
            layout.masks[1] = 0x03E0;
            layout.masks[2] = 0x001F;
        } else if (bits == 32) {
            layout.masks[0] = 0xFF0000;
            layout.masks[1] = 0xFF00;
            layout.masks[2] = 0xFF;
        }
    } else if (compression == 3 && (bits == 16 || bits == 32) && (headerSize == 40 || headerSize >= 108)) {
        // The masks follow a 40-byte header, or lie inside a later one.
        const uint64_t at = 14 + 40;
        if (at + 12 > size) return false;
        for (int i = 0; i < 3; ++i) layout.masks[i] = le32(data + at + 4 * i);
        for (int i = 0; i < 3; ++i) {
            int shift = 0, w = 0;
            // A mask reaching above the sample's own bits is refused too, such as one using bit 16
            // in a 16-bit file.
            if (!maskShape(layout.masks[i], shift, w) || shift + w > int(bits)) return false;
        }
    } else {
        return false;
    }
    if (bits <= 8) {
        const uint32_t used = le32(info + 32);
        // Zero means a full table, and a larger count than the index can address is cut to that
        // size.
        const uint32_t count = used == 0 || used > (1u << bits) ? (1u << bits) : used;
        const uint64_t at = 14 + uint64_t(headerSize) + (compression == 3 && headerSize == 40 ? 12 : 0);
        if (at + uint64_t(count) * 4 > size) return false;
        layout.paletteAt = uint32_t(at);
        layout.paletteCount = count;
    }
    layout.reportedBits = int32_t(bits);
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, which round up to 12 bytes.
    layout.stride = (uint64_t(width) * bits + 31) / 32 * 4;
    layout.pixelsAt = pixelsAt;
    // Testing pixelsAt first keeps the subtraction from wrapping, and the product of the largest
    // stride and height still fits in 64 bits.
    if (pixelsAt > size || layout.stride * uint64_t(layout.height) > size - pixelsAt) return false;
    return true;
}

void bmpRow(const uint8_t* data, const BmpLayout& layout, int32_t y, uint8_t* out) {
    // In a bottom-up file of 10 rows, y = 0 reads file row 9.
    const int32_t fileRow = layout.bottomUp ? layout.height - 1 - y : y;
    bmpRowFrom(data + layout.pixelsAt + uint64_t(fileRow) * layout.stride, data + layout.paletteAt, layout, out);
}

void bmpRowFrom(const uint8_t* row, const uint8_t* palette, const BmpLayout& layout, uint8_t* out) {
    if (layout.bits == 32 && layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 && layout.masks[2] == 0xFF) {
        // The common 32-bit form: its bytes are the pixels already, the fourth made opaque.
        for (int32_t x = 0; x < layout.width; ++x, out += 4, row += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
        return;
    }
    for (int32_t x = 0; x < layout.width; ++x, out += 4) {
        switch (layout.bits) {
        case 1:
        case 4:
        case 8: {
            const int32_t perByte = 8 / layout.bits;
            const uint32_t byte = row[x / perByte];
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const int shift = 8 - layout.bits * (x % perByte + 1);
            const uint32_t index = (byte >> shift) & ((1u << layout.bits) - 1);
            // A short table leaves some indexes without an entry; they come out black instead of
            // reading past the palette.
            if (index < layout.paletteCount) {
                const uint8_t* c = palette + index * 4;
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            } else {
                out[0] = out[1] = out[2] = 0;
            }
            break;
        }
        case 24:
            out[0] = row[x * 3];
            out[1] = row[x * 3 + 1];
            out[2] = row[x * 3 + 2];
            break;
        default: {
            const uint32_t v = layout.bits == 16 ? le16(row + x * 2) : le32(row + size_t(x) * 4);
            out[0] = sample(v, layout.masks[2]);
            out[1] = sample(v, layout.masks[1]);
            out[2] = sample(v, layout.masks[0]);
            break;
        }
        }
        out[3] = 255;
    }
}
