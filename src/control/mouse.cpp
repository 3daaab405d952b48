/*
 * Turns left-button drags and wheel turns into scrolling, window moves or navigation commands. A
 * press picks the kind of drag, pauses the timer, stores the cursor and window rectangle in the
 * window state and takes the mouse capture. Moves and the release act only while the window holds
 * that capture, so a press that started no drag leaves them without effect.
 */
#include "control/mouse.h"

#include <windows.h>

#include "control/dispatcher.h"
#include "control/window_state.h"
#include "core/modal.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/paint_rules.h"
#include "display/window_scale.h"
#include "resources/ids.h"

namespace {

bool keyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Without the window check, a null window would equal the null GetCapture returns when nothing is
// captured.
bool holdsCapture(const Viewer& viewer) { return viewer.window && GetCapture() == viewer.window; }

Point cursorPosition() {
    POINT p = {};
    GetCursorPos(&p);
    return Point{p.x, p.y};
}

// Makes `target` the part of `canvas` the picture covers, when the picture lies wholly inside it.
}  // namespace

void onMouseDown(Viewer& viewer) {
    const Size extent = scrollExtent(viewer);
    if (extent.width > clientWidth(viewer) || extent.height > clientHeight(viewer)) {
        viewer.mouseScrolling = 1;
        SetCursor(LoadCursor(nullptr, IDC_HAND));
    } else if (viewer.settings.layer == LayerFullscreen) {
        // Leaves before the timer is paused, since without the capture onMouseUp would not resume
        // it.
        return;
    }
    if (!viewer.settings.draggable && !viewer.mouseScrolling) return;
    pauseTimer(viewer);
    windowStateOf(viewer).dragCursor = cursorPosition();
    RECT r = {};
    GetWindowRect(viewer.window, &r);
    windowStateOf(viewer).dragWindowRect = fromRECT(r);
    SetCapture(viewer.window);
}

void onMouseMove(Viewer& viewer) {
    if (!holdsCapture(viewer)) return;
    const Point p = cursorPosition();
    // Windows can send a mouse move although the cursor stayed put.
    if (p.x == windowStateOf(viewer).dragCursor.x && p.y == windowStateOf(viewer).dragCursor.y) return;
    if (viewer.mouseScrolling) {
        // The picture follows the hand: moving left reveals more of the right side.
        const int m = dragMultiplier(keyHeld(VK_SHIFT), keyHeld(VK_CONTROL));
        viewer.scrollX += (windowStateOf(viewer).dragCursor.x - p.x) * m;
        viewer.scrollY += (windowStateOf(viewer).dragCursor.y - p.y) * m;
        scrollBlit(viewer);
        // Each step starts from a new anchor, or earlier movement would be added again.
        windowStateOf(viewer).dragCursor = cursorPosition();
    } else if (viewer.settings.draggable) {
        const Rect& r = windowStateOf(viewer).dragWindowRect;
        // Measured from the press, whose anchor stays: left edge 100, pressed at x 500, now 530,
        // gives 130.
        MoveWindow(viewer.window, r.left + p.x - windowStateOf(viewer).dragCursor.x, r.top + p.y - windowStateOf(viewer).dragCursor.y, r.width(),
                   r.height(), TRUE);
    }
}

void onMouseUp(Viewer& viewer) {
    if (!holdsCapture(viewer)) return;
    ReleaseCapture();
    // windowRect is the normal-layer rectangle that leaving Fullscreen restores: a fullscreen drag keeps it.
    if (viewer.settings.layer == LayerNormal) {
        RECT r = {};
        if (GetWindowRect(viewer.window, &r)) viewer.settings.windowRect = fromRECT(r);
    }
    viewer.mouseScrolling = 0;
    resumeTimer(viewer);
}

void onMouseWheel(Viewer& viewer, int delta) {
    if (viewer.mouseScrolling) {
        viewer.scrollY += scaledLength(viewer, wheelScroll(delta));
        scrollBlit(viewer);
    } else if (!holdsCapture(viewer)) {
        // During a window drag the wheel does nothing.
        dispatchCommand(viewer, delta > 0 ? CMD_PREVIOUS : CMD_NEXT);
    }
}
