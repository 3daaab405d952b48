// The command dispatcher: one table from command identifier to the handler in the module that
// owns the command, with the two steps every command shares: the refusals and the held
// sequence around a modal loop.
#pragma once

struct Viewer;

// Runs command `command` (menu 1000, accelerators 1000, posted or sent by other modules). A
// command a running scan must not meet (isRefusedWhileScanning), one that needs a picture on an
// empty exhibit and an identifier without a row (the inactive menu labels among them) do
// nothing. A command with a dialog runs inside a ModalGuard. Everything else each handler
// checks itself and silently does nothing when it fails.
void dispatchCommand(Viewer& viewer, int command);

// True when `command` has a row in the dispatcher's table.
bool isDispatchedCommand(int command);
