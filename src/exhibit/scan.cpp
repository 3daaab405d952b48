#include "exhibit/scan.h"

#include "core/viewer.h"

void stopScan(Viewer& viewer) {
    if (!viewer.scanRunning.load()) return;
    viewer.scanStop.store(true);
    while (viewer.scanRunning.load()) Sleep(10);
    viewer.scanStop.store(false);
}
