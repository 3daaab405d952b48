// The command line carried out on the Viewer: this start's, and a later start's handed over. The
// window-free tokens and option decoding are in core/command_line.h.
#pragma once
#include "core/command_line.h"

struct Viewer;

// ---- On the Viewer --------------------------------------------------------------------------

// Handles one token that begins with "-"; may set `browseRequested`.
void applyOption(Viewer& viewer, const char* token, bool& browseRequested);

// Tokenizes `text` in place and hands each token on: options to `applyOption`, any other token to
// `openPath`. A path token that did not fit the token buffer is refused rather than cut into a
// different path (openPath itself refuses a path beyond 259 UTF-16 units). Returns whether an
// option asked for Browse; the caller decides when to run it.
bool handleCommandTokens(Viewer& viewer, char* text);

// Tokenizes `text` in place and handles every token, then a requested Browse.
void processCommandLine(Viewer& viewer, char* text);

// The command line of a later start: the exhibit it names (or the saved root) opened, the window
// brought in line with the options and the first picture shown. False refuses it (singleInstance
// off).
bool receiveHandOff(Viewer& viewer, const char* text);
