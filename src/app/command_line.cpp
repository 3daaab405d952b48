/*
 * Carries a command line out on the Viewer, both at start-up and when a later start hands its line
 * to this instance. Both routes run the same token loop, which applies options and opens paths in
 * the order they stand, and run a requested Browse once after the last token. A hand-off also
 * clears the old exhibit first and falls back to a folder scan if the line leaves it empty.
 */
#include "app/command_line.h"

#include <cstring>

#include "control/dispatcher.h"
#include "control/layers.h"
#include "core/settings.h"
#include "core/viewer.h"
#include "desktop/wallpaper.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "resources/ids.h"

namespace {

void applyWallpaperStyleOption(Viewer& viewer, int32_t style) {
    // Under Blackbox the shell places the wallpaper itself: only the style is remembered.
    if (viewer.blackboxShell) {
        viewer.settings.wallpaperStyle = style;
        return;
    }
    // The registry comes first, because the call after it has the desktop set its wallpaper anew
    // and the style must be in place by then.
    writeWallpaperRegistry(viewer, style);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, nullptr, 0);
}

}  // namespace

void applyOption(Viewer& viewer, const char* token, bool& browseRequested) {
    const OptionEffect effect = decodeOption(token);
    switch (effect.action) {
    case OptionAction::None:
        break;
    case OptionAction::SetFlag:
    case OptionAction::SetValue:
    case OptionAction::SetNumber:
        applyFieldEffect(viewer.settings, effect);
        break;
    case OptionAction::Center:
        centerWindow(viewer);
        break;
    case OptionAction::RestorePosition:
        // Presets count from 1 while command ids are offsets from the first: value 3 dispatches
        // CMD_RESTORE_POSITION1 + 2.
        dispatchCommand(viewer, CMD_RESTORE_POSITION1 + (effect.value - 1));
        viewer.settings.wrap = 0;
        break;
    case OptionAction::WallpaperStyle:
        applyWallpaperStyleOption(viewer, effect.value);
        break;
    case OptionAction::ClearWallpaper:
        clearWallpaper(viewer);
        break;
    case OptionAction::Browse:
        browseRequested = true;
        break;
    }
    // Runs after every option, so the order of zoom and fit options on the line does not matter.
    clearZoomUnderFitFlags(viewer.settings);
}

bool handleCommandTokens(Viewer& viewer, char* text) {
    bool browseRequested = false;
    char token[kCommandLineSize];
    char* cursor = text;
    bool cut = false;
    while (nextToken(cursor, token, &cut)) {
        if (token[0] == '-') {
            applyOption(viewer, token, browseRequested);
        } else if (!cut) {
            openPath(viewer, token);
        }
        // A path that did not fit the buffer would open a different, shorter path: it is refused.
    }
    return browseRequested;
}

void processCommandLine(Viewer& viewer, char* text) {
    if (handleCommandTokens(viewer, text)) browseRoot(viewer);
}

bool receiveHandOff(Viewer& viewer, const char* text) {
    if (!viewer.settings.singleInstance) return false;
    stopScan(viewer);
    emptyExhibit(viewer);

    // The root as saved in the settings file; `folder` itself stays as it is.
    char savedRoot[kPathSize] = {};
    readSavedFolder(viewer, savedRoot);

    char line[kCommandLineSize];
    // Tokenizing needs a writable buffer, hence the copy; a null text becomes an empty line, which
    // goes straight on to the fallback below.
    copyText(line, text ? text : "");
    if (handleCommandTokens(viewer, line)) browseRoot(viewer);

    // Still empty when the line held only options or its path gave nothing. The saved root
    // replaces `folder` only if its scan succeeds; otherwise the current `folder` is scanned.
    if (exhibitEmpty(viewer)) {
        bool filled = false;
        if (savedRoot[0]) {
            filled = scanExhibit(viewer, savedRoot, false);
            if (filled) copyText(viewer.settings.folder, savedRoot);
        }
        if (!filled) scanExhibit(viewer, viewer.settings.folder, false);
    }
    applyWindowOptions(viewer);
    return true;
}
