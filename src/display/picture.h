// The current picture, decoded by GDI+: load, release, facts, quarter turns, scaled drawing and the
// scaled 32-bit BMP the wallpaper uses. Only one decoded image is alive at a time.
#pragma once
#include <windows.h>

#include <cstdint>

#include "display/geometry.h"

struct Picture;

// Afterwards picture.image is a decoded image with non-zero width and height, or null. The file is
// read whole into memory and closed before the decoder sees it, so it is never held open; a file
// whose header claims more than kMaxPicturePixels is refused first. Callable on any thread: it
// shares nothing but the imaging session.
void loadPicture(Picture& picture, const char* path);
// The most pixels a picture may claim: 16384 x 16384, 1 GiB at 32 bits. A decoder given a header
// claiming far more (a few kilobytes of PNG can promise 30000 x 30000) tries to allocate it all,
// and the platform's decoders have been seen to crash on such sizes rather than fail.
constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 28;
// The size that the first `size` bytes of a PNG, GIF, BMP, JPEG or TIFF file claim, by the file's
// signature. False when the bytes are none of these or end before the size.
bool claimedImageSize(const uint8_t* head, size_t size, uint32_t& width, uint32_t& height);
// Destroys the decoded image and the copy of its file.
void releasePicture(Picture& picture);
bool pictureEmpty(const Picture& picture);
// The decoded image's size in pixels (after any rotation). Zero for an empty picture.
NaturalSize naturalSize(const Picture& picture);
// Colour depth by the pixel-format table; 0 for an unlisted format or an empty picture.
int bitsPerPixel(const Picture& picture);
int bitsPerPixelForFormat(int32_t pixelFormat);
// Quarter turns clockwise: 1 = 90, 2 = 180, 3 = 270. Other values do nothing. The fitted copy goes.
void rotatePicture(Picture& picture, int turn);
// Makes the fitted copy: the image drawn at `size` as drawPicture draws it, kept with the picture, so
// that drawing it at that size later is a plain copy. Only for opaque bitmaps (a picture with
// transparency is blended with what it is drawn over); nothing for other sizes than positive ones.
// Callable on any thread.
void prepareFittedCopy(Picture& picture, Size size);
// The whole image scaled into (0, 0, w, h) / (x, y, w, h) of the surface, high-quality bicubic; the
// fitted copy instead when it has that size.
void drawPicture(const Picture& picture, HDC surface, int w, int h);
void drawPictureAt(const Picture& picture, HDC surface, int x, int y, int w, int h);
// The whole image scaled to w x h, written as a 32-bit BMP at path (overwritten). Nothing for an empty picture.
void savePictureAsBitmap(const Picture& picture, const char* path, int w, int h);
