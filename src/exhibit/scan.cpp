#include "exhibit/scan.h"

#include "core/viewer.h"

FormatFlags formatFlagsOf(const Viewer& viewer) {
    FormatFlags f;
    f.jpg = viewer.jpg; f.gif = viewer.gif; f.bmp = viewer.bmp; f.png = viewer.png;
    f.tif = viewer.tif; f.emf = viewer.emf; f.ico = viewer.ico;
    return f;
}
bool isExhibitFormat(const FormatFlags&, const char*) { return false; }
bool isExhibitFormat(const Viewer& viewer, const char* fileName) { return isExhibitFormat(formatFlagsOf(viewer), fileName); }
ExhibitEntry makeEntryFromFile(const char* path) { ExhibitEntry e; copyText(e.path, path); return e; }
bool scanExhibit(Viewer&, const char*, bool) { return false; }
void scanFolderTree(Viewer&, const char*) {}
bool isRefusedWhileScanning(int) { return false; }
bool scanRefuses(const Viewer& viewer, int command) { return viewer.scanRunning.load() && isRefusedWhileScanning(command); }
void onScanCount(Viewer&, int) {}

void stopScan(Viewer& viewer) {
    if (!viewer.scanRunning.load()) return;
    viewer.scanStop.store(true);
    while (viewer.scanRunning.load()) Sleep(10);
    viewer.scanStop.store(false);
}
