#include "control/dispatcher.h"

#include "core/viewer.h"

void dispatchCommand(Viewer&, int) {}
