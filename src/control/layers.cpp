#include "control/layers.h"

#include "core/viewer.h"

void (*pointWallpaperHook)(Viewer&) = nullptr;
void (*renewWallpaperHook)(Viewer&) = nullptr;
void (*skinRequestHook)(Viewer&) = nullptr;

int32_t remapOldLayer(int32_t layer, uint8_t&) { return layer; }
void setLayer(Viewer&, int32_t) {}
void relayout(Viewer&) {}
void centerWindow(Viewer&) {}
void roamWindow(Viewer&) {}
void restorePreset(Viewer&, int) {}
void applyWindowOptions(Viewer& viewer) { viewer.startupPending = 0; }
void toggleShown(Viewer&) {}
void addTrayIcon(Viewer&) {}
void modifyTrayIcon(Viewer&) {}
void deleteTrayIcon(Viewer&) {}
void setWindowFramed(Viewer&, bool) {}
void setWindowDecorated(Viewer&, bool) {}
void setTaskbarButton(Viewer&, bool) {}
void applyTranslucency(Viewer&) {}
void registerShowHideHotKey(Viewer&, bool) {}
void trimWorkingSet() {}

void onWindowMoved(Viewer& viewer) {
    if (viewer.layer == LayerFullscreen || viewer.startupPending) return;
    RECT r;
    if (GetWindowRect(viewer.window, &r)) viewer.windowRect = fromRECT(r);
}

void onWindowSized(Viewer&, WPARAM, int, int) {}
void onHotKey(Viewer&, int) {}
void onTrayNotify(Viewer&, LPARAM) {}
