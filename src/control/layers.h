// Layers (normal, fullscreen, wallpaper) and the window options.
#pragma once
#include <windows.h>

struct Viewer;

void applyWindowOptions(Viewer& viewer);
void onWindowMoved(Viewer& viewer);
void onWindowSized(Viewer& viewer, WPARAM sizeType, int width, int height);
void onHotKey(Viewer& viewer, int hotKeyId);
void onTrayNotify(Viewer& viewer, LPARAM mouseMessage);
