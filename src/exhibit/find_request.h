// The Find/Filter request shared with dialog 300. Window-free.
#pragma once
#include <cstdint>

enum FindResult : int32_t { FindResultFind = 0, FindResultFilter = 1, FindResultCancel = 2 };

struct FindRequest {
    char pattern[80] = {};
    uint8_t filenameOnly = 0;
    uint8_t matchCase = 0;
    int32_t result = FindResultCancel;
};
