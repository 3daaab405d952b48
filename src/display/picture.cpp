#include "display/picture.h"

#include "core/viewer.h"

#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

// The decoder wants a wide path. Paths come from the exhibit scan in the ANSI code page, so widen
// them with that code page: a byte-for-byte widening would miss names outside Latin-1's overlap.
bool widenPath(const char* path, wchar_t (&wide)[kPathSize]) {
    if (!path || !*path) return false;
    return MultiByteToWideChar(CP_ACP, 0, path, -1, wide, static_cast<int>(kPathSize)) > 0;
}

struct GraphicsOnDC {
    explicit GraphicsOnDC(HDC dc) : graphics(dc) {
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    }
    Gdiplus::Graphics graphics;
};

// The BMP headers of a bottom-up 32-bit image.
#pragma pack(push, 2)
struct BmpHeaders {
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
};
#pragma pack(pop)

bool writeAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// Writes the locked 32-bpp ARGB rows as a BMP. The platform's BMP encoder is not used: on some
// systems it writes 24 bits per pixel even from an ARGB bitmap.
bool writeBitmap32(const char* path, const Gdiplus::BitmapData& bits) {
    const uint64_t rowBytes = uint64_t(bits.Width) * 4u;
    const uint64_t pixelBytes = rowBytes * bits.Height;
    if (pixelBytes + sizeof(BmpHeaders) > 0xFFFFFFFFull) return false;

    BmpHeaders h = {};
    h.file.bfType = 0x4D42;  // "BM"
    h.file.bfOffBits = sizeof(BmpHeaders);
    h.file.bfSize = static_cast<DWORD>(sizeof(BmpHeaders) + pixelBytes);
    h.info.biSize = sizeof(BITMAPINFOHEADER);
    h.info.biWidth = static_cast<LONG>(bits.Width);
    h.info.biHeight = static_cast<LONG>(bits.Height);  // positive: bottom-up rows
    h.info.biPlanes = 1;
    h.info.biBitCount = 32;
    h.info.biCompression = BI_RGB;
    h.info.biSizeImage = static_cast<DWORD>(pixelBytes);
    h.info.biXPelsPerMeter = 3780;  // 96 dpi
    h.info.biYPelsPerMeter = 3780;

    ScopedHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    if (!writeAll(file.get(), &h, sizeof h)) return false;
    const uint8_t* scan0 = static_cast<const uint8_t*>(bits.Scan0);
    for (UINT row = bits.Height; row-- > 0;) {
        const uint8_t* line = scan0 + static_cast<ptrdiff_t>(row) * bits.Stride;
        if (!writeAll(file.get(), line, static_cast<DWORD>(rowBytes))) return false;
    }
    return true;
}

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return le16(p + 2) << 16 | le16(p); }

// Enough of the file's start for every header above; a JPEG whose frame header lies further
// behind its metadata is left to the decoder.
constexpr DWORD kHeaderBytes = 256 * 1024;

// True unless the file's header claims more pixels than the viewer decodes.
bool claimedSizeAcceptable(const char* path) {
    ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return true;  // the decoder reports it
    std::unique_ptr<uint8_t[]> head(new uint8_t[kHeaderBytes]);
    DWORD got = 0;
    if (!ReadFile(file.get(), head.get(), kHeaderBytes, &got, nullptr)) return true;
    uint32_t w = 0, h = 0;
    if (!claimedImageSize(head.get(), got, w, h)) return true;
    return uint64_t(w) * h <= kMaxPicturePixels;
}

}  // namespace

bool claimedImageSize(const uint8_t* p, size_t n, uint32_t& width, uint32_t& height) {
    if (n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        width = be32(p + 16);
        height = be32(p + 20);
        return true;
    }
    if (n >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
        width = le16(p + 6);
        height = le16(p + 8);
        return true;
    }
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        uint32_t headerSize = le32(p + 14);
        if (headerSize == 12) {
            width = le16(p + 18);
            height = le16(p + 20);
            return true;
        }
        if (headerSize < 40) return false;
        int32_t w = int32_t(le32(p + 18)), h = int32_t(le32(p + 22));  // a negative height is top-down
        width = w < 0 ? 0u - uint32_t(w) : uint32_t(w);
        height = h < 0 ? 0u - uint32_t(h) : uint32_t(h);
        return true;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        // Walk the segments to the first frame header (SOF0..SOF15 but DHT, JPG and DAC).
        size_t at = 2;
        while (at + 4 <= n) {
            if (p[at] != 0xFF) return false;
            uint8_t code = p[at + 1];
            if (code == 0xFF) {  // fill byte
                ++at;
                continue;
            }
            if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // no length
                at += 2;
                continue;
            }
            uint32_t length = be16(p + at + 2);
            if (length < 2) return false;
            if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
                if (at + 9 > n) return false;
                height = be16(p + at + 5);
                width = be16(p + at + 7);
                return true;
            }
            if (code == 0xD9 || code == 0xDA) return false;  // image data before any frame header
            at += 2 + length;
        }
        return false;
    }
    if (n >= 8 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                   (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42))) {
        bool little = p[0] == 'I';
        auto u16 = [&](size_t at) { return little ? le16(p + at) : be16(p + at); };
        auto u32 = [&](size_t at) { return little ? le32(p + at) : be32(p + at); };
        uint32_t ifd = u32(4);
        if (ifd > n || n - ifd < 2) return false;
        uint32_t count = u16(ifd);
        bool haveW = false, haveH = false;
        for (uint32_t i = 0; i < count; ++i) {
            size_t at = size_t(ifd) + 2 + size_t(i) * 12;
            if (at + 12 > n) return false;
            uint32_t tag = u16(at), type = u16(at + 2);
            if (tag != 256 && tag != 257) continue;
            uint32_t value = type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : 0;
            if (tag == 256) {
                width = value;
                haveW = true;
            } else {
                height = value;
                haveH = true;
            }
        }
        return haveW && haveH;
    }
    return false;
}

void loadPicture(Picture& picture, const char* path) {
    // The old image goes first: only one decoded image is ever alive.
    releasePicture(picture);
    wchar_t wide[kPathSize];
    if (!widenPath(path, wide)) return;
    if (!claimedSizeAcceptable(path)) return;
    std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(wide));
    if (!image || image->GetLastStatus() != Gdiplus::Ok) return;
    if (image->GetWidth() == 0 || image->GetHeight() == 0) return;
    picture.image = std::move(image);
}

void releasePicture(Picture& picture) {
    // Destroying the image closes the file the decoder kept open.
    picture.image.reset();
}

bool pictureEmpty(const Picture& picture) { return picture.image == nullptr; }

NaturalSize naturalSize(const Picture& picture) {
    if (!picture.image) return {};
    return NaturalSize{picture.image->GetWidth(), picture.image->GetHeight()};
}

int bitsPerPixelForFormat(int32_t pixelFormat) {
    switch (pixelFormat) {
    case PixelFormat1bppIndexed: return 1;
    case PixelFormat4bppIndexed: return 4;
    case PixelFormat8bppIndexed: return 8;
    case PixelFormat16bppGrayScale:
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat16bppARGB1555: return 16;
    case PixelFormat24bppRGB: return 24;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB: return 32;
    case PixelFormat48bppRGB: return 48;
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB: return 64;
    default: return 0;
    }
}

int bitsPerPixel(const Picture& picture) {
    if (!picture.image) return 0;
    return bitsPerPixelForFormat(static_cast<int32_t>(picture.image->GetPixelFormat()));
}

void rotatePicture(Picture& picture, int turn) {
    if (!picture.image) return;
    switch (turn) {
    case 1: picture.image->RotateFlip(Gdiplus::Rotate90FlipNone); break;
    case 2: picture.image->RotateFlip(Gdiplus::Rotate180FlipNone); break;
    case 3: picture.image->RotateFlip(Gdiplus::Rotate270FlipNone); break;
    default: break;
    }
}

namespace {

// The whole image scaled into (x, y, w, h) of `dc`. Scaling samples around each source pixel, and at the
// edges that reaches past the picture, which the platform reads as transparent black: an enlarged
// picture got dark borders. Mirrored tiles there repeat the edge itself, and the half-pixel offset puts
// the samples on pixel centres.
void drawScaled(const Picture& picture, HDC dc, int x, int y, int w, int h) {
    GraphicsOnDC g(dc);
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    g.graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::Image* image = picture.image.get();
    const Gdiplus::Rect target(x, y, w, h);
    g.graphics.DrawImage(image, target, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                         Gdiplus::UnitPixel, &edges);
}

// Drawn at an offset with some scales, the platform's rounding drops the picture's first column or row
// (170 % at (115, 82) lost both). Drawn at the origin it never does: a scaled picture that lies wholly
// inside the surface is drawn at the origin of a surface of its own, over a copy of what lies there,
// and copied into place.
bool drawnAside(const Picture& picture, HDC surface, int x, int y, int w, int h) {
    if (x < 0 || y < 0 || (x == 0 && y == 0) || w <= 0 || h <= 0) return false;
    BITMAP target = {};
    HGDIOBJ selected = GetCurrentObject(surface, OBJ_BITMAP);
    if (!selected || !GetObjectA(selected, sizeof target, &target)) return false;
    if (int64_t(x) + w > target.bmWidth || int64_t(y) + h > target.bmHeight) return false;
    ScopedBitmap bitmap(CreateCompatibleBitmap(surface, w, h));
    ScopedMemoryDC aside(CreateCompatibleDC(surface));
    if (!bitmap || !aside) return false;
    SelectObjectScope chosen(aside.get(), bitmap.get());
    BitBlt(aside.get(), 0, 0, w, h, surface, x, y, SRCCOPY);  // what a transparent picture lies over
    drawScaled(picture, aside.get(), 0, 0, w, h);
    BitBlt(surface, x, y, w, h, aside.get(), 0, 0, SRCCOPY);
    return true;
}

}  // namespace

void drawPictureAt(const Picture& picture, HDC surface, int x, int y, int w, int h) {
    if (!picture.image || !surface) return;
    Gdiplus::Image* image = picture.image.get();
    if (uint32_t(w) == image->GetWidth() && uint32_t(h) == image->GetHeight()) {
        // At its own size nothing is sampled past the edges, and the plain call is many times faster.
        GraphicsOnDC g(surface);
        g.graphics.DrawImage(image, x, y, w, h);
        return;
    }
    if (!drawnAside(picture, surface, x, y, w, h)) drawScaled(picture, surface, x, y, w, h);
}

void drawPicture(const Picture& picture, HDC surface, int w, int h) { drawPictureAt(picture, surface, 0, 0, w, h); }

void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h) {
    if (!picture.image || !path || !*path || w <= 0 || h <= 0) return;
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics graphics(&bitmap);
        if (graphics.GetLastStatus() != Gdiplus::Ok) return;
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(picture.image.get(), 0, 0, w, h);
    }
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData bits = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &bits) != Gdiplus::Ok) return;
    writeBitmap32(path, bits);
    bitmap.UnlockBits(&bits);
}
