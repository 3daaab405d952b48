// The command line: options and a path.
#pragma once

struct Viewer;

// Tokenizes `text` in place and handles every token, then a requested Browse.
void processCommandLine(Viewer& viewer, char* text);
