// The desktop wallpaper: the current picture fitted to the screen (or window), written as a
// 32-bit BMP beside the program and handed to the system; the placement style in the registry;
// Clear and Restore of the wallpaper that was there before. The rules are in desktop_rules.h.
#pragma once
#include <cstdint>

#include "desktop/desktop_rules.h"

struct Viewer;

// Renews the desktop wallpaper from the current picture: through the Blackbox shell when it runs
// with Smart Wallpaper on, otherwise the bitmap and the system call.
void applyWallpaper(Viewer& viewer);
// Points "Wallpaper" at wallpaperBitmapPath, remembering a foreign previous wallpaper once, and
// writes the values of `style` (none for a style outside 1..3). Nothing under Blackbox with
// Smart Wallpaper on.
void writeWallpaperRegistry(Viewer& viewer, int32_t style);
// Clear: removes the desktop wallpaper, remembering it.
void clearWallpaper(Viewer& viewer);
// Restore: puts the remembered wallpaper back; nothing when none is remembered.
void restoreWallpaper(Viewer& viewer);
// Center, Tile, Stretch (CMD_WALLPAPER_CENTER..CMD_WALLPAPER_STRETCH): writes the style's
// registry values, makes it wallpaperStyle and renews the wallpaper.
void wallpaperStyleCommand(Viewer& viewer, int command);
