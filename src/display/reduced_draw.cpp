/*
 * Draws a shrunken bitmap by averaging its pixels in memory and copying the result 1:1 to the
 * surface. drawPictureReduced turns down what it cannot do, cuts the destination to the clip box,
 * locks the image's pixels, has reduceArea compute the visible part and hands that to
 * SetDIBitsToDevice. True also covers the case of nothing visible, so the caller need not draw
 * again; false asks for the other way of drawing.
 */
#include "display/reduced_draw.h"

#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <new>

#include "core/viewer.h"
#include "display/reduce.h"

namespace {

// Read access to a bitmap's pixels in their own format, given back on every way out.
class LockedBits {
public:
    // The caller passes the bitmap's own format, so GDI+ need not convert the pixels.
    LockedBits(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format) : bitmap_(bitmap) {
        Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
        locked_ = bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, format, &data_) == Gdiplus::Ok;
    }
    ~LockedBits() {
        if (locked_) bitmap_.UnlockBits(&data_);
    }
    LockedBits(const LockedBits&) = delete;
    LockedBits& operator=(const LockedBits&) = delete;

    bool locked() const { return locked_; }
    const Gdiplus::BitmapData& data() const { return data_; }

private:
    Gdiplus::Bitmap& bitmap_;
    Gdiplus::BitmapData data_ = {};
    bool locked_ = false;
};

// Zero means the format is not handled; those with alpha are among them, since the reduction
// ignores the fourth byte.
int opaqueBytesPerPixel(Gdiplus::PixelFormat format) {
    switch (format) {
    case PixelFormat24bppRGB: return 3;
    case PixelFormat32bppRGB: return 4;
    default: return 0;
    }
}

}  // namespace

bool drawPictureReduced(const Picture& picture, HDC surface, int x, int y, int w, int h) {
    Gdiplus::Image* image = picture.image.get();
    if (!image || !surface || w <= 0 || h <= 0) return false;
    if (image->GetType() != Gdiplus::ImageTypeBitmap) return false;
    const Gdiplus::PixelFormat format = image->GetPixelFormat();
    const int bytesPerPixel = opaqueBytesPerPixel(format);
    if (bytesPerPixel == 0) return false;
    const UINT imageWidth = image->GetWidth(), imageHeight = image->GetHeight();
    // w and h are above zero here, so the casts to UINT keep their values.
    if (imageWidth == 0 || imageHeight == 0 || UINT(w) > imageWidth || UINT(h) > imageHeight) return false;

    // Only the part of the destination that the surface shows is computed.
    RECT clip = {};
    const int region = GetClipBox(surface, &clip);
    if (region == ERROR) return false;
    if (region == NULLREGION) return true;
    // With x = 10, w = 100 and a clip from 50 to 80, left is 50 and right 80: 30 columns are
    // computed, 40 to 69 of the reduction.
    const long left = std::max<long>(clip.left, x), top = std::max<long>(clip.top, y);
    const long right = std::min<long>(clip.right, long(x) + w), bottom = std::min<long>(clip.bottom, long(y) + h);
    if (left >= right || top >= bottom) return true;
    const int vw = int(right - left), vh = int(bottom - top);

    // An image loaded from a raster file is a bitmap of the library's: the class adds nothing to it.
    LockedBits bits(*static_cast<Gdiplus::Bitmap*>(image), format);
    if (!bits.locked()) return false;
    PixelRows rows;
    // Scan0 points at memory valid while the lock is held; bits outlives the reduceArea call.
    rows.bits = static_cast<const uint8_t*>(bits.data().Scan0);
    rows.width = static_cast<int32_t>(bits.data().Width);
    rows.height = static_cast<int32_t>(bits.data().Height);
    rows.stride = bits.data().Stride;
    rows.bytesPerPixel = bytesPerPixel;

    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[size_t(vw) * size_t(vh)]);
    if (!pixels) return false;
    if (!reduceArea(rows, w, h, int32_t(left - x), int32_t(top - y), int32_t(right - x), int32_t(bottom - y),
                    pixels.get()))
        return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = vw;
    info.bmiHeader.biHeight = -vh;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return SetDIBitsToDevice(surface, int(left), int(top), DWORD(vw), DWORD(vh), 0, 0, 0, UINT(vh), pixels.get(), &info,
                             DIB_RGB_COLORS) > 0;
}
