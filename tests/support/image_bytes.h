// Picture files built byte by byte, for the structure check's tests and fuzz seeds and for hostile
// fixtures no encoder writes: a metafile record by record, and small valid BMP, PNG, GIF, TIFF and
// ICO files the platform decodes. Nothing here includes <windows.h>, so the native build shares it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bytes {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint32_t v);
void put32(Bytes& out, uint32_t v);
void put16be(Bytes& out, uint32_t v);
void put32be(Bytes& out, uint32_t v);
void set16(Bytes& out, size_t at, uint32_t v);
void set32(Bytes& out, size_t at, uint32_t v);
uint32_t get32(const Bytes& in, size_t at);
// The PNG chunk CRC.
uint32_t crc32(const uint8_t* p, size_t n);
// A PNG chunk (length, type, body, CRC) appended to `out`.
void pngChunk(Bytes& out, const char* type, const Bytes& body);
// A zlib stream of stored (uncompressed) deflate blocks holding `raw`.
Bytes zlibStored(const Bytes& raw);

// Colours are 0xRRGGBB.
Bytes bmpFile(uint32_t w, uint32_t h, uint32_t rgb);                 // 24-bit, bottom-up
Bytes pngFile(uint32_t w, uint32_t h, uint32_t rgb);                 // 8-bit RGB, stored deflate
Bytes gifFile(uint32_t w, uint32_t h, uint32_t rgb);                 // one frame, two-colour palette
// GIF image data for palette indexes (each below 256): the minimum code size, then LZW with 9-bit
// codes only (a clear code every 254 literals keeps the table from growing), in sub-blocks.
void gifImageData(Bytes& out, const std::vector<uint8_t>& indexes);

// One frame of an animated GIF: its rectangle on the logical screen, its indexes (w * h, rows from
// the top; written in the four passes when interlaced), its own palette (0xRRGGBB, none: the
// global one) and its graphic control (disposal 0..3, transparent index or -1, delay in 1/100 s).
struct GifFrame {
    int32_t left = 0, top = 0;
    uint32_t w = 1, h = 1;
    std::vector<uint8_t> indexes;
    std::vector<uint32_t> palette;
    int disposal = 0;
    int transparent = -1;
    uint32_t delay = 10;
    bool interlaced = false;
};
// A GIF89a of these frames on a screenW x screenH logical screen with a global palette (none: the
// frames bring their own), and a NETSCAPE2.0 loop block with `loops` (-1: no block).
Bytes gifAnimation(uint32_t screenW, uint32_t screenH, const std::vector<uint32_t>& global,
                   const std::vector<GifFrame>& frames, int32_t loops);

// A lossless WebP bitstream (the VP8L chunk's body) of one colour, 0xAARRGGBB.
Bytes webpSolidBitstream(uint32_t w, uint32_t h, uint32_t argb);
// One frame of an animated WebP: a solid 0xAARRGGBB rectangle at (x, y) (even), shown `duration`
// ms, blended over the canvas or not, disposed to the background (transparent) after it or not.
struct WebpFrame {
    uint32_t x = 0, y = 0, w = 1, h = 1;
    uint32_t argb = 0xFF000000;
    uint32_t duration = 100;
    bool blend = true;
    bool dispose = false;
};
Bytes webpAnimation(uint32_t canvasW, uint32_t canvasH, uint16_t loops, const std::vector<WebpFrame>& frames,
                    const Bytes& icc = {});
Bytes tiffFile(uint32_t w, uint32_t h, uint32_t rgb, bool bigEndian = false);  // uncompressed RGB, one strip
// The same from pixels (0xRRGGBB, top row first), with the orientation tag 274 in its first IFD
// unless `orientation` is 0.
Bytes tiffPixels(uint32_t w, uint32_t h, const std::vector<uint32_t>& rgb, uint16_t orientation,
                 bool bigEndian = false);
// The TIFF block of an Exif segment as a camera writes it: IFD0 with make, orientation (left out
// when 0), resolution and a pointer to an empty Exif IFD, the values after it.
Bytes exifBlock(uint16_t orientation, bool bigEndian = false);
// An APP1 segment: marker, length, "Exif\0\0", then `block` (any bytes).
Bytes exifSegment(const Bytes& block);
// The JPEG with `segment` put in right after its SOI and APP0, where cameras put their Exif.
Bytes withSegmentAfterApp0(const Bytes& jpeg, const Bytes& segment);
Bytes icoFile(uint32_t size, uint32_t rgb);                          // one 32-bit entry, size x size
Bytes icoWithPng(uint32_t size, uint32_t rgb);                       // one entry holding a PNG
// Only the markers of a JPEG (no decodable scan): SOI, `appBytes` of APP1 segments, a frame header
// claiming w x h, a Huffman table, a scan header, a few data bytes, EOI. For the check alone.
Bytes jpegMarkers(uint32_t w, uint32_t h, size_t appBytes = 0);
// A real JPEG (from any encoder) with APP1 segments of `appBytes` in all put right after SOI.
Bytes withAppSegments(const Bytes& jpeg, size_t appBytes);
// The offset of the first frame header (SOFn marker) of a JPEG, or 0.
size_t frameHeaderAt(const Bytes& jpeg);

// Metafile record types used by the builders and tests.
enum EmfType : uint32_t {
    EmrHeader = 1, EmrPolyline = 4, EmrPolyPolyline = 7, EmrEof = 14, EmrSelectObject = 37,
    EmrCreateBrushIndirect = 39, EmrDeleteObject = 40, EmrRectangle = 43, EmrGdiComment = 70,
    EmrBitBlt = 76, EmrSetDibitsToDevice = 80, EmrStretchDibits = 81, EmrExtTextOutW = 84,
    EmrGradientFill = 118,
};
constexpr uint32_t kStockNullPen = 0x80000008u;

// An enhanced metafile, record by record. The header is 108 bytes (with the micrometre size); the
// frame is w x h pixels at 96 dpi. finish() appends EMR_EOF and fills nBytes and nRecords.
class Emf {
public:
    explicit Emf(uint32_t w, uint32_t h, uint32_t handles = 2);
    // A record of the given type whose body (after type and size) is these 32-bit words.
    Emf& record(uint32_t type, std::initializer_list<uint32_t> body);
    Emf& record(uint32_t type, const std::vector<uint32_t>& body);
    // Bytes as they are: a record with any size field, or anything else.
    Emf& raw(const Bytes& bytes);
    // A solid rectangle: create brush `index`, select it and the null pen, draw, delete.
    Emf& fill(uint32_t index, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rgb);
    // A StretchDIBits of a solid 24-bit w x h bitmap to (x, y, w, h).
    Emf& stretchDibits(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t rgb);
    // The same bitmap record with its fields changed afterwards: the words of the record.
    static std::vector<uint32_t> stretchDibitsBody(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t rgb);
    Bytes finish();
    // Without the end record (nBytes and nRecords filled all the same).
    Bytes finishWithoutEnd();
    // Where the next record starts.
    size_t size() const { return bytes_.size(); }

private:
    void close();
    Bytes bytes_;
    uint32_t records_ = 1;
};

// The hostile metafiles met in use, each with a short file-name-safe name: a third record of
// size 13, a record of size 0, a garbage record, StretchDIBits with its bits outside the record
// and with too few bits for its rows, a record of size 0x7FFFFFF0, and a 228-byte file whose
// header claims nBytes 0x7FFFFFFF. Each starts with a valid drawing.
struct NamedFile {
    const char* name;
    Bytes bytes;
};
std::vector<NamedFile> hostileMetafiles();

// Field offsets in the metafile header.
constexpr size_t kEmfHeaderSize = 4, kEmfSignature = 40, kEmfTotalBytes = 48, kEmfRecords = 52, kEmfHandles = 56;
// Field offsets in a StretchDIBits record: offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc.
constexpr size_t kStretchInfoAt = 48, kStretchInfoBytes = 52, kStretchBitsAt = 56, kStretchBitsBytes = 60;

}  // namespace bytes
