// The one list of settings. Each setting is written here once: its field with its C++ type and
// default, the section and key it is saved under, how an older file's value is read, its
// command-line option and its menu mark. The `Viewer` fields (through `SettingFields`), the
// settings file's tables, the option table and the check marks of the context menu are all made
// from this list, so a new setting is one line here plus its use.
//
// Window-free: nothing here includes <windows.h>.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "resources/ids.h"

// The enumerations stored in the settings (all in 32-bit fields).
enum Layer : int32_t { LayerNormal = 0, LayerFullscreen = 1, LayerWallpaper = 2 };
enum SortOrder : int32_t { SortForward = 0, SortReverse = 1, SortRandom = 2 };
enum SortKey : int32_t { SortByName = 0, SortByCreated = 1, SortByModified = 2, SortByAccessed = 3 };
enum LoopMode : int32_t { LoopLoop = 0, LoopPause = 1, LoopExit = 2 };
enum Layout : int32_t {
    LayoutCentered = 0, LayoutTopLeft = 1, LayoutTopRight = 2,
    LayoutBottomLeft = 3, LayoutBottomRight = 4, LayoutRoaming = 5
};
enum WallpaperStyle : int32_t { WallpaperCenter = 1, WallpaperTile = 2, WallpaperStretch = 3 };

// The countdown's step: the slide timer ticks this often while the countdown runs.
constexpr uint32_t kCountdownStep = 1000;

// The field types a setting may have. The file type follows from the type: a Flag is written
// "TRUE"/"FALSE", a 32-bit number as a 32-bit decimal, a text as it is, a rectangle as its four
// sides (a key per side) and an array of rectangles as numbered groups of four.
using Flag = uint8_t;
using VersionText = char[5];
using PathText = char[kPathSize];
using PresetRects = Rect[5];

// The columns of one setting:
//   SETTING(section, type, field, default, key, read, option, mark)
//     section  the file section (a SettingSection name); None for a setting that is not saved
//     key      the key in the file; "" for a rectangle, whose keys are its sides
//     read     how a value from a file is taken (a SettingRead name):
//              Plain; Older16: older files wrote the number in 16 bits, so -32768..-1 stand for
//              32768..65535; AtLeastZero: a number below 0 counts as 0; WholeText: a text longer
//              than its storage is refused, never cut (a cut path names a different file)
//     option   the command-line option (a setting_option function): NoOption, Switch(on, off),
//              On(name), Off(name), Number(letter) for "-<letter><number>", ...
//     mark     the menu item checked while the value is above 0; 0 for none
//   VALUE(field, value, option, mark, secondMark): one value of an enumerated setting, with the
//     option that stores it (nullptr for none) and the items checked while the field holds it.
//   KEYS(section, name): rows of a section that are not a field (the transition flags).
// Sections and keys are written in the order of this list; so are the fields of SettingFields.
#define VIMORA_SETTINGS(SETTING, VALUE, KEYS)                                                                    \
    SETTING(Vimora, VersionText, version, {}, "version", Plain, NoOption(), 0)                                  \
                                                                                                                 \
    SETTING(Slideshow, Flag, slide, 1, "slide", Plain, Switch("-slide", "-noslide"), CMD_SLIDESHOW)             \
    SETTING(Slideshow, uint32_t, timer, 5000, "timer", Older16, Number('t'), 0)                                 \
    SETTING(Slideshow, Flag, countdown, 1, "countdown", Plain, Switch("-countdown", "-nocountdown"), CMD_COUNTDOWN) \
    SETTING(Slideshow, int32_t, sort, SortForward, "sort", Older16, NoOption(), 0)                              \
    VALUE(sort, SortForward, "-sortforward", CMD_SORT_FORWARD, 0)                                               \
    VALUE(sort, SortReverse, "-sortreverse", CMD_SORT_REVERSE, 0)                                               \
    VALUE(sort, SortRandom, "-sortrandom", CMD_SORT_RANDOM, 0)                                                  \
    SETTING(Slideshow, int32_t, sortby, SortByName, "sortby", Older16, NoOption(), 0)                           \
    VALUE(sortby, SortByName, "-sortname", CMD_SORT_NAME, 0)                                                    \
    VALUE(sortby, SortByCreated, "-sortcreated", CMD_SORT_CREATED, 0)                                           \
    VALUE(sortby, SortByModified, "-sortmodified", CMD_SORT_MODIFIED, 0)                                        \
    VALUE(sortby, SortByAccessed, "-sortaccessed", CMD_SORT_ACCESSED, 0)                                        \
    SETTING(Slideshow, int32_t, layer, LayerNormal, "layer", Older16, NoOption(), 0)                            \
    VALUE(layer, LayerNormal, "-normal", CMD_LAYER_NORMAL, 0)                                                   \
    VALUE(layer, LayerFullscreen, "-fullscreen", CMD_LAYER_FULLSCREEN, CMD_FULLSCREEN_LAYER)                    \
    VALUE(layer, LayerWallpaper, "-wallpaper", CMD_LAYER_WALLPAPER, CMD_WALLPAPER_LAYER)                        \
    SETTING(Slideshow, Flag, ontop, 0, "ontop", Plain, Switch("-ontop", "-notop"), CMD_STAY_ON_TOP)             \
    SETTING(Slideshow, int32_t, loop, LoopLoop, "loop", Older16, NoOption(), 0)                                 \
    VALUE(loop, LoopLoop, "-loop", CMD_LOOP_LOOP, 0)                                                            \
    VALUE(loop, LoopPause, "-loopause", CMD_LOOP_PAUSE, 0)                                                      \
    VALUE(loop, LoopExit, "-loopexit", CMD_LOOP_EXIT, 0)                                                        \
    SETTING(Slideshow, Flag, loopshuffle, 0, "loopshuffle", Plain, Switch("-loopshuffle", "-noloopshuffle"),   \
            CMD_LOOP_RESHUFFLE)                                                                                  \
    SETTING(Slideshow, Flag, autoscroll, 1, "autoscroll", Plain, Switch("-autoscroll", "-noautoscroll"),       \
            CMD_AUTOSCROLL)                                                                                      \
                                                                                                                 \
    SETTING(Folder, PathText, folder, {}, "folder", WholeText, NoOption(), 0)                                   \
    SETTING(Folder, Flag, subfolders, 1, "subfolders", Plain, Switch("-subfolders", "-nosubfolders"),          \
            CMD_SUBFOLDERS)                                                                                      \
    SETTING(Folder, Flag, hidden, 1, "hidden", Plain, Switch("-hidden", "-nohidden"), CMD_HIDDEN_FOLDERS)       \
    SETTING(Folder, Flag, peek, 1, "peek", Plain, Switch("-peek", "-nopeek"), CMD_PEEK)                         \
    SETTING(Folder, Flag, peekrewind, 0, "peekrewind", Plain, Switch("-peekrewind", "-nopeekrewind"),          \
            CMD_PEEK_REWIND)                                                                                     \
                                                                                                                 \
    SETTING(Formats, Flag, bmp, 1, "bmp", Plain, Switch("-bmp", "-nobmp"), CMD_FORMAT_BMP)                      \
    SETTING(Formats, Flag, emf, 0, "emf", Plain, Switch("-emf", "-noemf"), CMD_FORMAT_EMF)                      \
    SETTING(Formats, Flag, gif, 1, "gif", Plain, Switch("-gif", "-nogif"), CMD_FORMAT_GIF)                      \
    SETTING(Formats, Flag, ico, 0, "ico", Plain, Switch("-ico", "-noico"), CMD_FORMAT_ICO)                      \
    SETTING(Formats, Flag, jpg, 1, "jpg", Plain, Switch("-jpg", "-nojpg"), CMD_FORMAT_JPG)                      \
    SETTING(Formats, Flag, png, 0, "png", Plain, Switch("-png", "-nopng"), CMD_FORMAT_PNG)                      \
    SETTING(Formats, Flag, tif, 0, "tif", Plain, Switch("-tif", "-notif"), CMD_FORMAT_TIF)                      \
    SETTING(Formats, Flag, webp, 1, "webp", Plain, Switch("-webp", "-nowebp"), CMD_FORMAT_WEBP)                 \
    SETTING(Formats, Flag, avif, 1, "avif", Plain, Switch("-avif", "-noavif"), CMD_FORMAT_AVIF)                 \
    SETTING(Formats, Flag, heic, 1, "heic", Plain, Switch("-heic", "-noheic"), CMD_FORMAT_HEIC)                 \
    SETTING(Formats, Flag, jxl, 1, "jxl", Plain, Switch("-jxl", "-nojxl"), CMD_FORMAT_JXL)                      \
                                                                                                                 \
    SETTING(Image, Flag, wrap, 1, "wrap", Plain, Switch("-wrap", "-nowrap"), CMD_WRAP)                          \
    SETTING(Image, Flag, crop, 0, "crop", Plain, Switch("-crop", "-nocrop"), CMD_CROP)                          \
    SETTING(Image, Flag, squeeze, 1, "squeeze", Plain, Switch("-squeeze", "-nosqueeze"), CMD_SQUEEZE)           \
    SETTING(Image, Flag, shrink, 1, "shrink", Plain, Switch("-shrink", "-noshrink"), CMD_SHRINK)                \
    SETTING(Image, Flag, stretch, 0, "stretch", Plain, Switch("-stretch", "-nostretch"), CMD_STRETCH)           \
    SETTING(Image, int32_t, zoom, 0, "zoom", AtLeastZero, NumberClearingFit('z'), 0)                            \
    SETTING(Image, uint32_t, zoomstep, 10, "zoomstep", Plain, NoOption(), 0)                                    \
    SETTING(Image, int32_t, rotation, 0, "rotation", Plain, NoOption(), 0)                                      \
    VALUE(rotation, 270, "-rotateleft", 0, 0)                                                                   \
    VALUE(rotation, 90, "-rotateright", 0, 0)                                                                   \
    VALUE(rotation, 0, "-norotate", 0, 0)                                                                       \
    SETTING(Image, Flag, rotateaspect, 1, "rotateaspect", Plain, Switch("-aspect", "-noaspect"), CMD_ASPECT_FILTER) \
    SETTING(Image, Flag, autorotate, 1, "autorotate", Plain, Switch("-autorotate", "-noautorotate"), CMD_AUTOROTATE) \
    SETTING(Image, Flag, animate, 1, "animate", Plain, Switch("-animate", "-noanimate"), CMD_ANIMATE)          \
    SETTING(Image, int32_t, layout, LayoutCentered, "layout", Older16, NoOption(), 0)                           \
    VALUE(layout, LayoutCentered, "-centered", CMD_LAYOUT_CENTERED, 0)                                          \
    VALUE(layout, LayoutTopLeft, "-topleft", CMD_LAYOUT_TOP_LEFT, 0)                                            \
    VALUE(layout, LayoutTopRight, "-topright", CMD_LAYOUT_TOP_RIGHT, 0)                                         \
    VALUE(layout, LayoutBottomLeft, "-bottomleft", CMD_LAYOUT_BOTTOM_LEFT, 0)                                   \
    VALUE(layout, LayoutBottomRight, "-bottomright", CMD_LAYOUT_BOTTOM_RIGHT, 0)                                \
    VALUE(layout, LayoutRoaming, nullptr, CMD_LAYOUT_ROAMING, 0)                                                \
    SETTING(Image, Flag, collage, 0, "collage", Plain, Switch("-collage", "-nocollage"), CMD_COLLAGE)           \
    SETTING(Image, int32_t, collagesize, 250, "collagesize", Plain, NoOption(), 0)                              \
    SETTING(Image, Flag, collagewipe, 0, "collagewipe", Plain, Switch("-collagewipe", "-nocollagewipe"),       \
            CMD_COLLAGE_WIPE)                                                                                    \
    SETTING(Image, Flag, colormanage, 1, "colormanage", Plain, Switch("-colormanage", "-nocolormanage"),       \
            CMD_COLORMANAGE)                                                                                     \
                                                                                                                 \
    SETTING(Transitions, Flag, transitions, 1, "transitions", Plain, Switch("-transitions", "-notransitions"), \
            CMD_TRANSITIONS)                                                                                     \
    KEYS(Transitions, TransitionFlags)                                                                           \
    SETTING(Transitions, Flag, overlap, 1, "overlap", Plain, Switch("-overlap", "-nooverlap"),                 \
            CMD_TRANSITIONS_OVERLAP)                                                                             \
                                                                                                                 \
    SETTING(Desktop, Flag, blend, 0, "blend", Plain, Switch("-blend", "-noblend"), CMD_BLEND)                   \
    SETTING(Desktop, int32_t, opacity, 127, "opacity", Plain, Number('a'), 0)                                   \
    SETTING(Desktop, Flag, menuAtCursor, 1, "menu at cursor", Plain, NoOption(), CMD_MENU_AT_CURSOR)            \
                                                                                                                 \
    SETTING(WindowOptions, Flag, title, 1, "title", Plain, Switch("-title", "-notitle"), CMD_NAME_IN_CAPTION)   \
    SETTING(WindowOptions, Flag, fullname, 0, "fullname", Plain, Switch("-fullname", "-shortname"),            \
            CMD_FULL_PATHNAME)                                                                                   \
    SETTING(WindowOptions, Flag, showStatusBar, 1, "statusbar", Plain, Switch("-statusbar", "-nostatusbar"),       \
            CMD_STATUS_BAR)                                                                                      \
    SETTING(WindowOptions, Flag, showTrayIcon, 0, "trayicon", Plain, Switch("-trayicon", "-taskbar"), CMD_TRAY_ICON) \
    SETTING(WindowOptions, Flag, decorate, 0, "decorate", Plain, Switch("-decor", "-nodecor"), CMD_DECORATE)    \
    SETTING(WindowOptions, Flag, autocenter, 1, "autocenter", Plain,                                            \
            SwitchClearing("-autocenter", "-noautocenter", OptionField::roamwindow), CMD_AUTO_CENTER)           \
    SETTING(WindowOptions, Flag, roamwindow, 0, "roamwindow", Plain,                                            \
            SwitchClearing("-roam", "-noroam", OptionField::autocenter), CMD_ROAM)                              \
    SETTING(WindowOptions, Flag, draggable, 1, "draggable", Plain, Switch("-draggable", "-nodraggable"),       \
            CMD_DRAGGABLE)                                                                                       \
    SETTING(WindowOptions, Flag, showhide, 1, "showhide", Plain, Switch("-showhide", "-noshowhide"), CMD_SHOW_HIDE) \
    SETTING(WindowOptions, Flag, fullscreenname, 1, "fullscreenname", Plain,                                    \
            Switch("-screenname", "-noscreenname"), CMD_FULLSCREEN_CAPTION)                                      \
    SETTING(WindowOptions, Flag, fullscreencursor, 1, "fullscreencursor", Plain,                                \
            Switch("-screencursor", "-noscreencursor"), CMD_FULLSCREEN_CURSOR)                                   \
    SETTING(WindowOptions, int32_t, fullscreenlayout, LayoutCentered, "fullscreenlayout", Older16, NoOption(), 0) \
    VALUE(fullscreenlayout, LayoutCentered, "-screencenter", CMD_FULLSCREEN_CENTERED, 0)                        \
    VALUE(fullscreenlayout, LayoutRoaming, "-screenroam", CMD_FULLSCREEN_ROAMING, 0)                            \
                                                                                                                 \
    SETTING(WindowPosition, Rect, windowRect, {}, "", Plain, NoOption(), 0)                                     \
    SETTING(WindowPresets, PresetRects, presets, {}, "", Plain, NoOption(), 0)                                  \
                                                                                                                 \
    SETTING(Shell, PathText, archive, {}, "archive", WholeText, NoOption(), 0)                                  \
    SETTING(Shell, Flag, archivelog, 1, "archivelog", Plain, Switch("-arclog", "-noarclog"), CMD_ARCHIVE_LOG)   \
    SETTING(Shell, Flag, archiving, 0, "archiving", Plain, Switch("-archive", "-noarchive"), CMD_ARCHIVING)     \
    SETTING(Shell, Flag, confirmdelete, 1, "confirmdelete", Plain, NoOption(), CMD_CONFIRM_DELETE)              \
    SETTING(Shell, Flag, trimMemory, 1, "trim memory", Plain, NoOption(), CMD_TRIM_MEMORY)                      \
    SETTING(Shell, Flag, singleInstance, 0, "single instance", Plain, Switch("-single", "-nosingle"),          \
            CMD_SINGLE_INSTANCE)                                                                                 \
    SETTING(Shell, PathText, fileManager, "explorer.exe", "file manager", WholeText, NoOption(), 0)             \
    SETTING(Shell, int32_t, bbCaptionAdjust, 6, "bb caption adjust", Plain, NoOption(), 0)                      \
    SETTING(Shell, int32_t, bbWindowAdjust, 2, "bb window adjust", Plain, NoOption(), 0)                        \
    SETTING(Shell, int32_t, wallpaperStyle, WallpaperCenter, "bb wallpaper style", Plain, NoOption(), 0)        \
    SETTING(Shell, Flag, bbWallpaper, 1, "bb wallpaper", Plain, NoOption(), CMD_BB_SMART_WALLPAPER)             \
                                                                                                                 \
    SETTING(Settings, int32_t, bookmark, 0, "bookmark", Plain, NoOption(), 0)                                   \
    SETTING(Settings, Flag, markexit, 0, "markexit", Plain, Switch("-markexit", "-nomarkexit"), CMD_MARK_ON_EXIT) \
    SETTING(Settings, Flag, savesettings, 1, "savesettings", Plain, Switch("-save", "-nosave"), CMD_SAVE_ON_EXIT) \
                                                                                                                 \
    SETTING(None, int32_t, hop, 0, nullptr, Plain, Number('h'), CMD_HOP)                                        \
    SETTING(None, Flag, disabled, 0, nullptr, Plain, On("-disable"), CMD_DISABLE)                               \
    SETTING(None, Flag, showErrors, 0, nullptr, Plain, On("-showerrors"), 0)                                    \
    SETTING(None, Flag, logErrors, 1, nullptr, Plain, Off("-nologerrors"), 0)

// An expansion that takes nothing from a kind of line.
#define VIMORA_SETTING_NONE(...)

// The file sections in the order they are written; None is not saved.
enum class SettingSection : int32_t {
    Vimora, Slideshow, Folder, Formats, Image, Transitions, Desktop, WindowOptions, WindowPosition,
    WindowPresets, Shell, Settings, None
};
constexpr int kSettingSections = static_cast<int>(SettingSection::None);

// Every field of the list, by its own name, for the option decoding and the native tests.
enum class OptionField : int32_t {
    None,
#define VIMORA_OPTION_FIELD(section, type, field, ...) field,
    VIMORA_SETTINGS(VIMORA_OPTION_FIELD, VIMORA_SETTING_NONE, VIMORA_SETTING_NONE)
#undef VIMORA_OPTION_FIELD
    Count
};

// A setting's command-line option.
struct SettingOption {
    const char* on = nullptr;                  // sets the flag (1)
    const char* off = nullptr;                 // clears it (0)
    char letter = 0;                           // "-<letter><number>" stores the number
    OptionField alsoClear = OptionField::None; // cleared together with `on`
    bool clearsFitFlags = false;               // the number clears squeeze, shrink and stretch
};

namespace setting_option {
constexpr SettingOption NoOption() { return SettingOption{}; }
constexpr SettingOption Switch(const char* on, const char* off) {
    return SettingOption{on, off, 0, OptionField::None, false};
}
constexpr SettingOption SwitchClearing(const char* on, const char* off, OptionField alsoClear) {
    return SettingOption{on, off, 0, alsoClear, false};
}
constexpr SettingOption On(const char* on) { return SettingOption{on, nullptr, 0, OptionField::None, false}; }
constexpr SettingOption Off(const char* off) { return SettingOption{nullptr, off, 0, OptionField::None, false}; }
constexpr SettingOption Number(char letter) {
    return SettingOption{nullptr, nullptr, letter, OptionField::None, false};
}
constexpr SettingOption NumberClearingFit(char letter) {
    return SettingOption{nullptr, nullptr, letter, OptionField::None, true};
}
}  // namespace setting_option

// The fields of every setting with their defaults. The Viewer is one of these (and more), so
// window-free code and tests can work on the settings alone.
struct SettingFields {
#define VIMORA_SETTING_FIELD(section, type, field, value, ...) type field = value;
    VIMORA_SETTINGS(VIMORA_SETTING_FIELD, VIMORA_SETTING_NONE, VIMORA_SETTING_NONE)
#undef VIMORA_SETTING_FIELD
};
