#include "control/dispatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "control/context_menu.h"
#include "control/dialogs.h"
#include "control/layers.h"
#include "control/navigation.h"
#include "control/timer.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/picture.h"
#include "display/status.h"
#include "display/transitions.h"
#include "display/wrap.h"
#include "exhibit/find.h"
#include "exhibit/opening.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

// ---- Small helpers ---------------------------------------------------------------------------

bool exhibitEmpty(Viewer& v) {
    ExhibitLock lock(v);
    return v.entries.empty();
}

bool scanning(const Viewer& v) { return v.scanRunning.load(); }

bool keyHeld(int key) { return GetKeyState(key) < 0; }

// A modal dialog runs its own message loop, in which Exit can still arrive (tray menu, a posted
// command): the window is destroyed and the Viewer freed before the dialog returns. Handlers
// test this before touching the Viewer after a dialog.
bool alive(const Viewer& v) { return currentViewer() == &v; }

void toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

// zoomNow goes back to the saved zoom unless a zoom command set it for this image.
void zoomToSaved(Viewer& v) {
    if (!v.zoomManual) v.zoomNow = static_cast<uint32_t>(v.zoom);
}

// Fit reset: back to fitting, with no saved or manual zoom.
void fitReset(Viewer& v) {
    v.zoomNow = 0;
    v.zoom = 0;
    v.zoomManual = 0;
}

void renewWallpaper(Viewer& v) {
    if (renewWallpaperHook) renewWallpaperHook(v);
}

void postSkinRequest(Viewer& v) {
    v.skinPending = 0;
    if (skinRequestHook)
        skinRequestHook(v);
    else if (app().skinMessage)
        PostMessageA(v.window, app().skinMessage, 2, 0);
}

// The held sequence around a modal dialog or a file operation: the slide timer is held (and
// the cursor shown one step when asked) for the object's life, then the cursor goes back and
// the timer resumes. If the Viewer went away meanwhile (a log-off inside the dialog) only the
// cursor is put back.
class HeldOperation {
public:
    HeldOperation(Viewer& v, bool showCursor) : viewer_(v), cursor_(showCursor) {
        holdTimer(viewer_, true);
        if (cursor_) ShowCursor(TRUE);
    }
    ~HeldOperation() {
        if (cursor_) ShowCursor(FALSE);
        if (currentViewer() == &viewer_) resumeTimer(viewer_);
    }
    HeldOperation(const HeldOperation&) = delete;
    HeldOperation& operator=(const HeldOperation&) = delete;

private:
    Viewer& viewer_;
    bool cursor_;
};

// Held number dialog: the dialog edits a copy, written back on Ok.
template <typename Field>
void heldNumberDialog(Viewer& v, int dialog, Field& field) {
    HeldOperation held(v, true);
    uint32_t value = static_cast<uint32_t>(field);
    if (runNumberDialog(v, dialog, value) && alive(v)) field = static_cast<Field>(value);
}

// ---- Slideshow, sort, timer, layers, loop -----------------------------------------------------

void slideshow(Viewer& v, int) { toggleSlideshow(v); }

void sortOrder(Viewer& v, int command) { chooseSortOrder(v, SortForward + (command - CMD_SORT_FORWARD)); }

void sortKey(Viewer& v, int command) { chooseSortKey(v, SortByName + (command - CMD_SORT_NAME)); }

void hopDialog(Viewer& v, int) { heldNumberDialog(v, IDD_HOP, v.hop); }

void timerDialog(Viewer& v, int) { editSlideInterval(v); }

void countdownToggle(Viewer& v, int) { toggleCountdown(v); }

void layerNormal(Viewer& v, int) { setLayer(v, LayerNormal); }

void layerFullscreen(Viewer& v, int) {
    if (!exhibitEmpty(v)) setLayer(v, LayerFullscreen);
}

void layerWallpaper(Viewer& v, int) {
    if (!exhibitEmpty(v)) setLayer(v, LayerWallpaper);
}

void stayOnTop(Viewer& v, int) {
    toggle(v.ontop);
    SetWindowPos(v.window, v.ontop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
}

void loopMode(Viewer& v, int command) { v.loop = LoopLoop + (command - CMD_LOOP_LOOP); }

void reshuffle(Viewer& v, int) { toggleReshuffle(v); }

// ---- Navigation and scrolling -----------------------------------------------------------------

void navigate(Viewer& v, int command) {
    switch (command) {
    case CMD_NEXT: showNext(v); break;
    case CMD_PREVIOUS: showPrevious(v); break;
    case CMD_FIRST: showFirst(v); break;
    case CMD_LAST: showLast(v); break;
    default: showCurrentAgain(v); break;
    }
}

// The scroll step: x2 with Shift, x5 with Ctrl, one pixel with Alt, tested in that order.
int32_t heldScrollStep(int32_t scrollStep) {
    if (keyHeld(VK_SHIFT)) return scrollStep * 2;
    if (keyHeld(VK_CONTROL)) return scrollStep * 5;
    if (keyHeld(VK_MENU)) return 1;
    return scrollStep;
}

void scroll(Viewer& v, int command) {
    if (v.collage) return;
    int32_t step = heldScrollStep(v.scrollStep);
    switch (command) {
    case CMD_SCROLL_LEFT: v.scrollX -= step; break;
    case CMD_SCROLL_RIGHT: v.scrollX += step; break;
    case CMD_SCROLL_UP: v.scrollY -= step; break;
    default: v.scrollY += step; break;
    }
    scrollBlit(v);
}

void autoscrollToggle(Viewer& v, int) { toggle(v.autoscroll); }

// ---- Folder, find, formats --------------------------------------------------------------------

// The Folder and Formats commands check scanning and emptiness and hold the timer themselves.
void folderCommand(Viewer& v, int command) { runFolderCommand(v, command); }

void find(Viewer& v, int) {
    if (scanning(v)) return;
    HeldOperation held(v, false);  // the find dialog shows the cursor itself
    if (openFindDialog(v) && alive(v)) showCurrent(v, true);
}

void findAgain(Viewer& v, int) {
    if (scanning(v)) return;
    HeldOperation held(v, false);
    if (findNext(v, true) && alive(v)) showCurrent(v, true);
}

void bookmark(Viewer& v, int) {
    if (scanning(v)) return;
    bookmarkCurrent(v);
}

void goToBookmark(Viewer& v, int) {
    if (goToMark(v)) showCurrent(v, true);
}

void goToDialog(Viewer& v, int) {
    HeldOperation held(v, false);  // goToNumber shows the cursor around its dialog
    if (goToNumber(v) && alive(v)) showCurrent(v, true);
}

// ---- Fit, zoom, rotation, layout, collage, transitions, blend --------------------------------

void wrapCommand(Viewer& v, int) {
    if (v.collage) {
        v.wrap = 1;
        v.collage = 0;
        InvalidateRect(v.window, nullptr, FALSE);
    } else if (v.layer == LayerFullscreen) {
        v.wrap = 1;
    } else {
        toggle(v.wrap);
    }
    if (!v.wrap) {
        if (v.layer == LayerWallpaper) renewWallpaper(v);
        return;
    }
    switch (v.layer) {
    case LayerWallpaper: renewWallpaper(v); break;
    case LayerFullscreen: setLayer(v, LayerNormal); break;
    default:
        zoomToSaved(v);
        wrapWindow(v);
        break;
    }
}

// Crop changes the frame of a shown window; in the Wallpaper layer the window is hidden and
// must stay so, hence nothing there either (the menu grays the item in both layers).
void cropCommand(Viewer& v, int) {
    if (v.layer != LayerNormal) return;
    zoomToSaved(v);
    toggle(v.crop);
    if (!v.crop) {
        setWindowFramed(v, true);
        if (v.decorate) setWindowDecorated(v, true);
        if (v.statusbar && !v.statusBar) createStatusBar(v);
        SetWindowRgn(v.window, nullptr, TRUE);
        ShowWindow(v.window, SW_SHOW);
        if (v.skinPending) postSkinRequest(v);
    } else {
        if (v.statusbar) removeStatusBar(v);
        ShowWindow(v.window, SW_HIDE);
        setWindowFramed(v, false);
        ShowWindow(v.window, SW_SHOW);
        cropRegion(v);
    }
    if (v.wrap && !v.collage) wrapWindow(v);
}

void fitFlag(Viewer& v, int command) {
    if (v.collage) return;
    switch (command) {
    case CMD_SQUEEZE: toggle(v.squeeze); break;
    case CMD_SHRINK: toggle(v.shrink); break;
    default: toggle(v.stretch); break;
    }
    fitReset(v);
    relayout(v);
}

void zoomIn(Viewer& v, int) {
    if (v.collage) return;
    v.zoomManual = 1;
    v.zoomNow += keyHeld(VK_MENU) ? 1 : v.zoomstep;
    relayout(v);
}

void zoomOut(Viewer& v, int) {
    if (v.collage || v.zoomNow <= v.zoomstep) return;
    v.zoomManual = 1;
    v.zoomNow -= keyHeld(VK_MENU) ? 1 : v.zoomstep;
    relayout(v);
}

void zoom100(Viewer& v, int) {
    if (v.collage) return;
    if (v.zoomNow == 100) {
        v.zoomManual = 0;
        v.zoomNow = static_cast<uint32_t>(v.zoom);
    } else {
        v.zoomManual = 1;
        v.zoomNow = 100;
    }
    relayout(v);
}

void zoomStepDialog(Viewer& v, int) { heldNumberDialog(v, IDD_ZOOM_STEP, v.zoomstep); }

void zoomLock(Viewer& v, int) {
    if (v.collage) return;
    uint32_t locked = v.zoomNow;
    if (locked == 100) {
        locked = 0;
        v.zoomNow = 0;
    }
    v.zoom = static_cast<int32_t>(locked);
    v.squeeze = 0;
    v.shrink = 0;
    v.stretch = 0;
    if (locked == 0) v.zoomManual = 0;
}

void rotate(Viewer& v, int command) {
    if (pictureEmpty(v.picture)) return;
    bool left = command == CMD_ROTATE_LEFT;
    v.rotationNow = (v.rotationNow + (left ? 270 : 90)) % 360;
    rotatePicture(v.picture, left ? 3 : 1);
    if (v.squeeze || v.shrink || v.stretch) fitReset(v);
    relayout(v);
}

void rotateLock(Viewer& v, int) { v.rotation = v.rotationNow; }

void aspectFilter(Viewer& v, int) { toggle(v.rotateaspect); }

void layoutCommand(Viewer& v, int command) {
    v.layout = LayoutCentered + (command - CMD_LAYOUT_CENTERED);
    relayout(v);
}

void collageToggle(Viewer& v, int) {
    toggle(v.collage);
    if (v.collage) {
        if (v.crop) SetWindowRgn(v.window, nullptr, TRUE);
        resetCanvas(v);
    }
    relayout(v);
}

void collageSizeDialog(Viewer& v, int) { heldNumberDialog(v, IDD_COLLAGE_SIZE, v.collagesize); }

void collageWipe(Viewer& v, int) {
    toggle(v.collagewipe);
    if (v.collagewipe) relayout(v);
}

void transitionsToggle(Viewer& v, int) { toggle(v.transitions); }

// A kind that is enabled goes; one that is not is appended, so the order of choice is kept.
void transitionKind(Viewer& v, int command) {
    int32_t kind = command - CMD_TRANSITION_FIRST;
    std::vector<int32_t>& kinds = v.enabledTransitions;
    auto found = std::find(kinds.begin(), kinds.end(), kind);
    if (found != kinds.end())
        kinds.erase(found);
    else
        kinds.push_back(kind);
}

void transitionsAll(Viewer& v, int) {
    v.enabledTransitions.clear();
    for (int32_t kind = 0; kind <= CMD_TRANSITION_LAST - CMD_TRANSITION_FIRST; ++kind)
        v.enabledTransitions.push_back(kind);
}

void transitionsNone(Viewer& v, int) { v.enabledTransitions.clear(); }

void overlapToggle(Viewer& v, int) { toggle(v.overlap); }

void blendToggle(Viewer& v, int) {
    toggle(v.blend);
    applyTranslucency(v);
}

void opacityDialog(Viewer& v, int) {
    HeldOperation held(v, true);
    uint32_t value = static_cast<uint32_t>(v.opacity);
    bool ok = runNumberDialog(v, IDD_OPACITY, value);
    if (!alive(v)) return;
    if (ok) v.opacity = static_cast<int32_t>(std::min<uint32_t>(value, 255));
    // Without effect while the window isn't layered.
    if (v.setLayeredWindowAttributes)
        v.setLayeredWindowAttributes(v.window, 0, static_cast<BYTE>(v.opacity & 0xFF), LWA_ALPHA);
}

// ---- Window options and positions -------------------------------------------------------------

void nameInCaption(Viewer& v, int) {
    toggle(v.title);
    updateCaption(v);
}

void fullPathname(Viewer& v, int) {
    toggle(v.fullname);
    if (v.title) updateCaption(v);
}

void statusBarToggle(Viewer& v, int) {
    toggle(v.statusbar);
    if (!v.statusbar || v.crop || v.layer == LayerFullscreen)
        removeStatusBar(v);
    else if (!v.statusBar)
        createStatusBar(v);
    if (v.layer == LayerNormal) relayout(v);
}

// Both hide and show the window to change its styles: not in the Wallpaper layer, where the
// window stays hidden and the tray icon is the way back (the menu grays both there).
void trayIconToggle(Viewer& v, int) {
    if (v.layer == LayerWallpaper) return;
    toggle(v.trayicon);
    ShowWindow(v.window, SW_HIDE);
    setTaskbarButton(v, !v.trayicon);
    if (v.trayicon)
        addTrayIcon(v);
    else
        deleteTrayIcon(v);
    ShowWindow(v.window, SW_SHOW);
}

void decorateToggle(Viewer& v, int) {
    if (v.layer == LayerWallpaper) return;
    toggle(v.decorate);
    ShowWindow(v.window, SW_HIDE);
    setWindowDecorated(v, v.decorate != 0);
    ShowWindow(v.window, SW_SHOW);
}

void autoCenter(Viewer& v, int) {
    toggle(v.autocenter);
    if (v.autocenter) v.roamwindow = 0;
    if (v.wrap && v.autocenter) centerWindow(v);
}

void roam(Viewer& v, int) {
    toggle(v.roamwindow);
    if (v.roamwindow) v.autocenter = 0;
    if (v.wrap && v.roamwindow) roamWindow(v);
}

void draggableToggle(Viewer& v, int) { toggle(v.draggable); }

void center(Viewer& v, int) {
    if (v.layer == LayerFullscreen)
        setLayer(v, LayerNormal);
    else
        centerWindow(v);
}

void savePosition(Viewer& v, int command) {
    if (v.layer == LayerFullscreen) return;
    v.wrap = 0;
    v.presets[command - CMD_SAVE_POSITION1] = v.windowRect;
}

void restorePosition(Viewer& v, int command) { restorePreset(v, command - CMD_RESTORE_POSITION1 + 1); }

void showHideKey(Viewer& v, int) {
    toggle(v.showhide);
    registerShowHideHotKey(v, v.showhide != 0);
}

// The Wallpaper layer shows the tray icon whatever `trayicon` says; enabling the window there
// must not take away its only way back.
void disableToggle(Viewer& v, int) {
    toggle(v.disabled);
    if (v.disabled) {
        if (!v.trayicon && v.layer != LayerWallpaper) addTrayIcon(v);
        EnableWindow(v.window, FALSE);
    } else {
        if (!v.trayicon && v.layer != LayerWallpaper) deleteTrayIcon(v);
        EnableWindow(v.window, TRUE);
    }
}

// ---- Fullscreen options ---------------------------------------------------------------------

void fullscreenCaption(Viewer& v, int) {
    toggle(v.fullscreenname);
    if (v.layer != LayerFullscreen) return;
    if (v.fullscreenname) {
        ScopedWindowDC dc(v.window);
        if (dc.get()) drawFullscreenName(v, dc.get());
    } else if (v.collage) {
        // The collage lives only on its surface: copy it back over the name.
        if (v.imageSurface.dc()) {
            ScopedWindowDC dc(v.window);
            if (dc.get())
                BitBlt(dc.get(), 0, 0, v.imageSurface.width(), v.imageSurface.height(), v.imageSurface.dc(), 0, 0,
                       SRCCOPY);
        }
    } else {
        zoomToSaved(v);
        relayout(v);
    }
}

void fullscreenCursor(Viewer& v, int) {
    toggle(v.fullscreencursor);
    if (v.layer == LayerFullscreen) ShowCursor(v.fullscreencursor ? TRUE : FALSE);
}

void fullscreenLayout(Viewer& v, int command) {
    int32_t chosen = command == CMD_FULLSCREEN_CENTERED ? LayoutCentered : LayoutRoaming;
    v.fullscreenlayout = chosen;
    if (v.layer == LayerFullscreen) {
        v.layout = chosen;
        relayout(v);
    }
}

// ---- Desktop, shell and file operations ----------------------------------------------------------

void desktopCommand(Viewer& v, int command) { dispatchDesktopCommand(v, command); }

void viewOrOpenWith(Viewer& v, int command) {
    if (!exhibitEmpty(v)) dispatchFileCommand(v, command);
}

void explore(Viewer& v, int command) { dispatchFileCommand(v, command); }

void copyFile(Viewer& v, int command) {
    HeldOperation held(v, false);
    if (exhibitEmpty(v)) return;
    ShowCursor(TRUE);
    dispatchFileCommand(v, command);
    ShowCursor(FALSE);
}

void moveFile(Viewer& v, int command) {
    if (scanning(v) || exhibitEmpty(v)) return;
    HeldOperation held(v, true);
    dispatchFileCommand(v, command);
}

void recycleOrDelete(Viewer& v, int command) {
    if (scanning(v) || exhibitEmpty(v)) return;
    HeldOperation held(v, false);
    dispatchFileCommand(v, command);
}

void confirmDelete(Viewer& v, int) { toggle(v.confirmdelete); }

void archive(Viewer& v, int command) {
    if (!v.archiving || scanning(v) || exhibitEmpty(v)) return;
    dispatchFileCommand(v, command);
}

void archiveFolder(Viewer& v, int command) {
    HeldOperation held(v, false);
    dispatchFileCommand(v, command);
}

void archiveLog(Viewer& v, int) { toggle(v.archivelog); }

void archivingToggle(Viewer& v, int) { toggle(v.archiving); }

void trimMemoryToggle(Viewer& v, int) {
    toggle(v.trimMemory);
    if (v.trimMemory) trimWorkingSet();
}

void singleInstanceToggle(Viewer& v, int) { toggle(v.singleInstance); }

void exploreWith(Viewer& v, int command) {
    HeldOperation held(v, true);
    dispatchFileCommand(v, command);
}

void blackboxShellToggle(Viewer& v, int) {
    toggle(v.blackboxShell);
    relayout(v);
}

void blackboxAdjust(Viewer& v, int command) {
    bool desktop = command == CMD_BB_ADJUST_DESKTOP;
    int32_t& field = desktop ? v.bbCaptionAdjust : v.bbWindowAdjust;
    HeldOperation held(v, true);
    uint32_t value = static_cast<uint32_t>(field);
    bool ok = runNumberDialog(v, desktop ? IDD_BB_DESKTOP_ADJUST : IDD_BB_WINDOW_ADJUST, value);
    if (!alive(v)) return;
    if (ok) field = static_cast<int32_t>(value);
    relayout(v);
}

void smartWallpaper(Viewer& v, int) {
    toggle(v.bbWallpaper);
    if (v.blackboxShell) renewWallpaper(v);
}

// ---- Settings, info, exit ---------------------------------------------------------------------

void saveNow(Viewer& v, int) { saveSettingsNow(v); }

void saveOnExit(Viewer& v, int) { toggle(v.savesettings); }

void markOnExit(Viewer& v, int) { toggle(v.markexit); }

// At the cursor when asked and the cursor is over the client area, else at its top-left corner.
void menuCommand(Viewer& v, int) {
    POINT at = {0, 0};
    ClientToScreen(v.window, &at);
    POINT cursor;
    if (v.menuAtCursor && GetCursorPos(&cursor)) {
        POINT inside = cursor;
        RECT client;
        if (ScreenToClient(v.window, &inside) && GetClientRect(v.window, &client) && PtInRect(&client, inside))
            at = cursor;
    }
    showContextMenu(v, at.x, at.y, 0);
}

void menuAtCursorToggle(Viewer& v, int) { toggle(v.menuAtCursor); }

// Opens the help file beside the program; a failure is not reported.
void help(Viewer& v, int) {
    char name[kPathSize];
    loadText(IDS_HELP_FILE, name, sizeof name);
    char path[kPathSize];
    if (!name[0] || !copyText(path, app().programDirectory) || !appendText(path, "\\") || !appendText(path, name))
        return;
    ShellExecuteA(v.window, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void about(Viewer& v, int) {
    HeldOperation held(v, true);
    runAboutDialog(v);
}

void exitCommand(Viewer& v, int) { SendMessageA(v.window, WM_CLOSE, 0, 0); }

void pin(Viewer& v, int command) { pinMenuCommand(v, command); }

// ---- The table --------------------------------------------------------------------------------

using Handler = void (*)(Viewer&, int command);
struct CommandRow {
    int first;
    int last;
    Handler handler;
};

const CommandRow kCommands[] = {
    {CMD_SLIDESHOW, CMD_SLIDESHOW, slideshow},
    {CMD_SORT_FORWARD, CMD_SORT_RANDOM, sortOrder},
    {CMD_SORT_NAME, CMD_SORT_ACCESSED, sortKey},
    {CMD_HOP, CMD_HOP, hopDialog},
    {CMD_TIMER, CMD_TIMER, timerDialog},
    {CMD_COUNTDOWN, CMD_COUNTDOWN, countdownToggle},
    {CMD_LAYER_NORMAL, CMD_LAYER_NORMAL, layerNormal},
    {CMD_LAYER_FULLSCREEN, CMD_FULLSCREEN_LAYER, layerFullscreen},
    {CMD_LAYER_WALLPAPER, CMD_WALLPAPER_LAYER, layerWallpaper},
    {CMD_STAY_ON_TOP, CMD_STAY_ON_TOP, stayOnTop},
    {CMD_LOOP_LOOP, CMD_LOOP_EXIT, loopMode},
    {CMD_LOOP_RESHUFFLE, CMD_LOOP_RESHUFFLE, reshuffle},
    {CMD_NEXT, CMD_CURRENT, navigate},
    {CMD_SCROLL_LEFT, CMD_SCROLL_DOWN, scroll},
    {CMD_AUTOSCROLL, CMD_AUTOSCROLL, autoscrollToggle},
    {CMD_BROWSE, CMD_REFRESH, folderCommand},
    {CMD_FILES, CMD_HIDDEN_FOLDERS, folderCommand},
    {CMD_PEEK, CMD_PEEK_REWIND, folderCommand},
    {CMD_FIND, CMD_FIND, find},
    {CMD_FIND_NEXT, CMD_FIND_NEXT, findAgain},
    {CMD_BOOKMARK, CMD_BOOKMARK, bookmark},
    {CMD_GOTO_MARK, CMD_GOTO_MARK, goToBookmark},
    {CMD_GOTO, CMD_GOTO, goToDialog},
    {CMD_FORMAT_BMP, CMD_FORMAT_TIF, folderCommand},
    {CMD_WRAP, CMD_WRAP, wrapCommand},
    {CMD_CROP, CMD_CROP, cropCommand},
    {CMD_SQUEEZE, CMD_STRETCH, fitFlag},
    {CMD_ZOOM_IN, CMD_ZOOM_IN, zoomIn},
    {CMD_ZOOM_OUT, CMD_ZOOM_OUT, zoomOut},
    {CMD_ZOOM_100, CMD_ZOOM_100, zoom100},
    {CMD_ZOOM_STEP, CMD_ZOOM_STEP, zoomStepDialog},
    {CMD_ZOOM_LOCK, CMD_ZOOM_LOCK, zoomLock},
    {CMD_ROTATE_LEFT, CMD_ROTATE_RIGHT, rotate},
    {CMD_ROTATE_LOCK, CMD_ROTATE_LOCK, rotateLock},
    {CMD_ASPECT_FILTER, CMD_ASPECT_FILTER, aspectFilter},
    {CMD_LAYOUT_CENTERED, CMD_LAYOUT_ROAMING, layoutCommand},
    {CMD_COLLAGE, CMD_COLLAGE, collageToggle},
    {CMD_COLLAGE_SIZE, CMD_COLLAGE_SIZE, collageSizeDialog},
    {CMD_COLLAGE_WIPE, CMD_COLLAGE_WIPE, collageWipe},
    {CMD_TRANSITIONS, CMD_TRANSITIONS, transitionsToggle},
    {CMD_TRANSITION_FIRST, CMD_TRANSITION_LAST, transitionKind},
    {CMD_TRANSITIONS_ALL, CMD_TRANSITIONS_ALL, transitionsAll},
    {CMD_TRANSITIONS_NONE, CMD_TRANSITIONS_NONE, transitionsNone},
    {CMD_TRANSITIONS_OVERLAP, CMD_TRANSITIONS_OVERLAP, overlapToggle},
    {CMD_BLEND, CMD_BLEND, blendToggle},
    {CMD_OPACITY, CMD_OPACITY, opacityDialog},
    {CMD_NAME_IN_CAPTION, CMD_NAME_IN_CAPTION, nameInCaption},
    {CMD_FULL_PATHNAME, CMD_FULL_PATHNAME, fullPathname},
    {CMD_STATUS_BAR, CMD_STATUS_BAR, statusBarToggle},
    {CMD_TRAY_ICON, CMD_TRAY_ICON, trayIconToggle},
    {CMD_DECORATE, CMD_DECORATE, decorateToggle},
    {CMD_AUTO_CENTER, CMD_AUTO_CENTER, autoCenter},
    {CMD_ROAM, CMD_ROAM, roam},
    {CMD_DRAGGABLE, CMD_DRAGGABLE, draggableToggle},
    {CMD_CENTER, CMD_CENTER, center},
    {CMD_SAVE_POSITION1, CMD_SAVE_POSITION5, savePosition},
    {CMD_RESTORE_POSITION1, CMD_RESTORE_POSITION5, restorePosition},
    {CMD_SHOW_HIDE, CMD_SHOW_HIDE, showHideKey},
    {CMD_DISABLE, CMD_DISABLE, disableToggle},
    {CMD_FULLSCREEN_CAPTION, CMD_FULLSCREEN_CAPTION, fullscreenCaption},
    {CMD_FULLSCREEN_CURSOR, CMD_FULLSCREEN_CURSOR, fullscreenCursor},
    {CMD_FULLSCREEN_CENTERED, CMD_FULLSCREEN_ROAMING, fullscreenLayout},
    {CMD_WALLPAPER_CENTER, CMD_WALLPAPER_RESTORE, desktopCommand},
    {CMD_VIEW, CMD_VIEW, viewOrOpenWith},
    {CMD_EXPLORE, CMD_EXPLORE, explore},
    {CMD_OPEN_WITH, CMD_OPEN_WITH, viewOrOpenWith},
    {CMD_COPY, CMD_COPY, copyFile},
    {CMD_MOVE_RENAME, CMD_MOVE_RENAME, moveFile},
    {CMD_RECYCLE, CMD_DELETE, recycleOrDelete},
    {CMD_CONFIRM_DELETE, CMD_CONFIRM_DELETE, confirmDelete},
    {CMD_ARCHIVE, CMD_ARCHIVE, archive},
    {CMD_ARCHIVE_FOLDER, CMD_ARCHIVE_FOLDER, archiveFolder},
    {CMD_ARCHIVE_LOG, CMD_ARCHIVE_LOG, archiveLog},
    {CMD_ARCHIVING, CMD_ARCHIVING, archivingToggle},
    {CMD_TRIM_MEMORY, CMD_TRIM_MEMORY, trimMemoryToggle},
    {CMD_SINGLE_INSTANCE, CMD_SINGLE_INSTANCE, singleInstanceToggle},
    {CMD_EXPLORE_WITH, CMD_EXPLORE_WITH, exploreWith},
    {CMD_BLACKBOX_SHELL, CMD_BLACKBOX_SHELL, blackboxShellToggle},
    {CMD_BB_ADJUST_DESKTOP, CMD_BB_ADJUST_WINDOW, blackboxAdjust},
    {CMD_BB_SMART_WALLPAPER, CMD_BB_SMART_WALLPAPER, smartWallpaper},
    {CMD_SAVE_NOW, CMD_SAVE_NOW, saveNow},
    {CMD_SAVE_ON_EXIT, CMD_SAVE_ON_EXIT, saveOnExit},
    {CMD_MARK_ON_EXIT, CMD_MARK_ON_EXIT, markOnExit},
    {CMD_MENU, CMD_MENU, menuCommand},
    {CMD_MENU_AT_CURSOR, CMD_MENU_AT_CURSOR, menuAtCursorToggle},
    {CMD_HELP, CMD_HELP, help},
    {CMD_ABOUT, CMD_ABOUT, about},
    {CMD_EXIT, CMD_EXIT, exitCommand},
    {CMD_PIN_MAIN, CMD_PIN_MAIN, pin},
    {CMD_PIN_FIRST_SUBMENU, CMD_PIN_LAST_SUBMENU, pin},
    {CMD_PIN_ARCHIVE, CMD_PIN_ARCHIVE, pin},
    {CMD_PIN_BLACKBOX, CMD_PIN_BLACKBOX, pin},
};

Handler handlerFor(int command) {
    for (const CommandRow& row : kCommands)
        if (command >= row.first && command <= row.last) return row.handler;
    return nullptr;
}

}  // namespace

bool isDispatchedCommand(int command) { return handlerFor(command) != nullptr; }

void dispatchCommand(Viewer& viewer, int command) {
    // A transition or glide still playing ends at once with its final picture, then the command acts.
    finishPlayback(viewer);
    if (Handler handler = handlerFor(command)) handler(viewer, command);
}
