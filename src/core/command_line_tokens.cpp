// The window-free half of the command line: the tokenizer and the option table.
#include <cstring>

#include "core/command_line.h"

bool nextToken(char*& cursor, char (&token)[kPathSize], bool* cut) {
    if (cut) *cut = false;
    token[0] = '\0';
    if (!cursor) return false;
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') return false;

    char* start = cursor;
    char* space = (*start == '-') ? std::strchr(start, ' ') : nullptr;
    if (space) {
        *space = '\0';
        cursor = space + 1;
    } else {
        cursor = start + std::strlen(start);  // the rest of the text, spaces and quotes included
    }
    bool fitted = copyText(token, start);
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
constexpr OptionEffect act(OptionAction action, int32_t v = 0) {
    return OptionEffect{action, OptionField::None, v, OptionField::None, false};
}

using F = OptionField;

const OptionName kOptions[] = {
    {"-slide", flag(F::slide, 1)}, {"-noslide", flag(F::slide, 0)},
    {"-countdown", flag(F::countdown, 1)}, {"-nocountdown", flag(F::countdown, 0)},
    {"-ontop", flag(F::ontop, 1)}, {"-notop", flag(F::ontop, 0)},
    {"-loopshuffle", flag(F::loopshuffle, 1)}, {"-noloopshuffle", flag(F::loopshuffle, 0)},
    {"-autoscroll", flag(F::autoscroll, 1)}, {"-noautoscroll", flag(F::autoscroll, 0)},
    {"-subfolders", flag(F::subfolders, 1)}, {"-nosubfolders", flag(F::subfolders, 0)},
    {"-hidden", flag(F::hidden, 1)}, {"-nohidden", flag(F::hidden, 0)},
    {"-peek", flag(F::peek, 1)}, {"-nopeek", flag(F::peek, 0)},
    {"-peekrewind", flag(F::peekrewind, 1)}, {"-nopeekrewind", flag(F::peekrewind, 0)},
    {"-markexit", flag(F::markexit, 1)}, {"-nomarkexit", flag(F::markexit, 0)},
    {"-bmp", flag(F::bmp, 1)}, {"-nobmp", flag(F::bmp, 0)},
    {"-emf", flag(F::emf, 1)}, {"-noemf", flag(F::emf, 0)},
    {"-gif", flag(F::gif, 1)}, {"-nogif", flag(F::gif, 0)},
    {"-ico", flag(F::ico, 1)}, {"-noico", flag(F::ico, 0)},
    {"-jpg", flag(F::jpg, 1)}, {"-nojpg", flag(F::jpg, 0)},
    {"-png", flag(F::png, 1)}, {"-nopng", flag(F::png, 0)},
    {"-tif", flag(F::tif, 1)}, {"-notif", flag(F::tif, 0)},
    {"-wrap", flag(F::wrap, 1)}, {"-nowrap", flag(F::wrap, 0)},
    {"-crop", flag(F::crop, 1)}, {"-nocrop", flag(F::crop, 0)},
    {"-squeeze", flag(F::squeeze, 1)}, {"-nosqueeze", flag(F::squeeze, 0)},
    {"-shrink", flag(F::shrink, 1)}, {"-noshrink", flag(F::shrink, 0)},
    {"-stretch", flag(F::stretch, 1)}, {"-nostretch", flag(F::stretch, 0)},
    {"-aspect", flag(F::rotateaspect, 1)}, {"-noaspect", flag(F::rotateaspect, 0)},
    {"-collage", flag(F::collage, 1)}, {"-nocollage", flag(F::collage, 0)},
    {"-collagewipe", flag(F::collagewipe, 1)}, {"-nocollagewipe", flag(F::collagewipe, 0)},
    {"-transitions", flag(F::transitions, 1)}, {"-notransitions", flag(F::transitions, 0)},
    {"-overlap", flag(F::overlap, 1)}, {"-nooverlap", flag(F::overlap, 0)},
    {"-blend", flag(F::blend, 1)}, {"-noblend", flag(F::blend, 0)},
    {"-title", flag(F::title, 1)}, {"-notitle", flag(F::title, 0)},
    {"-fullname", flag(F::fullname, 1)}, {"-shortname", flag(F::fullname, 0)},
    {"-statusbar", flag(F::statusbar, 1)}, {"-nostatusbar", flag(F::statusbar, 0)},
    {"-trayicon", flag(F::trayicon, 1)}, {"-taskbar", flag(F::trayicon, 0)},
    {"-decor", flag(F::decorate, 1)}, {"-nodecor", flag(F::decorate, 0)},
    {"-autocenter", flag(F::autocenter, 1, F::roamwindow)}, {"-noautocenter", flag(F::autocenter, 0)},
    {"-roam", flag(F::roamwindow, 1, F::autocenter)}, {"-noroam", flag(F::roamwindow, 0)},
    {"-draggable", flag(F::draggable, 1)}, {"-nodraggable", flag(F::draggable, 0)},
    {"-showhide", flag(F::showhide, 1)}, {"-noshowhide", flag(F::showhide, 0)},
    {"-screenname", flag(F::fullscreenname, 1)}, {"-noscreenname", flag(F::fullscreenname, 0)},
    {"-screencursor", flag(F::fullscreencursor, 1)}, {"-noscreencursor", flag(F::fullscreencursor, 0)},
    {"-archive", flag(F::archiving, 1)}, {"-noarchive", flag(F::archiving, 0)},
    {"-arclog", flag(F::archivelog, 1)}, {"-noarclog", flag(F::archivelog, 0)},
    {"-single", flag(F::singleInstance, 1)}, {"-nosingle", flag(F::singleInstance, 0)},
    {"-save", flag(F::savesettings, 1)}, {"-nosave", flag(F::savesettings, 0)},

    {"-disable", flag(F::disabled, 1)},
    {"-showerrors", flag(F::showErrors, 1)},
    {"-nologerrors", flag(F::logErrors, 0)},

    {"-sortforward", value(F::sort, 0)}, {"-sortreverse", value(F::sort, 1)}, {"-sortrandom", value(F::sort, 2)},
    {"-sortname", value(F::sortby, 0)}, {"-sortcreated", value(F::sortby, 1)},
    {"-sortmodified", value(F::sortby, 2)}, {"-sortaccessed", value(F::sortby, 3)},
    {"-normal", value(F::layer, 0)}, {"-fullscreen", value(F::layer, 1)}, {"-wallpaper", value(F::layer, 2)},
    {"-loop", value(F::loop, 0)}, {"-loopause", value(F::loop, 1)}, {"-loopexit", value(F::loop, 2)},
    {"-rotateleft", value(F::rotation, 270)}, {"-rotateright", value(F::rotation, 90)},
    {"-norotate", value(F::rotation, 0)},
    {"-centered", value(F::layout, 0)}, {"-topleft", value(F::layout, 1)}, {"-topright", value(F::layout, 2)},
    {"-bottomleft", value(F::layout, 3)}, {"-bottomright", value(F::layout, 4)},
    {"-screencenter", value(F::fullscreenlayout, 0)}, {"-screenroam", value(F::fullscreenlayout, 5)},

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
    while (*text >= '0' && *text <= '9') {
        magnitude = magnitude * 10u + static_cast<uint32_t>(*text - '0');
        ++text;
    }
    if (negative) magnitude = 0u - magnitude;
    int32_t result;
    std::memcpy(&result, &magnitude, sizeof result);
    return result;
}

OptionEffect decodeOption(const char* token) {
    if (!token) return OptionEffect{};
    for (const OptionName& option : kOptions)
        if (std::strcmp(token, option.name) == 0) return option.effect;

    if (token[0] != '-' || std::strlen(token) < 3) return OptionEffect{};
    OptionEffect number;
    number.action = OptionAction::SetNumber;
    number.value = parseOptionNumber(token + 2);
    switch (token[1]) {
    case 'h': number.field = F::hop; break;
    case 't': number.field = F::timer; break;
    case 'a': number.field = F::opacity; break;
    case 'z':
        number.field = F::zoom;
        number.clearsFitFlags = true;
        break;
    default: return OptionEffect{};
    }
    return number;
}
