// JPEG XL through libjxl: the header, and the first frame as premultiplied BGRA in the orientation
// it is stored in (the viewer turns it, as it turns a JPEG by its EXIF tag). Called by the decoders'
// front (decode.cpp) after the structure check; window-free.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/decode.h"

struct JxlHeader {
    int32_t width = 0, height = 0;  // as stored, before the orientation
    int32_t orientation = 1;        // 1..8, the same meaning as the EXIF tag
    bool alpha = false, gray = false, animated = false;
    uint32_t bitsPerSample = 8;
};

struct JxlPicture {
    JxlHeader header;
    bool opaque = true;
    std::unique_ptr<uint8_t[]> pixels;  // width x height x 4, stride width * 4
    // The colours of the pixels handed out: an ICC profile or H.273 code points; neither for sRGB.
    ColourInfo colour;
};

// The header the library reads (its own limits refuse a size over kMaxPicturePixels).
DecodeStatus readJxlHeader(const uint8_t* data, size_t size, JxlHeader& header);
// The first frame (an animation's first frame, composed), at full size: the library does not
// decode at a smaller scale. Threads from a runner kept for the process; `cancel` stops it between
// the library's parallel steps.
DecodeStatus decodeJxlPicture(const uint8_t* data, size_t size, const std::atomic<bool>* cancel, JxlPicture& out);
