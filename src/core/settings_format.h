// The sectioned settings file: one table-driven reader and writer that know nothing of the viewer.
// Window-free.
#pragma once
#include <cstddef>
#include <cstdint>

enum SettingType : int32_t {
    SettingInt8 = 1,      // decimal; the low byte is stored
    SettingBool = 2,      // "TRUE" / "FALSE"
    SettingInt16 = 3,     // decimal, low 16 bits of the storage
    SettingInt32 = 4,     // decimal
    SettingOct16 = 5,
    SettingOct32 = 6,
    SettingHex16 = 7,
    SettingHex32 = 8,
    SettingFloat = 9,
    SettingDouble = 10,
    SettingText = 11,     // zero-terminated text, cut to `capacity`
};

// One row of a section table; a table ends with a row whose field is null.
struct SettingEntry {
    const char* name;
    int32_t type;
    void* field;
    std::size_t capacity;  // bytes of storage for text rows (terminator included); unused otherwise
};

// Reads the section `header` (or, with a null header, the file from its top) into the table's storage.
// Returns the number of values stored, 0 when the section is missing, -1 when the file cannot be opened.
int32_t readSection(const char* path, const SettingEntry* table, const char* header);

// Writes `header` and one line per row; `first` creates the file anew, otherwise the section is appended
// after an empty line. Returns the number of rows written, -1 when the file cannot be opened or
// the writing failed.
int32_t writeSection(const char* path, const SettingEntry* table, const char* header, bool first);
