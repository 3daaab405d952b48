#include "display/picture.h"

#include "image/decode.h"
#include "image/downscale.h"
#include "image/exif.h"
#include "image/platform_process.h"
#include "display/file_copy.h"
#include "display/frame_stream.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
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

// Raster files the platform decodes are bitmaps, whose pixels can be locked and reduced; a metafile
// is an image only.
Gdiplus::Bitmap* rasterOf(const Picture& picture) { return dynamic_cast<Gdiplus::Bitmap*>(picture.image.get()); }

bool ours(const Picture& picture) { return !picture.image && picture.own.pixels; }

// What the platform draws: its own image, or the bitmap over our pixels.
Gdiplus::Image* sourceImage(const Picture& picture) {
    if (picture.image) return picture.image.get();
    return picture.own.platformBitmap();
}

// The extent of the decoded pixels as they lie now (after what of the view they already carry).
NaturalSize decodedExtent(const Picture& picture) {
    if (picture.image) return NaturalSize{picture.image->GetWidth(), picture.image->GetHeight()};
    if (!picture.own.pixels) return {};
    return NaturalSize{uint32_t(picture.own.size.width), uint32_t(picture.own.size.height)};
}

// What is left of the picture's view to do after what the decoded image already carries.
OrientationTransform restOfView(const Picture& picture) {
    return composeTransforms(inverseTransform(picture.applied), picture.view);
}

// The decoded pixels' extent as shown: what drawing them at 1:1 would cover.
Size shownExtent(const Picture& picture) {
    const NaturalSize e = orientedSize(decodedExtent(picture), restOfView(picture));
    return Size{int32_t(e.width), int32_t(e.height)};
}

// The GDI+ step a RotateFlipType value stands for, as documented: the turn, then the mirror. Only
// the values portableRotateFlip gives are passed here, which every GDI+ carries out alike.
OrientationTransform stepOf(int rotateFlipType) {
    return OrientationTransform{rotateFlipType & 3, (rotateFlipType & 4) != 0};
}

// Our pixels turned by `rest` into a buffer of their own; false (nothing changed) without memory.
bool turnOwnPixels(const Picture& picture, OrientationTransform rest) {
    OwnPixels& own = picture.own;
    const NaturalSize turned = orientedSize(NaturalSize{uint32_t(own.size.width), uint32_t(own.size.height)}, rest);
    const size_t bytes = size_t(turned.width) * size_t(turned.height) * 4u;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels) return false;
    const ConstPixels from{own.pixels.get(), own.size.width, own.size.height, ptrdiff_t(own.size.width) * 4,
                           PixelLayout::Pbgra32};
    const Pixels to{pixels.get(), int32_t(turned.width), int32_t(turned.height), ptrdiff_t(turned.width) * 4};
    if (!orientPixels(from, to, rest)) return false;
    own.bitmap.reset();
    own.pixels = std::move(pixels);
    own.size = Size{int32_t(turned.width), int32_t(turned.height)};
    return true;
}

// Carries the rest of the view out on the decoded image itself, so that the platform draws it
// straight. Returns what is still left: nothing, unless the image cannot be turned.
OrientationTransform turnImageToView(const Picture& picture) {
    const OrientationTransform rest = restOfView(picture);
    if (rest == OrientationTransform{}) return rest;
    if (!picture.image) {
        if (picture.own.pixels && turnOwnPixels(picture, rest)) picture.applied = picture.view;
        return restOfView(picture);
    }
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
// turned to the view. An image that cannot be turned is drawn through a parallelogram instead.
void drawByPlatform(const Picture& picture, Gdiplus::Graphics& g, int x, int y, int w, int h) {
    const OrientationTransform rest = turnImageToView(picture);
    Gdiplus::Image* image = sourceImage(picture);
    if (!image) return;
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    if (rest == OrientationTransform{}) {
        g.DrawImage(image, x, y, w, h);
        return;
    }
    const float sw = float(image->GetWidth()), sh = float(image->GetHeight());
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
    g.DrawImage(image, corners, 3);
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

// Our Lanczos3 reduction of `source` (the decoded pixels) to `size` as shown (the rest of the view
// applied), or null without memory. Besides the result only a second buffer of the same small size
// exists, while the view turns it.
std::unique_ptr<ReducedPicture> reducePixels(const Picture& picture, const ConstPixels& source, bool opaqueLayout,
                                             Size size) {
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
    const Pixels target{unturned ? unturned.get() : r->pixels.get(), before.width, before.height,
                        ptrdiff_t(before.width) * 4};
    if (!downscaleLanczos3(source, target, scaleThreadsFor(uint64_t(source.width) * uint64_t(source.height))))
        return nullptr;
    if (unturned) {
        const ConstPixels from{unturned.get(), before.width, before.height, ptrdiff_t(before.width) * 4,
                               PixelLayout::Pbgra32};
        if (!orientPixels(from, Pixels{r->pixels.get(), size.width, size.height, ptrdiff_t(size.width) * 4}, rest))
            return nullptr;
    }
    r->opaque = opaqueLayout || everyAlphaOpaque(r->pixels.get(), count);
    r->size = size;
    r->view = picture.view;
    return r;
}

std::unique_ptr<ReducedPicture> reducePicture(const Picture& picture, Size size) {
    if (!picture.image) {
        const OwnPixels& own = picture.own;
        const ConstPixels source{own.pixels.get(), own.size.width, own.size.height, ptrdiff_t(own.size.width) * 4,
                                 PixelLayout::Pbgra32};
        std::unique_ptr<ReducedPicture> r = reducePixels(picture, source, false, size);
        if (r && own.opaque) r->opaque = true;
        return r;
    }
    Gdiplus::Bitmap* raster = rasterOf(picture);
    if (!raster) return nullptr;
    const LockPlan plan = lockPlanFor(raster->GetPixelFormat());
    BitmapReadLock lock(*raster, plan.format);
    if (!lock.locked()) return nullptr;
    const Gdiplus::BitmapData& d = lock.data();
    const ConstPixels source{static_cast<const uint8_t*>(d.Scan0), int32_t(d.Width), int32_t(d.Height),
                             ptrdiff_t(d.Stride), plan.layout};
    return reducePixels(picture, source, plan.layout == PixelLayout::Bgr24 || plan.layout == PixelLayout::Bgrx32,
                        size);
}

// The reduction for drawing the picture at `drawn`, made now or kept from the last drawing at that
// size; null where the pixels are drawn as they are (at their own size) or enlarged by the
// platform, and for a metafile.
const ReducedPicture* reductionFor(const Picture& picture, Size drawn) {
    if (picture.image ? !rasterOf(picture) : !picture.own.pixels) return nullptr;
    if (drawn.width <= 0 || drawn.height <= 0) return nullptr;
    const Size have = shownExtent(picture);
    if (drawn.width > have.width || drawn.height > have.height || drawn == have) return nullptr;
    const ReducedPicture* kept = picture.reduced.get();
    if (kept && kept->size == drawn && kept->view == picture.view) return kept;
    picture.reduced.reset();  // the old copy goes before the next one is made
    picture.reduced = reducePicture(picture, drawn);
    return picture.reduced.get();
}

// Our pixels drawn into (x, y, w, h) of `g`: a 1:1 copy where they have that size (a plain copy
// when opaque, blended in premultiplied alpha otherwise); scaled by the platform otherwise.
void drawOwn(Gdiplus::Graphics& g, const OwnPixels& p, int x, int y, int w, int h) {
    Gdiplus::Bitmap* bitmap = p.platformBitmap();
    if (!bitmap) return;
    if (p.size == Size{w, h}) {
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        if (p.opaque) g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    } else {
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    }
    g.DrawImage(bitmap, x, y, w, h);
}

// The header of our pixels as a top-down 32-bit DIB.
BITMAPINFO dibOf(const OwnPixels& p) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.size.width;
    info.bmiHeader.biHeight = -p.size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Opaque pixels of our own put into (x, y) of `dc` at their own size by the system, without the
// imaging library: many times faster for a large picture. False for translucent pixels.
bool copyOwn(const OwnPixels& p, HDC dc, int x, int y) {
    if (!p.opaque || !p.pixels) return false;
    const BITMAPINFO info = dibOf(p);
    return SetDIBitsToDevice(dc, x, y, DWORD(p.size.width), DWORD(p.size.height), 0, 0, 0, UINT(p.size.height),
                             p.pixels.get(), &info, DIB_RGB_COLORS) != 0;
}

// A reference of its own to a file's copy.
ComPtr<FileCopy> shareCopy(const ComPtr<FileCopy>& copy) {
    if (copy) copy->AddRef();
    return ComPtr<FileCopy>(copy.get());
}

// The size (as the file stores it) to ask our decoder for: the drawn size as shown, turned back by
// the view, at most the natural size; the natural size when nothing is drawn.
Size storedNeed(NaturalSize stored, OrientationTransform view, Size drawn) {
    Size need = swapsAxes(view) ? Size{drawn.height, drawn.width} : drawn;
    if (need.width <= 0 || need.height <= 0 || uint32_t(need.width) > stored.width) need.width = int32_t(stored.width);
    if (need.height <= 0 || need.width <= 0 || uint32_t(need.height) > stored.height)
        need.height = int32_t(stored.height);
    return need;
}

// `size` made smaller, keeping its shape, until its 32-bit pixels fit `budget` bytes (0: no limit).
Size withinBudget(Size size, uint64_t budget) {
    const uint64_t bytes = uint64_t(size.width) * uint64_t(size.height) * 4u;
    if (budget == 0 || bytes <= budget) return size;
    const double k = std::sqrt(double(budget) / double(bytes));
    Size s{int32_t(double(size.width) * k), int32_t(double(size.height) * k)};
    if (s.width < 1) s.width = 1;
    if (s.height < 1) s.height = 1;
    return s;
}

LoadOutcome outcomeOf(DecodeStatus status) {
    switch (status) {
    case DecodeStatus::Ok: return LoadOutcome::Ok;
    case DecodeStatus::Refused: return LoadOutcome::Refused;
    case DecodeStatus::Cancelled: return LoadOutcome::Cancelled;
    case DecodeStatus::OutOfMemory: return LoadOutcome::OutOfMemory;
    default: return LoadOutcome::Failed;
    }
}

// The platform's decoder in its worker process (image/platform_process.h): a metafile played at the
// size it is drawn at, a raster decoded whole (reduced to the budget), both into our own pixels. A
// crash, hang or overrun there is a failed load.
LoadOutcome decodeByWorker(Picture& picture, const ImageCheck& check, const PictureRequest& request) {
    const uint8_t* bytes = picture.source->data();
    const size_t size = size_t(picture.source->size());
    const bool metafile = check.kind == ImageKind::Emf;
    const PlatformKind kind = metafile ? PlatformKind::Metafile : PlatformKind::Raster;
    const uint64_t limit = request.budget && request.budget < kPlatformOutputLimit ? request.budget : kPlatformOutputLimit;
    Size target;
    if (metafile) {
        // Its natural size first (cheap: nothing is played), then the size the plan draws it at.
        PlatformPicture probe;
        const PlatformOutcome probed = decodeOnPlatform(bytes, size, kind, 0, 0, limit, request.cancel, probe, true);
        if (probed != PlatformOutcome::Ok) return probed == PlatformOutcome::Cancelled ? LoadOutcome::Cancelled : LoadOutcome::Failed;
        const NaturalSize natural{uint32_t(probe.fullWidth), uint32_t(probe.fullHeight)};
        target = request.drawn;
        if (request.plan) target = plannedDrawSize(*request.plan, natural);
        if (target.width <= 0 || target.height <= 0) target = Size{probe.fullWidth, probe.fullHeight};
        target = withinBudget(target, limit);
    }
    PlatformPicture out;
    const PlatformOutcome outcome =
        decodeOnPlatform(bytes, size, kind, target.width, target.height, limit, request.cancel, out);
    switch (outcome) {
    case PlatformOutcome::Ok: break;
    case PlatformOutcome::Cancelled: return LoadOutcome::Cancelled;
    case PlatformOutcome::OutOfMemory: return LoadOutcome::OutOfMemory;
    case PlatformOutcome::TooLarge: return LoadOutcome::OverBudget;
    default: return LoadOutcome::Failed;
    }
    picture.own.size = Size{out.width, out.height};
    picture.own.opaque = out.opaque;
    picture.own.pixels = std::move(out.pixels);
    picture.stored = NaturalSize{uint32_t(out.fullWidth), uint32_t(out.fullHeight)};
    picture.depth = bitsPerPixelForFormat(out.pixelFormat);
    picture.orientation = metafile ? 0 : exifOrientation(bytes, size);
    picture.view = request.view ? *request.view
                   : (request.autorotate && !metafile) ? uprightTransform(picture.orientation)
                                                       : OrientationTransform{};
    return LoadOutcome::Ok;
}

// The platform decodes the copy; the depth is its pixel format's.
LoadOutcome decodeByPlatform(Picture& picture, const ImageCheck& check, const PictureRequest& request) {
    if (!request.platform) return LoadOutcome::LeftToPlatform;
    if (request.platformBudget) {
        uint32_t w = 0, h = 0;
        if (claimedImageSize(picture.source->data(), size_t(picture.source->size()), w, h) &&
            uint64_t(w) * h * 4u > request.platformBudget)
            return LoadOutcome::OverBudget;
    }
    if (platformWorkerEnabled()) return decodeByWorker(picture, check, request);
    const bool autorotate = request.autorotate;
    // A raster file decodes as a bitmap (its pixels can be locked for the reduction); a metafile, or
    // a kind the check does not know, as an image.
    if (check.kind == ImageKind::Emf || check.kind == ImageKind::Unknown)
        picture.image.reset(new Gdiplus::Image(picture.source.get()));
    else
        picture.image.reset(new Gdiplus::Bitmap(picture.source.get()));
    const Gdiplus::Status status = picture.image ? picture.image->GetLastStatus() : Gdiplus::OutOfMemory;
    const uint64_t pixels = status == Gdiplus::Ok ? uint64_t(picture.image->GetWidth()) * picture.image->GetHeight() : 0;
    if (pixels == 0 || pixels > kMaxPicturePixels) return status == Gdiplus::OutOfMemory ? LoadOutcome::OutOfMemory
                                                                                         : LoadOutcome::Failed;
    picture.stored = NaturalSize{picture.image->GetWidth(), picture.image->GetHeight()};
    picture.depth = bitsPerPixelForFormat(static_cast<int32_t>(picture.image->GetPixelFormat()));
    // Only JPEG and TIFF files carry the tag; the decoder here reports none, so it is read from the bytes.
    picture.orientation = exifOrientation(picture.source->data(), size_t(picture.source->size()));
    if (autorotate && rasterOf(picture)) picture.view = uprightTransform(picture.orientation);
    return LoadOutcome::Ok;
}

// A rectangle of the picture as shown (after `view`) where it lies as the file stores it.
Rect storedRect(const Rect& r, NaturalSize stored, OrientationTransform view) {
    const NaturalSize shown = orientedSize(stored, view);
    const OrientationTransform back = inverseTransform(view);
    const Point a = orientedPoint(r.left, r.top, int32_t(shown.width), int32_t(shown.height), back);
    const Point b = orientedPoint(r.right - 1, r.bottom - 1, int32_t(shown.width), int32_t(shown.height), back);
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

// The part `area` (as shown at the natural size) decoded alone at that scale and turned to the view:
// the picture's pixels are that part.
template <typename Decode>
DecodeStatus decodeRegion(Picture& picture, NaturalSize stored, OrientationTransform view, const Rect& area,
                          const ImageInfo& info, const PictureRequest& request, Decode decode) {
    const NaturalSize shown = orientedSize(stored, view);
    if (area.left < 0 || area.top < 0 || area.width() <= 0 || area.height() <= 0 ||
        uint32_t(area.right) > shown.width || uint32_t(area.bottom) > shown.height)
        return DecodeStatus::Refused;
    const Rect part = storedRect(area, stored, view);
    DecodeRequest ask;
    ask.regionX = part.left;
    ask.regionY = part.top;
    ask.regionWidth = part.width();
    ask.regionHeight = part.height();
    ask.budgetBytes = kKeptDecodeBytes;
    ask.cancel = request.cancel;
    DecodedImage out;
    const DecodeStatus decoded = decode(ask, out);
    if (decoded != DecodeStatus::Ok) return decoded;
    if (out.width != part.width() || out.height != part.height() || !out.pixels) return DecodeStatus::Failed;
    picture.own.size = Size{out.width, out.height};
    picture.own.opaque = out.opaque;
    picture.own.pixels = std::move(out.pixels);
    picture.stored = stored;
    picture.depth = info.bitsPerPixel;
    picture.view = view;
    picture.applied = OrientationTransform{};
    if (view != OrientationTransform{}) {
        if (!turnOwnPixels(picture, view)) return DecodeStatus::OutOfMemory;
        picture.applied = view;
    }
    return DecodeStatus::Ok;
}

// Our decoders' answer for a picture whose header gave `info`, at least at the size the request
// draws it at, through `decode` (a DecodeRequest and the DecodedImage to fill). NotOurs is left to
// the caller.
template <typename Decode>
DecodeStatus decodeOurs(Picture& picture, const ImageInfo& info, int32_t orientation, const PictureRequest& request,
                        Decode decode) {
    picture.orientation = orientation;
    picture.budget = request.budget;
    const OrientationTransform view = request.view ? *request.view
                                      : request.autorotate ? uprightTransform(picture.orientation)
                                                           : OrientationTransform{};
    const NaturalSize stored{uint32_t(info.width), uint32_t(info.height)};
    if (request.region) return decodeRegion(picture, stored, view, *request.region, info, request, decode);
    Size drawn = request.drawn;
    if (request.plan) drawn = plannedDrawSize(*request.plan, orientedSize(stored, view));
    const Size need = storedNeed(stored, view, drawn);
    const bool whole = uint32_t(need.width) == stored.width && uint32_t(need.height) == stored.height;

    DecodeRequest ask;
    ask.atLeastWidth = whole ? 0 : need.width;
    ask.atLeastHeight = whole ? 0 : need.height;
    ask.budgetBytes = request.budget;
    if (!whole && (ask.budgetBytes == 0 || ask.budgetBytes > kKeptDecodeBytes)) ask.budgetBytes = kKeptDecodeBytes;
    const Size reduceTo = withinBudget(need, ask.budgetBytes);
    ask.reduceToWidth = reduceTo.width;
    ask.reduceToHeight = reduceTo.height;
    ask.cancel = request.cancel;
    ask.colour = request.colour;
    DecodedImage out;
    const DecodeStatus decoded = decode(ask, out);
    if (decoded != DecodeStatus::Ok) return decoded;
    if (out.width <= 0 || out.height <= 0 || !out.pixels) return DecodeStatus::Failed;

    picture.own.size = Size{out.width, out.height};
    picture.own.opaque = out.opaque;
    picture.own.reducedWhileDecoding = out.reducedWhileDecoding;
    picture.own.pixels = std::move(out.pixels);
    picture.stored = out.fullWidth > 0 && out.fullHeight > 0 ? NaturalSize{uint32_t(out.fullWidth), uint32_t(out.fullHeight)}
                                                             : stored;
    picture.depth = info.bitsPerPixel;
    picture.view = view;
    return DecodeStatus::Ok;
}

// An animation: its first frame composed at the size the request draws it at, the rest to come
// from its stream. NotOurs (a still, or one too large to play within the budget) goes on as a still.
DecodeStatus loadAnimation(Picture& picture, const PictureRequest& request, OrientationTransform view) {
    std::shared_ptr<FrameStream> stream;
    // The target the stills are converted to as well.
    DecodeStatus s = openFrameStream(picture.source, request.colour, stream);
    if (s != DecodeStatus::Ok) return s;
    const AnimationInfo& info = stream->composer.info();
    const NaturalSize canvas{uint32_t(info.width), uint32_t(info.height)};
    Size drawn = request.drawn;
    if (request.plan) drawn = plannedDrawSize(*request.plan, orientedSize(canvas, view));
    AnimationFrame first;
    s = startFrameStream(*stream, frameTargetFor(*stream, drawn, view), request.budget, request.cancel, first);
    if (s != DecodeStatus::Ok) return s;
    picture.own.size = Size{first.width, first.height};
    picture.own.opaque = first.opaque;
    picture.own.pixels = std::move(first.pixels);
    picture.stored = canvas;
    picture.view = view;
    picture.frames = std::move(stream);
    return DecodeStatus::Ok;
}

// Decodes the picture's copy (already in picture.source): our decoders first, the platform's for
// what they leave to it, never for a file the structure check refused.
LoadOutcome decodeCopy(Picture& picture, const PictureRequest& request) {
    const uint8_t* bytes = picture.source->data();
    const size_t size = size_t(picture.source->size());
    const ImageCheck check = checkImage(bytes, size);
    if (!check.ok()) return LoadOutcome::Refused;

    ImageInfo info;
    const DecodeStatus probed = probeImage(bytes, size, info);
    if (probed == DecodeStatus::NotOurs) return decodeByPlatform(picture, check, request);
    if (probed != DecodeStatus::Ok) return outcomeOf(probed);
    if (info.width <= 0 || info.height <= 0) return LoadOutcome::Failed;
    const int32_t orientation = info.orientation ? info.orientation : exifOrientation(bytes, size);
    if (request.animate && (info.kind == ImageKind::Gif || info.kind == ImageKind::Webp)) {
        picture.orientation = orientation;
        const OrientationTransform view = request.view ? *request.view
                                          : request.autorotate ? uprightTransform(orientation) : OrientationTransform{};
        const DecodeStatus animated = loadAnimation(picture, request, view);
        if (animated != DecodeStatus::NotOurs) {
            picture.depth = info.bitsPerPixel;
            return outcomeOf(animated);
        }
    }
    const DecodeStatus decoded = decodeOurs(picture, info, orientation, request, [&](const DecodeRequest& ask, DecodedImage& out) {
        return decodeImage(bytes, size, ask, out);
    });
    if (decoded == DecodeStatus::NotOurs) return decodeByPlatform(picture, check, request);
    return outcomeOf(decoded);
}

// A file over kWholeFileBytes that our decoders read in parts (a BMP), decoded where it lies: the
// picture keeps no copy of it, and a decode again reads the file again. False, with nothing done,
// for a file that goes the whole way instead (smaller, another kind, or unreadable here).
bool loadInParts(Picture& picture, const char* path, const PictureRequest& request, LoadOutcome& outcome) {
    FileReader file(path);
    if (!file.open() || file.size() <= kWholeFileBytes || file.size() > kMaxPictureFileBytes) return false;
    const size_t headSize = kFileHeadBytes;
    std::unique_ptr<uint8_t[]> head(new (std::nothrow) uint8_t[headSize]);
    ImageInfo info;
    if (!head || !file.read(0, headSize, head.get()) ||
        probeImageInParts(head.get(), headSize, file.size(), info) != DecodeStatus::Ok)
        return false;
    const DecodeStatus decoded = decodeOurs(picture, info, 0, request, [&](const DecodeRequest& ask, DecodedImage& out) {
        return decodeImageInParts(head.get(), headSize, file.size(), file, ask, out);
    });
    if (decoded == DecodeStatus::NotOurs) {
        releasePicture(picture);
        return false;
    }
    outcome = outcomeOf(decoded);
    if (outcome != LoadOutcome::Ok) releasePicture(picture);
    return true;
}

LoadOutcome loadFromSource(Picture& picture, const PictureRequest& request) {
    if (!picture.source) return LoadOutcome::Unreadable;
    const LoadOutcome outcome = decodeCopy(picture, request);
    if (outcome != LoadOutcome::Ok) releasePicture(picture);
    return outcome;
}

}  // namespace

Gdiplus::Bitmap* OwnPixels::platformBitmap() const {
    if (bitmap || !pixels || size.width <= 0 || size.height <= 0) return bitmap.get();
    bitmap.reset(new Gdiplus::Bitmap(size.width, size.height, size.width * 4, PixelFormat32bppPARGB, pixels.get()));
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
    return bitmap.get();
}

LoadOutcome loadPicture(Picture& picture, const char* path, const PictureRequest& request) {
    // The old image goes first.
    releasePicture(picture);
    LoadOutcome outcome = LoadOutcome::Failed;
    if (loadInParts(picture, path, request, outcome)) return outcome;
    picture.source = ComPtr<FileCopy>(copyWholeFile(path, kMaxPictureFileBytes));
    return loadFromSource(picture, request);
}

void loadPicture(Picture& picture, const char* path, bool autorotate) {
    PictureRequest request;
    request.autorotate = autorotate;
    request.budget = 0;
    loadPicture(picture, path, request);
}

void loadPicture(Picture& picture, const char* path) { loadPicture(picture, path, true); }

LoadOutcome loadPictureFromCopy(Picture& picture, const ComPtr<FileCopy>& copy, const PictureRequest& request) {
    releasePicture(picture);
    picture.source = shareCopy(copy);
    return loadFromSource(picture, request);
}

void releasePicture(Picture& picture) {
    if (picture.frames) picture.frames->stop.store(true);
    picture.frames.reset();
    picture.reduced.reset();
    picture.detail.reset();
    picture.budget = 0;
    picture.inView = Rect{};
    picture.detailAsked = Rect{};
    const bool platform = picture.image != nullptr;
    picture.image.reset();
    picture.own.bitmap.reset();
    picture.own.pixels.reset();
    picture.own.size = Size{};
    picture.own.opaque = true;
    picture.own.reducedWhileDecoding = false;
    // The copy the platform decoded from is freed even when its decoder still holds the stream;
    // one our decoders read is only let go, for a decode again from it may still hold it.
    if (picture.source && platform) picture.source->discard();
    picture.source.reset();
    picture.stored = NaturalSize{};
    picture.depth = 0;
    picture.decodedPath[0] = '\0';
    picture.decodedStamp = FileStamp{};
    picture.orientation = 0;
    picture.view = OrientationTransform{};
    picture.applied = OrientationTransform{};
    picture.drawnLast = Size{};
    picture.asked = Size{};
}

bool pictureEmpty(const Picture& picture) { return picture.image == nullptr && picture.own.pixels == nullptr; }

uint64_t heldBytes(const Picture& picture) {
    uint64_t bytes = picture.own.bytes();
    if (picture.reduced) bytes += picture.reduced->bytes();
    if (picture.detail) bytes += picture.detail->bytes();
    if (picture.source) bytes += picture.source->size();
    if (picture.image) bytes += uint64_t(picture.image->GetWidth()) * picture.image->GetHeight() * 4u;
    if (picture.frames) bytes += frameStreamBytes(*picture.frames);
    return bytes;
}

NaturalSize naturalSize(const Picture& picture) {
    if (picture.image) return orientedSize(decodedExtent(picture), restOfView(picture));
    if (!picture.own.pixels) return {};
    return orientedSize(picture.stored, picture.view);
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
    if (picture.image) return bitsPerPixelForFormat(static_cast<int32_t>(picture.image->GetPixelFormat()));
    return picture.own.pixels ? picture.depth : 0;
}

void rotatePicture(Picture& picture, int turn) {
    if (pictureEmpty(picture) || turn < 1 || turn > 3) return;
    if (picture.image && !rasterOf(picture)) {
        // A metafile is turned by the platform itself, where it can.
        picture.image->RotateFlip(Gdiplus::RotateFlipType(turn));
        return;
    }
    // Only the view turns now; the pixels follow when the picture is next drawn.
    picture.view = withUserTurns(picture.view, turn);
    picture.reduced.reset();
    picture.detail.reset();  // its area lies in the picture as it was turned
    picture.detailAsked = Rect{};
}

bool decodableAgain(const Picture& picture) {
    return picture.source || (picture.decodedStamp.known && picture.decodedPath[0]);
}

bool sameDecodedFile(const Picture& a, const Picture& b) {
    if (a.source || b.source) return a.source.get() == b.source.get();
    return a.decodedStamp.known && sameFileStamp(a.decodedStamp, b.decodedStamp) &&
           std::strcmp(a.decodedPath, b.decodedPath) == 0;
}

bool pixelsLacking(const Picture& picture, Size drawn) {
    // An animation's next frames come at the drawn size; none is decoded again.
    if (!ours(picture) || !decodableAgain(picture) || picture.frames || drawn.width <= 0 || drawn.height <= 0)
        return false;
    const NaturalSize natural = naturalSize(picture);
    const Size have = shownExtent(picture);
    return (have.width < drawn.width && uint32_t(have.width) < natural.width) ||
           (have.height < drawn.height && uint32_t(have.height) < natural.height);
}

namespace {

bool contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.width() > 0 && inner.height() > 0;
}

uint64_t bytesOf(const Rect& r) { return uint64_t(r.width()) * uint64_t(r.height()) * 4u; }

// The part noted in view, as shown at the natural size when drawn at `drawn`; empty without one.
Rect naturalView(const Picture& picture, Size drawn) {
    const NaturalSize n = naturalSize(picture);
    const Rect& v = picture.inView;
    if (drawn.width <= 0 || drawn.height <= 0 || v.width() <= 0 || v.height() <= 0 || !n.width || !n.height) return {};
    const double kx = double(n.width) / drawn.width, ky = double(n.height) / drawn.height;
    Rect r{int32_t(std::floor(v.left * kx)), int32_t(std::floor(v.top * ky)), int32_t(std::ceil(v.right * kx)),
           int32_t(std::ceil(v.bottom * ky))};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, int32_t(n.width));
    r.bottom = std::min(r.bottom, int32_t(n.height));
    return r.width() > 0 && r.height() > 0 ? r : Rect{};
}

// Drawn at `drawn`, the picture's pixels would pass its budget, and the part in view at its natural
// scale would not pass kKeptDecodeBytes: that part is decoded alone rather than the whole again.
bool detailServes(const Picture& picture, Size drawn) {
    if (!ours(picture) || !decodableAgain(picture) || !picture.budget) return false;
    const NaturalSize n = naturalSize(picture);
    const uint64_t w = std::min<uint64_t>(uint64_t(std::max(drawn.width, 0)), n.width);
    const uint64_t h = std::min<uint64_t>(uint64_t(std::max(drawn.height, 0)), n.height);
    if (w * h * 4u <= picture.budget) return false;
    const Rect view = naturalView(picture, drawn);
    return view.width() > 0 && bytesOf(view) <= kKeptDecodeBytes;
}

}  // namespace

void noteInView(Picture& picture, Rect inView) { picture.inView = inView; }

void markDetailAsked(Picture& picture, Rect area) { picture.detailAsked = area; }

Rect detailWanted(const Picture& picture) {
    const Size drawn = picture.drawnLast;
    if (!detailServes(picture, drawn) || !pixelsLacking(picture, drawn)) return {};
    const Rect view = naturalView(picture, drawn);
    if ((picture.detail && contains(picture.detail->area, view)) || contains(picture.detailAsked, view)) return {};
    // A margin of half the view on each side, so that a short scroll finds its pixels at hand.
    const NaturalSize n = naturalSize(picture);
    const int32_t mx = view.width() / 2, my = view.height() / 2;
    const Rect grown{std::max(view.left - mx, 0), std::max(view.top - my, 0),
                     std::min(view.right + mx, int32_t(n.width)), std::min(view.bottom + my, int32_t(n.height))};
    return bytesOf(grown) <= kKeptDecodeBytes ? grown : view;
}

void adoptDetail(Picture& picture, Picture& fresh, Rect area) {
    if (&picture == &fresh || !ours(picture) || !ours(fresh) || fresh.own.size != Size{area.width(), area.height()})
        return;
    std::unique_ptr<PictureDetail> detail(new (std::nothrow) PictureDetail);
    if (!detail) return;
    detail->size = fresh.own.size;
    detail->opaque = fresh.own.opaque;
    detail->pixels = std::move(fresh.own.pixels);
    detail->bitmap = std::move(fresh.own.bitmap);
    detail->area = area;
    fresh.own.size = Size{};
    picture.detail = std::move(detail);  // the one before goes
}

Size morePixelsWanted(const Picture& picture, Size drawn) {
    if (!ours(picture) || !decodableAgain(picture) || picture.frames || drawn.width <= 0 || drawn.height <= 0) return {};
    const NaturalSize natural = naturalSize(picture);
    Size need{drawn.width < int32_t(natural.width) ? drawn.width : int32_t(natural.width),
              drawn.height < int32_t(natural.height) ? drawn.height : int32_t(natural.height)};
    const Size have = shownExtent(picture);
    if (have.width >= need.width && have.height >= need.height) return {};
    // Too large to be held whole at that size: the part in view is decoded alone instead.
    if (detailServes(picture, drawn)) return {};
    // Asked for already (as the file stores it, so a turn does not ask again).
    const Size stored = storedNeed(picture.stored, picture.view, need);
    if (stored.width <= picture.asked.width && stored.height <= picture.asked.height) return {};
    return need;
}

void markPixelsAsked(Picture& picture, Size need) {
    const Size stored = storedNeed(picture.stored, picture.view, need);
    if (stored.width > picture.asked.width) picture.asked.width = stored.width;
    if (stored.height > picture.asked.height) picture.asked.height = stored.height;
}

void adoptPixels(Picture& picture, Picture& fresh) {
    if (&picture == &fresh || !ours(picture) || !ours(fresh)) return;
    std::swap(picture.own.size, fresh.own.size);
    std::swap(picture.own.opaque, fresh.own.opaque);
    std::swap(picture.own.reducedWhileDecoding, fresh.own.reducedWhileDecoding);
    std::swap(picture.own.pixels, fresh.own.pixels);
    std::swap(picture.own.bitmap, fresh.own.bitmap);
    std::swap(picture.applied, fresh.applied);
    std::swap(picture.reduced, fresh.reduced);
    // A reduction made for another view or from the old pixels is no use.
    if (picture.reduced && picture.reduced->view != picture.view) picture.reduced.reset();
}

namespace {

// The whole image scaled into (x, y, w, h) of `dc`. Scaling samples around each source pixel, and at the
// edges that reaches past the picture, which the platform reads as transparent black: an enlarged
// picture got dark borders. Mirrored tiles there repeat the edge itself, and the half-pixel offset puts
// the samples on pixel centres.
void drawScaled(Gdiplus::Image* image, HDC dc, int x, int y, int w, int h) {
    GraphicsOnDC g(dc);
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    g.graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const Gdiplus::Rect target(x, y, w, h);
    g.graphics.DrawImage(image, target, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                         Gdiplus::UnitPixel, &edges);
}

// Drawn at an offset with some scales, the platform's rounding drops the picture's first column or row
// (170 % at (115, 82) lost both). Drawn at the origin it never does: a scaled picture that lies wholly
// inside the surface is drawn at the origin of a surface of its own, over a copy of what lies there,
// and copied into place.
bool drawnAside(Gdiplus::Image* image, HDC surface, int x, int y, int w, int h) {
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
    drawScaled(image, aside.get(), 0, 0, w, h);
    BitBlt(surface, x, y, w, h, aside.get(), 0, 0, SRCCOPY);
    return true;
}

}  // namespace

void drawPictureAt(const Picture& picture, HDC surface, int x, int y, int w, int h) {
    if (pictureEmpty(picture) || !surface) return;
    picture.drawnLast = Size{w, h};
    if (const ReducedPicture* r = reductionFor(picture, Size{w, h})) {
        if (copyOwn(*r, surface, x, y)) return;
        GraphicsOnDC g(surface);
        drawOwn(g.graphics, *r, x, y, w, h);
        return;
    }
    if (turnImageToView(picture) == OrientationTransform{}) {
        if (!picture.image && picture.own.size == Size{w, h} && copyOwn(picture.own, surface, x, y)) return;
        if (!picture.image && picture.own.opaque && pixelsLacking(picture, Size{w, h})) {
            // Drawn larger than its pixels while more are on their way: a quick stretch until they come.
            const BITMAPINFO info = dibOf(picture.own);
            const int old = SetStretchBltMode(surface, COLORONCOLOR);
            const bool drawn = StretchDIBits(surface, x, y, w, h, 0, 0, picture.own.size.width, picture.own.size.height,
                                             picture.own.pixels.get(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
            SetStretchBltMode(surface, old);
            if (drawn) return;
        }
        Gdiplus::Image* image = sourceImage(picture);
        if (!image) return;
        if (uint32_t(w) == image->GetWidth() && uint32_t(h) == image->GetHeight()) {
            // At its own size nothing is sampled past the edges, and the plain call is many times faster.
            GraphicsOnDC g(surface);
            if (!picture.image) {
                drawOwn(g.graphics, picture.own, x, y, w, h);
                return;
            }
            g.graphics.DrawImage(image, x, y, w, h);
            return;
        }
        if (!drawnAside(image, surface, x, y, w, h)) drawScaled(image, surface, x, y, w, h);
        return;
    }
    GraphicsOnDC g(surface);
    drawByPlatform(picture, g.graphics, x, y, w, h);
}

void drawPicture(const Picture& picture, HDC surface, int w, int h) { drawPictureAt(picture, surface, 0, 0, w, h); }

namespace {

// The w x h part at (sx, sy) of pixels at their own size put at (x, y): copied by the system when
// opaque, blended over what lies there otherwise. The part lies inside the pixels.
void copyOwnPart(const OwnPixels& p, HDC dc, int x, int y, int w, int h, int sx, int sy) {
    if (!p.pixels) return;
    if (p.opaque) {
        // A band of the rows in view, so the source rectangle reads the same for either row order.
        BITMAPINFO info = dibOf(p);
        info.bmiHeader.biHeight = -h;
        const uint8_t* band = p.pixels.get() + size_t(sy) * size_t(p.size.width) * 4u;
        if (SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), sx, 0, 0, UINT(h), band, &info, DIB_RGB_COLORS)) return;
    }
    Gdiplus::Bitmap* bitmap = p.platformBitmap();
    if (!bitmap) return;
    GraphicsOnDC g(dc);
    g.graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.graphics.DrawImage(bitmap, Gdiplus::Rect(x, y, w, h), sx, sy, w, h, Gdiplus::UnitPixel);
}

// The part of `image` that (x, y, w, h) shows of it drawn at `shown`, with the part's top-left at
// (sx, sy) of that size, sampled like drawScaled. The source is whole pixels around the part, with a
// margin for the filter to read the same neighbours as a whole drawing does, put where the whole
// drawing would put them, and clipped to the part.
void drawScaledPart(Gdiplus::Image* image, HDC dc, int x, int y, int w, int h, int sx, int sy, Size shown) {
    const int iw = int(image->GetWidth()), ih = int(image->GetHeight());
    const double kx = double(iw) / double(shown.width), ky = double(ih) / double(shown.height);
    const int fx0 = std::max(0, int(std::floor(sx * kx)) - 3), fy0 = std::max(0, int(std::floor(sy * ky)) - 3);
    const int fx1 = std::min(iw, int(std::ceil((double(sx) + w) * kx)) + 3);
    const int fy1 = std::min(ih, int(std::ceil((double(sy) + h) * ky)) + 3);
    // Drawn at an offset, the platform's rounding may drop the picture's first row or column (see
    // drawnAside): the part is drawn at the origin of a surface of its own, over a copy of what lies
    // there, and copied into place.
    ScopedBitmap bitmap(CreateCompatibleBitmap(dc, w, h));
    ScopedMemoryDC aside(CreateCompatibleDC(dc));
    if (!bitmap || !aside) return;
    SelectObjectScope chosen(aside.get(), bitmap.get());
    BitBlt(aside.get(), 0, 0, w, h, dc, x, y, SRCCOPY);
    const double ox = -double(sx), oy = -double(sy);  // the shown picture's origin on that surface
    {
        GraphicsOnDC g(aside.get());
        g.graphics.SetClip(Gdiplus::Rect(0, 0, w, h));
        Gdiplus::ImageAttributes edges;
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        g.graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        const Gdiplus::RectF target{Gdiplus::REAL(ox + fx0 / kx), Gdiplus::REAL(oy + fy0 / ky),
                                    Gdiplus::REAL((fx1 - fx0) / kx), Gdiplus::REAL((fy1 - fy0) / ky)};
        g.graphics.DrawImage(image, target, Gdiplus::REAL(fx0), Gdiplus::REAL(fy0), Gdiplus::REAL(fx1 - fx0),
                             Gdiplus::REAL(fy1 - fy0), Gdiplus::UnitPixel, &edges);
    }
    BitBlt(dc, x, y, w, h, aside.get(), 0, 0, SRCCOPY);
}

// Opaque pixels enlarged to `shown` quickly, without a filter: the part (x, y, w, h) shows from
// (sx, sy) of it. The whole source pixels in view land on a target a little larger than the part,
// and the clip keeps the drawing inside it.
bool stretchOwnPart(const OwnPixels& own, HDC dc, int x, int y, int w, int h, int sx, int sy, Size shown) {
    const double kx = double(own.size.width) / double(shown.width);
    const double ky = double(own.size.height) / double(shown.height);
    const int fx = std::min(own.size.width - 1, int(sx * kx)), fy = std::min(own.size.height - 1, int(sy * ky));
    const int fw = std::max(1, std::min(own.size.width - fx, int(std::ceil((sx + w) * kx)) - fx));
    const int fh = std::max(1, std::min(own.size.height - fy, int(std::ceil((sy + h) * ky)) - fy));
    const int ox = x - sx, oy = y - sy;  // the shown picture's origin on the surface
    const int gx = ox + int(std::lround(fx / kx)), gy = oy + int(std::lround(fy / ky));
    const int gw = ox + int(std::lround((fx + fw) / kx)) - gx, gh = oy + int(std::lround((fy + fh) / ky)) - gy;
    // A band of those rows, so the source rectangle reads the same for either row order.
    BITMAPINFO info = dibOf(own);
    info.bmiHeader.biHeight = -fh;
    const uint8_t* band = own.pixels.get() + size_t(fy) * size_t(own.size.width) * 4u;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, x, y, x + w, y + h);
    const int old = SetStretchBltMode(dc, COLORONCOLOR);
    const bool drawn = StretchDIBits(dc, gx, gy, gw, gh, fx, 0, fw, fh, band, &info, DIB_RGB_COLORS, SRCCOPY) != 0;
    SetStretchBltMode(dc, old);
    RestoreDC(dc, saved);
    return drawn;
}

}  // namespace

void drawPicturePart(const Picture& picture, HDC surface, int x, int y, int w, int h, int sx, int sy, Size shown) {
    if (!surface || w <= 0 || h <= 0) return;
    // The part of the target the picture covers.
    const int64_t left = std::max<int64_t>(sx, 0), top = std::max<int64_t>(sy, 0);
    const int64_t right = std::min<int64_t>(int64_t(sx) + w, shown.width);
    const int64_t bottom = std::min<int64_t>(int64_t(sy) + h, shown.height);
    const bool covered = left == sx && top == sy && right == int64_t(sx) + w && bottom == int64_t(sy) + h;
    const bool opaque = !picture.image && picture.own.opaque;
    // Where no picture lies the window is black, as it is under a translucent one.
    if (!covered || !opaque) PatBlt(surface, x, y, w, h, BLACKNESS);
    if (pictureEmpty(picture) || right <= left || bottom <= top) return;
    picture.drawnLast = shown;
    // The covered part, in the picture as shown and on the surface.
    const int px = int(left), py = int(top), pw = int(right - left), ph = int(bottom - top);
    const int tx = int(x + (left - sx)), ty = int(y + (top - sy));

    if (const PictureDetail* d = picture.detail.get()) {
        // The part decoded alone at the natural scale, where it covers what is drawn.
        const NaturalSize n = naturalSize(picture);
        const double kx = double(n.width) / shown.width, ky = double(n.height) / shown.height;
        const Rect need{int32_t(std::floor(px * kx)), int32_t(std::floor(py * ky)), int32_t(std::ceil((px + pw) * kx)),
                        int32_t(std::ceil((py + ph) * ky))};
        if (contains(d->area, need)) {
            if (uint32_t(shown.width) == n.width && uint32_t(shown.height) == n.height) {
                copyOwnPart(*d, surface, tx, ty, pw, ph, px - d->area.left, py - d->area.top);
                return;
            }
            const Size at{int32_t(std::lround(d->size.width / kx)), int32_t(std::lround(d->size.height / ky))};
            const int ox = int(std::lround(d->area.left / kx)), oy = int(std::lround(d->area.top / ky));
            if (Gdiplus::Bitmap* bitmap = at.width > 0 && at.height > 0 ? d->platformBitmap() : nullptr) {
                drawScaledPart(bitmap, surface, tx, ty, pw, ph, px - ox, py - oy, at);
                return;
            }
        }
    }
    if (const ReducedPicture* r = reductionFor(picture, shown)) {
        copyOwnPart(*r, surface, tx, ty, pw, ph, px, py);
        return;
    }
    if (!picture.image && turnImageToView(picture) == OrientationTransform{}) {
        const OwnPixels& own = picture.own;
        if (own.size == shown) {
            copyOwnPart(own, surface, tx, ty, pw, ph, px, py);
            return;
        }
        // Enlarged from fewer pixels while more are on their way: a quick stretch until they come.
        if (own.opaque && pixelsLacking(picture, shown) && stretchOwnPart(own, surface, tx, ty, pw, ph, px, py, shown))
            return;
        if (Gdiplus::Image* image = sourceImage(picture)) drawScaledPart(image, surface, tx, ty, pw, ph, px, py, shown);
        return;
    }
    // The platform's own images (and pixels that could not be turned): drawn whole, clipped to the part.
    const int saved = SaveDC(surface);
    IntersectClipRect(surface, tx, ty, tx + pw, ty + ph);
    drawPictureAt(picture, surface, x - sx, y - sy, shown.width, shown.height);
    RestoreDC(surface, saved);
}

void prepareDrawing(const Picture& picture, Size drawn) {
    if (pictureEmpty(picture) || drawn.width <= 0 || drawn.height <= 0) return;
    const ReducedPicture* r = reductionFor(picture, drawn);
    if (!r) {
        // Drawn at the pixels' own size or enlarged: they are turned to the view here, not by the paint.
        if (picture.image ? rasterOf(picture) != nullptr : true) turnImageToView(picture);
        return;
    }
    // Large decoded pixels go, and so do pixels that were only a reduction of ours already (a
    // picture over the budget, reduced as it was decoded): the reduction is what stays, as the
    // pixels at hand. A larger drawing then decodes again, as for any picture drawn past its pixels.
    if (picture.image || (picture.own.bytes() <= kKeptDecodeBytes && !picture.own.reducedWhileDecoding)) return;
    std::unique_ptr<ReducedPicture> kept = std::move(picture.reduced);
    picture.own.bitmap.reset();
    picture.own.pixels = std::move(kept->pixels);
    picture.own.bitmap = std::move(kept->bitmap);
    picture.own.size = kept->size;
    picture.own.opaque = kept->opaque;
    picture.own.reducedWhileDecoding = false;
    picture.applied = kept->view;
}

void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h) {
    if (pictureEmpty(picture) || !path || !*path || w <= 0 || h <= 0) return;
    picture.drawnLast = Size{w, h};
    const ReducedPicture* r = reductionFor(picture, Size{w, h});
    const OwnPixels* exact = r;
    if (!exact && !picture.image && turnImageToView(picture) == OrientationTransform{} && picture.own.size == Size{w, h})
        exact = &picture.own;
    if (exact && exact->size == Size{w, h}) {
        // The pixels are the bitmap already; the platform only takes their alpha back out.
        Gdiplus::Bitmap* bitmap = exact->platformBitmap();
        if (!bitmap) return;
        BitmapReadLock bits(*bitmap, PixelFormat32bppARGB);
        if (bits.locked()) writeBitmap32(path, bits.data());
        return;
    }
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics graphics(&bitmap);
        if (graphics.GetLastStatus() != Gdiplus::Ok) return;
        drawByPlatform(picture, graphics, 0, 0, w, h);
    }
    BitmapReadLock bits(bitmap, PixelFormat32bppARGB);
    if (bits.locked()) writeBitmap32(path, bits.data());
}
