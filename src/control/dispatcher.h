// The command dispatcher: one command identifier, one short handler.
#pragma once

struct Viewer;

// Runs the command `command` (menu 1000, accelerators 1000, posted or sent by other modules).
// Each command checks its own preconditions (a running scan, an empty exhibit, collage, the
// layer) and silently does nothing when one fails; identifiers without a row and the inactive
// menu labels do nothing.
void dispatchCommand(Viewer& viewer, int command);

// True when `command` has a row in the dispatcher's table (the inactive labels have none).
bool isDispatchedCommand(int command);

// ---- Routes to the desktop and file-operation modules -----------------------------------------
// The dispatcher checks each of these commands' preconditions and wraps it in its held
// sequence (timer held, cursor shown where the command shows it), then calls the route, which
// performs only the operation itself. Both return true when they handled the command.
// Until those modules land, control/pending_commands.cpp defines them as doing nothing; the
// modules then define them and that file is deleted.

// CMD_WALLPAPER_CENTER / _TILE / _STRETCH: write the registry style (1, 2, 3), set
// wallpaperStyle to it and renew the wallpaper; CMD_WALLPAPER_CLEAR: clear the desktop
// wallpaper; CMD_WALLPAPER_RESTORE: put the remembered one back.
bool dispatchDesktopCommand(Viewer& viewer, int command);

// CMD_VIEW viewCurrent, CMD_EXPLORE exploreCurrent, CMD_OPEN_WITH openWithCurrent,
// CMD_COPY / CMD_MOVE_RENAME copyOrMoveCurrent(false / true), CMD_RECYCLE / CMD_DELETE
// recycleOrDeleteCurrent(true / false), CMD_ARCHIVE archiveCurrent (which holds the timer
// itself), CMD_ARCHIVE_FOLDER chooseArchiveFolder, CMD_EXPLORE_WITH exploreWithDialog.
bool dispatchFileCommand(Viewer& viewer, int command);
