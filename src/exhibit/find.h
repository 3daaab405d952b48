// Find, filter, bookmark and go-to over the exhibit.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "exhibit/entry.h"
#include "exhibit/find_request.h"

struct Viewer;

// Window-free rules.
// Does `path` match: the whole path, or with filenameOnly the name after the last backslash
// without its extension; strstr, with ASCII case folded unless matchCase. Empty pattern matches.
bool matchesFind(const FindRequest& request, const char* path);
// The index findNext would choose, or -1: from current (current + 1 with skipCurrent) to the
// end, then from the first entry up to the start.
int32_t findNextIndex(const std::vector<ExhibitEntry>& entries, const FindRequest& request, uint32_t current,
                      bool skipCurrent);
// The matching entries in their order, rotated to start at the first match at or after current.
std::vector<ExhibitEntry> filteredEntries(const std::vector<ExhibitEntry>& entries, const FindRequest& request,
                                          uint32_t current);

bool matchesFind(const Viewer& viewer, const char* path);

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
// Go To Mark (1142): current = bookmark when it lies inside the exhibit.
bool goToMark(Viewer& viewer);
// Go To (1143): shows the cursor, runs dialog 104 on current + 1, takes a number from 1 to the
// count, hides the cursor. The caller holds and resumes the timer around it.
bool goToNumber(Viewer& viewer);
// Window-free bound of Go To: true (and index set) when number lies from 1 to count.
bool goToIndexFor(uint32_t number, std::size_t count, uint32_t& index);
