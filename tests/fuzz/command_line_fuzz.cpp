// Arbitrary text as a command line: every token nextToken cuts out, every option decoded and applied
// to the plain option fields, then the numbers it stored used to place a large picture.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command_line.h"
#include "display/geometry.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool isFlagField(OptionField field) {
    return field != OptionField::None && static_cast<int32_t>(field) < static_cast<int32_t>(OptionField::sort);
}

// The stored value of a field, read back through the same field table the options write through.
int64_t fieldValue(OptionFields& fields, OptionField field) {
    int64_t value = -1;
    command_line_detail::withField(fields, field, [&value](auto& f) { value = static_cast<int64_t>(f); });
    return value;
}

// The digits after the sign, when there are at most nine: then the number is exact.
bool shortNumber(const char* text, long& value) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    std::size_t digits = 0;
    while (p[digits] >= '0' && p[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9) return false;
    value = std::strtol(text, nullptr, 10);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The line as the program gets it: text up to its terminator.
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    const char* const begin = line.data();
    const char* const end = begin + std::strlen(begin);

    OptionFields fields;
    char* cursor = line.data();
    char token[kPathSize];
    bool cut = false;
    std::size_t tokens = 0;
    for (;;) {
        // Where the next token starts and how long it is in the line: an option runs to the next
        // space, anything else is the rest of the line.
        const char* start = cursor;
        while (*start == ' ') ++start;
        const std::size_t whole = (*start == '-') ? std::strcspn(start, " ") : std::strlen(start);
        const std::vector<char> expected(start, start + whole);
        if (!nextToken(cursor, token, &cut)) {
            require(whole == 0);
            break;
        }
        // Every call moves on, stays inside the line, and the token is terminated inside its buffer;
        // a token too long for it is its first 259 characters and reported as cut.
        require(++tokens <= size + 1);
        require(cursor >= begin && cursor <= end && cursor > start);
        const std::size_t length = strnlen(token, sizeof token);
        require(length < sizeof token);
        require(whole > 0 && length == (whole < sizeof token ? whole : sizeof token - 1));
        require(std::memcmp(token, expected.data(), length) == 0);
        require(cut == (whole >= sizeof token));

        if (token[0] != '-') {
            require(*cursor == '\0');  // a path takes the rest of the line
            continue;
        }
        require(std::strchr(token, ' ') == nullptr);
        const OptionEffect effect = decodeOption(token);
        const bool stored = applyFieldEffect(fields, effect);
        clearZoomUnderFitFlags(fields);
        if (stored && isFlagField(effect.field)) require(fieldValue(fields, effect.field) <= 1);
        if (effect.action == OptionAction::SetNumber) {
            require(effect.value == parseOptionNumber(token + 2));
            long exact = 0;
            if (shortNumber(token + 2, exact)) require(effect.value == exact);
            if (effect.field != OptionField::zoom || !(fields.squeeze || fields.shrink || fields.stretch))
                require(static_cast<int32_t>(fieldValue(fields, effect.field)) == effect.value);
        }
        if (fields.squeeze || fields.shrink || fields.stretch) require(fields.zoom == 0);
    }
    require(cursor != nullptr && *cursor == '\0');

    // Whatever zoom the line left, a 65535-pixel picture placed at it stays inside the extents.
    const NaturalSize natural{65535, 65535};
    const Rect area{0, 0, 1920, 1080};
    const Placement p = placePicture(natural, area, static_cast<uint32_t>(fields.zoom), fields.squeeze != 0,
                                     fields.shrink != 0, fields.stretch != 0, fields.layout, nullptr);
    require(p.size.width >= 0 && p.size.width <= kMaxExtent && p.size.height >= 0 && p.size.height <= kMaxExtent);
    require(p.at.x >= 0 && p.at.y >= 0);
    return 0;
}
