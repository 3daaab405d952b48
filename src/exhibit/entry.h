// One image file of the exhibit. Window-free: the scan converts FILETIMEs at its edge.
#pragma once
#include "core/types.h"

struct ExhibitEntry {
    char path[kPathSize] = {};
    FileTime created;
    FileTime modified;
    FileTime accessed;
};
