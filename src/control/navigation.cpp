#include "control/navigation.h"

#include "core/viewer.h"

uint32_t navigationStep(bool shiftHeld, bool ctrlHeld) { return shiftHeld ? 5 : ctrlHeld ? 10 : 1; }
uint32_t steppedIndex(uint32_t current, uint32_t, uint32_t, bool) { return current; }
uint32_t heldNavigationStep() { return 1; }
void showCurrent(Viewer&, bool) {}
void promptForFolder(Viewer&) {}
void showNext(Viewer&) {}
void showPrevious(Viewer&) {}
void showFirst(Viewer&) {}
void showLast(Viewer&) {}
void showCurrentAgain(Viewer&) {}
