#include "display/status.h"

#include "core/viewer.h"

void createStatusBar(Viewer&) {}
void removeStatusBar(Viewer&) {}
void setStatusPart(Viewer&, int, const char*) {}
void updateStatusBar(Viewer&) {}
void updateCaption(Viewer&) {}
