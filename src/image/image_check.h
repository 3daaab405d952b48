// The structure check of a picture file, run on the bytes before any platform decoder sees them:
// plain bytes in, a verdict out. Nothing here includes <windows.h>.
//
// The platform's decoders trust what a file says about itself. A metafile record whose size is not
// a multiple of four hangs the player, a record pointing outside itself corrupts the heap, a header
// claiming 20000 x 20000 pixels is allocated before the data runs out, and some damaged files are
// never let go of after a failed load. So the loader refuses here whatever is known to be broken:
// a claim over kMaxPicturePixels, structure running past the end of the file, a metafile whose walk
// does not reach its end record. Files of a kind this check does not know are left to the decoder.
#pragma once
#include <cstddef>
#include <cstdint>

// The most pixels a picture may claim: 16384 x 16384, 1 GiB at 32 bits. A decoder given a header
// claiming far more (a few kilobytes of PNG can promise 30000 x 30000) tries to allocate it all,
// and the platform's decoders have been seen to crash on such sizes rather than fail.
constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 28;
// The most records a metafile may hold. Every record is played on every paint; a drawing with more
// would keep the window from answering, and a file of tiny records is more likely an attack.
constexpr uint32_t kMaxMetafileRecords = 1u << 20;

// The most a metafile's playback may cost, in units of about one outline point or four bitmap
// pixels each: every drawing record counts 64, its points, rectangles, characters and gradient
// vertices one each, a gradient shape 64, a bitmap or pattern a unit per four pixels, and an arc,
// pie, chord or ellipse the perimeter of its box on the largest drawn picture (the world transform
// and the mapping taken into account) over 16. A million small ellipses or a gradient of a million
// triangles passes it (and once held the window for half a minute); a drawing of a few hundred
// thousand shapes with a 24-megapixel photo in it does not.
constexpr uint64_t kMetafileCostLimit = uint64_t(1) << 25;
// The widest one shape of a metafile may come out on the largest drawn picture. The players turn
// an arc into points along it before anything is clipped: an arc of 2^31 pixels took gigabytes.
constexpr uint64_t kMetafileShapeExtent = uint64_t(1) << 20;
// The largest side a metafile is drawn at, for the two limits above.
constexpr uint64_t kMetafileDrawnExtent = 16384;

enum class ImageKind : int32_t { Unknown = 0, Bmp, Png, Jpeg, Gif, Tiff, Ico, Emf, Webp, Jxl, Avif, Heic };

enum class ImageFault : int32_t {
    None = 0,
    TooManyPixels,  // the header (or a frame, an icon entry, a bitmap in a metafile) claims too much
    Truncated,      // the structure runs past the end of the file
    BadHeader,      // a header field no decoder can use: zero size, unknown header length, ...
    BadStructure,   // blocks or markers in an order or form the format does not allow
    BadRecord,      // a metafile record whose size, offsets, counts or object index are wrong
    NoEnd,          // the walk ended without the end record (metafile EOF, GIF trailer, PNG IEND)
    TooManyRecords,  // more than kMaxMetafileRecords
    BadChecksum,    // a PNG critical chunk whose CRC does not match
    TooCostly,      // a metafile over kMetafileCostLimit or with a shape beyond kMetafileShapeExtent;
                    // an icon whose entries would have the check read its images over and over
    Refused,        // a record the platform's player is known to fail on (EMF+ objects we do not take)
};

struct ImageCheck {
    ImageKind kind = ImageKind::Unknown;
    ImageFault fault = ImageFault::None;
    // The size the file claims, when `sized` (for a metafile only its records are checked).
    bool sized = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // The bytes the verdict rests on: the file's structure lies in [0, extent). Bytes after it are
    // never read by the check; a file cut before it is not the same file.
    uint64_t extent = 0;
    // Metafile records walked, the end record included.
    uint32_t records = 0;
    // Metafile: the playback cost counted (see kMetafileCostLimit), up to where the walk stopped.
    uint64_t cost = 0;

    bool ok() const { return fault == ImageFault::None; }
};

// The verdict on a whole file in memory. Reads nothing outside [data, data + size); the same bytes
// always give the same verdict. A file of unknown kind is ok (the decoder decides).
ImageCheck checkImage(const uint8_t* data, size_t size);
// The bytes at the start of a file that hold every header, mask and colour table of a BMP.
constexpr size_t kFileHeadBytes = 64 * 1024;
// The same check of a file too large to be held whole, from its first min(kFileHeadBytes, fileSize)
// bytes (`head`) and its length: for a BMP, whose check reads its headers only; any other kind, or
// a shorter head, is not ok.
ImageCheck checkImageHead(const uint8_t* head, size_t headSize, uint64_t fileSize);

// The size that the first `size` bytes of a PNG, GIF, BMP, JPEG, TIFF, ICO, WebP or JPEG XL file claim, by the
// file's signature (an icon: its largest entry). False when the bytes are none of these or end
// before the size.
bool claimedImageSize(const uint8_t* head, size_t size, uint32_t& width, uint32_t& height);

// Short names ("truncated", "EMF") for tests and tools.
const char* imageFaultName(ImageFault fault);
const char* imageKindName(ImageKind kind);
