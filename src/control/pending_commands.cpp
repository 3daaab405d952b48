// Stand-ins for the desktop and file-operation routes of the dispatcher. They do nothing until
// the wallpaper and file-operation modules define these two functions; this file then goes.
#include "control/dispatcher.h"

#include "core/viewer.h"

bool dispatchDesktopCommand(Viewer&, int) { return false; }

bool dispatchFileCommand(Viewer&, int) { return false; }
