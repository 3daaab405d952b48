// The current picture, decoded by GDI+: load, release, facts, quarter turns, scaled drawing and the
// scaled 32-bit BMP the wallpaper uses. Only one decoded image is alive at a time.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "core/holders.h"
#include "core/types.h"
#include "image/exif.h"
#include "display/file_copy.h"
#include "display/geometry.h"
#include "image/image_check.h"  // kMaxPicturePixels, checkImage, claimedImageSize
#include "display/picture_stamp.h"

// The picture reduced by our own filter for one drawn size and turn, kept so that a repaint, a
// transition or a scroll step at that size draws it again without reducing a second time.
struct ReducedPicture {
    Size size;                  // its pixels' extent: the drawn size
    OrientationTransform view;  // the picture's view it was made for
    bool opaque = true;         // every alpha is 255: drawn as a plain copy
    std::unique_ptr<uint8_t[]> pixels;        // 32-bpp premultiplied rows, top row first
    std::unique_ptr<Gdiplus::Bitmap> bitmap;  // PARGB over `pixels` (declared after it: goes first)
};

// The loaded current image; width/height/x/y are written by the placement when painting. Move-only:
// the image belongs to it alone.
struct Picture {
    std::unique_ptr<Gdiplus::Image> image;
    // The file's bytes the image is decoded from, alive as long as the image.
    ComPtr<FileCopy> source;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The file the image was decoded from, and its stamp then (display/picture_stamp.h); empty
    // again whenever the image goes.
    char decodedPath[kPathSize] = {};
    FileStamp decodedStamp;
    // The orientation the file records (EXIF tag 274: 1..8, 0 for none), read at load.
    int32_t orientation = 0;
    // The step from the image as the file stores it to the picture on show: upright by `orientation`
    // (when the setting asks for it), then the user's quarter turns. Natural size, drawing and saving
    // all see the picture through it.
    OrientationTransform view;
    // The part of `view` already carried out on the decoded image itself (RotateFlip is costly on a
    // large image, so it happens only where the platform draws the picture at or above half its
    // size); the rest is applied to the reduced pixels. Changed by drawing, hence mutable.
    mutable OrientationTransform applied;
    // The one reduced copy, or none; dropped on load, release and rotation.
    mutable std::unique_ptr<ReducedPicture> reduced;
};

// The largest picture file the viewer reads: the whole file is read into memory before decoding.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(1) << 30;

// Afterwards picture.image is a decoded image with non-zero width and height, or null. The file is
// read whole into a read-only copy and closed before any decoder sees it; a file whose structure
// check fails (checkImage: a claim over kMaxPicturePixels, cut or broken structure) is refused
// before the decoder sees it. The orientation a JPEG or TIFF records (EXIF tag 274) is read from the
// copy; with `autorotate` the picture is shown upright by it (natural size, drawing and saving all see
// the upright picture), without it as stored. The two-argument form turns pictures upright. Safe on
// any thread: it shares nothing but the GDI+ session.
void loadPicture(Picture& picture, const char* path, bool autorotate);
void loadPicture(Picture& picture, const char* path);
// Destroys the decoded image and frees the copy of its file.
void releasePicture(Picture& picture);
bool pictureEmpty(const Picture& picture);
// The picture's size in pixels as it is shown: upright and after the quarter turns. Zero for an
// empty picture.
NaturalSize naturalSize(const Picture& picture);
// Colour depth by the pixel-format table; 0 for an unlisted format or an empty picture.
int bitsPerPixel(const Picture& picture);
int bitsPerPixelForFormat(int32_t pixelFormat);
// Quarter turns clockwise: 1 = 90, 2 = 180, 3 = 270. Other values do nothing.
void rotatePicture(Picture& picture, int turn);
// The whole picture scaled into (0, 0, w, h) / (x, y, w, h) of the surface. Drawn at less than half
// its size on an axis, a bitmap is reduced by our own Lanczos3 filter to exactly w x h (kept for the
// next drawing at that size) and copied 1:1; otherwise, and for a metafile, the platform scales it
// in high-quality bicubic.
void drawPicture(const Picture& picture, HDC surface, int w, int h);
void drawPictureAt(const Picture& picture, HDC surface, int x, int y, int w, int h);
// Makes what drawing the picture at `drawn` will use, now: the reduction where there is one, kept
// with the picture. Called where the picture is decoded, so that the paint that shows it only
// copies. Nothing for an empty picture or size, or where the platform draws it itself.
void prepareDrawing(const Picture& picture, Size drawn);
// The whole picture scaled to w x h the same way, written as a 32-bit BMP at path (overwritten).
// Nothing for an empty picture.
void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h);
