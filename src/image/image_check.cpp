#include "image/image_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include <zlib.h>

#include "image/heif_container.h"

namespace {

// The file's bytes with bounds-checked reads. Every read below is preceded by a `has` for its range;
// offsets and lengths are 64-bit so no sum of two file fields can wrap.
struct Bytes {
    const uint8_t* p;
    uint64_t n;

    bool has(uint64_t at, uint64_t length) const { return at <= n && length <= n - at; }
    uint32_t u8(uint64_t at) const { return p[at]; }
    uint32_t le16(uint64_t at) const { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; }
    uint32_t le32(uint64_t at) const { return le16(at) | le16(at + 2) << 16; }
    uint32_t be16(uint64_t at) const { return uint32_t(p[at]) << 8 | uint32_t(p[at + 1]); }
    uint32_t be32(uint64_t at) const { return be16(at) << 16 | be16(at + 2); }
    bool same(uint64_t at, const char* text, size_t length) const {
        return has(at, length) && std::memcmp(p + at, text, length) == 0;
    }
};

uint64_t magnitude(int32_t v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }

// Bytes of one row of a DIB, padded to four.
uint64_t dibStride(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

ImageCheck fail(ImageCheck c, ImageFault fault) {
    c.fault = fault;
    return c;
}

// Records the claimed size; a claim over the limit is the fault.
bool claim(ImageCheck& c, uint32_t width, uint32_t height) {
    c.sized = true;
    c.width = width;
    c.height = height;
    if (uint64_t(width) * height > kMaxPicturePixels) {
        c.fault = ImageFault::TooManyPixels;
        return false;
    }
    return true;
}

// --- PNG -------------------------------------------------------------------------------------

// The chunk CRC by zlib's own, several times faster than a byte-wise table: it is computed over the
// whole file, before any decoder sees it.
uint32_t crc32(const uint8_t* p, uint64_t n) {
    uLong c = ::crc32(0L, Z_NULL, 0);
    while (n > 0) {
        const uInt piece = n > (1u << 30) ? uInt(1u << 30) : uInt(n);
        c = ::crc32(c, p, piece);
        p += piece;
        n -= piece;
    }
    return uint32_t(c);
}

bool isPng(const Bytes& b) { return b.same(0, "\x89PNG\r\n\x1a\n", 8); }

// What the PNG checks of one icon file share: the critical chunks whose CRC matched already (by
// where they lie: the same bytes give the same answer) and the work done so far, which may not pass
// `limit` (an icon's entries could otherwise send the check through one image's chunks again and
// again).
struct PngMemo {
    std::unordered_set<const uint8_t*> verified;
    uint64_t work = 0;
    uint64_t limit = 0;
};

// The chunks from the signature to IEND, each inside the file; the critical ones (IHDR, PLTE,
// IDAT, IEND: an upper-case first letter) with a matching CRC, as the decoder demands.
ImageCheck checkPng(const Bytes& b, PngMemo* memo = nullptr) {
    ImageCheck c;
    c.kind = ImageKind::Png;
    if (!b.has(0, 24)) return fail(c, ImageFault::Truncated);
    if (b.be32(8) != 13 || !b.same(12, "IHDR", 4)) return fail(c, ImageFault::BadHeader);
    const uint32_t w = b.be32(16), h = b.be32(20);
    if (!claim(c, w, h)) return c;
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return fail(c, ImageFault::BadHeader);
    uint64_t at = 8;
    bool data = false;
    for (;;) {
        if (!b.has(at, 12)) return fail(c, at == b.n ? ImageFault::NoEnd : ImageFault::Truncated);
        const uint32_t length = b.be32(at);
        if (length > 0x7FFFFFFFu) return fail(c, ImageFault::BadStructure);
        if (!b.has(at, 12 + uint64_t(length))) return fail(c, ImageFault::Truncated);
        const bool critical = (b.p[at + 4] & 0x20) == 0;
        const bool known = memo && critical && memo->verified.count(b.p + at) != 0;
        if (memo) {
            memo->work += 12 + (critical && !known ? uint64_t(length) : 0);
            if (memo->work > memo->limit) return fail(c, ImageFault::TooCostly);
        }
        if (critical && !known) {
            if (crc32(b.p + at + 4, 4 + uint64_t(length)) != b.be32(at + 8 + length))
                return fail(c, ImageFault::BadChecksum);
            if (memo) memo->verified.insert(b.p + at);
        }
        const bool end = b.same(at + 4, "IEND", 4);
        if (b.same(at + 4, "IDAT", 4)) data = true;
        at += 12 + uint64_t(length);
        if (end) break;
    }
    c.extent = at;
    if (!data) return fail(c, ImageFault::BadStructure);
    return c;
}

// --- GIF -------------------------------------------------------------------------------------

// Skips a chain of data sub-blocks ending with an empty one.
bool skipSubBlocks(const Bytes& b, uint64_t& at) {
    for (;;) {
        if (!b.has(at, 1)) return false;
        const uint32_t length = b.u8(at);
        at += 1;
        if (length == 0) return true;
        if (!b.has(at, length)) return false;
        at += length;
    }
}

// The blocks from the logical screen to the trailer. Each frame is held to the pixel limit too; a
// file that ends before its trailer is cut (the decoder fails on it and keeps memory it took).
ImageCheck checkGif(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Gif;
    if (!b.has(0, 13)) return fail(c, ImageFault::Truncated);
    if (!claim(c, b.le16(6), b.le16(8))) return c;
    uint64_t at = 13;
    const uint32_t screenFlags = b.u8(10);
    if (screenFlags & 0x80) at += uint64_t(3) << ((screenFlags & 7) + 1);
    uint32_t frames = 0;
    for (;;) {
        if (!b.has(at, 1)) return fail(c, at == b.n && frames ? ImageFault::NoEnd : ImageFault::Truncated);
        const uint32_t block = b.u8(at);
        if (block == 0x3B) {
            at += 1;
            break;
        }
        if (block == 0x21) {  // extension: label, then sub-blocks
            at += 2;
            if (!skipSubBlocks(b, at)) return fail(c, ImageFault::Truncated);
        } else if (block == 0x2C) {  // image descriptor, local colour table, code size, data
            if (!b.has(at, 10)) return fail(c, ImageFault::Truncated);
            const uint32_t fw = b.le16(at + 5), fh = b.le16(at + 7), flags = b.u8(at + 9);
            if (uint64_t(fw) * fh > kMaxPicturePixels) return fail(c, ImageFault::TooManyPixels);
            at += 10;
            if (flags & 0x80) at += uint64_t(3) << ((flags & 7) + 1);
            at += 1;  // LZW minimum code size
            if (!skipSubBlocks(b, at)) return fail(c, ImageFault::Truncated);
            ++frames;
        } else {
            return fail(c, ImageFault::BadStructure);
        }
    }
    c.extent = at;
    if (frames == 0) return fail(c, ImageFault::BadStructure);
    return c;
}

// --- WebP ------------------------------------------------------------------------------------

// A real file has a handful of chunks; an animation one per frame.
constexpr uint32_t kWebpMaxChunks = 100000;

// The size one VP8 or VP8L bitstream claims, from its payload at `at` of `length` bytes.
bool webpBitstreamSize(const Bytes& b, uint64_t at, uint64_t length, bool lossless, uint32_t& w, uint32_t& h) {
    if (lossless) {
        if (length < 5 || b.u8(at) != 0x2F) return false;
        const uint32_t bits = b.le32(at + 1);
        w = (bits & 0x3FFF) + 1;
        h = ((bits >> 14) & 0x3FFF) + 1;
        return true;
    }
    if (length < 10 || b.u8(at + 3) != 0x9D || b.u8(at + 4) != 0x01 || b.u8(at + 5) != 0x2A) return false;
    w = b.le16(at + 6) & 0x3FFF;
    h = b.le16(at + 8) & 0x3FFF;
    return w && h;
}

uint32_t le24(const Bytes& b, uint64_t at) { return b.le16(at) | b.u8(at + 2) << 16; }

// The RIFF header and the chunk walk to the RIFF's end: every chunk inside it, the picture's size
// from the first VP8X, VP8 or VP8L chunk, each animation frame held to the pixel limit and to the
// canvas. ICCP, EXIF and XMP are walked over.
ImageCheck checkWebp(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Webp;
    if (!b.has(0, 12)) return fail(c, ImageFault::Truncated);
    const uint64_t end = uint64_t(b.le32(4)) + 8;
    if (end < 12 + 8 || (end & 1)) return fail(c, ImageFault::BadHeader);
    uint64_t at = 12;
    uint32_t chunks = 0;
    bool sized = false;
    while (at < end) {
        if (!b.has(at, 8)) return fail(c, ImageFault::Truncated);
        if (++chunks > kWebpMaxChunks) return fail(c, ImageFault::TooManyRecords);
        const uint64_t length = b.le32(at + 4), body = at + 8;
        const uint64_t next = body + length + (length & 1);
        if (next > end) return fail(c, ImageFault::BadStructure);
        const bool vp8 = b.same(at, "VP8 ", 4), vp8l = b.same(at, "VP8L", 4), vp8x = b.same(at, "VP8X", 4);
        const bool anmf = b.same(at, "ANMF", 4);
        const uint64_t need = vp8x ? 10 : anmf ? 16 : vp8 ? 10 : vp8l ? 5 : 0;
        if (need && length < need) return fail(c, ImageFault::BadHeader);
        if (need && !b.has(body, need)) {
            if (!sized && vp8x) claim(c, le24(b, body + 4) + 1, le24(b, body + 7) + 1);
            return fail(c, ImageFault::Truncated);
        }
        if (!sized && (vp8 || vp8l || vp8x)) {
            if (chunks != 1) return fail(c, ImageFault::BadStructure);  // the picture's chunk comes first
            uint32_t w = 0, h = 0;
            if (vp8x) {
                w = le24(b, body + 4) + 1;
                h = le24(b, body + 7) + 1;
            } else if (!webpBitstreamSize(b, body, length, vp8l, w, h)) {
                return fail(c, ImageFault::BadHeader);
            }
            if (!claim(c, w, h)) return c;
            sized = true;
        } else if (anmf) {
            if (!sized) return fail(c, ImageFault::BadStructure);
            const uint64_t x = uint64_t(le24(b, body)) * 2, y = uint64_t(le24(b, body + 3)) * 2;
            const uint64_t fw = uint64_t(le24(b, body + 6)) + 1, fh = uint64_t(le24(b, body + 9)) + 1;
            if (fw * fh > kMaxPicturePixels) return fail(c, ImageFault::TooManyPixels);
            if (x + fw > c.width || y + fh > c.height) return fail(c, ImageFault::BadStructure);
        }
        if (!b.has(body, length)) return fail(c, ImageFault::Truncated);
        at = next;
    }
    if (!sized) return fail(c, ImageFault::BadStructure);
    if (at > b.n) return fail(c, ImageFault::Truncated);
    c.extent = at;
    return c;
}

// --- JPEG XL ---------------------------------------------------------------------------------

constexpr uint8_t kJxlContainerSignature[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
// A container holds a handful of boxes; a split codestream a part per pass or group at most.
constexpr uint32_t kJxlMaxBoxes = 100000;
// The size header takes at most 2 + 1 + 2 + 30 + 3 + 2 + 30 bits.
constexpr size_t kJxlHeadBytes = 16;

// Bits of a codestream, the least significant first in each byte; reading past the bytes held
// sets `overrun` and gives zeros.
struct JxlBits {
    const uint8_t* p;
    size_t n;
    uint64_t at = 0;
    bool overrun = false;
    uint32_t bits(uint32_t count) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < count; ++i, ++at) {
            if (at / 8 >= n) {
                overrun = true;
                return 0;
            }
            v |= uint32_t(p[at / 8] >> (at % 8) & 1) << i;
        }
        return v;
    }
    // A dimension: a two-bit selector, then 9, 13, 18 or 30 bits, plus one.
    uint32_t dimension() {
        static const uint32_t kWidths[4] = {9, 13, 18, 30};
        return bits(kWidths[bits(2)]) + 1;
    }
};

// The codestream's size header, after its two signature bytes: the picture's width and height.
// False when `head` ends before it does.
bool jxlSizeHeader(const uint8_t* head, size_t n, uint32_t& width, uint32_t& height, uint64_t& bytesRead) {
    if (n < 2) return false;
    JxlBits r{head + 2, n - 2};
    const bool small = r.bits(1) != 0;
    const uint64_t h = small ? (uint64_t(r.bits(5)) + 1) * 8 : r.dimension();
    const uint32_t ratio = r.bits(3);
    uint64_t w = 0;
    static const uint32_t kRatios[8][2] = {{0, 0}, {1, 1}, {12, 10}, {4, 3}, {3, 2}, {16, 9}, {5, 4}, {2, 1}};
    if (ratio == 0) w = small ? (uint64_t(r.bits(5)) + 1) * 8 : r.dimension();
    else w = h * kRatios[ratio][0] / kRatios[ratio][1];
    if (r.overrun) return false;
    width = uint32_t(std::min<uint64_t>(w, 0xFFFFFFFFu));
    height = uint32_t(h);
    bytesRead = 2 + (r.at + 7) / 8;
    return true;
}

// A bare codestream: its signature and size header. What follows is the library's to read.
ImageCheck checkJxlCodestream(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Jxl;
    uint32_t w = 0, h = 0;
    uint64_t used = 0;
    if (!jxlSizeHeader(b.p, size_t(b.n), w, h, used)) return fail(c, ImageFault::Truncated);
    if (!claim(c, w, h)) return c;
    c.extent = used;
    return c;
}

// The container: the signature box, then ftyp, then boxes to the end of the codestream (one jxlc
// box, or jxlp parts numbered in order up to the one marked last), every box inside the file, the
// level and Exif boxes well formed, and the size header read from the codestream's first bytes
// wherever the parts split it. Boxes after the codestream are the library's (it does not read them
// for the picture).
ImageCheck checkJxlContainer(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Jxl;
    uint8_t head[kJxlHeadBytes];
    size_t headBytes = 0;
    bool sized = false;
    // Takes the codestream's bytes at [at, at + length) toward its head and reads the size header
    // once it is all there; false when the claim fails.
    auto take = [&](uint64_t at, uint64_t length) {
        while (length > 0 && headBytes < kJxlHeadBytes && b.has(at, 1)) {
            head[headBytes++] = b.p[at++];
            --length;
        }
        if (sized || headBytes < 2) return true;
        if (head[0] != 0xFF || head[1] != 0x0A) {
            c.fault = ImageFault::BadHeader;
            return false;
        }
        uint32_t w = 0, h = 0;
        uint64_t used = 0;
        if (!jxlSizeHeader(head, headBytes, w, h, used)) return true;
        sized = true;
        return claim(c, w, h);
    };
    uint64_t at = 12;
    uint32_t boxes = 0, nextPart = 0;
    bool whole = false, parts = false;
    while (at < b.n) {
        if (++boxes > kJxlMaxBoxes) return fail(c, ImageFault::TooManyRecords);
        if (!b.has(at, 8)) return fail(c, ImageFault::Truncated);
        uint64_t length = b.be32(at), header = 8;
        if (length == 1) {
            if (!b.has(at, 16)) return fail(c, ImageFault::Truncated);
            length = uint64_t(b.be32(at + 8)) << 32 | b.be32(at + 12);
            header = 16;
        } else if (length == 0) {
            length = b.n - at;  // to the end of the file
        }
        if (length < header) return fail(c, ImageFault::BadStructure);
        const uint64_t body = at + header, bodyLength = length - header;
        const bool inside = b.has(at, length);
        const bool ftyp = b.same(at + 4, "ftyp", 4);
        if ((boxes == 1) != ftyp) return fail(c, ImageFault::BadStructure);  // ftyp comes first, once
        if (ftyp) {
            if (bodyLength < 8 || !b.has(body, 8)) return fail(c, inside ? ImageFault::BadHeader : ImageFault::Truncated);
            if (!b.same(body, "jxl ", 4)) return fail(c, ImageFault::BadHeader);
        } else if (b.same(at + 4, "jxll", 4)) {
            if (bodyLength != 1) return fail(c, ImageFault::BadHeader);
        } else if (b.same(at + 4, "Exif", 4)) {
            // The offset of the TIFF header within the rest of the box.
            if (bodyLength < 4) return fail(c, ImageFault::BadHeader);
            if (inside && b.be32(body) > bodyLength - 4) return fail(c, ImageFault::BadStructure);
        } else if (b.same(at + 4, "jxlc", 4)) {
            if (whole || parts) return fail(c, ImageFault::BadStructure);
            whole = true;
            if (!take(body, bodyLength)) return c;
        } else if (b.same(at + 4, "jxlp", 4)) {
            if (whole || bodyLength < 4) return fail(c, whole ? ImageFault::BadStructure : ImageFault::BadHeader);
            if (!b.has(body, 4)) return fail(c, ImageFault::Truncated);
            const uint32_t index = b.be32(body);
            if ((index & 0x7FFFFFFFu) != nextPart) return fail(c, ImageFault::BadStructure);
            ++nextPart;
            parts = true;
            whole = (index & 0x80000000u) != 0;  // the last part ends the codestream
            if (!take(body + 4, bodyLength - 4)) return c;
        } else if (b.same(at + 4, "JXL ", 4)) {
            return fail(c, ImageFault::BadStructure);
        }
        if (!inside) return fail(c, ImageFault::Truncated);
        at += length;
        if (whole) {
            if (!sized) return fail(c, headBytes < kJxlHeadBytes ? ImageFault::Truncated : ImageFault::BadHeader);
            c.extent = at;
            return c;
        }
    }
    return fail(c, parts ? ImageFault::Truncated : ImageFault::BadStructure);
}

ImageCheck checkJxl(const Bytes& b) {
    if (b.has(0, 2) && b.p[0] == 0xFF && b.p[1] == 0x0A) return checkJxlCodestream(b);
    return checkJxlContainer(b);
}

// --- BMP -------------------------------------------------------------------------------------

// Core, OS/2 2.x (short and long), info, the two with masks, v4 and v5.
bool knownDibHeaderSize(uint32_t size) {
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

bool knownBitCount(uint32_t bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

// The file header, the DIB header, the colour table and the pixel rows the header promises, all
// inside the file. A BMP whose rows run short is refused: the platform's decoder keeps such a file
// (or its stream) after failing on it.
ImageCheck checkBmp(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Bmp;
    if (!b.has(0, 18)) return fail(c, ImageFault::Truncated);
    const uint32_t headerSize = b.le32(14);
    if (!knownDibHeaderSize(headerSize)) return fail(c, ImageFault::BadHeader);
    if (!b.has(14, headerSize)) return fail(c, ImageFault::Truncated);
    const bool core = headerSize == 12;
    int64_t width, height;
    uint32_t bits, compression = 0, imageSize = 0, coloursUsed = 0;
    if (core) {
        width = b.le16(18);
        height = b.le16(20);
        bits = b.le16(24);
    } else {
        width = int32_t(b.le32(18));
        height = int32_t(b.le32(22));
        bits = b.le16(28);
        if (headerSize >= 20) compression = b.le32(30);
        if (headerSize >= 24) imageSize = b.le32(34);
        if (headerSize >= 36) coloursUsed = b.le32(46);
    }
    const uint64_t rows = magnitude(int32_t(height));
    if (!claim(c, width < 0 ? uint32_t(magnitude(int32_t(width))) : uint32_t(width), uint32_t(rows))) return c;
    if (width <= 0 || height == 0) return fail(c, ImageFault::BadHeader);
    const bool embedded = compression == 4 || compression == 5;  // a JPEG or PNG inside
    if (!(embedded ? bits == 0 || knownBitCount(bits) : knownBitCount(bits))) return fail(c, ImageFault::BadHeader);
    if (compression > 6) return fail(c, ImageFault::BadHeader);

    uint64_t table = 14 + uint64_t(headerSize);
    if (headerSize == 40 && (compression == 3 || compression == 6)) table += compression == 3 ? 12 : 16;
    if (bits <= 8 && bits > 0) {
        const uint64_t most = uint64_t(1) << bits;
        const uint64_t entries = coloursUsed && coloursUsed < most ? coloursUsed : most;
        table += entries * (core ? 3 : 4);
    }
    if (table > b.n) return fail(c, ImageFault::Truncated);
    const uint32_t offBits = b.le32(10);
    const uint64_t start = offBits >= 14 + uint64_t(headerSize) ? offBits : table;
    if (start > b.n) return fail(c, ImageFault::Truncated);

    uint64_t end;
    if (compression == 0 || compression == 3 || compression == 6) {
        end = start + dibStride(uint64_t(width), bits) * rows;
    } else {
        // Run-length and embedded data say their own length.
        if (imageSize == 0) return fail(c, ImageFault::BadHeader);
        end = start + imageSize;
    }
    if (end > b.n) return fail(c, ImageFault::Truncated);
    c.extent = end > table ? end : table;
    return c;
}

// --- JPEG ------------------------------------------------------------------------------------

bool isFrameHeader(uint32_t code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

// The markers from the start to the first frame header, wherever it lies: any amount of metadata
// may come first. Stray bytes between segments are skipped the way the decoder skips them, so they
// cannot hide a frame header from this check.
ImageCheck checkJpeg(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Jpeg;
    uint64_t at = 2;
    for (;;) {
        while (at < b.n && b.p[at] != 0xFF) ++at;
        while (at < b.n && b.p[at] == 0xFF) ++at;
        if (at >= b.n) return fail(c, ImageFault::Truncated);
        const uint32_t code = b.u8(at);
        ++at;
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length
        if (code == 0xD8 || code == 0xD9 || code == 0xDA) return fail(c, ImageFault::BadStructure);
        if (!b.has(at, 2)) return fail(c, ImageFault::Truncated);
        const uint32_t length = b.be16(at);
        if (length < 2) return fail(c, ImageFault::BadStructure);
        if (!b.has(at, length)) return fail(c, ImageFault::Truncated);
        if (isFrameHeader(code)) {
            if (length < 8) return fail(c, ImageFault::BadHeader);
            const uint32_t h = b.be16(at + 3), w = b.be16(at + 5), components = b.u8(at + 7);
            if (!claim(c, w, h)) return c;
            if (w == 0 || h == 0 || components == 0 || length < 8 + 3 * components)
                return fail(c, ImageFault::BadHeader);
            c.extent = at + length;
            return c;
        }
        at += length;
    }
}

// --- TIFF ------------------------------------------------------------------------------------

uint32_t tiffTypeSize(uint32_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;                          // unknown: the decoder skips the entry
    }
}

struct TiffField {
    bool present = false;
    uint32_t type = 0, count = 0;
    uint64_t values = 0;  // where the values are: inside the entry or at its offset
};

struct Tiff {
    const Bytes& b;
    bool little;
    uint32_t u16(uint64_t at) const { return little ? b.le16(at) : b.be16(at); }
    uint32_t u32(uint64_t at) const { return little ? b.le32(at) : b.be32(at); }
    // Value i of a BYTE, SHORT or LONG field (its values are known to lie inside the file).
    uint32_t value(const TiffField& f, uint32_t i) const {
        if (f.type == 1) return b.u8(f.values + i);
        return f.type == 3 ? u16(f.values + uint64_t(i) * 2) : u32(f.values + uint64_t(i) * 4);
    }
};

bool shortOrLong(const TiffField& f) { return f.type == 3 || f.type == 4; }

// The first directory: inside the file, no tag the decoder relies on given twice or with the wrong
// shape, every value array inside the file, and every strip or tile inside the file. An
// uncompressed image also needs as many bytes in its strips as its rows take.
ImageCheck checkTiff(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Tiff;
    const Tiff t{b, b.p[0] == 'I'};
    const uint32_t ifd = t.u32(4);
    if (ifd < 8) return fail(c, ImageFault::BadHeader);
    if (!b.has(ifd, 2)) return fail(c, ImageFault::Truncated);
    const uint32_t count = t.u16(ifd);
    if (count == 0) return fail(c, ImageFault::BadHeader);
    const uint64_t entries = uint64_t(ifd) + 2;
    if (!b.has(entries, uint64_t(count) * 12 + 4)) return fail(c, ImageFault::Truncated);

    // The tags this check reads, by index.
    enum { Width, Height, Bits, Compression, Photometric, StripOffsets, Samples, RowsPerStrip, StripBytes,
           Planar, TileWidth, TileLength, TileOffsets, TileBytes, Tags };
    static const uint32_t kTags[Tags] = {256, 257, 258, 259, 262, 273, 277, 278, 279, 284, 322, 323, 324, 325};
    TiffField field[Tags];
    uint64_t extent = entries + uint64_t(count) * 12 + 4;
    bool bad = false, duplicate = false, outside = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = entries + uint64_t(i) * 12;
        const uint32_t tag = t.u16(e), type = t.u16(e + 2), n = t.u32(e + 4);
        const uint64_t bytes = uint64_t(n) * tiffTypeSize(type);
        uint64_t values = e + 8;
        if (bytes > 4) {
            values = t.u32(e + 8);
            if (!b.has(values, bytes)) outside = true;
            else if (values + bytes > extent) extent = values + bytes;
        }
        for (int k = 0; k < Tags; ++k) {
            if (kTags[k] != tag) continue;
            if (field[k].present) duplicate = true;
            field[k] = TiffField{true, type, n, values};
            if (tiffTypeSize(type) == 0) bad = true;
        }
    }
    // The size first, from the entries themselves, so a claim is known even when arrays are cut.
    const TiffField& fw = field[Width];
    const TiffField& fh = field[Height];
    if (!fw.present || !fh.present || fw.count != 1 || fh.count != 1 || !shortOrLong(fw) || !shortOrLong(fh))
        return fail(c, outside ? ImageFault::Truncated : ImageFault::BadHeader);
    const uint32_t w = t.value(fw, 0), h = t.value(fh, 0);
    if (!claim(c, w, h)) return c;
    if (outside) return fail(c, ImageFault::Truncated);
    if (duplicate) return fail(c, ImageFault::BadStructure);
    if (bad || w == 0 || h == 0) return fail(c, ImageFault::BadHeader);
    for (int k : {Compression, Photometric, Samples, RowsPerStrip, Planar, TileWidth, TileLength})
        if (field[k].present && (field[k].count != 1 || !shortOrLong(field[k]))) return fail(c, ImageFault::BadHeader);
    const TiffField& fb = field[Bits];
    if (fb.present && (fb.count == 0 || !(fb.type == 1 || shortOrLong(fb)))) return fail(c, ImageFault::BadHeader);
    const uint32_t bits = fb.present ? t.value(fb, 0) : 1;
    const uint32_t samples = field[Samples].present ? t.value(field[Samples], 0) : 1;
    if (bits == 0 || bits > 64 || samples == 0) return fail(c, ImageFault::BadHeader);

    const bool tiled = field[TileOffsets].present;
    const TiffField& offsets = field[tiled ? TileOffsets : StripOffsets];
    const TiffField& sizes = field[tiled ? TileBytes : StripBytes];
    if (!offsets.present || offsets.count == 0 || !shortOrLong(offsets)) return fail(c, ImageFault::BadStructure);
    if (sizes.present && (sizes.count != offsets.count || !shortOrLong(sizes))) return fail(c, ImageFault::BadStructure);
    uint64_t total = 0;
    for (uint32_t i = 0; i < offsets.count; ++i) {
        const uint64_t start = t.value(offsets, i);
        const uint64_t length = sizes.present ? t.value(sizes, i) : 0;
        if (!b.has(start, length)) return fail(c, ImageFault::Truncated);
        if (start + length > extent) extent = start + length;
        total += length;
    }
    const uint32_t compression = field[Compression].present ? t.value(field[Compression], 0) : 1;
    const uint32_t planar = field[Planar].present ? t.value(field[Planar], 0) : 1;
    if (!tiled && sizes.present && compression == 1 && planar == 1) {
        const uint64_t rowBytes = (uint64_t(w) * samples * bits + 7) / 8;
        if (total < rowBytes * h) return fail(c, ImageFault::Truncated);
    }
    c.extent = extent;
    return c;
}

// --- ICO -------------------------------------------------------------------------------------

// The size of one icon entry from its own image (PNG or DIB) where the bytes hold it, else from
// the directory (0 there means 256).
void entrySize(const Bytes& b, uint64_t entry, uint32_t& w, uint32_t& h) {
    w = b.u8(entry) ? b.u8(entry) : 256;
    h = b.u8(entry + 1) ? b.u8(entry + 1) : 256;
    const uint64_t bytes = b.le32(entry + 8), at = b.le32(entry + 12);
    if (!b.has(at, bytes)) return;
    const Bytes image{b.p + at, bytes};
    if (isPng(image)) {
        if (image.has(0, 24)) {
            w = image.be32(16);
            h = image.be32(20);
        }
    } else if (image.has(0, 12)) {
        const int32_t dw = int32_t(image.le32(4)), dh = int32_t(image.le32(8));
        w = uint32_t(magnitude(dw));
        h = uint32_t(magnitude(dh) / 2);  // colour rows, then as many mask rows
    }
}

// The directory and every entry inside the file; each entry's image well formed: an inner PNG
// passes the PNG check, an inner DIB has its header, colour table and colour rows.
ImageCheck checkIco(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Ico;
    const uint32_t count = b.le16(4);
    if (count == 0) return fail(c, ImageFault::BadHeader);
    const uint64_t directory = 6 + uint64_t(count) * 16;
    if (!b.has(0, directory)) return fail(c, ImageFault::Truncated);
    // The claim first (the largest entry), then where the entries lie, then what they hold.
    uint64_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t w = 0, h = 0;
        entrySize(b, 6 + uint64_t(i) * 16, w, h);
        if (!c.sized || uint64_t(w) * h > largest) {
            largest = uint64_t(w) * h;
            c.sized = true;
            c.width = w;
            c.height = h;
        }
    }
    uint64_t extent = directory;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 6 + uint64_t(i) * 16;
        const uint64_t bytes = b.le32(entry + 8), at = b.le32(entry + 12);
        if (bytes == 0 || at < directory) return fail(c, ImageFault::BadStructure);
        if (!b.has(at, bytes)) return fail(c, ImageFault::Truncated);
        if (at + bytes > extent) extent = at + bytes;
    }
    if (largest > kMaxPicturePixels) return fail(c, ImageFault::TooManyPixels);
    // Each distinct image once: 65,535 entries may all name one large PNG. What the PNG checks
    // read together stays within twice the file and a mebibyte.
    std::set<std::pair<uint64_t, uint64_t>> checked;
    PngMemo memo;
    memo.limit = 2 * b.n + (uint64_t(1) << 20);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 6 + uint64_t(i) * 16;
        const uint64_t bytes = b.le32(entry + 8), at = b.le32(entry + 12);
        if (!checked.insert({at, bytes}).second) continue;
        const Bytes image{b.p + at, bytes};
        if (isPng(image)) {
            const ImageCheck inner = checkPng(image, &memo);
            if (!inner.ok()) return fail(c, inner.fault);
            continue;
        }
        if (!image.has(0, 40)) return fail(c, ImageFault::Truncated);
        const uint32_t headerSize = image.le32(0);
        if (headerSize < 40 || headerSize > bytes) return fail(c, ImageFault::BadHeader);
        const int32_t dw = int32_t(image.le32(4)), dh = int32_t(image.le32(8));
        const uint32_t bits = image.le16(14), compression = image.le32(16), used = image.le32(32);
        if (dw <= 0 || dh < 2) return fail(c, ImageFault::BadHeader);
        if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
            return fail(c, ImageFault::BadHeader);
        if (compression != 0 && compression != 3) return fail(c, ImageFault::BadHeader);
        uint64_t need = headerSize;
        if (bits <= 8) need += uint64_t(used && used < (1u << bits) ? used : 1u << bits) * 4;
        need += dibStride(uint64_t(dw), bits) * uint64_t(dh / 2);
        if (need > bytes) return fail(c, ImageFault::Truncated);
    }
    c.extent = extent;
    return c;
}

// --- EMF -------------------------------------------------------------------------------------

// One record of a metafile: its bytes [0, size), size at least 8 and a multiple of four.
struct Record {
    const uint8_t* p;
    uint32_t size;
    uint32_t u16(uint32_t at) const { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; }
    uint32_t u32(uint32_t at) const { return u16(at) | u16(at + 2) << 16; }
    // True when [offset, offset + length) lies inside the record.
    bool inside(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
};

// The fixed part of each record type the players read; 8 for types without one.
uint32_t fixedRecordSize(uint32_t type) {
    switch (type) {
    case 1: return 88;                                           // header
    case 2: case 3: case 4: case 5: case 6: return 28;           // poly-line family, 32-bit points
    case 7: case 8: return 32;                                   // poly-poly, 32-bit points
    case 9: case 10: case 11: case 12: case 13: return 16;       // extents, origins, brush origin
    case 14: return 20;                                          // end of file
    case 15: return 20;                                          // set pixel
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 24: case 25: return 12;
    case 23: return 32;                                          // colour adjustment
    case 26: case 27: return 16;                                 // offset clip region, move to
    case 29: case 30: case 31: case 32: return 24;               // clip rectangles, scale extents
    case 34: return 12;                                          // restore DC
    case 35: return 32;                                          // set world transform
    case 36: return 36;                                          // modify world transform
    case 37: case 40: case 48: return 12;                        // select, delete object, select palette
    case 38: return 28;                                          // create pen
    case 39: return 24;                                          // create brush
    case 41: return 28;                                          // angle arc
    case 42: case 43: return 24;                                 // ellipse, rectangle
    case 44: return 32;                                          // round rectangle
    case 45: case 46: case 47: case 55: return 40;               // arc, chord, pie, arc to
    case 49: return 16;                                          // create palette
    case 50: return 20;                                          // set palette entries
    case 51: return 16;                                          // resize palette
    case 53: return 24;                                          // flood fill
    case 54: return 16;                                          // line to
    case 56: return 28;                                          // poly draw
    case 57: case 58: case 67: return 12;                        // arc direction, miter limit, clip path
    case 62: case 63: case 64: return 24;                        // fill, stroke path
    case 70: return 12;                                          // comment
    case 71: return 32;                                          // fill region
    case 72: return 40;                                          // frame region
    case 73: case 74: return 28;                                 // invert, paint region
    case 75: return 16;                                          // select clip region
    case 76: return 100;                                         // bit blt
    case 77: return 108;                                         // stretch blt
    case 78: return 128;                                         // mask blt
    case 79: return 140;                                         // plg blt
    case 80: return 76;                                          // set DIB bits to device
    case 81: return 80;                                          // stretch DIB bits
    case 82: return 104;                                         // create font
    case 83: case 84: return 76;                                 // text out
    case 85: case 86: case 87: case 88: case 89: return 28;      // poly-line family, 16-bit points
    case 90: case 91: return 32;                                 // poly-poly, 16-bit points
    case 92: return 28;                                          // poly draw, 16-bit points
    case 93: case 94: return 32;                                 // DIB brushes
    case 95: return 52;                                          // extended pen
    case 96: case 97: return 40;                                 // poly text out
    case 98: case 100: case 101: return 12;                      // ICM mode, colour spaces
    case 99: return 340;                                         // create colour space
    case 102: return 12;                                         // GL record
    case 103: return 28;                                         // bounded GL record
    case 104: return 48;                                         // pixel format
    case 105: case 106: return 16;                               // escapes
    case 108: return 36;                                         // small text out
    case 109: return 16;                                         // force font mapping
    case 110: return 20;                                         // named escape
    case 111: return 24;                                         // colour-correct palette
    case 112: case 113: return 20;                               // ICM profile
    case 114: case 116: return 108;                              // alpha blend, transparent blt
    case 115: return 12;                                         // layout
    case 118: return 36;                                         // gradient fill
    case 119: return 12;                                         // linked fonts
    case 120: return 16;                                         // text justification
    case 121: return 24;                                         // colour match to target
    case 122: return 608;                                        // create colour space (wide)
    default: return 8;
    }
}

// A bitmap carried by a record: its header and its bits each inside the record, and as many bits
// as the header's rows take (`rowLimit` rows at most: a set-bits record carries only its scans).
ImageFault checkRecordDib(const Record& r, uint32_t offInfo, uint32_t infoBytes, uint32_t offBits,
                          uint32_t bitsBytes, uint32_t usage, uint64_t rowLimit = UINT64_MAX) {
    if (infoBytes == 0) return ImageFault::None;  // no source bitmap: a pattern or fill operation
    if (!r.inside(offInfo, infoBytes) || !r.inside(offBits, bitsBytes)) return ImageFault::BadRecord;
    if (infoBytes < 12) return ImageFault::BadRecord;
    const uint32_t headerSize = r.u32(offInfo);
    if (headerSize > infoBytes || (headerSize != 12 && headerSize < 40)) return ImageFault::BadRecord;
    int64_t width, height;
    uint32_t bits, compression = 0, imageSize = 0, used = 0;
    if (headerSize == 12) {
        width = r.u16(offInfo + 4);
        height = r.u16(offInfo + 6);
        bits = r.u16(offInfo + 10);
    } else {
        width = int32_t(r.u32(offInfo + 4));
        height = int32_t(r.u32(offInfo + 8));
        bits = r.u16(offInfo + 14);
        compression = r.u32(offInfo + 16);
        imageSize = r.u32(offInfo + 20);
        used = r.u32(offInfo + 32);
    }
    if (width <= 0 || height == 0) return ImageFault::BadRecord;
    const uint64_t rows = magnitude(int32_t(height));
    if (uint64_t(width) * rows > kMaxPicturePixels) return ImageFault::TooManyPixels;
    const bool embedded = compression == 4 || compression == 5;
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (!plain && !embedded && compression != 1 && compression != 2) return ImageFault::BadRecord;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || (embedded && bits == 0)))
        return ImageFault::BadRecord;
    uint64_t table = headerSize;
    if (headerSize == 40 && (compression == 3 || compression == 6)) table += compression == 3 ? 12 : 16;
    if (bits <= 8 && bits > 0) {
        const uint64_t entries = used ? used : uint64_t(1) << bits;
        table += entries * (usage == 1 ? 2 : headerSize == 12 ? 3 : 4);  // 1: palette indexes
    }
    if (table > infoBytes) return ImageFault::BadRecord;
    if (plain) {
        const uint64_t scans = rows < rowLimit ? rows : rowLimit;
        if (dibStride(uint64_t(width), bits) * scans > bitsBytes) return ImageFault::BadRecord;
    } else if (imageSize == 0 || imageSize > bitsBytes) {
        return ImageFault::BadRecord;  // compressed bits say their length, and it must be there
    }
    return ImageFault::None;
}

// Region data: its header and its rectangles inside the `bytes` at `offset`.
bool regionInside(const Record& r, uint32_t offset, uint32_t bytes) {
    if (!r.inside(offset, bytes)) return false;
    if (bytes == 0) return true;
    if (bytes < 32) return false;
    return 32 + uint64_t(r.u32(offset + 8)) * 16 <= bytes;
}

// Text of `chars` characters at offString, and its spacing array at offDx when there is one.
bool textInside(const Record& r, uint32_t at, uint32_t charBytes) {
    const uint32_t chars = r.u32(at + 8), offString = r.u32(at + 12), options = r.u32(at + 16);
    const uint32_t offDx = r.u32(at + 36);
    if (chars == 0) return true;
    if (!r.inside(offString, uint64_t(chars) * charBytes)) return false;
    return offDx == 0 || r.inside(offDx, uint64_t(chars) * (options & 0x2000 ? 8 : 4));  // 0x2000: x and y
}

// Points after a count: `count` points of `pointBytes` from `at`, and `extra` bytes per point.
bool pointsInside(const Record& r, uint32_t at, uint64_t count, uint32_t pointBytes, uint32_t extra = 0) {
    return r.inside(at, count * (pointBytes + extra));
}

// Polygon counts at 32 and their points after them; the counts may not add up to more points than
// the record carries.
bool polyPolyInside(const Record& r, uint32_t pointBytes) {
    const uint64_t polygons = r.u32(24), points = r.u32(28);
    if (!r.inside(32, polygons * 4 + points * pointBytes)) return false;
    uint64_t sum = 0;
    for (uint64_t i = 0; i < polygons; ++i) sum += r.u32(uint32_t(32 + i * 4));
    return sum <= points;
}

// An object index of a record that makes an object: a slot of the handle table other than 0,
// which stands for the metafile itself.
bool madeIndexFits(uint32_t index, uint32_t handles) { return index >= 1 && index < handles; }
// An object index of a record that uses one: a stock object (top bit) or a slot of the table.
bool usedIndexFits(uint32_t index, uint32_t handles) { return (index & 0x80000000u) || (index >= 1 && index < handles); }

// The records of EMF+ data inside a comment: each at least its 12-byte header, a multiple of four
// and inside the comment, with its data inside itself.
bool emfPlusInside(const Record& r, uint32_t at, uint32_t end) {
    while (at < end) {
        if (end - at < 12) return false;
        const uint32_t size = r.u32(at + 4), data = r.u32(at + 8);
        if (size < 12 || size % 4 != 0 || size > end - at || data > size - 12) return false;
        at += size;
    }
    return true;
}

// Record types the format defines: 1 to 122 but the three never assigned.
bool knownRecordType(uint32_t type) { return type >= 1 && type <= 122 && type != 69 && type != 107 && type != 117; }

ImageFault checkRecord(uint32_t type, const Record& r, uint32_t handles) {
    // Any other type is garbage: no writer makes it, and the players have been seen to fault on it.
    if (!knownRecordType(type)) return ImageFault::BadRecord;
    if (r.size < fixedRecordSize(type)) return ImageFault::BadRecord;
    const ImageFault bad = ImageFault::BadRecord;
    switch (type) {
    case 1: return bad;  // a second header
    case 2: case 3: case 4: case 5: case 6: return pointsInside(r, 28, r.u32(24), 8) ? ImageFault::None : bad;
    case 85: case 86: case 87: case 88: case 89: return pointsInside(r, 28, r.u32(24), 4) ? ImageFault::None : bad;
    case 7: case 8: return polyPolyInside(r, 8) ? ImageFault::None : bad;
    case 90: case 91: return polyPolyInside(r, 4) ? ImageFault::None : bad;
    case 56: return pointsInside(r, 28, r.u32(24), 8, 1) ? ImageFault::None : bad;
    case 92: return pointsInside(r, 28, r.u32(24), 4, 1) ? ImageFault::None : bad;
    case 14: {
        const uint32_t entries = r.u32(8), at = r.u32(12);
        return entries == 0 || r.inside(at, uint64_t(entries) * 4) ? ImageFault::None : bad;
    }
    case 38: case 39: case 82: case 99: case 122:
        if (!madeIndexFits(r.u32(8), handles)) return bad;
        if (type == 122 && !r.inside(608, r.u32(604))) return bad;
        return ImageFault::None;
    case 49:
        if (!madeIndexFits(r.u32(8), handles)) return bad;
        return r.inside(16, uint64_t(r.u16(14)) * 4) ? ImageFault::None : bad;
    case 37: case 40: case 48: case 51: case 100: case 101:
        return usedIndexFits(r.u32(8), handles) ? ImageFault::None : bad;
    case 50:
        if (!usedIndexFits(r.u32(8), handles)) return bad;
        return r.inside(20, uint64_t(r.u32(16)) * 4) ? ImageFault::None : bad;
    case 70: {
        const uint32_t bytes = r.u32(8);
        if (!r.inside(12, bytes)) return bad;
        if (bytes >= 4 && r.u32(12) == 0x2B464D45u && !emfPlusInside(r, 16, 12 + bytes)) return bad;  // "EMF+"
        return ImageFault::None;
    }
    case 71: return usedIndexFits(r.u32(28), handles) && regionInside(r, 32, r.u32(24)) ? ImageFault::None : bad;
    case 72: return usedIndexFits(r.u32(28), handles) && regionInside(r, 40, r.u32(24)) ? ImageFault::None : bad;
    case 73: case 74: return regionInside(r, 28, r.u32(24)) ? ImageFault::None : bad;
    case 75: return regionInside(r, 16, r.u32(8)) ? ImageFault::None : bad;
    case 76: case 77: case 114: case 116:
        return checkRecordDib(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), r.u32(80));
    case 78: {
        const ImageFault source = checkRecordDib(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), r.u32(80));
        if (source != ImageFault::None) return source;
        return checkRecordDib(r, r.u32(112), r.u32(116), r.u32(120), r.u32(124), r.u32(108));
    }
    case 79: {
        const ImageFault source = checkRecordDib(r, r.u32(96), r.u32(100), r.u32(104), r.u32(108), r.u32(92));
        if (source != ImageFault::None) return source;
        return checkRecordDib(r, r.u32(124), r.u32(128), r.u32(132), r.u32(136), r.u32(120));
    }
    case 80: return checkRecordDib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.u32(64), r.u32(72));
    case 81: return checkRecordDib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.u32(64));
    case 93: case 94:
        if (!madeIndexFits(r.u32(8), handles)) return bad;
        return checkRecordDib(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28), r.u32(12));
    case 95: {
        if (!madeIndexFits(r.u32(8), handles)) return bad;
        if (!r.inside(52, uint64_t(r.u32(48)) * 4)) return bad;
        const uint32_t usage = r.u32(36) == 6 ? r.u32(40) : 0;  // 6: a DIB pattern; the colour says how
        return checkRecordDib(r, r.u32(12), r.u32(16), r.u32(20), r.u32(24), usage);
    }
    case 83: return textInside(r, 36, 1) ? ImageFault::None : bad;
    case 84: return textInside(r, 36, 2) ? ImageFault::None : bad;
    case 96: case 97: {
        const uint32_t texts = r.u32(36);
        if (!r.inside(40, uint64_t(texts) * 40)) return bad;
        for (uint32_t i = 0; i < texts; ++i)
            if (!textInside(r, 40 + i * 40, type == 97 ? 2 : 1)) return bad;
        return ImageFault::None;
    }
    case 108: {
        const uint32_t chars = r.u32(16), options = r.u32(20);
        const uint64_t start = 36 + (options & 0x100 ? 0 : 16);  // 0x100: no clipping rectangle
        return r.inside(start, uint64_t(chars) * (options & 0x200 ? 1 : 2)) ? ImageFault::None : bad;  // 0x200: 8-bit
    }
    case 118: {
        const uint32_t vertices = r.u32(24), shapes = r.u32(28), mode = r.u32(32);
        if (mode > 2) return bad;
        const uint32_t indexes = mode == 2 ? 3 : 2;  // triangles or rectangles
        const uint64_t at = 36 + uint64_t(vertices) * 16;
        if (!r.inside(36, uint64_t(vertices) * 16) || !r.inside(at, uint64_t(shapes) * indexes * 4)) return bad;
        for (uint64_t i = 0; i < uint64_t(shapes) * indexes; ++i)
            if (r.u32(uint32_t(at + i * 4)) >= vertices) return bad;
        return ImageFault::None;
    }
    case 102: return r.inside(12, r.u32(8)) ? ImageFault::None : bad;
    case 103: return r.inside(28, r.u32(24)) ? ImageFault::None : bad;
    case 105: case 106: return r.inside(16, r.u32(12)) ? ImageFault::None : bad;
    case 110: return r.inside(20, uint64_t(r.u32(12)) + r.u32(16)) ? ImageFault::None : bad;
    case 112: case 113: return r.inside(20, uint64_t(r.u32(12)) + r.u32(16)) ? ImageFault::None : bad;
    case 121: return r.inside(24, uint64_t(r.u32(16)) + r.u32(20)) ? ImageFault::None : bad;
    case 119: return r.inside(12, uint64_t(r.u32(8)) * 8) ? ImageFault::None : bad;
    default: return ImageFault::None;
    }
}

// --- Metafile playback cost ------------------------------------------------------------------

// What the player will hold while it plays: the scale from logical units to the pixels of the
// largest drawn picture (the world transform, the mapping mode's extents, the frame's scale), the
// saved states, the EMF+ object table, and the cost so far.
struct PlaybackState {
    struct Transform {
        double world = 1;     // largest factor the world transform stretches by
        uint32_t mapMode = 1; // MM_TEXT
        double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
    };
    Transform now;
    std::vector<Transform> saved;
    double frameScale = 1;   // reference-device pixels to pixels of the largest drawn picture
    uint64_t cost = 0;
    // EMF+ object slots (ids 0 to 63): the type each holds, 0 for none.
    std::array<uint8_t, 64> plusObjects{};

    double mapScale() const {
        // Only the scalable modes stretch; the fixed ones make a logical unit smaller than a pixel.
        if (now.mapMode != 7 && now.mapMode != 8) return 1;
        const double x = std::fabs(now.viewportX) / std::fmax(1, std::fabs(now.windowX));
        const double y = std::fabs(now.viewportY) / std::fmax(1, std::fabs(now.windowY));
        return std::fmax(1, std::fmax(x, y));
    }
    double scale() const { return frameScale * now.world * mapScale(); }
    void add(uint64_t units) { cost = units > UINT64_MAX - cost ? UINT64_MAX : cost + units; }
};

constexpr uint64_t kDrawingRecordCost = 64;

float floatAt(const Record& r, uint32_t at) {
    const uint32_t bits = r.u32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The most a transform stretches any direction by (an upper bound: the larger sum of a column's
// magnitudes); a transform that is not finite counts as unbounded.
double stretchOf(const Record& r, uint32_t at) {
    const double m11 = floatAt(r, at), m12 = floatAt(r, at + 4), m21 = floatAt(r, at + 8), m22 = floatAt(r, at + 12);
    if (!std::isfinite(m11) || !std::isfinite(m12) || !std::isfinite(m21) || !std::isfinite(m22)) return HUGE_VAL;
    return std::fmax(std::fabs(m11) + std::fabs(m21), std::fabs(m12) + std::fabs(m22));
}

// An arc, pie, chord, ellipse or rounded rectangle in the box [left, right] x [top, bottom]: the
// player walks its outline in drawn pixels before it clips anything.
ImageFault countShape(PlaybackState& state, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const double w = std::fabs(double(right - left)), h = std::fabs(double(bottom - top));
    const double s = state.scale();
    const double extent = std::fmax(w, h) * s;
    if (!(extent <= double(kMetafileShapeExtent))) return ImageFault::TooCostly;
    // About one point of outline per 16 pixels of it.
    state.add(kDrawingRecordCost + uint64_t(2 * (w + h) * s / 16));
    return ImageFault::None;
}

// The rectangles of region data already known to lie inside the record (none without data).
uint64_t regionRects(const Record& r, uint32_t offset, uint32_t bytes) { return bytes ? r.u32(offset + 8) : 0; }

uint64_t dibPixels(const Record& r, uint32_t offInfo, uint32_t infoBytes) {
    if (infoBytes < 12) return 0;
    if (r.u32(offInfo) == 12) return uint64_t(r.u16(offInfo + 4)) * r.u16(offInfo + 6);
    return magnitude(int32_t(r.u32(offInfo + 4))) * magnitude(int32_t(r.u32(offInfo + 8)));
}

// EMF+ object types we let the player make: brushes, pens, paths, fonts and string formats.
// Regions have crashed it (a null read on a bare region object), and an image, its attributes or a
// custom line cap each carry a structure of their own (a whole bitmap or metafile of any kind for
// an image) that none of our checks sees.
bool acceptedPlusObject(uint32_t type) { return type == 1 || type == 2 || type == 3 || type == 6 || type == 7; }

// The EMF+ records of one comment [at, end), already known to be framed: only record types the
// format defines, only objects of the accepted types, and every object a drawing record names
// made before and of the kind it needs. Their cost joins the metafile's.
ImageFault checkPlusRecords(const Record& r, uint32_t at, uint32_t end, PlaybackState& state) {
    const ImageFault bad = ImageFault::Refused;
    while (at < end) {
        const uint32_t type = r.u16(at), flags = r.u16(at + 2), size = r.u32(at + 4), data = r.u32(at + 8);
        const uint32_t body = at + 12;
        at += size;
        if (type < 0x4001 || type > 0x403A) return bad;
        // Terminal-services records and serialized effects: nothing writes them into a picture.
        if (type == 0x4038 || type == 0x4039 || type == 0x403A) return bad;
        const uint32_t id = flags & 0xFF;
        auto holds = [&](uint32_t slot, uint8_t kind) { return slot < 64 && state.plusObjects[slot] == kind; };
        // The brush of a fill: a colour when flag S (0x8000) is set, else an object named in the data.
        auto brushOk = [&](uint32_t offset) {
            if (flags & 0x8000) return true;
            return data >= offset + 4 && holds(r.u32(body + offset), 1);
        };
        bool ok = true;
        switch (type) {
        case 0x4008: {  // an object
            const uint32_t kind = (flags >> 8) & 0x7F;
            if (id >= 64 || !acceptedPlusObject(kind)) return bad;
            state.plusObjects[id] = uint8_t(kind);
            break;
        }
        case 0x400B: case 0x400D: case 0x400F: case 0x4011: case 0x4012: case 0x4017: case 0x4018: case 0x4019:
            ok = holds(id, 2);  // drawn with a pen
            break;
        case 0x400A: case 0x400C: case 0x400E: case 0x4010: case 0x4016:
            ok = brushOk(0);
            break;
        case 0x4014: ok = holds(id, 3) && brushOk(0); break;                         // fill a path
        case 0x4015: ok = holds(id, 3) && data >= 4 && holds(r.u32(body), 2); break; // draw a path
        case 0x4033: ok = holds(id, 3); break;                                       // clip to a path
        case 0x4013: case 0x4034: case 0x401A: case 0x401B: ok = false; break;        // regions, images
        case 0x401C:  // a string: its font, brush and format
            ok = holds(id, 6) && brushOk(0) && data >= 8 && (r.u32(body + 4) == 0xFFFFFFFFu || holds(r.u32(body + 4), 7));
            break;
        case 0x4036: ok = holds(id, 6) && brushOk(0); break;
        default: break;
        }
        if (!ok) return bad;
        if (type >= 0x4009 && type <= 0x401C) state.add(kDrawingRecordCost + data / 8);
        else if (type == 0x4036 || type == 0x4037) state.add(kDrawingRecordCost + data / 8);
        else state.add(1);
    }
    return ImageFault::None;
}

// What one record (already checked) costs and does to the transform. Fails a record whose shape
// or whose total goes past the limits.
ImageFault countRecord(uint32_t type, const Record& r, PlaybackState& state) {
    state.add(1);
    switch (type) {
    case 9: state.now.windowX = int32_t(r.u32(8)); state.now.windowY = int32_t(r.u32(12)); break;
    case 11: state.now.viewportX = int32_t(r.u32(8)); state.now.viewportY = int32_t(r.u32(12)); break;
    case 17: state.now.mapMode = r.u32(8); break;
    case 31: case 32: {
        const double x = double(int32_t(r.u32(8))) / std::fmax(1, std::fabs(double(int32_t(r.u32(12)))));
        const double y = double(int32_t(r.u32(16))) / std::fmax(1, std::fabs(double(int32_t(r.u32(20)))));
        if (type == 31) {
            state.now.viewportX *= x;
            state.now.viewportY *= y;
        } else {
            state.now.windowX *= x;
            state.now.windowY *= y;
        }
        break;
    }
    case 33:
        if (state.saved.size() < 4096) state.saved.push_back(state.now);
        break;
    case 34: {
        // RestoreDC(-n) goes back n saves; another value is taken as the latest.
        const int32_t n = int32_t(r.u32(8));
        const size_t back = n < 0 ? size_t(-int64_t(n)) : 1;
        if (back <= state.saved.size()) {
            state.now = state.saved[state.saved.size() - back];
            state.saved.resize(state.saved.size() - back);
        }
        break;
    }
    case 35: state.now.world = stretchOf(r, 8); break;
    case 36:
        switch (r.u32(32)) {
        case 1: state.now.world = 1; break;
        case 2: case 3: state.now.world *= stretchOf(r, 8); break;
        case 4: state.now.world = stretchOf(r, 8); break;
        default: break;
        }
        break;
    case 41: {  // angle arc: a centre and a radius
        const int64_t x = int32_t(r.u32(8)), y = int32_t(r.u32(12)), radius = r.u32(16);
        return countShape(state, x - radius, y - radius, x + radius, y + radius);
    }
    case 42: case 44: case 45: case 46: case 47: case 55:
        return countShape(state, int32_t(r.u32(8)), int32_t(r.u32(12)), int32_t(r.u32(16)), int32_t(r.u32(20)));
    case 2: case 3: case 4: case 5: case 6: case 56: case 85: case 86: case 87: case 88: case 89: case 92:
        state.add(kDrawingRecordCost + r.u32(24));
        break;
    case 7: case 8: case 90: case 91:
        state.add(kDrawingRecordCost + r.u32(24) + r.u32(28));
        break;
    case 71: state.add(kDrawingRecordCost + regionRects(r, 32, r.u32(24))); break;
    case 72: state.add(kDrawingRecordCost + regionRects(r, 40, r.u32(24))); break;
    case 73: case 74: state.add(kDrawingRecordCost + regionRects(r, 28, r.u32(24))); break;
    case 75: state.add(regionRects(r, 16, r.u32(8))); break;
    case 76: case 77: case 114: case 116:
        state.add(kDrawingRecordCost + dibPixels(r, r.u32(84), r.u32(88)) / 4);
        break;
    case 78:
        state.add(kDrawingRecordCost + dibPixels(r, r.u32(84), r.u32(88)) / 4 + dibPixels(r, r.u32(112), r.u32(116)) / 4);
        break;
    case 79:
        state.add(kDrawingRecordCost + dibPixels(r, r.u32(96), r.u32(100)) / 4 + dibPixels(r, r.u32(124), r.u32(128)) / 4);
        break;
    case 80: case 81: state.add(kDrawingRecordCost + dibPixels(r, r.u32(48), r.u32(52)) / 4); break;
    case 93: case 94: state.add(dibPixels(r, r.u32(16), r.u32(20)) / 4); break;
    case 95: state.add(dibPixels(r, r.u32(12), r.u32(16)) / 4); break;
    case 43: case 53: case 54: case 62: case 63: case 64: state.add(kDrawingRecordCost); break;
    case 83: case 84: state.add(kDrawingRecordCost + r.u32(36 + 8)); break;
    case 96: case 97: {
        const uint32_t texts = r.u32(36);
        state.add(kDrawingRecordCost);
        for (uint32_t i = 0; i < texts; ++i) state.add(kDrawingRecordCost + r.u32(40 + i * 40 + 8));
        break;
    }
    case 108: state.add(kDrawingRecordCost + r.u32(16)); break;
    case 118: state.add(kDrawingRecordCost + r.u32(24) + uint64_t(r.u32(28)) * kDrawingRecordCost); break;
    case 70: {
        const uint32_t bytes = r.u32(8);
        if (bytes >= 4 && r.u32(12) == 0x2B464D45u) {  // "EMF+"
            const ImageFault plus = checkPlusRecords(r, 16, 12 + bytes, state);
            if (plus != ImageFault::None) return plus;
        }
        break;
    }
    default: break;
    }
    return state.cost > kMetafileCostLimit ? ImageFault::TooCostly : ImageFault::None;
}

// Reference-device pixels to pixels of the largest drawn picture: the player stretches the
// picture's frame (hundredths of a millimetre) over what is drawn.
double frameScaleOf(const Bytes& b) {
    const double frameW = std::fabs(double(int32_t(b.le32(32))) - int32_t(b.le32(24)));
    const double frameH = std::fabs(double(int32_t(b.le32(36))) - int32_t(b.le32(28)));
    const double deviceX = int32_t(b.le32(72)), millimetresX = int32_t(b.le32(80));
    const double deviceY = int32_t(b.le32(76)), millimetresY = int32_t(b.le32(84));
    // Pixels per hundredth of a millimetre of the reference device; 96 dpi when it says nothing usable.
    const double perX = deviceX > 0 && millimetresX > 0 ? deviceX / (millimetresX * 100) : 96.0 / 2540;
    const double perY = deviceY > 0 && millimetresY > 0 ? deviceY / (millimetresY * 100) : 96.0 / 2540;
    const double longest = std::fmax(frameW * perX, frameH * perY);
    return double(kMetafileDrawnExtent) / std::fmax(1, longest);
}

// The header, then every record from it to the end-of-file record: each at least 8 bytes, a
// multiple of four and inside the file's stated length, which lies inside the file; each record's
// counts, offsets and object indexes inside the record and the handle table; no record of a type
// the format does not define.
ImageCheck checkEmf(const Bytes& b) {
    ImageCheck c;
    c.kind = ImageKind::Emf;
    if (!b.has(0, 88)) return fail(c, ImageFault::Truncated);
    const uint32_t headerSize = b.le32(4);
    if (headerSize < 88 || headerSize % 4 != 0) return fail(c, ImageFault::BadHeader);
    if (b.le32(40) != 0x464D4520u) return fail(c, ImageFault::BadHeader);  // " EMF"
    const uint32_t total = b.le32(48);
    if (total < headerSize || total % 4 != 0) return fail(c, ImageFault::BadHeader);
    if (total > b.n) return fail(c, ImageFault::Truncated);
    c.extent = total;
    const uint32_t handles = b.le16(56);
    if (handles == 0) return fail(c, ImageFault::BadHeader);
    const Record header{b.p, headerSize};
    const uint32_t descriptionChars = b.le32(60), offDescription = b.le32(64);
    if (descriptionChars && !header.inside(offDescription, uint64_t(descriptionChars) * 2))
        return fail(c, ImageFault::BadHeader);
    if (headerSize >= 100 && b.le32(88) && !header.inside(b.le32(92), b.le32(88))) return fail(c, ImageFault::BadHeader);

    PlaybackState state;
    state.frameScale = frameScaleOf(b);
    uint64_t at = headerSize;
    uint32_t records = 1;
    for (;;) {
        if (total - at < 8) {
            c.records = records;
            return fail(c, ImageFault::NoEnd);
        }
        const uint32_t type = b.le32(at), size = b.le32(at + 4);
        if (size < 8 || size % 4 != 0 || size > total - at) {
            c.records = records;
            return fail(c, ImageFault::BadRecord);
        }
        if (++records > kMaxMetafileRecords) {
            c.records = records - 1;
            return fail(c, ImageFault::TooManyRecords);
        }
        const Record record{b.p + at, size};
        ImageFault fault = checkRecord(type, record, handles);
        if (fault == ImageFault::None) fault = countRecord(type, record, state);
        c.records = records;
        c.cost = state.cost;
        if (fault != ImageFault::None) return fail(c, fault);
        at += size;
        if (type == 14) break;
    }
    return c;
}

// --- AVIF and HEIC: the box container, read by the decoders' own reader -----------------------

ImageCheck checkHeif(const Bytes& b, bool avif) {
    ImageCheck c;
    c.kind = avif ? ImageKind::Avif : ImageKind::Heic;
    HeifFile file;
    HeifFault fault = readHeifFile(b.p, size_t(b.n), file);
    c.extent = file.extent;
    HeifPicture picture;
    if (fault == HeifFault::None) fault = describeHeifPicture(file, picture);
    if (fault == HeifFault::None && !claim(c, picture.width, picture.height)) return c;
    switch (fault) {
    case HeifFault::None: return c;
    case HeifFault::NotHeif: return fail(c, ImageFault::BadHeader);
    case HeifFault::Truncated: return fail(c, ImageFault::Truncated);
    case HeifFault::TooMany: return fail(c, ImageFault::TooManyRecords);
    case HeifFault::TooManyPixels: return fail(c, ImageFault::TooManyPixels);
    case HeifFault::Unsupported: return fail(c, ImageFault::Refused);
    default: return fail(c, ImageFault::BadStructure);
    }
}

}  // namespace

ImageCheck checkImageHead(const uint8_t* head, size_t headSize, uint64_t fileSize) {
    const Bytes start{head, head ? uint64_t(headSize) : 0};
    const uint64_t needed = fileSize < kFileHeadBytes ? fileSize : kFileHeadBytes;
    if (!start.same(0, "BM", 2) || start.n < needed) return fail(ImageCheck{}, ImageFault::BadHeader);
    // checkBmp reads nothing past the DIB header and its masks, all inside the head.
    return checkBmp(Bytes{head, fileSize});
}

ImageCheck checkImage(const uint8_t* data, size_t size) {
    const Bytes b{data, data ? uint64_t(size) : 0};
    if (isPng(b)) return checkPng(b);
    if (b.same(0, "GIF87a", 6) || b.same(0, "GIF89a", 6)) return checkGif(b);
    if (b.same(0, "BM", 2)) return checkBmp(b);
    if (b.has(0, 2) && b.p[0] == 0xFF && b.p[1] == 0xD8) return checkJpeg(b);
    if (b.same(0, "II*\0", 4) || b.same(0, "MM\0*", 4)) {
        if (!b.has(0, 8)) return fail(ImageCheck{ImageKind::Tiff}, ImageFault::Truncated);
        return checkTiff(b);
    }
    if (b.same(0, "\0\0\1\0", 4)) {
        if (!b.has(0, 6)) return fail(ImageCheck{ImageKind::Ico}, ImageFault::Truncated);
        return checkIco(b);
    }
    if (b.same(0, "\1\0\0\0", 4)) return checkEmf(b);
    if (b.same(0, "RIFF", 4) && b.same(8, "WEBP", 4)) return checkWebp(b);
    if ((b.has(0, 2) && b.p[0] == 0xFF && b.p[1] == 0x0A) || b.same(0, reinterpret_cast<const char*>(kJxlContainerSignature), 12))
        return checkJxl(b);
    bool avif = false;
    if (isHeifFile(b.p, size_t(b.n), avif)) return checkHeif(b, avif);
    return ImageCheck{};
}

bool claimedImageSize(const uint8_t* head, size_t size, uint32_t& width, uint32_t& height) {
    const ImageCheck c = checkImage(head, size);
    if (!c.sized) return false;
    width = c.width;
    height = c.height;
    return true;
}

const char* imageFaultName(ImageFault fault) {
    switch (fault) {
    case ImageFault::None: return "none";
    case ImageFault::TooManyPixels: return "too many pixels";
    case ImageFault::Truncated: return "truncated";
    case ImageFault::BadHeader: return "bad header";
    case ImageFault::BadStructure: return "bad structure";
    case ImageFault::BadRecord: return "bad record";
    case ImageFault::NoEnd: return "no end";
    case ImageFault::TooManyRecords: return "too many records";
    case ImageFault::BadChecksum: return "bad checksum";
    case ImageFault::TooCostly: return "too costly";
    case ImageFault::Refused: return "refused";
    }
    return "?";
}

const char* imageKindName(ImageKind kind) {
    switch (kind) {
    case ImageKind::Unknown: return "unknown";
    case ImageKind::Bmp: return "BMP";
    case ImageKind::Png: return "PNG";
    case ImageKind::Jpeg: return "JPEG";
    case ImageKind::Gif: return "GIF";
    case ImageKind::Tiff: return "TIFF";
    case ImageKind::Ico: return "ICO";
    case ImageKind::Emf: return "EMF";
    case ImageKind::Webp: return "WebP";
    case ImageKind::Jxl: return "JPEG XL";
    case ImageKind::Avif: return "AVIF";
    case ImageKind::Heic: return "HEIC";
    }
    return "?";
}
