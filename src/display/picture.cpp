#include "display/picture.h"

#include "image/downscale.h"
#include "image/exif.h"
#include "display/file_copy.h"

#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// A copy would release the same image twice.
static_assert(!std::is_copy_constructible<Picture>::value && std::is_nothrow_move_constructible<Picture>::value,
              "a Picture is moved, never copied");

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

// Raster files decode as bitmaps, whose pixels can be locked and reduced; a metafile is an image only.
Gdiplus::Bitmap* rasterOf(const Picture& picture) { return dynamic_cast<Gdiplus::Bitmap*>(picture.image.get()); }

// What is left of the picture's view to do after what the decoded image already carries.
OrientationTransform restOfView(const Picture& picture) {
    return composeTransforms(inverseTransform(picture.applied), picture.view);
}

// The GDI+ step a RotateFlipType value stands for, as documented: the turn, then the mirror. Only
// the values portableRotateFlip gives are passed here, which every GDI+ carries out alike.
OrientationTransform stepOf(int rotateFlipType) {
    return OrientationTransform{rotateFlipType & 3, (rotateFlipType & 4) != 0};
}

// Carries the rest of the view out on the decoded image itself, so that the platform draws it
// straight. Returns what is still left: nothing, unless the platform cannot turn this image.
OrientationTransform turnImageToView(const Picture& picture) {
    const OrientationTransform rest = restOfView(picture);
    if (rest == OrientationTransform{}) return rest;
    const RotateFlipSteps steps = portableRotateFlip(rest);
    for (int i = 0; i < steps.count; ++i) {
        if (picture.image->RotateFlip(Gdiplus::RotateFlipType(steps.types[i])) != Gdiplus::Ok) break;
        picture.applied = composeTransforms(picture.applied, stepOf(steps.types[i]));
    }
    // The image turned: a kept reduction still shows the same picture, so it stays.
    return restOfView(picture);
}

// Where the continuous point (u, v) of a width x height picture lands after the step.
Gdiplus::PointF orientedCorner(float u, float v, float width, float height, OrientationTransform t) {
    for (int i = 0; i < (((t.turns % 4) + 4) % 4); ++i) {
        const float turnedU = height - v;
        v = u;
        u = turnedU;
        std::swap(width, height);
    }
    if (t.mirror) u = width - u;
    return Gdiplus::PointF(u, v);
}

// The platform draws the whole picture into (x, y, w, h): high-quality bicubic, after the image is
// turned to the view. An image the platform cannot turn is drawn through a parallelogram instead.
void drawByPlatform(const Picture& picture, Gdiplus::Graphics& g, int x, int y, int w, int h) {
    const OrientationTransform rest = turnImageToView(picture);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    if (rest == OrientationTransform{}) {
        g.DrawImage(picture.image.get(), x, y, w, h);
        return;
    }
    const float sw = float(picture.image->GetWidth()), sh = float(picture.image->GetHeight());
    const bool swap = swapsAxes(rest);
    const float ow = swap ? sh : sw, oh = swap ? sw : sh;
    if (ow <= 0 || oh <= 0) return;
    // Upper-left, upper-right and lower-left corners of the image, in that order.
    Gdiplus::PointF corners[3] = {orientedCorner(0, 0, sw, sh, rest), orientedCorner(sw, 0, sw, sh, rest),
                                  orientedCorner(0, sh, sw, sh, rest)};
    for (Gdiplus::PointF& c : corners) {
        c.X = float(x) + c.X * float(w) / ow;
        c.Y = float(y) + c.Y * float(h) / oh;
    }
    g.DrawImage(picture.image.get(), corners, 3);
}

// The layout the reduction reads a bitmap's pixels in, and the lock format that gives it: the
// bitmap's own where the filter takes it (no copy), else 32-bpp ARGB converted by the platform.
struct LockPlan {
    Gdiplus::PixelFormat format;
    PixelLayout layout;
};

LockPlan lockPlanFor(Gdiplus::PixelFormat own) {
    switch (own) {
    case PixelFormat24bppRGB: return {PixelFormat24bppRGB, PixelLayout::Bgr24};
    case PixelFormat32bppRGB: return {PixelFormat32bppRGB, PixelLayout::Bgrx32};
    case PixelFormat32bppPARGB: return {PixelFormat32bppPARGB, PixelLayout::Pbgra32};
    default: return {PixelFormat32bppARGB, PixelLayout::Bgra32};
    }
}

bool everyAlphaOpaque(const uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (pixels[i * 4 + 3] != 255) return false;
    return true;
}

// Our Lanczos3 reduction of the whole picture to `size` (its view applied), or null when the bitmap
// cannot be locked or there is no memory for the result. The source is read where it lies; besides
// the result only a second buffer of the same small size exists, while the view turns it.
std::unique_ptr<ReducedPicture> reducePicture(const Picture& picture, Gdiplus::Bitmap& raster, Size size) {
    const OrientationTransform rest = restOfView(picture);
    const Size before = swapsAxes(rest) ? Size{size.height, size.width} : size;
    const size_t count = size_t(size.width) * size_t(size.height);

    std::unique_ptr<ReducedPicture> r(new (std::nothrow) ReducedPicture);
    if (!r) return nullptr;
    r->pixels.reset(new (std::nothrow) uint8_t[count * 4]);
    if (!r->pixels) return nullptr;
    std::unique_ptr<uint8_t[]> unturned;
    if (rest != OrientationTransform{}) {
        unturned.reset(new (std::nothrow) uint8_t[count * 4]);
        if (!unturned) return nullptr;
    }

    const LockPlan plan = lockPlanFor(raster.GetPixelFormat());
    {
        BitmapReadLock lock(raster, plan.format);
        if (!lock.locked()) return nullptr;
        const Gdiplus::BitmapData& d = lock.data();
        const ConstPixels source{static_cast<const uint8_t*>(d.Scan0), int32_t(d.Width), int32_t(d.Height),
                                 ptrdiff_t(d.Stride), plan.layout};
        const Pixels target{unturned ? unturned.get() : r->pixels.get(), before.width, before.height,
                            ptrdiff_t(before.width) * 4};
        if (!downscaleLanczos3(source, target, scaleThreadsFor(uint64_t(d.Width) * d.Height))) return nullptr;
    }
    if (unturned) {
        const ConstPixels from{unturned.get(), before.width, before.height, ptrdiff_t(before.width) * 4,
                               PixelLayout::Pbgra32};
        if (!orientPixels(from, Pixels{r->pixels.get(), size.width, size.height, ptrdiff_t(size.width) * 4}, rest))
            return nullptr;
    }

    r->opaque = plan.layout == PixelLayout::Bgr24 || plan.layout == PixelLayout::Bgrx32 ||
                everyAlphaOpaque(r->pixels.get(), count);
    r->bitmap.reset(new Gdiplus::Bitmap(size.width, size.height, size.width * 4, PixelFormat32bppPARGB, r->pixels.get()));
    if (!r->bitmap || r->bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    r->size = size;
    r->view = picture.view;
    return r;
}

// The reduction for drawing the picture at `drawn`, made now or kept from the last drawing at that
// size; null where the platform draws the picture itself (at or above half its size, a metafile).
const ReducedPicture* reductionFor(const Picture& picture, Size drawn) {
    Gdiplus::Bitmap* raster = rasterOf(picture);
    if (!raster) return nullptr;
    const Size size = reductionSize(naturalSize(picture), drawn, ReductionMode::Exact);
    if (size.width <= 0 || size.height <= 0) return nullptr;
    const ReducedPicture* kept = picture.reduced.get();
    if (kept && kept->size == size && kept->view == picture.view) return kept;
    picture.reduced.reset();  // the old copy goes before the next one is made
    picture.reduced = reducePicture(picture, *raster, size);
    return picture.reduced.get();
}

// The reduction into (x, y, w, h): a 1:1 copy where it has that size (a plain copy when opaque,
// blended in premultiplied alpha otherwise); scaled by the platform the rest of the way where the
// drawn size passes the picture's own on an axis.
void drawReduced(Gdiplus::Graphics& g, const ReducedPicture& r, int x, int y, int w, int h) {
    if (r.size == Size{w, h}) {
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        if (r.opaque) g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    } else {
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    }
    g.DrawImage(r.bitmap.get(), x, y, w, h);
}

}  // namespace

void loadPicture(Picture& picture, const char* path, bool autorotate) {
    // The old image goes first: only one decoded image is ever alive.
    releasePicture(picture);
    picture.source = ComPtr<FileCopy>(copyWholeFile(path, kMaxPictureFileBytes));
    if (!picture.source) return;
    const uint8_t* bytes = picture.source->data();
    const size_t size = size_t(picture.source->size());
    const ImageCheck check = checkImage(bytes, size);
    if (!check.ok()) {
        releasePicture(picture);
        return;
    }
    // A raster file decodes as a bitmap (its pixels can be locked for the reduction); a metafile, or
    // a kind the check does not know, as an image.
    if (check.kind == ImageKind::Emf || check.kind == ImageKind::Unknown)
        picture.image.reset(new Gdiplus::Image(picture.source.get()));
    else
        picture.image.reset(new Gdiplus::Bitmap(picture.source.get()));
    const Gdiplus::Status status = picture.image ? picture.image->GetLastStatus() : Gdiplus::OutOfMemory;
    const uint64_t pixels = status == Gdiplus::Ok ? uint64_t(picture.image->GetWidth()) * picture.image->GetHeight() : 0;
    if (pixels == 0 || pixels > kMaxPicturePixels) {
        releasePicture(picture);
        return;
    }
    // Only JPEG and TIFF files carry the tag; the decoder here reports none, so it is read from the bytes.
    picture.orientation = exifOrientation(bytes, size);
    if (autorotate && rasterOf(picture)) picture.view = uprightTransform(picture.orientation);
}

void loadPicture(Picture& picture, const char* path) { loadPicture(picture, path, true); }

void releasePicture(Picture& picture) {
    picture.reduced.reset();
    picture.image.reset();
    // The copy is freed even when the decoder still holds its stream.
    if (picture.source) picture.source->discard();
    picture.source.reset();
    picture.decodedPath[0] = '\0';
    picture.decodedStamp = FileStamp{};
    picture.orientation = 0;
    picture.view = OrientationTransform{};
    picture.applied = OrientationTransform{};
}

bool pictureEmpty(const Picture& picture) { return picture.image == nullptr; }

NaturalSize naturalSize(const Picture& picture) {
    if (!picture.image) return {};
    return orientedSize(NaturalSize{picture.image->GetWidth(), picture.image->GetHeight()}, restOfView(picture));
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
    if (!picture.image || turn < 1 || turn > 3) return;
    if (!rasterOf(picture)) {
        // A metafile is turned by the platform itself, where it can.
        picture.image->RotateFlip(Gdiplus::RotateFlipType(turn));
        return;
    }
    // Only the view turns now; the pixels follow when the picture is next drawn.
    picture.view = withUserTurns(picture.view, turn);
    picture.reduced.reset();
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
    if (const ReducedPicture* r = reductionFor(picture, Size{w, h})) {
        GraphicsOnDC g(surface);
        drawReduced(g.graphics, *r, x, y, w, h);
        return;
    }
    if (turnImageToView(picture) == OrientationTransform{}) {
        Gdiplus::Image* image = picture.image.get();
        if (uint32_t(w) == image->GetWidth() && uint32_t(h) == image->GetHeight()) {
            // At its own size nothing is sampled past the edges, and the plain call is many times faster.
            GraphicsOnDC g(surface);
            g.graphics.DrawImage(image, x, y, w, h);
            return;
        }
        if (!drawnAside(picture, surface, x, y, w, h)) drawScaled(picture, surface, x, y, w, h);
        return;
    }
    GraphicsOnDC g(surface);
    drawByPlatform(picture, g.graphics, x, y, w, h);
}

void drawPicture(const Picture& picture, HDC surface, int w, int h) { drawPictureAt(picture, surface, 0, 0, w, h); }

void prepareDrawing(const Picture& picture, Size drawn) {
    if (!picture.image || drawn.width <= 0 || drawn.height <= 0) return;
    reductionFor(picture, drawn);
}

void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h) {
    if (!picture.image || !path || !*path || w <= 0 || h <= 0) return;
    const ReducedPicture* r = reductionFor(picture, Size{w, h});
    if (r && r->size == Size{w, h}) {
        // The reduction is the bitmap already; the platform only takes its alpha back out.
        BitmapReadLock bits(*r->bitmap, PixelFormat32bppARGB);
        if (bits.locked()) writeBitmap32(path, bits.data());
        return;
    }
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics graphics(&bitmap);
        if (graphics.GetLastStatus() != Gdiplus::Ok) return;
        if (r)
            drawReduced(graphics, *r, 0, 0, w, h);
        else
            drawByPlatform(picture, graphics, 0, 0, w, h);
    }
    BitmapReadLock bits(bitmap, PixelFormat32bppARGB);
    if (bits.locked()) writeBitmap32(path, bits.data());
}
