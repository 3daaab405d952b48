#include "exhibit/find.h"

#include "core/viewer.h"

bool matchesFind(const FindRequest&, const char*) { return false; }
int32_t findNextIndex(const std::vector<ExhibitEntry>&, const FindRequest&, uint32_t, bool) { return -1; }
std::vector<ExhibitEntry> filteredEntries(const std::vector<ExhibitEntry>&, const FindRequest&, uint32_t) { return {}; }
bool matchesFind(const Viewer& viewer, const char* path) { return matchesFind(viewer.findRequest, path); }
bool findNext(Viewer&, bool) { return false; }
bool openFindDialog(Viewer&) { return false; }
bool filterExhibit(Viewer&) { return false; }
INT_PTR CALLBACK findDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
void bookmarkCurrent(Viewer&) {}
bool goToMark(Viewer&) { return false; }
bool goToNumber(Viewer&) { return false; }
bool goToIndexFor(uint32_t, std::size_t, uint32_t&) { return false; }
