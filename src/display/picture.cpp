#include "display/picture.h"

#include "core/viewer.h"

#include <gdiplus.h>

void loadPicture(Picture& picture, const char*) { releasePicture(picture); }
void releasePicture(Picture& picture) {
    delete picture.image;
    picture.image = nullptr;
}
bool pictureEmpty(const Picture& picture) { return picture.image == nullptr; }
NaturalSize naturalSize(const Picture&) { return {}; }
int bitsPerPixel(const Picture&) { return 0; }
int bitsPerPixelForFormat(int32_t) { return 0; }
void rotatePicture(Picture&, int) {}
void drawPicture(const Picture&, HDC, int, int) {}
void drawPictureAt(const Picture&, HDC, int, int, int, int) {}
void savePictureAsBitmap(const Picture&, const char*, int, int) {}
