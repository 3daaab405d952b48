#include "exhibit/sort.h"

#include "core/viewer.h"

bool lessByPath(const ExhibitEntry&, const ExhibitEntry&) { return false; }
bool lessByCreated(const ExhibitEntry&, const ExhibitEntry&) { return false; }
bool lessByModified(const ExhibitEntry&, const ExhibitEntry&) { return false; }
bool lessByAccessed(const ExhibitEntry&, const ExhibitEntry&) { return false; }
EntryLess comparatorFor(int32_t) { return nullptr; }
void shuffleEntries(std::vector<ExhibitEntry>&) {}
void orderEntries(std::vector<ExhibitEntry>&, int32_t, int32_t) {}
void orderAppendedEntries(std::vector<ExhibitEntry>&, std::size_t, int32_t, int32_t) {}
int32_t findEntryByPath(const std::vector<ExhibitEntry>&, const char*) { return -1; }
void sortExhibit(Viewer&, bool) {}
void resortAfterAppendLocked(Viewer&, std::size_t) {}
void shuffleExhibit(Viewer&) {}
void touchAccessTime(Viewer&, uint32_t) {}
void touchAccessTimeLocked(Viewer&, uint32_t) {}
void chooseSortOrder(Viewer&, int32_t) {}
void chooseSortKey(Viewer&, int32_t) {}
void toggleReshuffle(Viewer&) {}
