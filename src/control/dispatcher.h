// The command dispatcher: one command identifier, one short handler.
#pragma once

struct Viewer;

void dispatchCommand(Viewer& viewer, int command);
