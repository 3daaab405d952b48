#include "control/dispatcher.h"

#include <cstdint>

#include "control/context_menu.h"
#include "control/dialogs.h"
#include "control/layers.h"
#include "control/navigation.h"
#include "control/timer.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/viewer.h"
#include "desktop/blackbox.h"
#include "desktop/wallpaper.h"
#include "display/view.h"
#include "display/transitions.h"
#include "exhibit/find.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "fileops/fileops.h"
#include "resources/ids.h"

namespace {

using Command = void (*)(Viewer&);
using CommandFamily = void (*)(Viewer&, int command);
// A handler of a room below control: it returns what must happen next.
using EffectCommand = Effect (*)(Viewer&);
using EffectFamily = Effect (*)(Viewer&, int command);
using Flag = uint8_t SettingFields::*;

// When a command may run and what the dispatcher does around its handler: one set per row, read
// by the dispatcher to refuse a command and by the context menu to grey its item.
enum Wrap : uint8_t {
    kPlain = 0,
    kNeedsPicture = 1,   // refused on an empty exhibit
    kNotWhileScanning = 2,  // refused while a scan runs: it changes or re-reads the exhibit
    kHeld = 4,           // inside a ModalGuard: the slide timer held, resumed afterwards; refused
                         // while another hold is in force (no second dialog or file operation)
    kShowCursor = 8,     // with kHeld: the cursor shown meanwhile
    kHeldCursor = kHeld | kShowCursor,
    kNotWhileHeld = 16,  // refused while a hold is in force: it would change the picture under the
                         // operation that waits (a step), or start a file operation of its own
};

// One command, a family of consecutive commands sharing a handler that tells them apart, or an
// on/off setting the command only turns over.
struct CommandRow {
    constexpr CommandRow(int id, Command handler, uint8_t wrap = kPlain)
        : first(id), last(id), command(handler), wrap(wrap) {}
    constexpr CommandRow(int firstId, int lastId, CommandFamily handler, uint8_t wrap = kPlain)
        : first(firstId), last(lastId), family(handler), wrap(wrap) {}
    constexpr CommandRow(int id, Flag setting, uint8_t wrap = kPlain)
        : first(id), last(id), flag(setting), wrap(wrap) {}
    constexpr CommandRow(int id, EffectCommand handler, uint8_t wrap = kPlain)
        : first(id), last(id), effectCommand(handler), wrap(wrap) {}
    constexpr CommandRow(int firstId, int lastId, EffectFamily handler, uint8_t wrap = kPlain)
        : first(firstId), last(lastId), effectFamily(handler), wrap(wrap) {}

    int first;
    int last;
    Command command = nullptr;
    CommandFamily family = nullptr;
    EffectCommand effectCommand = nullptr;
    EffectFamily effectFamily = nullptr;
    Flag flag = nullptr;
    uint8_t wrap = kPlain;
};

constexpr CommandRow kCommands[] = {
    // Slideshow, Sort, Timer, Loop
    {CMD_SLIDESHOW, toggleSlideshow},
    {CMD_SORT_FORWARD, CMD_SORT_RANDOM, sortOrderCommand},
    {CMD_SORT_NAME, CMD_SORT_ACCESSED, sortKeyCommand},
    {CMD_HOP, editHop, kHeldCursor},
    {CMD_TIMER, editSlideInterval, kHeldCursor},
    {CMD_COUNTDOWN, toggleCountdown},
    {CMD_LOOP_LOOP, CMD_LOOP_EXIT, loopModeCommand},
    {CMD_LOOP_RESHUFFLE, toggleReshuffle},
    // Layer
    {CMD_LAYER_NORMAL, normalLayerCommand},
    {CMD_LAYER_FULLSCREEN, fullscreenLayerCommand, kNeedsPicture},
    {CMD_FULLSCREEN_LAYER, fullscreenLayerCommand, kNeedsPicture},
    {CMD_LAYER_WALLPAPER, wallpaperLayerCommand, kNeedsPicture},
    {CMD_WALLPAPER_LAYER, wallpaperLayerCommand, kNeedsPicture},
    {CMD_STAY_ON_TOP, toggleStayOnTopCommand},
    // Navigate, Scroll
    {CMD_NEXT, showNext, kNotWhileHeld},
    {CMD_PREVIOUS, showPrevious, kNotWhileHeld},
    {CMD_FIRST, showFirst, kNotWhileHeld},
    {CMD_LAST, showLast, kNotWhileHeld},
    {CMD_CURRENT, showCurrentAgain},
    {CMD_SCROLL_LEFT, CMD_SCROLL_DOWN, scrollCommand},
    {CMD_AUTOSCROLL, &SettingFields::autoscroll},
    // Folder, Find, Formats
    {CMD_BROWSE, browseCommand, kNotWhileScanning | kHeld},
    {CMD_CURRENT_FOLDER, currentFolderCommand, kNeedsPicture | kNotWhileScanning},
    {CMD_REFRESH, refreshExhibit, kNotWhileScanning},
    {CMD_FILES, filesCommand, kNotWhileScanning | kHeld},
    {CMD_SUBFOLDERS, toggleSubfoldersCommand, kNotWhileScanning},
    {CMD_HIDDEN_FOLDERS, toggleHiddenFoldersCommand, kNotWhileScanning},
    {CMD_PEEK, &SettingFields::peek, kNotWhileScanning},
    {CMD_PEEK_REWIND, &SettingFields::peekrewind, kNotWhileScanning},
    {CMD_FIND, findCommand, kNotWhileScanning | kHeld},  // the dialog shows the cursor itself
    {CMD_FIND_NEXT, findNextCommand, kNotWhileScanning | kHeld},
    {CMD_BOOKMARK, bookmarkCurrent, kNotWhileScanning},
    {CMD_GOTO_MARK, goToMarkCommand, kNotWhileScanning},  // the mark is an index: the scan moves it
    {CMD_GOTO, goToCommand, kHeld},  // as does goToNumber
    {CMD_FORMAT_BMP, CMD_FORMAT_JXL, toggleFormatCommand},
    {CMD_ANIMATE, toggleAnimateCommand, kNotWhileHeld},
    // Wrap, Crop, fit, Zoom, Rotate, Layout, Collage, Transitions, Blend
    {CMD_WRAP, wrapCommand},
    {CMD_CROP, cropCommand},
    {CMD_SQUEEZE, CMD_STRETCH, fitFlagCommand},
    {CMD_ZOOM_IN, zoomInCommand},
    {CMD_ZOOM_OUT, zoomOutCommand},
    {CMD_ZOOM_100, zoom100Command},
    {CMD_ZOOM_STEP, zoomStepCommand, kHeldCursor},
    {CMD_ZOOM_LOCK, zoomLockCommand},
    {CMD_ROTATE_LEFT, CMD_ROTATE_RIGHT, rotateCommand},
    {CMD_ROTATE_LOCK, rotateLockCommand},
    {CMD_ASPECT_FILTER, &SettingFields::rotateaspect},
    {CMD_AUTOROTATE, &SettingFields::autorotate},
    {CMD_COLORMANAGE, toggleColourManagementCommand},
    {CMD_LAYOUT_CENTERED, CMD_LAYOUT_ROAMING, layoutCommand},
    {CMD_COLLAGE, toggleCollageCommand},
    {CMD_COLLAGE_SIZE, collageSizeCommand, kHeldCursor},
    {CMD_COLLAGE_WIPE, toggleCollageWipeCommand},
    {CMD_TRANSITIONS, &SettingFields::transitions},
    {CMD_TRANSITION_FIRST, CMD_TRANSITION_LAST, transitionKindCommand},
    {CMD_TRANSITIONS_ALL, allTransitionsCommand},
    {CMD_TRANSITIONS_NONE, noTransitionsCommand},
    {CMD_TRANSITIONS_OVERLAP, &SettingFields::overlap},
    {CMD_BLEND, toggleBlendCommand},
    {CMD_OPACITY, opacityCommand, kHeldCursor},
    // Window
    {CMD_NAME_IN_CAPTION, toggleNameInCaptionCommand},
    {CMD_FULL_PATHNAME, toggleFullPathnameCommand},
    {CMD_STATUS_BAR, toggleStatusBarCommand},
    {CMD_TRAY_ICON, toggleTrayIconCommand},
    {CMD_DECORATE, toggleDecorateCommand},
    {CMD_AUTO_CENTER, toggleAutoCenterCommand},
    {CMD_ROAM, toggleRoamCommand},
    {CMD_DRAGGABLE, &SettingFields::draggable},
    {CMD_CENTER, centerCommand},
    {CMD_SAVE_POSITION1, CMD_SAVE_POSITION5, savePositionCommand},
    {CMD_RESTORE_POSITION1, CMD_RESTORE_POSITION5, restorePositionCommand},
    {CMD_SHOW_HIDE, toggleShowHideCommand},
    {CMD_DISABLE, toggleDisableCommand},
    // Fullscreen
    {CMD_FULLSCREEN_CAPTION, toggleFullscreenCaptionCommand},
    {CMD_FULLSCREEN_CURSOR, toggleFullscreenCursorCommand},
    {CMD_FULLSCREEN_CENTERED, CMD_FULLSCREEN_ROAMING, fullscreenLayoutCommand},
    // Wallpaper
    {CMD_WALLPAPER_CENTER, CMD_WALLPAPER_STRETCH, wallpaperStyleCommand},
    {CMD_WALLPAPER_CLEAR, clearWallpaper},
    {CMD_WALLPAPER_RESTORE, restoreWallpaper},
    // Shell, Archive, Blackbox
    {CMD_VIEW, viewCurrent, kNeedsPicture},
    {CMD_EXPLORE, exploreCurrent},
    {CMD_OPEN_WITH, openWithCurrent, kNeedsPicture},
    {CMD_COPY, CMD_COPY, copyOrMoveCommand, kNeedsPicture | kHeldCursor},
    {CMD_MOVE_RENAME, CMD_MOVE_RENAME, copyOrMoveCommand, kNeedsPicture | kNotWhileScanning | kHeldCursor},
    {CMD_RECYCLE, CMD_DELETE, recycleOrDeleteCommand, kNeedsPicture | kNotWhileScanning | kHeld},
    {CMD_CONFIRM_DELETE, &SettingFields::confirmdelete},
    // Holds the timer only around its folder dialog.
    {CMD_ARCHIVE, archiveCurrent, kNeedsPicture | kNotWhileScanning | kNotWhileHeld},
    {CMD_ARCHIVE_FOLDER, archiveFolderCommand, kHeld},
    {CMD_ARCHIVE_LOG, &SettingFields::archivelog},
    {CMD_ARCHIVING, &SettingFields::archiving},
    {CMD_TRIM_MEMORY, toggleTrimMemoryCommand},
    {CMD_SINGLE_INSTANCE, &SettingFields::singleInstance},
    {CMD_EXPLORE_WITH, exploreWithDialog, kHeldCursor},
    {CMD_BLACKBOX_SHELL, toggleBlackboxShellCommand},
    {CMD_BB_ADJUST_DESKTOP, CMD_BB_ADJUST_WINDOW, adjustBlackboxCommand, kHeldCursor},
    {CMD_BB_SMART_WALLPAPER, toggleSmartWallpaperCommand},
    // Settings, Menu, Help, About, Exit
    {CMD_SAVE_NOW, saveSettingsNow},
    {CMD_SAVE_ON_EXIT, &SettingFields::savesettings},
    {CMD_MARK_ON_EXIT, &SettingFields::markexit},
    {CMD_MENU, menuCommand},
    {CMD_MENU_AT_CURSOR, &SettingFields::menuAtCursor},
    {CMD_HELP, helpCommand},
    {CMD_ABOUT, runAboutDialog, kHeldCursor},
    {CMD_EXIT, exitCommand},
    // Pin
    {CMD_PIN_MAIN, CMD_PIN_MAIN, pinCommand},
    {CMD_PIN_FIRST_SUBMENU, CMD_PIN_LAST_SUBMENU, pinCommand},
    {CMD_PIN_ARCHIVE, CMD_PIN_ARCHIVE, pinCommand},
    {CMD_PIN_BLACKBOX, CMD_PIN_BLACKBOX, pinCommand},
};

// The result points into the constant table, so it stays valid for the whole run, even when a
// handler shuts the Viewer down.
const CommandRow* rowFor(int command) {
    for (const CommandRow& row : kCommands)
        if (command >= row.first && command <= row.last) return &row;
    return nullptr;
}

bool refusedBy(const CommandRow& row, const CommandConditions& now) {
    return ((row.wrap & kNeedsPicture) && now.empty) || ((row.wrap & kNotWhileScanning) && now.scanning) ||
           ((row.wrap & (kHeld | kNotWhileHeld)) && now.held);
}

void runRow(const CommandRow& row, Viewer& viewer, int command) {
    if (row.flag)
        toggleFlag(viewer.settings.*row.flag);
    else if (row.command)
        row.command(viewer);
    else if (row.family)
        row.family(viewer, command);
    else if (row.effectCommand)
        carryOut(viewer, row.effectCommand(viewer));
    else
        carryOut(viewer, row.effectFamily(viewer, command));
}

}  // namespace

// Tells only that a row exists: dispatching the command may still do nothing, during a scan or on
// an empty exhibit.
bool isDispatchedCommand(int command) { return rowFor(command) != nullptr; }

void carryOut(Viewer& viewer, Effect effect) {
    // A modal loop inside the handler may have ended the program.
    if (effect == Effect::None || !viewerAlive(viewer)) return;
    switch (effect) {
    case Effect::Repaint:
        if (viewer.window) InvalidateRect(viewer.window, nullptr, FALSE);
        break;
    case Effect::Relayout:
        relayout(viewer);
        break;
    case Effect::ShowAgain:
        showCurrent(viewer, true);
        break;
    case Effect::Rescan:
        carryOut(viewer, refreshExhibit(viewer));
        break;
    default:
        break;
    }
}

CommandConditions commandConditionsOf(Viewer& viewer) {
    CommandConditions now;
    now.empty = exhibitEmpty(viewer);
    now.scanning = viewer.scanRunning.load();
    now.held = viewer.timerHeld > 0;
    return now;
}

bool commandAvailable(int command, const CommandConditions& now) {
    const CommandRow* row = rowFor(command);
    return row && !refusedBy(*row, now);
}

void addUnavailableCommands(const CommandConditions& now, std::vector<int>& commands) {
    for (const CommandRow& row : kCommands)
        if (refusedBy(row, now))
            for (int command = row.first; command <= row.last; ++command) commands.push_back(command);
}

void dispatchCommand(Viewer& viewer, int command) {
    // A transition or glide still playing ends at once with its final picture, then the command acts.
    finishPlayback(viewer);
    const CommandRow* row = rowFor(command);
    if (!row) return;
    CommandConditions now;
    now.scanning = viewer.scanRunning.load();
    now.held = viewer.timerHeld > 0;
    // The exhibit lock only for the rows that ask.
    now.empty = (row->wrap & kNeedsPicture) && exhibitEmpty(viewer);
    if (refusedBy(*row, now)) return;
    if (row->wrap & kHeld) {
        ModalGuard held(viewer, (row->wrap & kShowCursor) ? ModalCursor::Shown : ModalCursor::Kept);
        runRow(*row, viewer, command);
    } else {
        runRow(*row, viewer, command);
    }
}
