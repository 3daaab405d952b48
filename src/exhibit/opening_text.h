// Window-free text rules of the opening sources: path clean-up, folder cutting, the Files dialog's
// filter and the walk over its multi-select result.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/setting_list.h"
#include "core/text.h"
#include "core/types.h"

// Removes trailing spaces; then, when the text ends with a double quote, removes that quote and,
// when the text also begins with one, the opening quote. Works in place.
void trimPathText(char* text);

// Cuts `path` at its last backslash (in place); returns false and leaves it alone when there is none.
bool cutAtLastBackslash(char* path);

// The folder of a path: everything before its last backslash ("C:" for "C:\x.jpg"). A path
// without a backslash has no folder, and a folder too long to hold is not cut: both give false
// and an empty `folder`. The one rule for every module's folder of a path.
bool folderOfPath(char (&folder)[kPathSize], const char* path);

// The Files dialog's filter for the formats whose flags are on (avif, bmp, emf, gif, heic,
// ico, jpg, jxl, png, tif, webp): description and pattern pairs, each text ending in a NUL, the list
// ending in an extra NUL, in a zero-filled path-sized buffer. Returns the bytes used, final NUL included.
std::size_t formatFilterText(const SettingFields& flags, char (&buffer)[kPathSize]);

// The Files dialog's buffer after a multi-file choice: the folder, then each name, each ending in a
// NUL, then an empty name. Calls `visit(fullPath)` for each name whose offset is below `capacity`,
// with the base (the folder and one backslash, not doubled) joined to the name. A name whose joined
// path would be beyond 259 UTF-16 units is skipped rather than cut into another path. Returns the
// number of names visited.
template <class Visit>
int32_t forEachChosenFile(const char* buffer, std::size_t capacity, Visit visit) {
    if (!buffer || capacity == 0) return 0;
    std::size_t folderLength = strnlen(buffer, capacity);
    if (folderLength >= capacity) return 0;
    char base[kPathSize];
    if (!copyText(base, buffer)) return 0;
    std::size_t baseLength = std::strlen(base);
    if (baseLength == 0 || base[baseLength - 1] != '\\') {
        if (!appendText(base, "\\")) return 0;
    }
    int32_t visited = 0;
    std::size_t offset = folderLength + 1;
    while (offset < capacity && buffer[offset] != '\0') {
        const char* name = buffer + offset;
        std::size_t nameLength = strnlen(name, capacity - offset);
        if (offset + nameLength >= capacity) break;  // no terminator inside the buffer
        char full[kPathSize];
        copyText(full, base);
        if (appendText(full, name) && isPathInLimit(full)) {
            visit(static_cast<const char*>(full));
            ++visited;
        }
        offset += nameLength + 1;
    }
    return visited;
}
