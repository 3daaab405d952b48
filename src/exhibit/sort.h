// Sort orders and the shuffle of the exhibit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exhibit/exhibit_state.h"

struct Viewer;

// ---- window-free rules of the order (exhibit_rules.cpp) ----

// Name (0) .. Accessed (3).
bool knownSortKey(int32_t sortby);
// The order of a key as one strict less-than on files: Name compares the unsigned bytes of the full
// paths (a path that is a prefix of the other first), the times their unsigned 64-bit values
// (earlier first); equal keys stand in the order the files came.
bool fileBefore(const ExhibitFiles& files, int32_t sortby, uint32_t a, uint32_t b);

// For i = 1..n-1: j = a random number % (i + 1), swap i and j. The random number is one draw of the
// generator while i + 1 is within its range, two beyond it.
void shuffleOrder(std::vector<uint32_t>& order);
// Any sort other than Forward (0) and Reverse (1) shuffles; an unknown key leaves the order but
// Reverse still reverses it.
void orderFiles(const ExhibitFiles& files, std::vector<uint32_t>& order, int32_t sort, int32_t sortby);
// Whether order[0, count) already stands in the order orderFiles gives (Forward/Reverse with a
// known key; false otherwise).
bool orderInOrder(const ExhibitFiles& files, const std::vector<uint32_t>& order, std::size_t count, int32_t sort,
                  int32_t sortby);
// The order after a folder: `base` stands in the order of sort and sortby, `run` holds the new files
// (ordered here, or shuffled for Random). `out` gets base with the run merged in, in O(n): the old
// files move in blocks, never one by one. before[k] is the number of base files ahead of run file k.
// Random places the new files uniformly among the old. An unknown key appends, and Reverse then
// turns everything over (false: `before` says nothing).
bool mergeRun(const ExhibitFiles& files, const std::vector<uint32_t>& base, std::vector<uint32_t>& run, int32_t sort,
              int32_t sortby, std::vector<uint32_t>& out, std::vector<uint32_t>& before);
// Orders `run` as mergeRun would and tells whether all of it comes after the whole of `base`
// (Forward or Reverse with a known key): then the merge is an append.
bool runGoesLast(const ExhibitFiles& files, const std::vector<uint32_t>& base, std::vector<uint32_t>& run, int32_t sort,
                 int32_t sortby);
// Where base position `position` went in mergeRun's out.
uint32_t mergedPosition(const std::vector<uint32_t>& before, uint32_t position);
// The first position whose file's full path equals `path` byte for byte, or -1.
int32_t findPathInOrder(const ExhibitState& state, const char* path);

// ---- the exhibit of a Viewer (sort.cpp) ----

// Orders the exhibit by `sort` and `sortby`; with keepCurrent the entry whose path is
// currentPath becomes current again. Takes the exhibit lock itself (do not hold it). Refreshes
// the status bar when peek is on and no scan runs.
void sortExhibit(Viewer& viewer, bool keepCurrent);
// Shuffles the whole exhibit in place; current is left alone. Takes the exhibit lock.
void shuffleExhibit(Viewer& viewer);

// Makes position `index` current and records its path in currentPath in the same step, so that a
// re-sort by the scan worker before the entry is shown keeps this choice instead of taking the
// previous file back. Nothing for an index outside the exhibit. Given the state under its lock.
void chooseEntryLocked(ExhibitState& exhibit, uint32_t index);

// An entry shown now: its last-access time becomes the system time, in memory only. Given the
// state under its lock.
void touchAccessTimeLocked(ExhibitState& exhibit, uint32_t index);

// The sort commands: Forward / Reverse / Random (1002..1004) set `sort` and re-sort keeping the
// shown image unless a scan runs; Name..Accessed (1005..1008) set `sortby` and re-sort only when
// no scan runs and sort is not Random; Reshuffle (1034) toggles loopshuffle.
void chooseSortOrder(Viewer& viewer, int32_t order);
void chooseSortKey(Viewer& viewer, int32_t key);
void toggleReshuffle(Viewer& viewer);
// The same by command identifier: CMD_SORT_FORWARD..CMD_SORT_RANDOM, CMD_SORT_NAME..CMD_SORT_ACCESSED.
void sortOrderCommand(Viewer& viewer, int command);
void sortKeyCommand(Viewer& viewer, int command);
