// One file as it comes into the exhibit or is handed out of it whole: its full path and its three
// times. The exhibit itself keeps files compactly (exhibit/exhibit_state.h). Window-free: the scan
// converts FILETIMEs at its edge.
#pragma once
#include "core/types.h"

struct ExhibitEntry {
    char path[kPathSize] = {};
    FileTime created;
    FileTime modified;
    FileTime accessed;
};
