// The decoders' front. Until the libraries are wired in, every file goes to the platform decoder.
#include "image/decode.h"

#include <cstring>

ImageKind imageKindOf(const uint8_t* data, size_t size) {
    if (!data) return ImageKind::Unknown;
    auto starts = [&](const char* text, size_t length) { return size >= length && std::memcmp(data, text, length) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageKind::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageKind::Gif;
    if (starts("BM", 2)) return ImageKind::Bmp;
    if (starts("\xFF\xD8", 2)) return ImageKind::Jpeg;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageKind::Tiff;
    if (starts("\0\0\1\0", 4)) return ImageKind::Ico;
    if (starts("\1\0\0\0", 4)) return ImageKind::Emf;
    return ImageKind::Unknown;
}

DecodeStatus probeImage(const uint8_t* data, size_t size, ImageInfo& info) {
    info = ImageInfo{};
    info.kind = imageKindOf(data, size);
    return DecodeStatus::NotOurs;
}

DecodeStatus decodeImage(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    (void)data;
    (void)size;
    (void)request;
    out = DecodedImage{};
    return DecodeStatus::NotOurs;
}
