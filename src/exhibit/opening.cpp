#include "exhibit/opening.h"

#include "core/viewer.h"
#include "exhibit/opening_text.h"

void openPath(Viewer&, const char*) {}
bool browseRoot(Viewer&) { return false; }
int CALLBACK browseCallback(HWND, UINT, LPARAM, LPARAM) { return 0; }
bool openFilesDialog(Viewer&) { return false; }
void buildFormatFilter(const Viewer&, char (&buffer)[kPathSize]) { ZeroMemory(buffer, sizeof buffer); }
void dropFiles(Viewer&, HDROP drop) { DragFinish(drop); }
bool receiveHandOff(Viewer& viewer, const char*) { return viewer.singleInstance != 0 && false; }
void refreshExhibit(Viewer&) {}
bool selectEntryByPath(Viewer&, const char*) { return false; }
void browseCommand(Viewer&) {}
void currentFolderCommand(Viewer&) {}
void refreshCommand(Viewer&) {}
void filesCommand(Viewer&) {}
void toggleSubfoldersCommand(Viewer&) {}
void toggleHiddenFoldersCommand(Viewer&) {}
void togglePeekCommand(Viewer&) {}
void togglePeekRewindCommand(Viewer&) {}
void toggleFormatCommand(Viewer&, int) {}
bool runFolderCommand(Viewer&, int) { return false; }
