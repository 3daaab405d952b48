#include "display/picture.h"

#include "core/viewer.h"

#include <gdiplus.h>

void loadPicture(Picture& picture, const char*) { releasePicture(picture); }

void releasePicture(Picture& picture) {
    delete picture.image;
    picture.image = nullptr;
}
