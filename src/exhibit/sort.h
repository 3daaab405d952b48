// Sort orders and the shuffle of the exhibit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exhibit/entry.h"

struct Viewer;

// Strict less-than comparators: unsigned bytes of the full path (shorter prefix first),
// and unsigned 64-bit file times (earlier first).
bool lessByPath(const ExhibitEntry& a, const ExhibitEntry& b);
bool lessByCreated(const ExhibitEntry& a, const ExhibitEntry& b);
bool lessByModified(const ExhibitEntry& a, const ExhibitEntry& b);
bool lessByAccessed(const ExhibitEntry& a, const ExhibitEntry& b);

using EntryLess = bool (*)(const ExhibitEntry&, const ExhibitEntry&);
// The comparator of a sort key; null for a key outside Name..Accessed (which sorts nothing).
EntryLess comparatorFor(int32_t sortby);

// Window-free forms of the operations below, on a plain list.
// For i = 1..n-1: j = nextRandom() % (i + 1), swap i and j.
void shuffleEntries(std::vector<ExhibitEntry>& entries);
// Any sort other than Forward (0) and Reverse (1) shuffles; an unknown key leaves the order but
// Reverse still reverses it.
void orderEntries(std::vector<ExhibitEntry>& entries, int32_t sort, int32_t sortby);
// The same result when entries[0, sortedCount) already came out of orderEntries with these
// settings and the rest was appended since: only the new part is sorted and merged in.
void orderAppendedEntries(std::vector<ExhibitEntry>& entries, std::size_t sortedCount, int32_t sort,
                          int32_t sortby);
// Whether entries[0, count) already stand in the order orderEntries gives (Forward/Reverse with
// a known key; false otherwise).
bool entriesInOrder(const std::vector<ExhibitEntry>& entries, std::size_t count, int32_t sort, int32_t sortby);
// Index of the first entry whose path equals `path` byte for byte, or -1.
int32_t findEntryByPath(const std::vector<ExhibitEntry>& entries, const char* path);

// Orders the exhibit by `sort` and `sortby`; with keepCurrent the entry whose path is
// currentPath becomes current again. Takes the exhibit lock itself (do not hold it). Refreshes
// the status bar when peek is on and no scan runs.
void sortExhibit(Viewer& viewer, bool keepCurrent);
// The scan worker's re-sort after a folder: same result as sortExhibit(viewer, true) but never
// refreshes the status bar. entries[0, sortedCount) are known to stand in the current order
// (0: nothing known, everything is sorted again). The caller holds the exhibit lock.
void resortAfterAppendLocked(Viewer& viewer, std::size_t sortedCount);
// Shuffles the whole exhibit in place; current is left alone. Takes the exhibit lock.
void shuffleExhibit(Viewer& viewer);

// Makes entry `index` current and records its path in currentPath in the same step, so that a
// re-sort by the scan worker before the entry is shown keeps this choice instead of taking the
// previous file back. Nothing for an index outside the exhibit. The caller holds the lock.
void chooseEntryLocked(Viewer& viewer, uint32_t index);

// An entry shown now: its last-access time becomes the system time, in memory only. The caller
// holds the exhibit lock.
void touchAccessTimeLocked(Viewer& viewer, uint32_t index);

// The sort commands: Forward / Reverse / Random (1002..1004) set `sort` and re-sort keeping the
// shown image unless a scan runs; Name..Accessed (1005..1008) set `sortby` and re-sort only when
// no scan runs and sort is not Random; Reshuffle (1034) toggles loopshuffle.
void chooseSortOrder(Viewer& viewer, int32_t order);
void chooseSortKey(Viewer& viewer, int32_t key);
void toggleReshuffle(Viewer& viewer);
// The same by command identifier: CMD_SORT_FORWARD..CMD_SORT_RANDOM, CMD_SORT_NAME..CMD_SORT_ACCESSED.
void sortOrderCommand(Viewer& viewer, int command);
void sortKeyCommand(Viewer& viewer, int command);
