/*
 * Builds small PNG, GIF, BMP and JPEG files in memory from plain sample values. The first three
 * are laid out byte by byte with the helpers in `bytes`, while JPEG goes through libjpeg's
 * compressor. Each builder takes its pixels top row first and does its own reordering: Adam7
 * passes for PNG, the four row passes for GIF, bottom-up rows for BMP. Sample counts are not
 * checked against width and height, so a caller must supply a full picture. No state is kept
 * between calls.
 */
#include "image/fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "support/image_bytes.h"

namespace fixtures {

namespace {

void put32be(Bytes& out, uint32_t v) { bytes::put32be(out, v); }

// One filtered row (filter 0) of the pixels at columns x0, x0 + dx, ... of row y.
void packRow(Bytes& raw, const PngSpec& s, uint32_t y, uint32_t x0, uint32_t dx) {
    // Sample positions are always computed in the full picture, so an interlaced pass needs no
    // reduced copy; x0 and dx alone choose the columns. Depths below 8 fill each byte from its
    // high bit down: at depth 2 the samples 1, 2, 3, 0 become 01 10 11 00, or 0x6C. The test for
    // exactly 8 bits works because 1, 2 and 4 divide 8.
    const int channels = pngChannels(s.colorType);
    raw.push_back(0);
    uint32_t acc = 0;
    int bits = 0;
    for (uint32_t x = x0; x < s.width; x += dx)
        for (int c = 0; c < channels; ++c) {
            const uint32_t v = s.samples[(size_t(y) * s.width + x) * channels + c];
            if (s.depth == 16) {
                raw.push_back(uint8_t(v >> 8));
                raw.push_back(uint8_t(v));
            } else if (s.depth == 8) {
                raw.push_back(uint8_t(v));
            } else {
                acc = acc << s.depth | (v & ((1u << s.depth) - 1));
                bits += s.depth;
                if (bits == 8) {
                    raw.push_back(uint8_t(acc));
                    acc = 0;
                    bits = 0;
                }
            }
        }
    // A row ends on a whole byte, with the unused low bits zero. Three 1-bit samples 1, 0, 1 leave
    // acc = 5 and bits = 3, which is written as 5 << 5 = 0xA0.
    if (bits) raw.push_back(uint8_t(acc << (8 - bits)));
}

}  // namespace

// Gray (0) and palette index (3) share the default of one sample per pixel, and so does an unknown
// type.
int pngChannels(int colorType) {
    switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

Bytes pngBytes(const PngSpec& s) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(ihdr, s.width);
    put32be(ihdr, s.height);
    ihdr.push_back(uint8_t(s.depth));
    ihdr.push_back(uint8_t(s.colorType));
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(s.interlaced ? 1 : 0);
    bytes::pngChunk(out, "IHDR", ihdr);
    if (!s.palette.empty()) bytes::pngChunk(out, "PLTE", s.palette);
    if (!s.trns.empty()) bytes::pngChunk(out, "tRNS", s.trns);
    if (!s.icc.empty()) {
        Bytes iccp = {'I', 'C', 'C', 0, 0};  // a name, its end, deflate
        const Bytes z = bytes::zlibStored(s.icc);
        iccp.insert(iccp.end(), z.begin(), z.end());
        bytes::pngChunk(out, "iCCP", iccp);
    }
    Bytes raw;
    if (!s.interlaced) {
        for (uint32_t y = 0; y < s.height; ++y) packRow(raw, s, y, 0, 1);
    } else {
        // Adam7: pass p takes the pixels at columns x0 + n * dx and rows y0 + n * dy.
        static const uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
        static const uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            // A pass with no columns must add nothing, but packRow would still write its filter
            // byte. Passes with no rows need no such test, because the inner loop does not run. A
            // 1 x 1 picture therefore yields a single row, from the first pass.
            if (x0[p] >= s.width) continue;
            for (uint32_t y = y0[p]; y < s.height; y += dy[p]) packRow(raw, s, y, x0[p], dx[p]);
        }
    }
    bytes::pngChunk(out, "IDAT", bytes::zlibStored(raw));
    bytes::pngChunk(out, "IEND", {});
    return out;
}

namespace {

void put16(Bytes& out, uint32_t v) { bytes::put16(out, v); }

// Each pixel its own code, with a clear code before the code width would grow.
Bytes lzwLiterals(const std::vector<uint8_t>& indices, int codeSize) {
    // Codes stay codeSize + 1 bits wide throughout. The two codes after the literals are clear and
    // end: for codeSize 2 they are 4 and 5, in 3 bits.
    const uint32_t clear = 1u << codeSize, end = clear + 1;
    Bytes data;
    uint32_t acc = 0;
    int bits = 0;
    const int width = codeSize + 1;
    auto emit = [&](uint32_t code) {
        // GIF packs codes from the low bit up. With codeSize 2, clear (4) then pixel 1 then clear
        // gives 4 + (1 << 3) + (4 << 6) = 268, so the byte 0x0C goes out and one bit stays behind.
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    emit(clear);
    uint32_t next = end + 1;
    for (uint8_t i : indices) {
        // The mask keeps an index too large for the code size from turning into a clear or end
        // code.
        emit(i & (clear - 1));
        // `next` runs at least level with the decoder's table, so the clear arrives before codes
        // would widen. For codeSize 8 it goes from 258 to 511, a clear every 253 pixels; for
        // codeSize 2 it goes from 6 to 7, a clear after each pixel.
        if (++next >= (1u << width) - 1) {
            emit(clear);
            next = end + 1;
        }
    }
    emit(end);
    if (bits) data.push_back(uint8_t(acc));
    Bytes out = {uint8_t(codeSize)};
    // The data is cut into blocks led by a length byte, so 600 bytes become blocks of 255, 255 and
    // 90. The zero length after the loop ends the list.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

}  // namespace

Bytes gifBytes(const GifSpec& s) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, s.width);
    put16(out, s.height);
    // The table size is a power of two of at least 2 entries. Five colours give bits = 3, and the
    // three spare entries are filled with black. The header field holds bits - 1 in three bits, so
    // a palette may have at most 256 colours.
    int bits = 1;
    while ((1u << bits) < s.palette.size()) ++bits;
    out.push_back(uint8_t(0x80 | 0x70 | (bits - 1)));
    out.push_back(0);
    out.push_back(0);
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        const uint32_t c = i < s.palette.size() ? s.palette[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
    for (const GifFrame& f : s.frames) {
        if (f.transparent >= 0) {
            const Bytes gce = {0x21, 0xF9, 4, 1, 10, 0, uint8_t(f.transparent), 0};
            out.insert(out.end(), gce.begin(), gce.end());
        }
        out.push_back(0x2C);
        put16(out, f.left);
        put16(out, f.top);
        put16(out, f.width);
        put16(out, f.height);
        out.push_back(f.interlaced ? 0x40 : 0);
        std::vector<uint8_t> stored;
        if (!f.interlaced) {
            stored = f.indices;
        } else {
            // Maps shown rows to stored order. A frame 10 rows high is stored as rows 0, 8, then
            // 4, then 2, 6, then 1, 3, 5, 7, 9.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < f.height; y += step[p])
                    stored.insert(stored.end(), f.indices.begin() + size_t(y) * f.width,
                                  f.indices.begin() + size_t(y + 1) * f.width);
        }
        const Bytes lzw = lzwLiterals(stored, f.codeSize ? f.codeSize : std::max(2, bits));
        out.insert(out.end(), lzw.begin(), lzw.end());
    }
    out.push_back(0x3B);
    return out;
}

Bytes bmpBytes(uint32_t width, uint32_t height, int bits, const std::vector<uint32_t>& values,
               const std::vector<uint32_t>& palette, bool topDown) {
    // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes and get (120 + 31) / 32 * 4
    // = 16.
    const uint32_t stride = (width * bits + 31) / 32 * 4;
    const uint32_t paletteBytes = bits <= 8 ? uint32_t(palette.size()) * 4 : 0;
    const uint32_t offset = 14 + 40 + paletteBytes, total = offset + stride * height;
    Bytes out = {'B', 'M'};
    bytes::put32(out, total);
    bytes::put32(out, 0);
    bytes::put32(out, offset);
    bytes::put32(out, 40);
    bytes::put32(out, width);
    // A negative height is how a BMP says its first stored row is the top one.
    bytes::put32(out, topDown ? uint32_t(-int32_t(height)) : height);
    put16(out, 1);
    put16(out, uint32_t(bits));
    bytes::put32(out, 0);
    bytes::put32(out, stride * height);
    bytes::put32(out, 2835);
    bytes::put32(out, 2835);
    bytes::put32(out, bits <= 8 ? uint32_t(palette.size()) : 0);
    bytes::put32(out, 0);
    if (bits <= 8)
        for (uint32_t c : palette) bytes::put32(out, c & 0xFFFFFF);
    for (uint32_t r = 0; r < height; ++r) {
        const uint32_t y = topDown ? r : height - 1 - r;
        Bytes row;
        uint32_t acc = 0;
        int have = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = values[size_t(y) * width + x];
            switch (bits) {
            // Keeps the top five bits of each colour: 0xFF8000 gives 31, 16 and 0, packed as
            // 0x7E00.
            case 16: put16(row, ((v >> 19 & 31) << 10) | ((v >> 11 & 31) << 5) | (v >> 3 & 31)); break;
            case 24:
                row.push_back(uint8_t(v));
                row.push_back(uint8_t(v >> 8));
                row.push_back(uint8_t(v >> 16));
                break;
            case 32: bytes::put32(row, v | 0xFF000000u); break;
            default:
                // Indices are not masked here, so each must fit in `bits`. At 4 bits, 3 and then
                // 10 make 0x3A.
                acc = acc << bits | v;
                have += bits;
                if (have == 8) {
                    row.push_back(uint8_t(acc));
                    acc = 0;
                    have = 0;
                }
            }
        }
        if (have) row.push_back(uint8_t(acc << (8 - have)));
        row.resize(stride, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes jpegBytes(const JpegSpec& s) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one and grows it as needed. The caller owns it,
    // hence the std::free after the bytes are copied out.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = s.width;
    c.image_height = s.height;
    const bool four = s.space == JpegSpace::Cmyk || s.space == JpegSpace::Ycck;
    c.input_components = s.space == JpegSpace::Gray ? 1 : four ? 4 : 3;
    c.in_color_space = s.space == JpegSpace::Gray ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    // Indexed by the enum's value, so the order must match JpegSpace.
    const J_COLOR_SPACE stored[] = {JCS_GRAYSCALE, JCS_YCbCr, JCS_RGB, JCS_CMYK, JCS_YCCK};
    jpeg_set_colorspace(&c, stored[int(s.space)]);
    jpeg_set_quality(&c, s.quality, TRUE);
    // Must follow jpeg_set_colorspace, which sets the sampling factors itself.
    if (!s.subsample)
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (s.progressive) jpeg_simple_progression(&c);
    // Declared outside the branch because the library keeps only a pointer to the script, which
    // must live until compression ends.
    std::vector<jpeg_scan_info> scans;
    if (s.manyScans) {
        jpeg_scan_info dc = {};
        dc.comps_in_scan = c.num_components;
        for (int i = 0; i < c.num_components; ++i) dc.component_index[i] = i;
        scans.push_back(dc);
        for (int comp = 0; comp < c.num_components; ++comp)
            for (int k = 1; k < 64; ++k)
                for (int refine = 0; refine < 2; ++refine) {
                    jpeg_scan_info a = {};
                    a.comps_in_scan = 1;
                    a.component_index[0] = comp;
                    a.Ss = a.Se = k;
                    // The first scan of a coefficient (Ah 0, Al 1) leaves out its lowest bit and
                    // the second (Ah 1, Al 0) supplies it. Three components give 1 + 3 * 63 * 2 =
                    // 379 scans.
                    a.Ah = refine;
                    a.Al = 1 - refine;
                    scans.push_back(a);
                }
        c.scan_info = scans.data();
        c.num_scans = int(scans.size());
    }
    c.arith_code = s.arithmetic ? TRUE : FALSE;
    c.restart_in_rows = s.restartRows;
    jpeg_start_compress(&c, TRUE);
    // The library accepts marker data only between the start of compression and the first
    // scanline.
    if (!s.icc.empty()) jpeg_write_icc_profile(&c, s.icc.data(), unsigned(s.icc.size()));
    const size_t rowBytes = size_t(s.width) * c.input_components;
    for (uint32_t y = 0; y < s.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(s.samples.data() + y * rowBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> photoSamples(uint32_t width, uint32_t height, int components) {
    std::vector<uint8_t> out(size_t(width) * height * components);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < components; ++k) {
                const double u = double(x) / width, v = double(y) / height;
                // The waves keep values within 128 ± 90, or 38 to 218, so the cast to a byte needs
                // no clamping. k shifts the phase so that components differ.
                const double value = 128 + 90 * std::sin(6.0 * u + 2.0 * k + 3.0 * v) * std::cos(4.0 * v - k);
                out[(size_t(y) * width + x) * components + k] = uint8_t(std::lround(value));
            }
    return out;
}

}  // namespace fixtures
