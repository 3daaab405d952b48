#include "core/settings_format.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text.h"
#include "core/types.h"

namespace {

int lowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(static_cast<unsigned char>(*a)) != lowerAscii(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

bool startsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (!*text) return false;
        if (lowerAscii(static_cast<unsigned char>(*text)) != lowerAscii(static_cast<unsigned char>(*prefix))) return false;
    }
    return true;
}

// The lines of a settings file, one at a time. The first bytes say how the rest is read: a UTF-8
// byte-order mark is passed over, a UTF-16 one (either byte order) makes the file UTF-16, whose
// lines are converted to narrow text; otherwise the bytes are the text. A line ends at CR LF, LF
// or a lone CR (as some editors write), and its line end is not part of it.
class LineReader {
public:
    enum Result { Line, TooLong, End };

    explicit LineReader(std::FILE* file) : file_(file) { start(); }
    // The same over bytes held in memory (the whole file).
    LineReader(const unsigned char* bytes, std::size_t size) : memory_(bytes), memorySize_(size) { start(); }

    // The next line into `line` (at most kSettingLineLimit characters and a terminator). A line
    // longer than that is consumed whole and reported as TooLong; `line` then holds as much of
    // its start as fits, enough to tell a header or a comment. End when nothing is left.
    Result next(char (&line)[kSettingLineLimit + 1]) {
        std::size_t length = 0;
        bool tooLong = false;
        bool any = false;
        for (;;) {
            int unit = nextUnit();
            if (unit < 0) {
                if (!any) return End;
                break;
            }
            any = true;
            if (unit == '\n') break;
            if (unit == '\r') {
                if (peekUnit() == '\n') nextUnit();
                break;
            }
            if (length < kSettingLineLimit) units_[length++] = static_cast<char16_t>(unit);
            else tooLong = true;
        }
        if (encoding_ == Narrow) {
            for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>(units_[i]);
            line[length] = '\0';
            return tooLong ? TooLong : Line;
        }
        if (!tooLong) {
            int32_t n = length ? narrowFromUtf16(units_, length, line, kSettingLineLimit) : 0;
            if (n >= 0 && static_cast<std::size_t>(n) <= kSettingLineLimit) {
                line[n] = '\0';
                return Line;
            }
        }
        // Too long, or not convertible whole: only its plain ASCII start is shown.
        std::size_t shown = 0;
        while (shown < length && units_[shown] > 0 && units_[shown] < 0x80) {
            line[shown] = static_cast<char>(units_[shown]);
            ++shown;
        }
        line[shown] = '\0';
        return TooLong;
    }

private:
    enum Encoding { Narrow, Utf16Le, Utf16Be };

    void start() {
        // The first read holds the start of the file whole (the buffer is far larger than a mark).
        fill();
        const unsigned char* b = bytes_;
        if (used_ >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
            encoding_ = Utf16Le;
            at_ = 2;
        } else if (used_ >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
            encoding_ = Utf16Be;
            at_ = 2;
        } else if (used_ >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            at_ = 3;
        }
    }

    bool fill() {
        at_ = 0;
        if (file_) {
            used_ = std::fread(buffer_, 1, sizeof buffer_, file_);
            bytes_ = buffer_;
        } else {
            // Memory comes in one piece.
            used_ = memory_ ? memorySize_ : 0;
            bytes_ = memory_;
            memory_ = nullptr;
        }
        return used_ > 0;
    }
    int nextByte() {
        if (at_ >= used_ && !fill()) return -1;
        return bytes_[at_++];
    }
    // The next character unit (a byte, or a UTF-16 unit); -1 at the end of the file. A last
    // odd byte of a UTF-16 file is not a unit.
    int readUnit() {
        int b0 = nextByte();
        if (encoding_ == Narrow || b0 < 0) return b0;
        int b1 = nextByte();
        if (b1 < 0) return -1;
        return encoding_ == Utf16Le ? (b0 | (b1 << 8)) : ((b0 << 8) | b1);
    }
    int peekUnit() {
        if (pending_ == kNone) pending_ = readUnit();
        return pending_;
    }
    int nextUnit() {
        int unit = peekUnit();
        pending_ = kNone;
        return unit;
    }

    static constexpr int kNone = -2;
    std::FILE* file_ = nullptr;
    const unsigned char* memory_ = nullptr;  // not yet taken
    std::size_t memorySize_ = 0;
    const unsigned char* bytes_ = nullptr;   // the bytes being read: buffer_ or the memory
    Encoding encoding_ = Narrow;
    unsigned char buffer_[16384];
    std::size_t used_ = 0;
    std::size_t at_ = 0;
    int pending_ = kNone;
    char16_t units_[kSettingLineLimit];
};

bool isSeparator(char c) { return c == '=' || c == '\r' || c == '\n'; }

// Cuts the line in place into a key and a value. The key runs to the first "=" (leading
// separators skipped); the run of "=" after it is one separator; the value is the rest of the
// line. A folder may be named "a=b", so an "=" inside a value belongs to it.
bool splitLine(char* line, char** key, char** value) {
    char* p = line;
    while (*p && isSeparator(*p)) ++p;
    if (!*p) return false;
    *key = p;
    while (*p && !isSeparator(*p)) ++p;
    if (!*p) return false;
    *p++ = '\0';
    while (*p && isSeparator(*p)) ++p;
    if (!*p) return false;
    *value = p;
    while (*p && *p != '\r' && *p != '\n') ++p;
    *p = '\0';
    return true;
}

// The integer conversions of the formatted-input family: optional white space, an optional sign,
// digits of the base (hexadecimal may carry 0x). The number wraps into the storage width as the
// conversion does; an over-long number saturates first instead of overflowing.
bool parseInteger(const char* text, int base, long long* out) {
    while (*text == ' ' || *text == '\t' || *text == '\v' || *text == '\f') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        int d = lowerAscii(static_cast<unsigned char>(text[2]));
        if ((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f')) text += 2;
    }
    unsigned long long magnitude = 0;
    bool any = false;
    for (;; ++text) {
        int c = lowerAscii(static_cast<unsigned char>(*text));
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
        else break;
        if (digit >= base) break;
        any = true;
        if (magnitude < (1ULL << 60)) magnitude = magnitude * unsigned(base) + unsigned(digit);
    }
    if (!any) return false;
    unsigned long long bits = negative ? (~magnitude + 1ULL) : magnitude;
    *out = static_cast<long long>(bits);
    return true;
}

void storeLow16(void* field, long long value) {
    auto* storage = static_cast<uint32_t*>(field);
    *storage = (*storage & 0xFFFF0000u) | (static_cast<uint32_t>(value) & 0xFFFFu);
}

// A 32-bit number as the row's reading rule takes it.
void storeInt32(void* field, long long value, SettingRead read) {
    // Older files wrote this number in 16 bits: a negative one is the low half of 32768..65535.
    if (read == SettingRead::Older16 && value >= -32768 && value <= -1) value += 65536;
    uint32_t bits = static_cast<uint32_t>(value);
    if (read == SettingRead::AtLeastZero && (bits & 0x80000000u)) bits = 0;
    std::memcpy(field, &bits, sizeof bits);
}

// Stores one value by its type code; false for a code outside the table.
bool storeValue(const SettingEntry& row, const char* value) {
    long long number = 0;
    switch (row.type) {
    case SettingInt8:
        if (parseInteger(value, 10, &number)) *static_cast<uint8_t*>(row.field) = static_cast<uint8_t>(number);
        return true;
    case SettingBool:
        if (equalsIgnoringCase(value, "TRUE")) *static_cast<uint8_t*>(row.field) = 1;
        else if (equalsIgnoringCase(value, "FALSE")) *static_cast<uint8_t*>(row.field) = 0;
        return true;
    case SettingInt16:
        if (parseInteger(value, 10, &number)) storeLow16(row.field, number);
        return true;
    case SettingInt32:
        if (parseInteger(value, 10, &number)) storeInt32(row.field, number, row.read);
        return true;
    case SettingOct16:
        if (parseInteger(value, 8, &number)) storeLow16(row.field, number);
        return true;
    case SettingOct32:
        if (parseInteger(value, 8, &number)) storeInt32(row.field, number, row.read);
        return true;
    case SettingHex16:
        if (parseInteger(value, 16, &number)) storeLow16(row.field, number);
        return true;
    case SettingHex32:
        if (parseInteger(value, 16, &number)) storeInt32(row.field, number, row.read);
        return true;
    case SettingFloat: {
        char* end = nullptr;
        float f = std::strtof(value, &end);
        if (end != value) *static_cast<float*>(row.field) = f;
        return true;
    }
    case SettingDouble: {
        char* end = nullptr;
        double d = std::strtod(value, &end);
        if (end != value) *static_cast<double*>(row.field) = d;
        return true;
    }
    case SettingText: {
        if (row.capacity == 0) return true;
        const char* text = value;
        char converted[kPathSize];
        const std::size_t n = std::strlen(value);
        if (!isValidUtf8(value, n)) {
            // A file of an earlier version: its legacy code page's bytes, converted whole or not at all.
            const int32_t m = narrowFromLegacyText(value, n, converted, sizeof converted - 1);
            if (m < 0) return true;
            converted[m] = '\0';
            text = converted;
        }
        if (row.read == SettingRead::WholeText) {
            if (std::strlen(text) >= row.capacity || !isPathInLimit(text)) return true;
            copyPathWhole(static_cast<char*>(row.field), row.capacity, text);
        } else {
            copyTextCut(static_cast<char*>(row.field), row.capacity, text);
        }
        return true;
    }
    default:
        return false;
    }
}

void writeValue(std::FILE* file, const SettingEntry& row) {
    switch (row.type) {
    case SettingInt8:
        std::fprintf(file, "%d", static_cast<int>(*static_cast<const int8_t*>(row.field)));
        break;
    case SettingBool:
        std::fputs(*static_cast<const uint8_t*>(row.field) ? "TRUE" : "FALSE", file);
        break;
    case SettingInt16:
        std::fprintf(file, "%d", static_cast<int>(static_cast<int16_t>(*static_cast<const uint32_t*>(row.field) & 0xFFFFu)));
        break;
    case SettingInt32: {
        int32_t v;
        std::memcpy(&v, row.field, sizeof v);
        std::fprintf(file, "%ld", static_cast<long>(v));
        break;
    }
    case SettingOct16:
        std::fprintf(file, "%o", static_cast<unsigned>(*static_cast<const uint32_t*>(row.field) & 0xFFFFu));
        break;
    case SettingOct32:
        std::fprintf(file, "%lo", static_cast<unsigned long>(*static_cast<const uint32_t*>(row.field)));
        break;
    case SettingHex16:
        std::fprintf(file, "%x", static_cast<unsigned>(*static_cast<const uint32_t*>(row.field) & 0xFFFFu));
        break;
    case SettingHex32:
        std::fprintf(file, "%lx", static_cast<unsigned long>(*static_cast<const uint32_t*>(row.field)));
        break;
    case SettingFloat:
        std::fprintf(file, "%g", static_cast<double>(*static_cast<const float*>(row.field)));
        break;
    case SettingDouble:
        std::fprintf(file, "%g", *static_cast<const double*>(row.field));
        break;
    case SettingText: {
        // Never read past the storage, even if it lost its terminator.
        const char* text = static_cast<const char*>(row.field);
        std::size_t n = row.capacity ? strnlen(text, row.capacity) : std::strlen(text);
        std::fwrite(text, 1, n, file);
        break;
    }
    default:
        break;
    }
}

}  // namespace

namespace {

// The section `header` (or the top, with a null one) of what `reader` reads, into the table;
// `name` is the file's, for the error lines.
int32_t readSectionLines(LineReader& reader, const char* name, const SettingEntry* table, const char* header) {
    char line[kSettingLineLimit + 1];
    LineReader::Result result;

    if (header) {
        std::size_t headerLength = std::strlen(header);
        bool found = false;
        while ((result = reader.next(line)) != LineReader::End) {
            // A line too long to take still shows its start, enough to know a header by.
            if (std::strlen(line) >= headerLength && startsWithIgnoringCase(line, header)) {
                found = true;
                break;
            }
        }
        if (!found) return 0;
    }

    int32_t count = 0;
    int lineNumber = 0;
    while ((result = reader.next(line)) != LineReader::End) {
        ++lineNumber;
        if (line[0] == '[') break;
        if (result == LineReader::TooLong || line[0] == '#') continue;
        char* key = nullptr;
        char* value = nullptr;
        if (!splitLine(line, &key, &value)) continue;
        for (const SettingEntry* row = table; row->field; ++row) {
            if (!equalsIgnoringCase(key, row->name)) continue;
            if (storeValue(*row, value)) ++count;
            else std::printf("Error in Config file %s on line %d\n", name, lineNumber);
        }
    }
    return count;
}

}  // namespace

int32_t readSection(const char* path, const SettingEntry* table, const char* header) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    LineReader reader(file);
    const int32_t count = readSectionLines(reader, path, table, header);
    std::fclose(file);
    return count;
}

int32_t readSectionFromText(const char* bytes, std::size_t size, const char* name, const SettingEntry* table,
                            const char* header) {
    LineReader reader(reinterpret_cast<const unsigned char*>(bytes), bytes ? size : 0);
    return readSectionLines(reader, name ? name : "", table, header);
}

WholeFile readWholeFile(const char* path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return WholeFile::Unreadable;
    WholeFile result = WholeFile::Read;
    char chunk[16384];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0) break;
        if (bytes.size() + n > limit) {
            result = WholeFile::TooLarge;
            break;
        }
        bytes.append(chunk, n);
    }
    if (result == WholeFile::Read && std::ferror(file)) result = WholeFile::Unreadable;
    std::fclose(file);
    if (result != WholeFile::Read) bytes.clear();
    return result;
}

int32_t writeSection(const char* path, const SettingEntry* table, const char* header, bool first) {
    // Binary mode with explicit CR LF: the same bytes on every platform.
    std::FILE* file = std::fopen(path, first ? "wb" : "ab");
    if (!file) return -1;
    if (!first) std::fputs("\r\n", file);
    if (header) {
        std::fputs(header, file);
        std::fputs("\r\n", file);
    }
    int32_t count = 0;
    for (const SettingEntry* row = table; row->field; ++row) {
        // A key or a text longer than the reader takes would be written but never read back.
        const bool tooLong = !row->name || std::strlen(row->name) > kSettingKeyLimit ||
                             (row->type == SettingText && row->capacity > kPathSize);
        if (row->type < SettingInt8 || row->type > SettingText || tooLong) {
            std::printf("Error in Config structure (Contact author).\n");
            continue;
        }
        std::fputs(row->name, file);
        std::fputc('=', file);
        writeValue(file, *row);
        std::fputs("\r\n", file);
        ++count;
    }
    // A write that failed part way (a full disk) is a failure, not a count of rows.
    bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0) failed = true;
    return failed ? -1 : count;
}
