/*
 * Takes a viewer and a command line, and leaves both untouched.
 */
#include "core/command_line.h"

#include "core/viewer.h"

void processCommandLine(Viewer&, char*) {}
