// The current picture, decoded by GDI+.
#pragma once

struct Picture;

void loadPicture(Picture& picture, const char* path);
void releasePicture(Picture& picture);
