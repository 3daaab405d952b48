// The sectioned settings file: one table-driven reader and writer that know nothing of the viewer.
// Window-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/types.h"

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
    SettingText = 11,     // zero-terminated text, cut to `capacity` between characters
};

// How a value read from a file is taken, beyond its type.
enum class SettingRead : int32_t {
    Plain,
    Older16,      // a 32-bit number that older files wrote in 16 bits: -32768..-1 stand for 32768..65535
    AtLeastZero,  // a 32-bit number below 0 counts as 0
    WholeText,    // a path: one longer than its storage or than 259 UTF-16 units is refused, never cut
};

// One row of a section table; a table ends with a row whose field is null.
struct SettingEntry {
    const char* name = nullptr;
    int32_t type = 0;
    void* field = nullptr;
    std::size_t capacity = 0;  // bytes of storage for text rows (terminator included); unused otherwise
    SettingRead read = SettingRead::Plain;

    constexpr SettingEntry() = default;
    constexpr SettingEntry(const char* name_, int32_t type_, void* field_, std::size_t capacity_,
                           SettingRead read_ = SettingRead::Plain)
        : name(name_), type(type_), field(field_), capacity(capacity_), read(read_) {}
};

// The longest key a table may name, and so the longest line the writer writes: a key, "=" and a
// path text. The reader takes lines of up to this many characters; a longer line is skipped
// whole (none of it is read as a line of its own).
constexpr std::size_t kSettingKeyLimit = 32;
constexpr std::size_t kSettingLineLimit = kSettingKeyLimit + 1 + (kPathSize - 1);

// Reads the section `header` (or, with a null header, the file from its top) into the table's storage.
// A text value is taken as UTF-8 when it is valid UTF-8 (this version's files, and plain ASCII from
// any version), else as text of the legacy code page (narrowFromLegacyText). The writer writes the
// program's narrow text as it is: UTF-8 where the manifest's code page is in force.
// Returns the number of values stored, 0 when the section is missing, -1 when the file cannot be opened.
// Lines end with CR LF, LF or a lone CR. A file that starts with a UTF-8 byte-order mark is read
// without it; one that starts with a UTF-16 byte-order mark (either byte order) is read as UTF-16
// and each line converted by narrowFromUtf16 before it is taken apart.
int32_t readSection(const char* path, const SettingEntry* table, const char* header);
// The same over the `size` bytes of a whole file already read, `name` standing for the file in the
// error lines: what readSection reads from a file of these bytes, this reads from them.
int32_t readSectionFromText(const char* bytes, std::size_t size, const char* name, const SettingEntry* table,
                            const char* header);
// The whole file at `path` into `bytes`; `bytes` is left empty unless it was Read.
enum class WholeFile { Read, Unreadable, TooLarge };
WholeFile readWholeFile(const char* path, std::size_t limit, std::string& bytes);

// UTF-16 text into the narrow code page of the program's strings: the bytes written (no
// terminator), or -1 when the text cannot be converted whole or does not fit `capacity`. The
// program's build converts with the system (code page CP_ACP); a build without the system
// supplies its own (UTF-8).
int32_t narrowFromUtf16(const char16_t* units, std::size_t count, char* out, std::size_t capacity);

// A stored text value that is not valid UTF-8, as files of earlier versions hold it (bytes of the
// user's legacy ANSI code page), in the narrow code page of the program's strings: the bytes written
// (no terminator), or -1 when it cannot be converted whole or does not fit `capacity`. The program's
// build converts with the system (from the user's default ANSI code page into UTF-8, or nothing
// at all where the legacy code page is still the active one); a build without the system reads the
// bytes as Windows-1252.
int32_t narrowFromLegacyText(const char* bytes, std::size_t count, char* out, std::size_t capacity);

// Writes `header` and one line per row; `first` creates the file anew, otherwise the section is appended
// after an empty line. Returns the number of rows written, -1 when the file cannot be opened or
// the writing failed.
int32_t writeSection(const char* path, const SettingEntry* table, const char* header, bool first);
