// The command dispatcher: one table from command identifier to the handler in the module that
// owns the command, with the two steps every command shares: the refusals and the held
// sequence around a modal loop. Its rows are also the one statement of when a command may run:
// the context menu greys exactly what the dispatcher would refuse.
#pragma once
#include <vector>

#include "core/effect.h"

struct Viewer;

// Does what a handler's effect asks (nothing once the Viewer has gone).
void carryOut(Viewer& viewer, Effect effect);

// The moments a row may refuse its command in.
struct CommandConditions {
    bool empty = false;     // the exhibit has no entry
    bool scanning = false;  // a scan runs
    bool held = false;      // a ModalGuard is in force (a dialog, a box or a file operation waits)
};
// The conditions now; the exhibit lock is taken briefly.
CommandConditions commandConditionsOf(Viewer& viewer);

// Runs command `command` (menu 1000, accelerators 1000, posted or sent by other modules). A
// command its row refuses under the conditions now (commandAvailable) and an identifier without
// a row (the inactive menu labels among them) do nothing. A command with a dialog runs inside a
// ModalGuard. Everything else each handler checks itself and silently does nothing when it fails.
void dispatchCommand(Viewer& viewer, int command);

// True when `command` has a row in the dispatcher's table.
bool isDispatchedCommand(int command);
// True when `command` has a row and the row lets it run under `now`.
bool commandAvailable(int command, const CommandConditions& now);
// Appends every identifier with a row that refuses it under `now`: what the menu greys.
void addUnavailableCommands(const CommandConditions& now, std::vector<int>& commands);
