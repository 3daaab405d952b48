// The command line: options and a path.
//
// The tokenizer and the decoding of an option into its effect are window-free (no <windows.h>):
// `nextToken`, `decodeOption`, `parseOptionNumber` and the `applyFieldEffect` template work on plain
// text and plain fields, so they can be compiled and fuzzed natively. `applyOption` and
// `processCommandLine` take the Viewer and perform the acting options.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/types.h"

struct Viewer;

// ---- Tokens ---------------------------------------------------------------------------------

// Cuts the next token out of the text at `cursor` (in place) and copies it into `token`
// (at most 259 characters). An option ("-...") runs to the first space after it, which is
// overwritten with a terminator; any other token is the whole rest of the text, spaces and
// quotes included. Returns false when only spaces remain. `cut`, when given, tells whether the
// token was longer than the buffer and had to be cut.
bool nextToken(char*& cursor, char (&token)[kPathSize], bool* cut = nullptr);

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

// The Viewer fields an option can change, by their field names.
enum class OptionField : int32_t {
    None,
    slide, countdown, ontop, loopshuffle, autoscroll, subfolders, hidden, peek, peekrewind, markexit,
    bmp, emf, gif, ico, jpg, png, tif,
    wrap, crop, squeeze, shrink, stretch, rotateaspect, collage, collagewipe, transitions, overlap, blend,
    title, fullname, statusbar, trayicon, decorate, autocenter, roamwindow, draggable, showhide,
    fullscreenname, fullscreencursor, archiving, archivelog, singleInstance, savesettings,
    disabled, showErrors, logErrors,
    sort, sortby, layer, loop, rotation, layout, fullscreenlayout,
    hop, timer, opacity, zoom,
};

struct OptionEffect {
    OptionAction action = OptionAction::None;
    OptionField field = OptionField::None;
    int32_t value = 0;
    OptionField alsoClear = OptionField::None;  // -autocenter clears roamwindow, -roam autocenter
    bool clearsFitFlags = false;                // -z... clears squeeze, shrink and stretch
};

// The effect of one option token: exact, case-sensitive names first; otherwise a token of three
// or more characters beginning with "-" whose second character is h, t, a or z is a number option.
OptionEffect decodeOption(const char* token);

// The number after a numeric option's letter: optional sign, then decimal digits up to the
// first non-digit; 0 when there are none. Digits beyond the 32-bit range wrap modulo 2^32
// (the value is then stored into its field's 32 bits as is), never undefined behaviour.
int32_t parseOptionNumber(const char* text);

// The plain fields an option can change, with the Viewer's member names. Tests and a native
// build use it in place of the Viewer; `applyFieldEffect` works on either.
struct OptionFields {
    uint8_t slide = 0, countdown = 0, ontop = 0, loopshuffle = 0, autoscroll = 0, subfolders = 0,
            hidden = 0, peek = 0, peekrewind = 0, markexit = 0;
    uint8_t bmp = 0, emf = 0, gif = 0, ico = 0, jpg = 0, png = 0, tif = 0;
    uint8_t wrap = 0, crop = 0, squeeze = 0, shrink = 0, stretch = 0, rotateaspect = 0, collage = 0,
            collagewipe = 0, transitions = 0, overlap = 0, blend = 0;
    uint8_t title = 0, fullname = 0, statusbar = 0, trayicon = 0, decorate = 0, autocenter = 0,
            roamwindow = 0, draggable = 0, showhide = 0, fullscreenname = 0, fullscreencursor = 0,
            archiving = 0, archivelog = 0, singleInstance = 0, savesettings = 0;
    uint8_t disabled = 0, showErrors = 0, logErrors = 0;
    int32_t sort = 0, sortby = 0, layer = 0, loop = 0, rotation = 0, layout = 0, fullscreenlayout = 0;
    int32_t hop = 0;
    uint32_t timer = 0;
    int32_t opacity = 0;
    int32_t zoom = 0;
};

namespace command_line_detail {
template <class Fields, class Apply>
bool withField(Fields& f, OptionField field, Apply apply) {
    switch (field) {
#define VIMORA_OPTION_FIELD(name) \
    case OptionField::name: apply(f.name); return true;
    VIMORA_OPTION_FIELD(slide) VIMORA_OPTION_FIELD(countdown) VIMORA_OPTION_FIELD(ontop)
    VIMORA_OPTION_FIELD(loopshuffle) VIMORA_OPTION_FIELD(autoscroll) VIMORA_OPTION_FIELD(subfolders)
    VIMORA_OPTION_FIELD(hidden) VIMORA_OPTION_FIELD(peek) VIMORA_OPTION_FIELD(peekrewind)
    VIMORA_OPTION_FIELD(markexit) VIMORA_OPTION_FIELD(bmp) VIMORA_OPTION_FIELD(emf) VIMORA_OPTION_FIELD(gif)
    VIMORA_OPTION_FIELD(ico) VIMORA_OPTION_FIELD(jpg) VIMORA_OPTION_FIELD(png) VIMORA_OPTION_FIELD(tif)
    VIMORA_OPTION_FIELD(wrap) VIMORA_OPTION_FIELD(crop) VIMORA_OPTION_FIELD(squeeze) VIMORA_OPTION_FIELD(shrink)
    VIMORA_OPTION_FIELD(stretch) VIMORA_OPTION_FIELD(rotateaspect) VIMORA_OPTION_FIELD(collage)
    VIMORA_OPTION_FIELD(collagewipe) VIMORA_OPTION_FIELD(transitions) VIMORA_OPTION_FIELD(overlap)
    VIMORA_OPTION_FIELD(blend) VIMORA_OPTION_FIELD(title) VIMORA_OPTION_FIELD(fullname)
    VIMORA_OPTION_FIELD(statusbar) VIMORA_OPTION_FIELD(trayicon) VIMORA_OPTION_FIELD(decorate)
    VIMORA_OPTION_FIELD(autocenter) VIMORA_OPTION_FIELD(roamwindow) VIMORA_OPTION_FIELD(draggable)
    VIMORA_OPTION_FIELD(showhide) VIMORA_OPTION_FIELD(fullscreenname) VIMORA_OPTION_FIELD(fullscreencursor)
    VIMORA_OPTION_FIELD(archiving) VIMORA_OPTION_FIELD(archivelog) VIMORA_OPTION_FIELD(singleInstance)
    VIMORA_OPTION_FIELD(savesettings) VIMORA_OPTION_FIELD(disabled) VIMORA_OPTION_FIELD(showErrors)
    VIMORA_OPTION_FIELD(logErrors) VIMORA_OPTION_FIELD(sort) VIMORA_OPTION_FIELD(sortby)
    VIMORA_OPTION_FIELD(layer) VIMORA_OPTION_FIELD(loop) VIMORA_OPTION_FIELD(rotation)
    VIMORA_OPTION_FIELD(layout) VIMORA_OPTION_FIELD(fullscreenlayout) VIMORA_OPTION_FIELD(hop)
    VIMORA_OPTION_FIELD(timer) VIMORA_OPTION_FIELD(opacity) VIMORA_OPTION_FIELD(zoom)
#undef VIMORA_OPTION_FIELD
    case OptionField::None: break;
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

// ---- On the Viewer --------------------------------------------------------------------------

// Handles one token that begins with "-"; may set `browseRequested`.
void applyOption(Viewer& viewer, const char* token, bool& browseRequested);

// Tokenizes `text` in place and hands each token on: options to `applyOption`, any other token to
// `openPath`. A path token that did not fit the 260-byte buffer is refused rather than cut into a
// different path. Returns whether an option asked for Browse; the caller decides when to run it.
bool handleCommandTokens(Viewer& viewer, char* text);

// Tokenizes `text` in place and handles every token, then a requested Browse.
void processCommandLine(Viewer& viewer, char* text);
