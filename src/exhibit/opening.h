// Every way of opening images: a path, the Browse and Files dialogs, dropped files, a second
// start's hand-off, Refresh and the Folder menu's commands.
#pragma once
#include "core/effect.h"
#include <windows.h>
#include <shellapi.h>

#include "core/types.h"

struct Viewer;

// Opens the file or folder the text names (command line, hand-off): trailing spaces and one pair
// of surrounding quotes go; a named file becomes current after its folder is scanned; a path that
// does not exist is taken as a folder. Sets `folder` to the full path on success.
void openPath(Viewer& viewer, const char* text);

// The Browse dialog for the root folder; true when a folder was chosen. Holding Shift when it
// returns appends and keeps the root; a folder without images brings the old exhibit back.
bool browseRoot(Viewer& viewer);

// The folder-browse dialog's callback: preselects the folder text passed as `data` (without one
// trailing backslash). Also used by the archive folder dialog.
int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM parameter, LPARAM data);

// The shell's folder dialog owned by `owner`, preselecting `preselect` through browseCallback.
// Chosen leaves the folder in `path`, or an empty `path` for a folder with no file-system path (or
// one beyond 259 UTF-16 units, which is never cut).
enum class FolderChoice { Unavailable, Cancelled, Chosen };
FolderChoice browseForFolder(HWND owner, const char* title, const char* preselect, char (&path)[kPathSize]);

// The multi-file open dialog (Files...); true unless cancelled.
bool openFilesDialog(Viewer& viewer);

// The exhibit emptied (a new generation), as before a replacing scan.
void emptyExhibit(Viewer& viewer);

// Files or folders dropped on the main window. Releases the drop in every case.
Effect dropFiles(Viewer& viewer, HDROP drop);


// Rescans the root folder on the main thread and keeps the shown file current. Nothing while a
// scan runs.
Effect refreshExhibit(Viewer& viewer);

// Makes the first entry whose path equals `path` byte for byte current; false when none does.
bool selectEntryByPath(Viewer& viewer, const char* path);
// Whether the exhibit has no entries, read under the exhibit lock (never call it holding it).
bool exhibitEmpty(Viewer& viewer);

// ---- The Folder and Formats menus' commands -------------------------------------------------------
// The dispatcher refuses the ones a running scan must not meet and holds the slide timer around
// the two with a dialog.

Effect browseCommand(Viewer& viewer);                     // Browse...
Effect currentFolderCommand(Viewer& viewer);              // Current: the shown file's folder as the root
Effect filesCommand(Viewer& viewer);                      // Files...
Effect toggleSubfoldersCommand(Viewer& viewer);           // Subfolders, then a rescan
Effect toggleHiddenFoldersCommand(Viewer& viewer);        // Hidden Folders, then a rescan
Effect toggleFormatCommand(Viewer& viewer, int command);  // BMP..TIF, then a rescan when no scan runs
