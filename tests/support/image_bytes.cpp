/*
 * Writes small image files byte by byte, without an encoder: BMP, PNG, GIF, TIFF, ICO, JPEG
 * markers, EMF and WebP, some of them malformed on purpose. The builders append to a growing Bytes
 * through the put helpers, which differ in byte order, and wrap bodies with a helper for the
 * format's chunks or records. Sizes and offsets are worked out beforehand or patched in
 * afterwards. Colours come in as 0xRRGGBB, except that the WebP ones carry alpha in the top byte.
 */
#include "support/image_bytes.h"

namespace bytes {

void put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put16be(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void put32be(Bytes& out, uint32_t v) {
    put16be(out, v >> 16);
    put16be(out, v & 0xFFFF);
}
void set16(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void set32(Bytes& out, size_t at, uint32_t v) {
    set16(out, at, v & 0xFFFF);
    set16(out, at + 2, v >> 16);
}
uint32_t get32(const Bytes& in, size_t at) {
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

// CRC-32 as PNG wants it, bit by bit from the low end, inverted before and after. The ASCII text
// 123456789 gives 0xCBF43926.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

namespace {

uint8_t red(uint32_t rgb) { return uint8_t(rgb >> 16); }
uint8_t green(uint32_t rgb) { return uint8_t(rgb >> 8); }
uint8_t blue(uint32_t rgb) { return uint8_t(rgb); }

// Bottom-up rows of 24-bit pixels, each padded to four bytes.
Bytes dibRows24(uint32_t w, uint32_t h, uint32_t rgb) {
    // Rounds the row up to a multiple of four: 3 pixels take 9 bytes and a stride of 12.
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    Bytes rows(stride * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &rows[y * stride + x * 3];
            p[0] = blue(rgb);
            p[1] = green(rgb);
            p[2] = red(rgb);
        }
    return rows;
}

// A 40-byte BITMAPINFOHEADER; 3780 pixels per metre is about 96 dpi. `h` goes in as given, which
// lets icoFile pass twice its height.
void infoHeader(Bytes& out, int32_t w, int32_t h, uint32_t bits, uint32_t imageBytes) {
    put32(out, 40);
    put32(out, uint32_t(w));
    put32(out, uint32_t(h));
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);  // BI_RGB
    put32(out, imageBytes);
    put32(out, 3780);
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
}

}  // namespace

// Wraps the bytes as a zlib stream of stored, uncompressed blocks of at most 65535 bytes: 70000
// bytes become a block of 65535 and a final one of 4465. The loop runs once even for empty input,
// because a stream needs a final block.
Bytes zlibStored(const Bytes& raw) {
    Bytes zlib = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        zlib.push_back(at + n == raw.size() ? 1 : 0);  // stored block, final or not
        put16(zlib, uint32_t(n));
        put16(zlib, uint32_t(~n & 0xFFFF));
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the raw bytes, written big-endian, unlike the block lengths.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32be(zlib, b << 16 | a);
    return zlib;
}

void pngChunk(Bytes& out, const char* type, const Bytes& body) {
    put32be(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32be(out, crc32(&out[start], out.size() - start));
}

Bytes bmpFile(uint32_t w, uint32_t h, uint32_t rgb) {
    const Bytes rows = dibRows24(w, h, rgb);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also where the pixels
    // start.
    put32(out, uint32_t(54 + rows.size()));
    put32(out, 0);
    put32(out, 54);
    infoHeader(out, int32_t(w), int32_t(h), 24, uint32_t(rows.size()));
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

Bytes pngFile(uint32_t w, uint32_t h, uint32_t rgb) {
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < w; ++x) {
            raw.push_back(red(rgb));
            raw.push_back(green(rgb));
            raw.push_back(blue(rgb));
        }
    }
    const Bytes zlib = zlibStored(raw);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32be(header, w);
    put32be(header, h);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", zlib);
    pngChunk(out, "IEND", {});
    return out;
}

Bytes gifFile(uint32_t w, uint32_t h, uint32_t rgb) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, w);
    put16(out, h);
    out.insert(out.end(), {0x80, 0, 0});                        // a two-colour table
    out.insert(out.end(), {red(rgb), green(rgb), blue(rgb), 0, 0, 0});
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, w);
    put16(out, h);
    out.push_back(0);
    out.push_back(2);  // minimum code size
    // A clear code before every pixel keeps the code table empty and the codes 3 bits wide.
    Bytes data;
    uint32_t acc = 0, held = 0;
    // Codes are packed from the low end. One pixel gives 4 (clear), 0 (the colour) and 5 (end): 4
    // + (5 << 6) = 0x144, so the bytes are 0x44 and 0x01.
    auto code = [&](uint32_t c) {
        acc |= c << held;
        held += 3;
        while (held >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            held -= 8;
        }
    };
    for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
        code(4);
        code(0);
    }
    code(5);
    if (held) data.push_back(uint8_t(acc));
    // GIF data goes in blocks of at most 255 bytes, each after its length; a length of 0 ends
    // them.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = data.size() - at < 255 ? data.size() - at : 255;
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

Bytes tiffFile(uint32_t w, uint32_t h, uint32_t rgb, bool bigEndian) {
    return tiffPixels(w, h, std::vector<uint32_t>(size_t(w) * h, rgb), 0, bigEndian);
}

// Lays the file out as header, one strip of RGB pixels, bits per sample, then the directory.
// Pixels missing from `rgb` come out black, surplus ones are ignored, and orientation 0 leaves the
// tag out.
Bytes tiffPixels(uint32_t w, uint32_t h, const std::vector<uint32_t>& rgb, uint16_t orientation, bool bigEndian) {
    auto p16 = [&](Bytes& o, uint32_t v) { bigEndian ? put16be(o, v) : put16(o, v); };
    auto p32 = [&](Bytes& o, uint32_t v) { bigEndian ? put32be(o, v) : put32(o, v); };
    const uint32_t stripBytes = w * h * 3;
    // The strip is padded to an even length so that what follows is word-aligned. One pixel takes
    // 3 bytes and 1 of padding, which puts the bits at 12 and the directory at 20.
    const uint32_t bitsAt = 8 + stripBytes + (stripBytes & 1);
    const uint32_t ifdAt = bitsAt + 8;
    Bytes out;
    if (bigEndian) out.insert(out.end(), {'M', 'M', 0, 42});
    else out.insert(out.end(), {'I', 'I', 42, 0});
    p32(out, ifdAt);
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t c = i < rgb.size() ? rgb[i] : 0;
        out.insert(out.end(), {red(c), green(c), blue(c)});
    }
    if (stripBytes & 1) out.push_back(0);
    // Three shorts need 6 bytes, too many for an entry's 4-byte value field, so the entry holds
    // their offset; the fourth short only fills up to 8 bytes.
    for (int i = 0; i < 3; ++i) p16(out, 8);
    p16(out, 0);
    struct Entry { uint32_t tag, type, count, value; };
    std::vector<Entry> entries = {{256, 4, 1, w},      {257, 4, 1, h},          {258, 3, 3, bitsAt}, {259, 3, 1, 1},
                                  {262, 3, 1, 2},      {273, 4, 1, 8},          {277, 3, 1, 3},      {278, 4, 1, h},
                                  {279, 4, 1, stripBytes}, {284, 3, 1, 1}};
    // Position 6 falls between tags 273 and 277.
    if (orientation) entries.insert(entries.begin() + 6, Entry{274, 3, 1, orientation});  // tags stay in order
    p16(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        p16(out, e.tag);
        p16(out, e.type);
        p32(out, e.count);
        if (e.type == 3 && e.count == 1) {
            p16(out, e.value);  // a short sits in the first half of the field
            p16(out, 0);
        } else {
            p32(out, e.value);
        }
    }
    p32(out, 0);
    return out;
}

// Builds a TIFF structure whose offsets count from its own first byte. With an orientation there
// are four entries: the directory takes 2 + 48 + 4 = 54 bytes, so the text is at 62, the
// resolution at 70 and the Exif directory at 78. Orientation 0 leaves that tag out and moves them
// to 50, 58 and 66.
Bytes exifBlock(uint16_t orientation, bool bigEndian) {
    auto p16 = [&](Bytes& o, uint32_t v) { bigEndian ? put16be(o, v) : put16(o, v); };
    auto p32 = [&](Bytes& o, uint32_t v) { bigEndian ? put32be(o, v) : put32(o, v); };
    struct Entry { uint32_t tag, type, count, value; };
    std::vector<Entry> entries = {{0x010F, 2, 8, 0}, {0x011A, 5, 1, 0}, {0x8769, 4, 1, 0}};
    if (orientation) entries.insert(entries.begin() + 1, Entry{0x0112, 3, 1, orientation});
    const uint32_t ifdBytes = 2 + 12 * uint32_t(entries.size()) + 4;
    const uint32_t makeAt = 8 + ifdBytes, resolutionAt = makeAt + 8, exifIfdAt = resolutionAt + 8;
    entries.front().value = makeAt;
    // Reached from the back, since the optional orientation entry shifts the index from the front.
    entries[entries.size() - 2].value = resolutionAt;
    entries.back().value = exifIfdAt;
    Bytes out;
    if (bigEndian) out.insert(out.end(), {'M', 'M', 0, 42});
    else out.insert(out.end(), {'I', 'I', 42, 0});
    p32(out, 8);
    p16(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        p16(out, e.tag);
        p16(out, e.type);
        p32(out, e.count);
        if (e.type == 3) {
            p16(out, e.value);
            p16(out, 0);
        } else {
            p32(out, e.value);
        }
    }
    p32(out, 0);  // no second IFD
    for (char c : {'V', 'i', 'm', 'o', 'r', 'a', '\0', '\0'}) out.push_back(uint8_t(c));
    p32(out, 72);  // 72 / 1 dpi
    p32(out, 1);
    p16(out, 0);  // the Exif IFD: no entries, no next
    p32(out, 0);
    return out;
}

Bytes exifSegment(const Bytes& block) {
    Bytes out;
    out.reserve(10 + block.size());
    for (int b : {0xFF, 0xE1, 0, 0, int('E'), int('x'), int('i'), int('f'), 0, 0}) out.push_back(uint8_t(b));
    for (uint8_t b : block) out.push_back(b);
    // Leaves out the two marker bytes, so a block may have at most 65527 bytes before 16 bits
    // overflow.
    const uint32_t length = uint32_t(out.size() - 2);  // big-endian, as every JPEG length
    out[2] = uint8_t(length >> 8);
    out[3] = uint8_t(length);
    return out;
}

// Needs at least the two bytes of the start marker. An APP0 of the usual length 16 puts the
// segment at 2 + 2 + 16 = 20; without an APP0, or with one that runs past the end, it goes in at
// 2.
Bytes withSegmentAfterApp0(const Bytes& jpeg, const Bytes& segment) {
    size_t at = 2;
    if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) at += 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    if (at > jpeg.size()) at = 2;
    Bytes out(jpeg.begin(), jpeg.begin() + ptrdiff_t(at));
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + ptrdiff_t(at), jpeg.end());
    return out;
}

namespace {

// An icon file of one 32-bit entry of `size` x `size` whose image (a DIB or a PNG) is `image`.
Bytes icoHolding(uint32_t size, const Bytes& image) {
    Bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(uint8_t(size >= 256 ? 0 : size));
    out.push_back(uint8_t(size >= 256 ? 0 : size));
    out.insert(out.end(), {0, 0});
    put16(out, 1);
    put16(out, 32);
    put32(out, uint32_t(image.size()));
    put32(out, 22);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace

Bytes icoFile(uint32_t size, uint32_t rgb) {
    // Mask rows have one bit a pixel, padded to four bytes: 16 pixels take 4 bytes, 48 take 8.
    const uint32_t xorBytes = size * size * 4, andStride = (size + 31) / 32 * 4, andBytes = andStride * size;
    Bytes image;
    // The header's height counts colour rows and mask rows together, hence twice the size.
    infoHeader(image, int32_t(size), int32_t(size * 2), 32, xorBytes + andBytes);
    for (uint32_t i = 0; i < size * size; ++i) image.insert(image.end(), {blue(rgb), green(rgb), red(rgb), 0xFF});
    image.insert(image.end(), andBytes, 0);
    return icoHolding(size, image);
}

Bytes icoWithPng(uint32_t size, uint32_t rgb) {
    return icoHolding(size, pngFile(size, size, rgb));
}

namespace {

// Writes APP1 segments until `appBytes` bytes of filler are out, none for 0. The length field
// counts itself, so 65533 is the most one can hold: 100000 become 65533 and 34467. The filler is
// x, y, z in turn and never contains 0xFF, so a search for markers finds none in it.
void appSegments(Bytes& out, size_t appBytes) {
    while (appBytes > 0) {
        const size_t n = appBytes < 65533 ? appBytes : 65533;
        out.insert(out.end(), {0xFF, 0xE1});
        put16be(out, uint32_t(n + 2));
        for (size_t i = 0; i < n; ++i) out.push_back(uint8_t('x' + i % 3));
        appBytes -= n;
    }
}

}  // namespace

// A baseline frame header with three components, one Huffman table with a single code, a scan
// header and three scan bytes. There is no quantisation table, so this suits code that reads
// markers, not a decoder.
Bytes jpegMarkers(uint32_t w, uint32_t h, size_t appBytes) {
    Bytes out = {0xFF, 0xD8};
    appSegments(out, appBytes);
    out.insert(out.end(), {0xFF, 0xC0, 0, 17, 8});
    put16be(out, h);
    put16be(out, w);
    out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    out.insert(out.end(), {0xFF, 0xC4, 0, 20, 0x00, 1});
    out.insert(out.end(), 15, 0);
    out.push_back(0);
    out.insert(out.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 63, 0});
    out.insert(out.end(), {0x12, 0x34, 0x56, 0xFF, 0xD9});
    return out;
}

Bytes withAppSegments(const Bytes& jpeg, size_t appBytes) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    appSegments(out, appBytes);
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Walks from marker to marker by their lengths and returns where the frame header's 0xFF is. C4,
// C8 and CC lie in the same range but aren't frame headers. 0 means none found, which is
// unambiguous since the walk begins at 2.
size_t frameHeaderAt(const Bytes& jpeg) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t code = jpeg[at + 1];
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) return at;
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return 0;
}

// Writes the 108-byte header record. Bounds are inclusive pixels, and the frame assumes 96 dpi: a
// width of 96 gives 2540, or 25.4 mm. The total size and record count aren't known yet; close()
// fills them in.
Emf::Emf(uint32_t w, uint32_t h, uint32_t handles) {
    put32(bytes_, EmrHeader);
    put32(bytes_, 108);
    for (uint32_t v : {0u, 0u, w - 1, h - 1}) put32(bytes_, v);                   // bounds, pixels
    for (uint32_t v : {0u, 0u, w * 2540 / 96, h * 2540 / 96}) put32(bytes_, v);  // frame, 0.01 mm
    put32(bytes_, 0x464D4520);  // " EMF"
    put32(bytes_, 0x10000);
    put32(bytes_, 0);  // bytes, filled at the end
    put32(bytes_, 0);  // records, filled at the end
    put16(bytes_, handles);
    put16(bytes_, 0);
    put32(bytes_, 0);  // no description
    put32(bytes_, 0);
    put32(bytes_, 0);  // no palette
    put32(bytes_, 960);  // device: 960 pixels in 254 mm, 96 dpi
    put32(bytes_, 960);
    put32(bytes_, 254);
    put32(bytes_, 254);
    put32(bytes_, 0);  // no pixel format
    put32(bytes_, 0);
    put32(bytes_, 0);  // not OpenGL
    put32(bytes_, 254000);
    put32(bytes_, 254000);
}

Emf& Emf::record(uint32_t type, std::initializer_list<uint32_t> body) {
    return record(type, std::vector<uint32_t>(body));
}

Emf& Emf::record(uint32_t type, const std::vector<uint32_t>& body) {
    put32(bytes_, type);
    put32(bytes_, uint32_t(8 + body.size() * 4));
    for (uint32_t v : body) put32(bytes_, v);
    ++records_;
    return *this;
}

// Appends the bytes as they are and counts them as one record, so the size they state can be
// false.
Emf& Emf::raw(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    ++records_;
    return *this;
}

// Paints the pixels from l, t to r, b inclusive. `index` is the slot in the handle table; it is
// free again afterwards, so the next fill may reuse it.
Emf& Emf::fill(uint32_t index, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rgb) {
    const uint32_t colorref = uint32_t(red(rgb)) | uint32_t(green(rgb)) << 8 | uint32_t(blue(rgb)) << 16;
    record(EmrCreateBrushIndirect, {index, 0, colorref, 0});
    record(EmrSelectObject, {index});
    record(EmrSelectObject, {kStockNullPen});
    // The null pen leaves out the right and bottom edges.
    record(EmrRectangle, {uint32_t(l), uint32_t(t), uint32_t(r + 1), uint32_t(b + 1)});
    record(EmrSelectObject, {0x80000000u});  // the white stock brush, so ours can go
    record(EmrDeleteObject, {index});
    return *this;
}

// Gives the body without its type and size words, so a caller can alter it before recording it.
// The 18 fixed words plus those two make 80 bytes; hence the bitmap header at 80 and, 40 bytes
// later, the pixels at 120. Both offsets count from the start of the record.
std::vector<uint32_t> Emf::stretchDibitsBody(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t rgb) {
    const Bytes rows = dibRows24(w, h, rgb);
    Bytes tail;
    infoHeader(tail, int32_t(w), int32_t(h), 24, uint32_t(rows.size()));
    tail.insert(tail.end(), rows.begin(), rows.end());
    while (tail.size() % 4) tail.push_back(0);
    std::vector<uint32_t> body = {uint32_t(x), uint32_t(y), uint32_t(x) + w - 1, uint32_t(y) + h - 1,  // bounds
                                  uint32_t(x), uint32_t(y), 0, 0, w, h,                        // dest, source
                                  80, 40, 120, uint32_t(rows.size()),                          // bitmap parts
                                  0, 0x00CC0020u, w, h};                                       // colours, copy
    for (size_t i = 0; i < tail.size(); i += 4) body.push_back(get32(tail, i));
    return body;
}

Emf& Emf::stretchDibits(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t rgb) {
    return record(EmrStretchDibits, stretchDibitsBody(x, y, w, h, rgb));
}

void Emf::close() {
    set32(bytes_, kEmfTotalBytes, uint32_t(bytes_.size()));
    set32(bytes_, kEmfRecords, records_);
}

// Adds the end record and returns a copy of the bytes. Its last word repeats its own size, 8 + 12
// = 20. Call it once, since another call would append another end record.
Bytes Emf::finish() {
    record(EmrEof, {0, 16, 20});
    close();
    return bytes_;
}

Bytes Emf::finishWithoutEnd() {
    close();
    return bytes_;
}

// Returns named metafiles for a reader to withstand. The `header` helper writes the size it is
// given, whether or not it matches the body, which record() can't do.
std::vector<NamedFile> hostileMetafiles() {
    auto drawing = [] { return std::move(Emf(40, 30).fill(1, 0, 0, 39, 29, 0x00CC66)); };
    auto header = [](uint32_t type, uint32_t size, std::initializer_list<uint32_t> body) {
        Bytes r;
        put32(r, type);
        put32(r, size);
        for (uint32_t v : body) put32(r, v);
        return r;
    };
    std::vector<NamedFile> files;
    {
        Emf e(40, 30);
        e.record(EmrSelectObject, {kStockNullPen});
        // States 13 bytes, not a multiple of four, though 16 are there.
        e.raw(header(EmrSelectObject, 13, {kStockNullPen, 0}));
        files.push_back({"size13", e.finish()});
    }
    // A reader that steps on by the stated size would stay on this record forever.
    files.push_back({"size0", drawing().raw(header(EmrRectangle, 0, {1, 1, 5, 5})).finish()});
    files.push_back({"garbage", drawing().raw(header(0xDEADBEEFu, 0x30, {0x7FFFFFFF, 0x41414141, 0x42424242, 9, 9, 9,
                                                                      9, 9, 9, 9})).finish()});
    {
        std::vector<uint32_t> body = Emf::stretchDibitsBody(0, 0, 8, 6, 0xFF00FF);
        body[(kStretchBitsAt - 8) / 4] = 0x7FFFFF00;
        files.push_back({"dibitsoutside", Emf(40, 30).record(EmrStretchDibits, body).finish()});
        body = Emf::stretchDibitsBody(0, 0, 8, 6, 0xFF00FF);
        // A 4000 x 4000 bitmap of 24 bits needs 48,000,000 bytes; the 8 x 6 one left 144.
        body[(80 + 4 - 8) / 4] = 4000;  // the bitmap's width, its bits left as they are
        body[(80 + 8 - 8) / 4] = 4000;
        files.push_back({"dibitsshort", Emf(40, 30).record(EmrStretchDibits, body).finish()});
    }
    files.push_back({"hugerecord", drawing().raw(header(EmrRectangle, 0x7FFFFFF0, {1, 1, 5, 5})).finish()});
    {
        Bytes f = drawing().finish();
        // The drawing takes 224 bytes, so this adds four zeros after the end record; then the
        // header claims far more.
        f.resize(228);
        set32(f, kEmfTotalBytes, 0x7FFFFFFF);
        files.push_back({"hugenbytes", f});
    }
    // A pie and an arc-to over the whole coordinate range: the player walked their outlines into
    // gigabytes.
    const uint32_t low = uint32_t(INT32_MIN + 1), high = uint32_t(INT32_MAX);
    files.push_back({"pieextreme", drawing().record(47, {low, low, high, high, 0, 0, 10, 10}).finish()});
    files.push_back({"arctoextreme", drawing().record(55, {low, 0, high, 20, 0, 0, 10, 10}).finish()});
    {
        // EMF+: a bare region object, then a fill of it. The platform's player read through a null
        // pointer on it.
        auto plus = [](uint32_t type, uint32_t flags, std::initializer_list<uint32_t> data, std::vector<uint32_t>& out) {
            // An EMF+ record starts with type and flags in one word, then its size with these 12
            // bytes, then the size of its data alone: one data word gives 16 and 4.
            out.push_back(type | flags << 16);
            out.push_back(uint32_t(12 + data.size() * 4));
            out.push_back(uint32_t(data.size() * 4));
            out.insert(out.end(), data);
        };
        std::vector<uint32_t> records;
        plus(0x4001, 1, {0xDBC01002u, 1, 96, 96}, records);  // header, dual
        // The low byte of the flags is the object slot. The region goes into 0x30, and the fill
        // after it names 0x30 again; its bit 0x8000 says the data holds a colour, not a brush
        // slot.
        plus(0x4008, 0x0430, {0xDBC01002u, 0, 0x10000002u}, records);
        plus(0x4013, 0x8030, {0xFF00FF00u}, records);
        // The comment's byte count covers the signature and the records: 4 + 17 * 4 = 72. The
        // signature reads EMF+ in file order.
        std::vector<uint32_t> body = {uint32_t(4 + records.size() * 4), 0x2B464D45u};
        body.insert(body.end(), records.begin(), records.end());
        files.push_back({"plusregion", drawing().record(EmrGdiComment, body).finish()});
    }
    return files;
}

// Writes pixels as plain 9-bit codes, with 256 to clear and 257 to end. A decoder still adds a
// table entry for each code after the first since a clear; with a clear every 254 pixels these
// stop at entry 510, so codes stay 9 bits wide.
void gifImageData(Bytes& out, const std::vector<uint8_t>& indexes) {
    Bytes packed;
    uint32_t bits = 0;
    int used = 0;
    auto emit = [&](unsigned code) {
        bits |= uint32_t(code) << used;
        used += 9;
        while (used >= 8) {
            packed.push_back(uint8_t(bits));
            bits >>= 8;
            used -= 8;
        }
    };
    emit(256);
    for (size_t i = 0, run = 0; i < indexes.size(); ++i, ++run) {
        if (run == 254) {
            emit(256);
            run = 0;
        }
        emit(indexes[i]);
    }
    emit(257);
    if (used > 0) packed.push_back(uint8_t(bits));
    out.push_back(8);  // minimum code size
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = packed.size() - i < 255 ? packed.size() - i : 255;
        out.push_back(uint8_t(n));
        out.insert(out.end(), packed.begin() + ptrdiff_t(i), packed.begin() + ptrdiff_t(i + n));
    }
    out.push_back(0);
}

namespace {

// A colour table of 256 entries (the rest black).
void gifPalette(Bytes& out, const std::vector<uint32_t>& colours) {
    for (size_t i = 0; i < 256; ++i) {
        const uint32_t c = i < colours.size() ? colours[i] : 0;
        out.insert(out.end(), {red(c), green(c), blue(c)});
    }
}

}  // namespace

// Writes the screen header, the optional global table and loop extension, then for each frame a
// control block, an image descriptor and its data. A negative `loops` leaves the extension out; 0
// means forever.
Bytes gifAnimation(uint32_t screenW, uint32_t screenH, const std::vector<uint32_t>& global,
                   const std::vector<GifFrame>& frames, int32_t loops) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, screenW);
    put16(out, screenH);
    out.insert(out.end(), {uint8_t(global.empty() ? 0x70 : 0xF7), 0, 0});
    if (!global.empty()) gifPalette(out, global);
    if (loops >= 0) {
        out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
        put16(out, uint32_t(loops));
        out.push_back(0);
    }
    for (const GifFrame& f : frames) {
        const uint8_t packed = uint8_t((f.disposal & 7) << 2 | (f.transparent >= 0 ? 1 : 0));
        out.insert(out.end(), {0x21, 0xF9, 4, packed});
        put16(out, f.delay);
        out.push_back(uint8_t(f.transparent >= 0 ? f.transparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        put16(out, uint32_t(f.left));
        put16(out, uint32_t(f.top));
        put16(out, f.w);
        put16(out, f.h);
        out.push_back(uint8_t((f.palette.empty() ? 0 : 0x87) | (f.interlaced ? 0x40 : 0)));
        if (!f.palette.empty()) gifPalette(out, f.palette);
        std::vector<uint8_t> rows = f.indexes;
        // Missing pixels become index 0 and surplus ones are dropped, so the row copies below stay
        // inside the vector.
        rows.resize(size_t(f.w) * f.h);
        if (f.interlaced) {
            std::vector<uint8_t> passes;
            // Interlaced rows are stored in four passes: ten rows go out as 0, 8, 4, 2, 6, 1, 3,
            // 5, 7, 9.
            const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (uint32_t y = start[p]; y < f.h; y += step[p])
                    passes.insert(passes.end(), rows.begin() + ptrdiff_t(y * f.w), rows.begin() + ptrdiff_t((y + 1) * f.w));
            rows.swap(passes);
        }
        gifImageData(out, rows);
    }
    out.push_back(0x3B);
    return out;
}

namespace {

void put24(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
}

// A RIFF chunk: its name, length, body and a pad byte to an even length.
void riffChunk(Bytes& out, const char* name, const Bytes& body) {
    out.insert(out.end(), name, name + 4);
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}

}  // namespace

// Makes a lossless VP8L picture of one colour. The header takes 43 bits and the five codes 11
// each, 98 in all, so it is 13 bytes whatever the size. Width and height are stored less one in 14
// bits, so each must be 1 to 16384.
Bytes webpSolidBitstream(uint32_t w, uint32_t h, uint32_t argb) {
    // Bits from the least significant end. Every channel's code has one symbol, so the pixels
    // themselves take no bits at all.
    Bytes data;
    uint32_t used = 0;
    auto bitsOut = [&](uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0) data.push_back(0);
            if (value >> i & 1) data.back() |= uint8_t(1u << (used % 8));
        }
    };
    bitsOut(0x2F, 8);
    bitsOut(w - 1, 14);
    bitsOut(h - 1, 14);
    bitsOut((argb >> 24) != 0xFF ? 1 : 0, 1);
    bitsOut(0, 3);  // version
    bitsOut(0, 1);  // no transform
    bitsOut(0, 1);  // no colour cache
    bitsOut(0, 1);  // no meta prefix codes
    const uint8_t channel[5] = {uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb), uint8_t(argb >> 24), 0};
    for (uint8_t symbol : channel) {  // green, red, blue, alpha, distance
        bitsOut(1, 1);  // a simple code
        bitsOut(0, 1);  // of one symbol
        bitsOut(1, 1);  // 8 bits wide
        bitsOut(symbol, 8);
    }
    return data;
}

Bytes webpAnimation(uint32_t canvasW, uint32_t canvasH, uint16_t loops, const std::vector<WebpFrame>& frames,
                    const Bytes& icc) {
    Bytes body = {'W', 'E', 'B', 'P'};
    Bytes vp8x;
    vp8x.push_back(uint8_t(0x02 | 0x10 | (icc.empty() ? 0 : 0x20)));  // animation, alpha, ICC
    vp8x.insert(vp8x.end(), {0, 0, 0});
    put24(vp8x, canvasW - 1);
    put24(vp8x, canvasH - 1);
    riffChunk(body, "VP8X", vp8x);
    // The profile has to stand before ANIM and the frames.
    if (!icc.empty()) riffChunk(body, "ICCP", icc);
    Bytes anim;
    put32(anim, 0);  // background: transparent
    put16(anim, loops);
    riffChunk(body, "ANIM", anim);
    for (const WebpFrame& f : frames) {
        Bytes frame;
        // Offsets are stored halved, so an odd one moves down: 5 is written as 2 and read as 4.
        put24(frame, f.x / 2);
        put24(frame, f.y / 2);
        put24(frame, f.w - 1);
        put24(frame, f.h - 1);
        put24(frame, f.duration);
        // The blend bit is inverted: set means don't blend.
        frame.push_back(uint8_t((f.blend ? 0 : 0x02) | (f.dispose ? 0x01 : 0)));
        riffChunk(frame, "VP8L", webpSolidBitstream(f.w, f.h, f.argb));
        riffChunk(body, "ANMF", frame);
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace bytes
