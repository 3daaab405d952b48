// Shell operations on the current image's file: View, Explore, Open With, Copy, Move/Rename,
// Recycle, Delete and Archive with its log, and the Explore With dialog (110).
// No operation loses a file: a failed one leaves the file where it was and the exhibit as it
// was; only Copy replaces an existing file, and only after its dialog asked.
// The text rules are in fileops_rules.h.
#pragma once
#include <windows.h>

#include "fileops/fileops_rules.h"

struct Viewer;

// The file's associated program ("Can't open file!" when none starts).
void viewCurrent(Viewer& viewer);
// fileManager on the current file's folder, or on the root folder when the exhibit is empty.
void exploreCurrent(Viewer& viewer);
// The system's Open With chooser for the current file.
void openWithCurrent(Viewer& viewer);
// Copy (move false) or Move/Rename (move true) through the save dialog.
void copyOrMoveCurrent(Viewer& viewer, bool move);
// Recycle bin (recycle true) or permanent delete, after the question while confirmdelete is on.
void recycleOrDeleteCurrent(Viewer& viewer, bool recycle);
// Moves the current file into the archive folder, asking for one first while none is set.
void archiveCurrent(Viewer& viewer);
// The folder dialog for `archive`. False when the dialog could not be shown at all.
bool chooseArchiveFolder(Viewer& viewer);
// Drops the entry at `current` and shows the one that follows (the first after the last).
void removeCurrentEntry(Viewer& viewer);
// Dialog 110 on fileManager.
void exploreWithDialog(Viewer& viewer);
INT_PTR CALLBACK exploreWithDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The file commands are routed here by the dispatcher: dispatchFileCommand
// (control/dispatcher.h) is defined in fileops.cpp.
