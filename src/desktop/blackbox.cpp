/*
 * Packs commands for the shell window into WM_COPYDATA messages and carries out the Blackbox menu
 * commands. A root command takes the current path, formats it into a fixed field and sends it. Two
 * menu commands return a relayout effect; the wallpaper toggle applies its change directly.
 */
#include "desktop/blackbox.h"

#include <memory>
#include <new>

#include "core/modal.h"
#include "core/app.h"
#include "core/narrow_text.h"
#include "core/viewer.h"
#include "desktop/wallpaper.h"
#include "resources/ids.h"

void sendShellCommand(HWND target, ULONG_PTR id, int32_t leadValue, const void* data, std::size_t length) {
    if (!target) return;
    // cbData is 32 bits wide.
    if (length > 0xFFFFFFFFu - 4) return;
    // The lead value takes 4 bytes: a 300-byte root field makes 304 and stays on the stack, while
    // data beyond 1020 bytes goes to the heap.
    const std::size_t total = length + 4;
    uint8_t fixed[kShellPayloadFixed];
    uint8_t* payload = fixed;
    std::unique_ptr<uint8_t[]> allocated;
    if (total > sizeof fixed) {
        allocated.reset(new (std::nothrow) uint8_t[total]);
        if (!allocated) return;  // a failed send is ignored like an unanswered one
        payload = allocated.get();
    }
    buildShellPayload(payload, leadValue, data, length);
    COPYDATASTRUCT copy = {};
    copy.dwData = id;
    copy.cbData = static_cast<DWORD>(total);
    copy.lpData = payload;
    // Returns only once the target has handled the message, so the payload outlives its use.
    SendMessageA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

void sendRootCommand(Viewer& viewer) {
    if (!viewer.blackboxWindow) return;
    char path[kPathSize];
    {
        // Held for the copy alone, so the blocking send below never keeps the scan worker waiting.
        ExhibitLock ex(viewer);
        copyPathWhole(path, ex->currentPath);
    }
    // The shell reads the bytes in its own code page: a path outside ASCII goes by its short name,
    // or not at all.
    char field[kRootCommandField];
    if (formatRootCommandFor(field, viewer.settings.wallpaperStyle, path, shortPathOf) == ForeignPath::Refused) return;
    sendShellCommand(viewer.blackboxWindow, kRootCommandId, 0, field, sizeof field);
}

UINT skinRequestMessage() {
    static const UINT message = RegisterWindowMessageA("BBLEANSKIN_WINDOWMSG");
    return message;
}

void postSkinRequest(Viewer& viewer) {
    if (!viewer.skinPending) return;
    // Cleared even when nothing can be posted, so the window must exist before the first call.
    viewer.skinPending = 0;
    if (viewer.window && skinRequestMessage()) PostMessageA(viewer.window, skinRequestMessage(), 2, 0);
}

Effect toggleBlackboxShellCommand(Viewer& viewer) {
    toggleFlag(viewer.blackboxShell);
    return Effect::Relayout;
}

Effect adjustBlackboxCommand(Viewer& viewer, int command) {
    const bool desktop = command == CMD_BB_ADJUST_DESKTOP;
    editNumberField(viewer, desktop ? IDD_BB_DESKTOP_ADJUST : IDD_BB_WINDOW_ADJUST,
                    desktop ? viewer.settings.bbCaptionAdjust : viewer.settings.bbWindowAdjust);
    return Effect::Relayout;
}

void toggleSmartWallpaperCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.bbWallpaper);
    // Reads the flag just switched: on sends the root command, off goes through the system
    // wallpaper.
    if (viewer.blackboxShell) applyWallpaper(viewer);
}
