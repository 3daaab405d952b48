// The Find/Filter request shared with dialog 300, and the window-free rules of find, filter
// and go-to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "exhibit/exhibit_state.h"

enum FindResult : int32_t { FindResultFind = 0, FindResultFilter = 1, FindResultCancel = 2 };

struct FindRequest {
    char pattern[80] = {};
    uint8_t filenameOnly = 0;
    uint8_t matchCase = 0;
    int32_t result = FindResultCancel;
    // How names are encoded, for folding without matchCase; the window side sets it from the
    // active code page before it searches.
    NarrowEncoding encoding = NarrowEncoding::Utf8;
};

// Does `path` match: the whole path, or with filenameOnly the name after the last backslash
// without its extension; a contiguous match, case folded unless matchCase: every letter in UTF-8
// (containsFoldingCase), only A..Z in a legacy code page. An empty pattern matches every path.
bool matchesFind(const FindRequest& request, const char* path);
// The position Find Next chooses, or -1: from current (current + 1 with skipCurrent) to the end,
// then from the first entry up to that start.
int32_t findNextIndex(const ExhibitState& state, const FindRequest& request, uint32_t current, bool skipCurrent);
// The matching files in their order, rotated to begin with the first match at or after
// `current`. Empty when nothing matches.
std::vector<uint32_t> filteredOrder(const ExhibitState& state, const FindRequest& request, uint32_t current);
// Go To's bound: a 1-based number from 1 to count gives index number - 1 (true); else false.
bool goToIndexFor(uint32_t number, std::size_t count, uint32_t& index);
