// The decoders' front: a picture file held in memory to 32-bit premultiplied BGRA at a requested
// size, through the field's own libraries. Window-free: no <windows.h>; compiled natively for the
// fuzzers too.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/colour.h"       // ColourInfo, ColourTarget
#include "image/image_check.h"  // ImageKind, checkImage, kMaxPicturePixels

// What a file says of itself, from its header alone (cheap): natural size as stored (before
// EXIF orientation), the colour depth the platform's decoder reported for this kind of file
// (the status bar shows it), the EXIF orientation (1..8, 0 none), and whether the decoder can
// give a smaller picture for less work (JPEG: DCT scaling).
struct ImageInfo {
    ImageKind kind = ImageKind::Unknown;
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    int32_t orientation = 0;
    bool scalable = false;
};

// The smallest size the caller needs on both axes, as stored (before orientation): the decoder
// gives at least this much where it can scale (JPEG: the smallest DCT scale whose result covers
// it; WebP: the library's scaling to the smallest size of the picture's shape covering it; others:
// full size), never more than full size. 0 x 0: full size.
struct DecodeRequest {
    int32_t atLeastWidth = 0, atLeastHeight = 0;
    // Full-size pixels over this many bytes (0: no limit) are decoded band by band and reduced
    // as they come to exactly reduceTo (a size the caller gives), so the cost is the reduction
    // plus a few rows.
    uint64_t budgetBytes = 0;
    int32_t reduceToWidth = 0, reduceToHeight = 0;
    const std::atomic<bool>* cancel = nullptr;  // set by another thread: stop soon, Cancelled
    // Only this part of the picture (as stored, at full size; no width: all of it), for a view of a
    // picture too large to be held whole at the size it is drawn at. The rows and columns outside it
    // are decoded and dropped as they come, and the result is the part alone, at full size (the
    // scale asked for is not used). Refused where the part lies outside the picture, passes
    // budgetBytes, or the decoder does not give its rows in order (interlaced PNG or GIF over the
    // budget, WebP).
    int32_t regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
    // The colours the pixels are given in: the picture's own profile converted to the target's.
    ColourTarget colour;
    // Set by decodeImage itself for a picture whose rows are converted as the decoder writes them.
    const ColourConversion* rowColour = nullptr;
};

// 32-bit premultiplied BGRA, top row first, stride = width * 4.
struct DecodedImage {
    int32_t width = 0, height = 0;          // the pixels' extent (the decoded scale)
    int32_t fullWidth = 0, fullHeight = 0;  // the picture's natural size as stored
    bool opaque = true;                     // every alpha is 255
    bool reducedWhileDecoding = false;      // our reduction, made as the rows came (over the budget)
    std::unique_ptr<uint8_t[]> pixels;
    ColourInfo colour;                      // what the file says of its colours (empty: sRGB)
};

enum class DecodeStatus {
    Ok,
    NotOurs,    // a kind (or a variant: 12-bit or lossless JPEG, ...) our libraries do not take: the
                // caller uses the platform decoder (never for a file checkImage refused)
    Refused,    // the structure check or a library limit refused it
    Failed,     // the library failed on it
    Cancelled,
    OutOfMemory,
};

// The size a WebP still is decoded at for a request of at least atLeastWidth x atLeastHeight:
// the picture's shape, covering the request on both axes, within full size.
struct WebpScale {
    int32_t width = 0, height = 0;
};
WebpScale webpScaleFor(int32_t width, int32_t height, int32_t atLeastWidth, int32_t atLeastHeight);

ImageKind imageKindOf(const uint8_t* data, size_t size);  // by signature
DecodeStatus probeImage(const uint8_t* data, size_t size, ImageInfo& info);
DecodeStatus decodeImage(const uint8_t* data, size_t size, const DecodeRequest& request,
                         DecodedImage& out);

// A file too large to be held whole, read a part at a time as its rows are decoded: our BMP reader
// takes such files (their pixels lie where the header says), so only a window of rows is in memory.
class FileParts {
public:
    virtual ~FileParts() = default;
    // Fills `into` with `length` bytes of the file from `at`; false when they cannot all be read.
    virtual bool read(uint64_t at, size_t length, uint8_t* into) = 0;
};
// The probe and the decode of such a file from its first min(kFileHeadBytes, fileSize) bytes
// (`head`, image_check.h) and its length; the rows come through `parts`. NotOurs for a kind or a
// variant that needs the whole file.
DecodeStatus probeImageInParts(const uint8_t* head, size_t headSize, uint64_t fileSize, ImageInfo& info);
DecodeStatus decodeImageInParts(const uint8_t* head, size_t headSize, uint64_t fileSize, FileParts& parts,
                                const DecodeRequest& request, DecodedImage& out);
