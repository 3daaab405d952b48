// The current picture, decoded by GDI+: load, release, facts, quarter turns, scaled drawing and the
// scaled 32-bit BMP the wallpaper uses. Only one decoded image is alive at a time.
#pragma once
#include <windows.h>

#include <cstdint>

#include "display/geometry.h"
#include "display/image_check.h"  // kMaxPicturePixels, checkImage, claimedImageSize

struct Picture;

// The largest picture file the viewer reads: the whole file is read into memory before decoding.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(1) << 30;

// Afterwards picture.image is a decoded image with non-zero width and height, or null. The file is
// read whole into a read-only copy and closed before any decoder sees it; a file whose structure
// check fails (checkImage: a claim over kMaxPicturePixels, cut or broken structure) is refused
// before the decoder sees it. Safe on any thread: it shares nothing but the GDI+ session.
void loadPicture(Picture& picture, const char* path);
// Destroys the decoded image and frees the copy of its file.
void releasePicture(Picture& picture);
bool pictureEmpty(const Picture& picture);
// The decoded image's size in pixels (after any rotation). Zero for an empty picture.
NaturalSize naturalSize(const Picture& picture);
// Colour depth by the pixel-format table; 0 for an unlisted format or an empty picture.
int bitsPerPixel(const Picture& picture);
int bitsPerPixelForFormat(int32_t pixelFormat);
// Quarter turns clockwise: 1 = 90, 2 = 180, 3 = 270. Other values do nothing.
void rotatePicture(Picture& picture, int turn);
// The whole image scaled into (0, 0, w, h) / (x, y, w, h) of the surface, high-quality bicubic.
void drawPicture(const Picture& picture, HDC surface, int w, int h);
void drawPictureAt(const Picture& picture, HDC surface, int x, int y, int w, int h);
// The whole image scaled to w x h, written as a 32-bit BMP at path (overwritten). Nothing for an empty picture.
void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h);
