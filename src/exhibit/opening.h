// Every way of opening images: a path, the Browse and Files dialogs, dropped files, a second
// start's hand-off, Refresh and the Folder menu's commands.
#pragma once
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

// Files or folders dropped on the main window. Releases the drop in every case.
void dropFiles(Viewer& viewer, HDROP drop);

// The command line of a later start; false refuses it (when singleInstance is off).
bool receiveHandOff(Viewer& viewer, const char* text);

// Rescans the root folder on the main thread and keeps the shown file current. Nothing while a
// scan runs.
void refreshExhibit(Viewer& viewer);

// Makes the first entry whose path equals `path` byte for byte current; false when none does.
bool selectEntryByPath(Viewer& viewer, const char* path);

// ---- The Folder menu's commands, as the dispatcher calls them ---------------------------------
// Each checks its own preconditions (a running scan, an empty exhibit) and holds the slide timer
// around its dialog.

void browseCommand(Viewer& viewer);                 // 1101 Browse...
void currentFolderCommand(Viewer& viewer);          // 1102 Current
void refreshCommand(Viewer& viewer);                // 1103 Refresh
void filesCommand(Viewer& viewer);                  // 1111 Files...
void toggleSubfoldersCommand(Viewer& viewer);       // 1112 Subfolders
void toggleHiddenFoldersCommand(Viewer& viewer);    // 1113 Hidden Folders
void togglePeekCommand(Viewer& viewer);             // 1121 Peek
void togglePeekRewindCommand(Viewer& viewer);       // 1122 ...and Rewind
void toggleFormatCommand(Viewer& viewer, int command);  // 1151..1157 BMP..TIF

// Runs any of the commands above by id; false when `command` is not one of them.
bool runFolderCommand(Viewer& viewer, int command);
