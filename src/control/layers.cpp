#include "control/layers.h"

#include "core/viewer.h"

void applyWindowOptions(Viewer& viewer) { viewer.startupPending = 0; }

void onWindowMoved(Viewer& viewer) {
    if (viewer.layer == LayerFullscreen || viewer.startupPending) return;
    RECT r;
    if (GetWindowRect(viewer.window, &r)) viewer.windowRect = fromRECT(r);
}

void onWindowSized(Viewer&, WPARAM, int, int) {}
void onHotKey(Viewer&, int) {}
void onTrayNotify(Viewer&, LPARAM) {}
