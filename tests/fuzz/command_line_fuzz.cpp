// Arbitrary text as a command line: every token nextToken cuts out, every option decoded and applied
// to the plain option fields, then the numbers it stored used to place a large picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/command_line.h"
#include "display/geometry.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {


bool isFlagField(SettingFields& fields, OptionField field) {
    bool flag = false;
    command_line_detail::withField(fields, field, [&flag](auto& f) { flag = sizeof f == 1; });
    return flag;
}

// The stored value of a field, read back through the same field table the options write through.
int64_t fieldValue(SettingFields& fields, OptionField field) {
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

    SettingFields fields;
    char* cursor = line.data();
    char token[kCommandLineSize];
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
            REQUIRE(whole == 0);
            break;
        }
        // Every call moves on, stays inside the line, and the token is terminated inside its buffer;
        // a token too long for it is as much of its start as the buffer holds, reported as cut.
        REQUIRE(++tokens <= size + 1);
        REQUIRE(cursor >= begin && cursor <= end && cursor > start);
        const std::size_t length = strnlen(token, sizeof token);
        REQUIRE(length < sizeof token);
        REQUIRE(whole > 0 && length == (whole < sizeof token ? whole : sizeof token - 1));
        REQUIRE(std::memcmp(token, expected.data(), length) == 0);
        REQUIRE(cut == (whole >= sizeof token));

        if (token[0] != '-') {
            REQUIRE(*cursor == '\0');  // a path takes the rest of the line
            continue;
        }
        REQUIRE(std::strchr(token, ' ') == nullptr);
        const OptionEffect effect = decodeOption(token);
        const bool stored = applyFieldEffect(fields, effect);
        clearZoomUnderFitFlags(fields);
        if (stored && isFlagField(fields, effect.field)) REQUIRE(fieldValue(fields, effect.field) <= 1);
        if (effect.action == OptionAction::SetNumber) {
            // The zoom takes no number below 0 nor above its limit, the interval none below its
            // floor; every other number is stored as given.
            const int32_t given = parseOptionNumber(token + 2);
            const bool zoom = effect.field == OptionField::zoom;
            const bool timer = effect.field == OptionField::timer;
            int32_t expected = given;
            if (zoom) expected = given < 0 ? 0 : (given > kZoomOptionLimit ? kZoomOptionLimit : given);
            if (timer && static_cast<uint32_t>(given) < uint32_t(kTimerOptionFloor)) expected = kTimerOptionFloor;
            REQUIRE(effect.value == expected);
            long exact = 0;
            if (!zoom && !timer && shortNumber(token + 2, exact)) REQUIRE(effect.value == exact);
            if (effect.field != OptionField::zoom || !(fields.squeeze || fields.shrink || fields.stretch))
                REQUIRE(static_cast<int32_t>(fieldValue(fields, effect.field)) == effect.value);
        }
        if (fields.squeeze || fields.shrink || fields.stretch) REQUIRE(fields.zoom == 0);
    }
    REQUIRE(cursor != nullptr && *cursor == '\0');

    // Whatever zoom the line left, a 65535-pixel picture placed at it stays inside the extents.
    const NaturalSize natural{65535, 65535};
    const Rect area{0, 0, 1920, 1080};
    const Placement p = placePicture(natural, area, static_cast<uint32_t>(fields.zoom), fields.squeeze != 0,
                                     fields.shrink != 0, fields.stretch != 0, fields.layout, nullptr);
    REQUIRE(p.size.width >= 0 && p.size.width <= kMaxExtent && p.size.height >= 0 && p.size.height <= kMaxExtent);
    REQUIRE(p.at.x >= 0 && p.at.y >= 0);
    return 0;
}
