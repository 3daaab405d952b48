// Layers (normal, fullscreen, wallpaper) and the window options.
#pragma once
#include <windows.h>

#include <cstdint>

#include "control/control_rules.h"  // remapOldLayer

struct Viewer;

// Converts `layer` as read from a settings file without a version stamp; run right after the
// settings are read, before the command line, so options always use today's numbering.
void convertOldLayer(Viewer& viewer);

// Switches to `target` (a Layer); Fullscreen while in Fullscreen goes back to Normal.
void setLayer(Viewer& viewer, int32_t target);
// Lays the current picture out for the layer in force.
void relayout(Viewer& viewer);
void centerWindow(Viewer& viewer);
void roamWindow(Viewer& viewer);
// MoveWindow (with repaint) unless the window has that rectangle already: a move to where it is
// still costs a round of position messages, and every show of a wrapped window asks twice.
void moveWindowUnlessThere(HWND window, int x, int y, int w, int h);
// Window positions 1 to 5.
void restorePreset(Viewer& viewer, int preset);
// Puts the new window at the size and place a start without a stored rectangle keeps: a landscape
// window centred on its monitor's work area (defaultWindowRect), not the dialog's own small box.
void placeDefaultWindow(Viewer& viewer);
// Brings the window in line with the loaded settings, opens the root folder, shows the first image.
void applyWindowOptions(Viewer& viewer);
// Hides the visible window or shows the hidden one (nothing in the Wallpaper layer).
void toggleShown(Viewer& viewer);

// The tray icon.
void addTrayIcon(Viewer& viewer);
void deleteTrayIcon(Viewer& viewer);

// Window styles and options shared with the commands.
// Caption and sizing frame on or off.
void setWindowFramed(Viewer& viewer, bool framed);
// System menu, minimize and maximize boxes on or off.
void setWindowDecorated(Viewer& viewer, bool decorated);
// The taskbar button (off while the tray icon stands for the window).
void setTaskbarButton(Viewer& viewer, bool shown);
// Layered at the low byte of `opacity` when `blend` is on, the entry point exists and the
// layer is not Wallpaper; otherwise not layered.
void applyTranslucency(Viewer& viewer);
// The Ctrl+Esc show/hide hot key.
void registerShowHideHotKey(Viewer& viewer, bool on);
// Gives the process's working set back to the system.
void trimWorkingSet();

// Window events routed by the main dialog.
void onWindowMoved(Viewer& viewer);
void onWindowSized(Viewer& viewer, WPARAM sizeType, int width, int height);
// The window came onto a monitor of another DPI: every length follows it, the window takes the
// rectangle the system suggests (when there is one) and the picture is laid out again.
void onDpiChanged(Viewer& viewer, uint32_t dpi, const RECT* suggested);
void onHotKey(Viewer& viewer, int hotKeyId);
void onTrayNotify(Viewer& viewer, LPARAM mouseMessage);

// ---- The Layer, Window, Fullscreen and Blend menus' commands --------------------------------------
// The dispatcher skips Fullscreen and Wallpaper on an empty exhibit and holds the slide timer
// around Opacity's dialog.

void normalLayerCommand(Viewer& viewer);
void fullscreenLayerCommand(Viewer& viewer);
void wallpaperLayerCommand(Viewer& viewer);
void toggleStayOnTopCommand(Viewer& viewer);
// Wrap: the window sized to the picture (outside collage; in Fullscreen back to Normal, wrapped).
void wrapCommand(Viewer& viewer);
// Crop: the frame off and the window cut to the picture, or both back (Normal layer only).
void cropCommand(Viewer& viewer);
void toggleBlendCommand(Viewer& viewer);
// Opacity: the number dialog, at most 255, applied at once while the window is layered.
void opacityCommand(Viewer& viewer);
void toggleStatusBarCommand(Viewer& viewer);
void toggleTrayIconCommand(Viewer& viewer);
void toggleDecorateCommand(Viewer& viewer);
void toggleAutoCenterCommand(Viewer& viewer);
void toggleRoamCommand(Viewer& viewer);
void centerCommand(Viewer& viewer);
// Save Position1..5 (CMD_SAVE_POSITION1..5) and Restore Position1..5 (CMD_RESTORE_POSITION1..5).
void savePositionCommand(Viewer& viewer, int command);
void restorePositionCommand(Viewer& viewer, int command);
void toggleShowHideCommand(Viewer& viewer);
void toggleDisableCommand(Viewer& viewer);
void toggleFullscreenCursorCommand(Viewer& viewer);
// Centered Image / Roaming Image (CMD_FULLSCREEN_CENTERED / _ROAMING): the Fullscreen layout.
void fullscreenLayoutCommand(Viewer& viewer, int command);
void toggleTrimMemoryCommand(Viewer& viewer);
// Exit: closes the main window; the shut-down runs as it is destroyed.
void exitCommand(Viewer& viewer);
