// The window-free half of the command line: the tokenizer and the option table.
#include <cstring>

#include "core/command_line.h"
#include "core/settings_format.h"

// Given "-slide -t500 C:\My Pics\a.jpg", three calls yield "-slide", "-t500" and the whole path,
// and a fourth returns false. A null cursor counts as empty text.
bool nextToken(char*& cursor, char (&token)[kCommandLineSize], bool* cut) {
    if (cut) *cut = false;
    token[0] = '\0';
    if (!cursor) return false;
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') return false;

    char* start = cursor;
    char* space = (*start == '-') ? std::strchr(start, ' ') : nullptr;
    if (space) {
        *space = '\0';
        // Steps over just the one space that ended the option; further spaces are skipped at the
        // start of the next call.
        cursor = space + 1;
    } else {
        cursor = start + std::strlen(start);  // the rest of the text, spaces and quotes included
    }
    bool fitted = copyText(token, start);
    // An overlong token still returns true with the cursor already past it, so `cut` is how a
    // caller learns that `token` is incomplete.
    if (cut) *cut = !fitted;
    return true;
}

namespace {

struct OptionName {
    const char* name;
    OptionEffect effect;
};

constexpr OptionEffect flag(OptionField field, int32_t value, OptionField alsoClear = OptionField::None) {
    return OptionEffect{OptionAction::SetFlag, field, value, alsoClear, false};
}
constexpr OptionEffect value(OptionField field, int32_t v) {
    return OptionEffect{OptionAction::SetValue, field, v, OptionField::None, false};
}
// `v` carries the saved position or the wallpaper style number; actions without a number leave it
// 0.
constexpr OptionEffect act(OptionAction action, int32_t v = 0) {
    return OptionEffect{action, OptionField::None, v, OptionField::None, false};
}

// The options of the list of settings: each setting's on and off switch and each value's name.
// A setting without one gives a row without a name, which matches nothing.
const OptionName kSettingOptions[] = {
#define VIMORA_SWITCHES(section, type, field, value, key, read, option, ...)                       \
    {setting_option::option.on, flag(OptionField::field, 1, setting_option::option.alsoClear)}, \
    {setting_option::option.off, flag(OptionField::field, 0)},
#define VIMORA_VALUE_NAME(field, number, name, ...) {name, value(OptionField::field, number)},
    VIMORA_SETTINGS(VIMORA_SWITCHES, VIMORA_VALUE_NAME, VIMORA_SETTING_NONE)
#undef VIMORA_SWITCHES
#undef VIMORA_VALUE_NAME
};

// The options that act rather than set a field.
const OptionName kActingOptions[] = {
    {"-center", act(OptionAction::Center)},
    {"-position1", act(OptionAction::RestorePosition, 1)},
    {"-position2", act(OptionAction::RestorePosition, 2)},
    {"-position3", act(OptionAction::RestorePosition, 3)},
    {"-position4", act(OptionAction::RestorePosition, 4)},
    {"-position5", act(OptionAction::RestorePosition, 5)},
    {"-centerwall", act(OptionAction::WallpaperStyle, 1)},
    {"-tilewall", act(OptionAction::WallpaperStyle, 2)},
    {"-stretchwall", act(OptionAction::WallpaperStyle, 3)},
    {"-clearwall", act(OptionAction::ClearWallpaper)},
    {"-browse", act(OptionAction::Browse)},
};

// The number options by their letter.
struct NumberOption {
    char letter;
    OptionField field;
    bool clearsFitFlags;
    bool atLeastZero;
};
// Each setting makes a row here, so those without a number option have letter 0 and must be
// skipped in a search.
const NumberOption kNumberOptions[] = {
#define VIMORA_NUMBER(section, type, field, value, key, read, option, ...)                     \
    {setting_option::option.letter, OptionField::field, setting_option::option.clearsFitFlags, \
     SettingRead::read == SettingRead::AtLeastZero},
    VIMORA_SETTINGS(VIMORA_NUMBER, VIMORA_SETTING_NONE, VIMORA_SETTING_NONE)
#undef VIMORA_NUMBER
};

}  // namespace

int32_t parseOptionNumber(const char* text) {
    if (!text) return 0;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = (*text == '-');
        ++text;
    }
    // Unsigned arithmetic wraps by definition: an overlong number ends as its value modulo 2^32.
    uint32_t magnitude = 0;
    // Stops at the first non-digit, so "12x" gives 12; "4294967297" wraps to 1.
    while (*text >= '0' && *text <= '9') {
        magnitude = magnitude * 10u + static_cast<uint32_t>(*text - '0');
        ++text;
    }
    // Negating in unsigned keeps the wrap defined: "-5" becomes 4294967291, whose bits read back
    // as -5.
    if (negative) magnitude = 0u - magnitude;
    int32_t result;
    // Copies the bits, not the value: "3000000000" returns as -1294967296, and applyFieldEffect
    // turns it back into 3000000000 for the unsigned timer.
    std::memcpy(&result, &magnitude, sizeof result);
    return result;
}

OptionEffect decodeOption(const char* token) {
    if (!token) return OptionEffect{};
    for (const OptionName& option : kSettingOptions)
        if (option.name && std::strcmp(token, option.name) == 0) return option.effect;
    for (const OptionName& option : kActingOptions)
        if (std::strcmp(token, option.name) == 0) return option.effect;

    if (token[0] != '-' || std::strlen(token) < 3) return OptionEffect{};
    for (const NumberOption& option : kNumberOptions) {
        if (option.letter == 0 || option.letter != token[1]) continue;
        OptionEffect number;
        number.action = OptionAction::SetNumber;
        number.field = option.field;
        number.value = parseOptionNumber(token + 2);
        if (option.atLeastZero && number.value < 0) number.value = 0;
        // The same bounds wherever the option comes from (the start or a later start's hand-off):
        // a zoom beyond them makes pictures millions of pixels wide, an interval below them
        // starts a new show before the last one could be seen.
        if (option.field == OptionField::zoom && number.value > kZoomOptionLimit) number.value = kZoomOptionLimit;
        if (option.field == OptionField::timer && static_cast<uint32_t>(number.value) < kTimerOptionFloor)
            number.value = kTimerOptionFloor;
        number.clearsFitFlags = option.clearsFitFlags;
        return number;
    }
    return OptionEffect{};
}
