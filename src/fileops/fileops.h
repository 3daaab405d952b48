// Shell operations on the current image's file: View, Explore, Open With, Copy, Move/Rename,
// Recycle, Delete and Archive with its log, and the Explore With dialog (110).
// No operation loses a file: a failed one leaves the file where it was and the exhibit as it
// was; only Copy replaces an existing file, and only after its dialog asked.
// The text rules are in fileops_rules.h.
#pragma once
#include "core/effect.h"
#include <windows.h>

#include "fileops/fileops_rules.h"

struct Viewer;

// The Shell menu's file commands. The dispatcher refuses the ones a running scan must not meet,
// skips those that need a picture on an empty exhibit and holds the slide timer around the ones
// with a dialog or a question.

// View: the file's associated program ("Can't open file!" when none starts).
void viewCurrent(Viewer& viewer);
// Explore: fileManager on the current file's folder, or on the root folder when the exhibit is empty.
void exploreCurrent(Viewer& viewer);
// Open With: the system's Open With chooser for the current file.
void openWithCurrent(Viewer& viewer);
// Copy (CMD_COPY) or Move/Rename (CMD_MOVE_RENAME) through the save dialog.
Effect copyOrMoveCommand(Viewer& viewer, int command);
// Recycle (CMD_RECYCLE) or permanent Delete (CMD_DELETE), after the question while confirmdelete is on.
Effect recycleOrDeleteCommand(Viewer& viewer, int command);
// Archive: moves the current file into the archive folder, asking for one first while none is
// set. Nothing while archiving is off.
Effect archiveCurrent(Viewer& viewer);
// Archive Folder: the folder dialog for `archive`.
void archiveFolderCommand(Viewer& viewer);
// Drops the entry at `current` and shows the one that follows (the first after the last).
Effect removeCurrentEntry(Viewer& viewer);
// The file of the entry at `current` now lives at `movedTo`: a new entry takes its place (the order
// is not sorted again), and it stays current when it was.
void replaceCurrentEntry(Viewer& viewer, const char* movedTo);
// Explore With: dialog 110 on fileManager.
void exploreWithDialog(Viewer& viewer);
INT_PTR CALLBACK exploreWithDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
