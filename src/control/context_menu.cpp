#include "control/context_menu.h"

#include "core/viewer.h"

void showContextMenu(Viewer&, int, int, int) {}
