#include "desktop/wallpaper.h"

#include <windows.h>

#include "core/text.h"
#include "core/viewer.h"
#include "desktop/blackbox.h"
#include "display/geometry.h"
#include "display/monitors.h"
#include "display/paint.h"
#include "display/picture.h"
#include "resources/ids.h"

static_assert(CMD_WALLPAPER_STRETCH - CMD_WALLPAPER_CENTER == WallpaperStretch - WallpaperCenter &&
                  CMD_WALLPAPER_TILE - CMD_WALLPAPER_CENTER == WallpaperTile - WallpaperCenter,
              "the style commands stand in the order of the styles");

namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr std::size_t kTileSize = 2;  // one character and the terminator

// The desktop settings key, opened (created when missing) for reading and writing.
class DesktopKey {
public:
    DesktopKey() {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS)
            key_.reset(key);
    }

    bool open() const { return key_.valid(); }

    // How a read went: the value fitted, it is missing or not text, or it is too long for the buffer.
    enum class Read { Ok, Missing, TooLong };

    // Reads a string value into `buffer`; anything but a fitting string within the path limit
    // leaves it empty.
    Read read(const char* name, char* buffer, std::size_t capacity) const {
        buffer[0] = '\0';
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(capacity);
        LONG result = RegQueryValueExA(key_.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (result == ERROR_MORE_DATA) {
            buffer[0] = '\0';
            return Read::TooLong;
        }
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            buffer[0] = '\0';
            return Read::Missing;
        }
        // A value stored without its terminator that fills the buffer exactly would be cut.
        if (size == capacity && buffer[capacity - 1] != '\0') {
            buffer[0] = '\0';
            return Read::TooLong;
        }
        buffer[size < capacity ? size : capacity - 1] = '\0';
        // A path beyond the platform's limit fits the buffer but is no path to keep: too long.
        if (!isPathInLimit(buffer)) {
            buffer[0] = '\0';
            return Read::TooLong;
        }
        return Read::Ok;
    }

    void write(const char* name, const char* text) const {
        RegSetValueExA(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(strlen(text) + 1));
    }

private:
    ScopedRegKey key_;
};

// Remembers `wallpaper` with the desktop's present tile value as the previous wallpaper.
void rememberWallpaper(const DesktopKey& key, const char* wallpaper) {
    char tile[kTileSize];
    key.read("TileWallpaper", tile, sizeof tile);
    key.write("PrevWallpaper", wallpaper);
    key.write("PrevTileWallpaper", tile);
}

bool shellSetsWallpaper(const Viewer& viewer) { return viewer.blackboxShell && viewer.settings.bbWallpaper; }

void tellSystem(const char* path) {
    // No update flags: the registry values make the choice last.
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path), 0);
}

}  // namespace

void applyWallpaper(Viewer& viewer) {
    if (shellSetsWallpaper(viewer)) {
        // The shell shows the image file itself; sendRootCommand does nothing without its window.
        sendRootCommand(viewer);
        return;
    }
    // A program folder too deep for the bitmap's name leaves no path: nothing is written or set.
    if (!viewer.wallpaperBitmapPath[0]) return;
    if (!pictureEmpty(viewer.picture)) {
        // The platform stretches, centres or tiles the bitmap on the primary monitor.
        Rect area = wallpaperArea(primaryMonitorNow().area, viewer.settings.windowRect, viewer.settings.wrap != 0, viewer.settings.layer);
        Size size = fitSize(naturalSize(viewer.picture), area, viewer.zoomNow, true, false, viewer.settings.stretch != 0);
        savePictureAsBitmap(viewer.picture, viewer.wallpaperBitmapPath, size.width, size.height);
        askForMorePixelsIfWanted(viewer);
    }
    tellSystem(viewer.wallpaperBitmapPath);
}

void writeWallpaperRegistry(Viewer& viewer, int32_t style) {
    if (shellSetsWallpaper(viewer)) return;
    if (!viewer.wallpaperBitmapPath[0]) return;
    DesktopKey key;
    if (!key.open()) return;
    char old[kPathSize];
    DesktopKey::Read read = key.read("Wallpaper", old, sizeof old);
    if (read == DesktopKey::Read::TooLong || strcmp(old, viewer.wallpaperBitmapPath) != 0) {
        key.write("Wallpaper", viewer.wallpaperBitmapPath);
        // A foreign wallpaper is remembered; one too long to hold is not cut into another path.
        if (read == DesktopKey::Read::Ok && old[0]) rememberWallpaper(key, old);
    }
    WallpaperStyleValues values;
    if (wallpaperStyleValues(style, values)) {
        key.write("TileWallpaper", values.tile);
        key.write("WallpaperStyle", values.style);
    }
}

void clearWallpaper(Viewer&) {
    DesktopKey key;
    if (!key.open()) return;
    char wallpaper[kPathSize];
    // A path too long to remember whole is left in place rather than forgotten.
    if (key.read("Wallpaper", wallpaper, sizeof wallpaper) != DesktopKey::Read::Ok || !wallpaper[0]) return;
    rememberWallpaper(key, wallpaper);
    key.write("Wallpaper", "");
    key.write("TileWallpaper", "0");
    tellSystem(nullptr);
}

void restoreWallpaper(Viewer&) {
    DesktopKey key;
    if (!key.open()) return;
    char wallpaper[kPathSize];
    if (key.read("PrevWallpaper", wallpaper, sizeof wallpaper) != DesktopKey::Read::Ok || !wallpaper[0]) return;
    char tile[kTileSize];
    key.read("PrevTileWallpaper", tile, sizeof tile);
    key.write("Wallpaper", wallpaper);
    key.write("TileWallpaper", tile);
    tellSystem(wallpaper);
}

void wallpaperStyleCommand(Viewer& viewer, int command) {
    const int32_t style = WallpaperCenter + (command - CMD_WALLPAPER_CENTER);
    writeWallpaperRegistry(viewer, style);
    viewer.settings.wallpaperStyle = style;
    applyWallpaper(viewer);
}
