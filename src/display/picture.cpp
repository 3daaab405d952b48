#include "display/picture.h"

#include "core/viewer.h"
#include "display/file_copy.h"

#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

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

}  // namespace

void loadPicture(Picture& picture, const char* path) {
    // The old image goes first: only one decoded image is ever alive.
    releasePicture(picture);
    picture.source = ComPtr<FileCopy>(copyWholeFile(path, kMaxPictureFileBytes));
    if (!picture.source) return;
    if (!checkImage(picture.source->data(), size_t(picture.source->size())).ok()) {
        releasePicture(picture);
        return;
    }
    picture.image.reset(new Gdiplus::Image(picture.source.get()));
    const Gdiplus::Status status = picture.image->GetLastStatus();
    const uint64_t pixels = status == Gdiplus::Ok ? uint64_t(picture.image->GetWidth()) * picture.image->GetHeight() : 0;
    if (pixels == 0 || pixels > kMaxPicturePixels) releasePicture(picture);
}

void releasePicture(Picture& picture) {
    picture.image.reset();
    // The copy is freed even when the decoder still holds its stream.
    if (picture.source) picture.source->discard();
    picture.source.reset();
    picture.decodedPath[0] = '\0';
    picture.decodedStamp = FileStamp{};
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
