#include "core/settings_format.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/types.h"

namespace {

// Lines are read into a buffer of 256 bytes holding at most 254 characters and the terminator,
// so the rest of a longer line comes back as a line of its own.
constexpr int kLineRead = 255;
char lineBuffer[256];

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

bool isSeparator(char c) { return c == '=' || c == '\r' || c == '\n'; }

// Cuts the line in place into its first two pieces at runs of "=", CR and LF.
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
    while (*p && !isSeparator(*p)) ++p;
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

void storeInt32(void* field, long long value) {
    uint32_t bits = static_cast<uint32_t>(value);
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
        if (parseInteger(value, 10, &number)) storeInt32(row.field, number);
        return true;
    case SettingOct16:
        if (parseInteger(value, 8, &number)) storeLow16(row.field, number);
        return true;
    case SettingOct32:
        if (parseInteger(value, 8, &number)) storeInt32(row.field, number);
        return true;
    case SettingHex16:
        if (parseInteger(value, 16, &number)) storeLow16(row.field, number);
        return true;
    case SettingHex32:
        if (parseInteger(value, 16, &number)) storeInt32(row.field, number);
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
    case SettingText:
        if (row.capacity > 0) copyText(static_cast<char*>(row.field), row.capacity, value);
        return true;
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

int32_t readSection(const char* path, const SettingEntry* table, const char* header) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return -1;

    if (header) {
        std::size_t headerLength = std::strlen(header);
        bool found = false;
        while (std::fgets(lineBuffer, kLineRead, file)) {
            if (std::strlen(lineBuffer) >= headerLength && startsWithIgnoringCase(lineBuffer, header)) {
                found = true;
                break;
            }
        }
        if (!found) {
            std::fclose(file);
            return 0;
        }
    }

    int32_t count = 0;
    int lineNumber = 0;
    while (std::fgets(lineBuffer, kLineRead, file)) {
        ++lineNumber;
        if (lineBuffer[0] == '[') break;
        if (lineBuffer[0] == '#') continue;
        // A line longer than the buffer comes back in pieces. A text cut that way (a folder of
        // 250 characters) would name a different path, so such a text is not taken.
        std::size_t length = std::strlen(lineBuffer);
        bool cut = length > 0 && lineBuffer[length - 1] != '\n' && !std::feof(file);
        if (cut) {
            // A line that just fits is whole when its line end (or the end of the file) follows.
            int next = std::fgetc(file);
            if (next == '\r') {
                int after = std::fgetc(file);
                if (after == '\n' || after == EOF) cut = false;
                else std::ungetc(after, file);
            } else if (next == '\n' || next == EOF) {
                cut = false;
            } else {
                std::ungetc(next, file);
            }
        }
        char* key = nullptr;
        char* value = nullptr;
        if (!splitLine(lineBuffer, &key, &value)) continue;
        for (const SettingEntry* row = table; row->field; ++row) {
            if (!equalsIgnoringCase(key, row->name)) continue;
            if (cut && row->type == SettingText) continue;
            if (storeValue(*row, value)) ++count;
            else std::printf("Error in Config file %s on line %d\n", path, lineNumber);
        }
    }
    std::fclose(file);
    return count;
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
        if (row->type < SettingInt8 || row->type > SettingText) {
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
