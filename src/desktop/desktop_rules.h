// The window-free rules of the wallpaper and the Blackbox shell cooperation: the style table,
// the area the wallpaper is fitted into, the root command text and the shell payload layout.
// Nothing here includes <windows.h>, so the tests and the native build call it directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/text.h"
#include "core/types.h"

// The registry values a style writes: "TileWallpaper" and "WallpaperStyle". Styles other than
// 1, 2 and 3 (the 0 of the layer switch) write none and give false.
struct WallpaperStyleValues {
    const char* tile = nullptr;
    const char* style = nullptr;
};
bool wallpaperStyleValues(int32_t style, WallpaperStyleValues& values);

// The area the wallpaper bitmap is fitted into: the screen when wrapping or in the Fullscreen
// layer (1), otherwise the normal window.
Rect wallpaperArea(const Rect& screenRect, const Rect& windowRect, bool wrap, int32_t layer);

// The shell's copy-data identifier of a root command and the size of its text field.
constexpr uint32_t kRootCommandId = 10882;
constexpr std::size_t kRootCommandField = 300;
// Payloads up to this size are built without an allocation.
constexpr std::size_t kShellPayloadFixed = 1024;

// "full" for Stretch (3), "tile" for Tile (2), "center" for anything else.
const char* rootCommandWord(int32_t style);
// The root command text for the style and image, with its terminator, in a field padded with
// zero bytes. False (and the field all zeros) when the image path is beyond 259 UTF-16 units (such
// a path is never cut into another) or is not plain ASCII: the shell reads the bytes in its own
// code page, where they would name another file.
bool formatRootCommand(char (&field)[kRootCommandField], int32_t style, const char* imagePath);

// The root command for the image the viewer shows: the path as it is when it is plain ASCII, else
// its short name when `shortNameOf` (see pathForAnotherProgram, core/text.h) gives one of plain
// ASCII. Refused (the field all zeros) otherwise. Tells which path went into the field.
template <class ShortNameOf>
ForeignPath formatRootCommandFor(char (&field)[kRootCommandField], int32_t style, const char* imagePath,
                                 ShortNameOf shortNameOf) {
    char sent[kPathSize];
    ForeignPath way = pathForAnotherProgram(imagePath, shortNameOf, sent);
    if (way == ForeignPath::Refused || !formatRootCommand(field, style, sent)) {
        for (char& c : field) c = '\0';
        return ForeignPath::Refused;
    }
    return way;
}
// Lays out a shell payload: the 32-bit little-endian lead value, then `length` bytes of data.
// `out` must hold length + 4 bytes.
void buildShellPayload(uint8_t* out, int32_t leadValue, const void* data, std::size_t length);
