#include "exhibit/opening.h"

#include "core/viewer.h"

void dropFiles(Viewer&, HDROP drop) { DragFinish(drop); }

bool receiveHandOff(Viewer& viewer, const char*) {
    if (!viewer.singleInstance) return false;
    return false;
}
