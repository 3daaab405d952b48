// Find, filter, bookmark and go-to over the exhibit. The window-free rules are in find_request.h.
#pragma once
#include "core/effect.h"
#include <windows.h>

#include <cstdint>
#include <vector>

#include "exhibit/entry.h"
#include "exhibit/find_request.h"

struct Viewer;

// Each `true` below means current designates a new entry that the caller shows (forward).
// The next match becomes current, wrapping; "No files" / "No Match" are shown here. An empty
// pattern opens the Find/Filter dialog instead.
bool findNext(Viewer& viewer, bool skipCurrent);
// Runs dialog 300 on findRequest, then finds or filters. Shows the cursor while it is open.
bool openFindDialog(Viewer& viewer);
// Replaces the exhibit by its matching entries (rotated), current 0; unchanged on no match.
bool filterExhibit(Viewer& viewer);
INT_PTR CALLBACK findDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Bookmark (1141): bookmark = current, unless a scan runs.
void bookmarkCurrent(Viewer& viewer);
// current = bookmark when it lies inside the exhibit.
bool goToMark(Viewer& viewer);
// Shows the cursor, runs dialog 104 on current + 1, takes a number from 1 to the count, hides
// the cursor. The caller holds and resumes the timer around it.
bool goToNumber(Viewer& viewer);

// The Find menu's commands that show what they found; the dispatcher holds the slide timer
// around the three with a dialog or a message.
Effect findCommand(Viewer& viewer);      // Find/Filter...
Effect findNextCommand(Viewer& viewer);  // Find Next
Effect goToMarkCommand(Viewer& viewer);  // Go To Mark
Effect goToCommand(Viewer& viewer);      // Go To...
