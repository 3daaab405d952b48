// Cooperation with the Blackbox desktop shell: the root command that sets the shell's desktop
// background and the skin request. The text rules are in desktop_rules.h; the two height
// adjustments live in the geometry (display/geometry.h placementArea, wrapArea, wrapClientSize).
#pragma once
#include "core/effect.h"
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "desktop/desktop_rules.h"

struct Viewer;

// Sends the lead value and `length` bytes of data to `target` by WM_COPYDATA under `id` and
// waits for it to be handled; the reply is ignored. Nothing for a null target or a payload too
// large for the message.
void sendShellCommand(HWND target, ULONG_PTR id, int32_t leadValue, const void* data, std::size_t length);
// Asks the shell to show currentPath as its root image, placed by wallpaperStyle's word: a path
// outside plain ASCII goes as its short name (formatRootCommandFor). Nothing when no shell window
// was found or the path cannot go.
void sendRootCommand(Viewer& viewer);
// The shell's registered skin message ("BBLEANSKIN_WINDOWMSG"), registered on first use.
UINT skinRequestMessage();
// Posts the skin request (the skin message, parameters 2, 0) to the main window while
// skinPending is set, and clears it: once per run.
void postSkinRequest(Viewer& viewer);

// The Blackbox submenu's commands.
// Blackbox Shell: the cooperation on or off, then a relayout.
Effect toggleBlackboxShellCommand(Viewer& viewer);
// Desktop and Window adjustments (CMD_BB_ADJUST_DESKTOP / _WINDOW): the number dialog on the
// height adjustment, then a relayout.
Effect adjustBlackboxCommand(Viewer& viewer, int command);
// Smart Wallpaper: the shell shows the wallpaper itself; switched while the shell cooperates,
// the wallpaper is renewed at once.
void toggleSmartWallpaperCommand(Viewer& viewer);
