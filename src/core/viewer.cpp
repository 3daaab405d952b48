/*
 * Keeps one process-wide, non-owning Viewer pointer, replaced without any locking.
 */
#include "core/viewer.h"

#include <utility>


namespace {
Viewer* theViewer = nullptr;
}

Viewer* currentViewer() { return theViewer; }
void setCurrentViewer(Viewer* viewer) { theViewer = viewer; }

