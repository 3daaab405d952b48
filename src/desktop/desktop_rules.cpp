/*
 * Stateless rules that turn plain values into registry strings, a rectangle, a command line or
 * payload bytes; formatRootCommand takes its style word from rootCommandWord.
 */
#include "desktop/desktop_rules.h"

#include <cstring>

#include "core/setting_list.h"

bool wallpaperStyleValues(int32_t style, WallpaperStyleValues& values) {
    switch (style) {
    case WallpaperCenter: values = {"0", "0"}; return true;
    case WallpaperTile: values = {"1", "0"}; return true;
    case WallpaperStretch: values = {"0", "2"}; return true;
    // Both pointers become null here, so a caller must test the result before writing them.
    default: values = {}; return false;
    }
}

Rect wallpaperArea(const Rect& screenRect, const Rect& windowRect, bool wrap, int32_t layer) {
    return (wrap || layer == LayerFullscreen) ? screenRect : windowRect;
}

const char* rootCommandWord(int32_t style) {
    if (style == WallpaperStretch) return "full";
    if (style == WallpaperTile) return "tile";
    return "center";
}

bool formatRootCommand(char (&field)[kRootCommandField], int32_t style, const char* imagePath) {
    std::memset(field, 0, sizeof field);
    if (!imagePath) imagePath = "";
    if (!isPathInLimit(imagePath) || !isPlainAscii(imagePath)) return false;
    // The chain stops at the first append that fails, so the field may hold half a command until
    // it is wiped below.
    bool fits = appendText(field, "@BBCore.rootCommand bsetroot -") && appendText(field, rootCommandWord(style)) &&
                appendText(field, " \"") && appendText(field, imagePath) && appendText(field, "\"");
    if (!fits) std::memset(field, 0, sizeof field);
    return fits;
}

void buildShellPayload(uint8_t* out, int32_t leadValue, const void* data, std::size_t length) {
    const uint32_t lead = static_cast<uint32_t>(leadValue);
    // Shifting the unsigned copy gives the same bytes on any host: -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(lead >> (8 * i));
    if (length && data) std::memcpy(out + 4, data, length);
}
