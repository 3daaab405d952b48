// The command line: options and a path.
//
// The tokenizer and the decoding of an option into its effect are window-free (no <windows.h>):
// `nextToken`, `decodeOption`, `parseOptionNumber` and the `applyFieldEffect` template work on plain
// text and on SettingFields, so they can be compiled and fuzzed natively. The options that set a
// field come from the list of settings (core/setting_list.h); the acting options have a table of
// their own. The options are carried out on the Viewer by the program (app/command_line.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/setting_list.h"
#include "core/types.h"

struct Viewer;

// ---- Tokens ---------------------------------------------------------------------------------

// Cuts the next token out of the text at `cursor` (in place) and copies it into `token`
// (at most kCommandLineSize - 1 bytes, the most a kept command line holds). An option ("-...")
// runs to the first space after it, which is overwritten with a terminator; any other token is
// the whole rest of the text, spaces and quotes included. Returns false when only spaces remain.
// `cut`, when given, tells whether the token was longer than the buffer and had to be cut.
bool nextToken(char*& cursor, char (&token)[kCommandLineSize], bool* cut = nullptr);

// ---- Option decoding (window-free) ----------------------------------------------------------

enum class OptionAction : int32_t {
    None,             // matches nothing: changes nothing
    SetFlag,          // field = value (0 or 1); `alsoClear` is cleared as well
    SetValue,         // field = value
    SetNumber,        // numeric option by second character; `clearsFitFlags` for z
    Center,           // centre the window on the work area
    RestorePosition,  // value 1..5: restore that saved position, then clear wrap
    WallpaperStyle,   // value 1..3: Center, Tile, Stretch
    ClearWallpaper,
    Browse,           // ask for Browse after the whole line
};

struct OptionEffect {
    OptionAction action = OptionAction::None;
    OptionField field = OptionField::None;
    int32_t value = 0;
    OptionField alsoClear = OptionField::None;  // -autocenter clears roamwindow, -roam autocenter
    bool clearsFitFlags = false;                // -z... clears squeeze, shrink and stretch
};

// The effect of one option token: exact, case-sensitive names first; otherwise a token of three
// or more characters beginning with "-" whose second character is a number option's letter (h, t,
// a or z) is that number option. A number for a field that takes none below 0 (the zoom) is 0
// when it is negative.
// A zoom option above kZoomOptionLimit percent takes the limit, a slide interval below
// kTimerOptionFloor milliseconds the floor.
OptionEffect decodeOption(const char* token);
constexpr int32_t kZoomOptionLimit = 10000;
constexpr int32_t kTimerOptionFloor = 100;

// The number after a numeric option's letter: optional sign, then decimal digits up to the
// first non-digit; 0 when there are none. Digits beyond the 32-bit range wrap modulo 2^32
// (the value is then stored into its field's 32 bits as is), never undefined behaviour.
int32_t parseOptionNumber(const char* text);

namespace command_line_detail {
template <class T, class Apply>
bool applyToNumber(T& field, Apply& apply) {
    if constexpr (std::is_arithmetic_v<T>) {
        apply(field);
        return true;
    } else {
        return false;
    }
}

// Calls `apply` with the field `field` of `f` when it is a number or a flag (the kinds an option
// stores); false for any other field.
template <class Fields, class Apply>
bool withField(Fields& f, OptionField field, Apply apply) {
    switch (field) {
#define VIMORA_OPTION_FIELD(section, type, name, ...) \
    case OptionField::name:                           \
        return applyToNumber(f.name, apply);
        VIMORA_SETTINGS(VIMORA_OPTION_FIELD, VIMORA_SETTING_NONE, VIMORA_SETTING_NONE)
#undef VIMORA_OPTION_FIELD
    case OptionField::None:
    case OptionField::Count:
        break;
    }
    return false;
}
}  // namespace command_line_detail

// Stores what a field-changing effect says (SetFlag, SetValue, SetNumber); other actions change
// no field here. Returns true when a field was stored.
template <class Fields>
bool applyFieldEffect(Fields& f, const OptionEffect& e) {
    if (e.action != OptionAction::SetFlag && e.action != OptionAction::SetValue &&
        e.action != OptionAction::SetNumber)
        return false;
    const int32_t value = e.value;
    // A 32-bit value goes into its field bit for bit (the timer is unsigned); flags take 0 or 1.
    bool stored = command_line_detail::withField(f, e.field, [value](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        field = static_cast<T>(static_cast<uint32_t>(value));
    });
    if (e.alsoClear != OptionField::None)
        command_line_detail::withField(f, e.alsoClear, [](auto& field) { field = 0; });
    if (e.clearsFitFlags) {
        f.squeeze = 0;
        f.shrink = 0;
        f.stretch = 0;
    }
    return stored;
}

// The rule after every option, matched or not: a fit flag and a locked zoom exclude each other.
template <class Fields>
void clearZoomUnderFitFlags(Fields& f) {
    if (f.squeeze || f.shrink || f.stretch) f.zoom = 0;
}
