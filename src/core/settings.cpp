#include "core/settings.h"

#include <cstddef>

#include "core/app.h"
#include "core/settings_format.h"
#include "core/viewer.h"

namespace {

constexpr int kTransitionKinds = 15;

SettingEntry boolRow(const char* name, uint8_t& field) { return {name, SettingBool, &field, 0}; }
SettingEntry shortRow(const char* name, int32_t& field) { return {name, SettingInt16, &field, 0}; }
SettingEntry longRow(const char* name, int32_t& field) { return {name, SettingInt32, &field, 0}; }
template <std::size_t N>
SettingEntry textRow(const char* name, char (&field)[N]) { return {name, SettingText, field, N}; }
constexpr SettingEntry kEnd = {nullptr, 0, nullptr, 0};

struct Section {
    const char* header;
    SettingEntry rows[24];
};

// The file's sections in the order they are written, rows in line order.
struct SettingsTables {
    Section sections[12];
};

void buildTables(Viewer& v, uint8_t (&flags)[kTransitionKinds], SettingsTables& t) {
    t.sections[0] = {"[Vimora]", {textRow("version", v.version), kEnd}};
    t.sections[1] = {"[Slideshow]",
                     {boolRow("slide", v.slide),
                      {"timer", SettingInt16, &v.timer, 0},
                      boolRow("countdown", v.countdown),
                      shortRow("sort", v.sort),
                      shortRow("sortby", v.sortby),
                      shortRow("layer", v.layer),
                      boolRow("ontop", v.ontop),
                      shortRow("loop", v.loop),
                      boolRow("loopshuffle", v.loopshuffle),
                      boolRow("autoscroll", v.autoscroll),
                      kEnd}};
    t.sections[2] = {"[Folder]",
                     {textRow("folder", v.folder), boolRow("subfolders", v.subfolders), boolRow("hidden", v.hidden),
                      boolRow("peek", v.peek), boolRow("peekrewind", v.peekrewind), kEnd}};
    t.sections[3] = {"[Formats]",
                     {boolRow("bmp", v.bmp), boolRow("emf", v.emf), boolRow("gif", v.gif), boolRow("ico", v.ico),
                      boolRow("jpg", v.jpg), boolRow("png", v.png), boolRow("tif", v.tif), kEnd}};
    t.sections[4] = {"[Image]",
                     {boolRow("wrap", v.wrap), boolRow("crop", v.crop), boolRow("squeeze", v.squeeze),
                      boolRow("shrink", v.shrink), boolRow("stretch", v.stretch), longRow("zoom", v.zoom),
                      {"zoomstep", SettingInt32, &v.zoomstep, 0}, longRow("rotation", v.rotation),
                      boolRow("rotateaspect", v.rotateaspect), shortRow("layout", v.layout),
                      boolRow("collage", v.collage), longRow("collagesize", v.collagesize),
                      boolRow("collagewipe", v.collagewipe), kEnd}};
    static const char* const kTransitionKeys[kTransitionKinds] = {"1", "2", "3", "4", "5", "6", "7", "8",
                                                                   "9", "10", "11", "12", "13", "14", "15"};
    Section& transitions = t.sections[5];
    transitions.header = "[Transitions]";
    transitions.rows[0] = boolRow("transitions", v.transitions);
    for (int k = 0; k < kTransitionKinds; ++k) transitions.rows[1 + k] = boolRow(kTransitionKeys[k], flags[k]);
    transitions.rows[16] = boolRow("overlap", v.overlap);
    transitions.rows[17] = kEnd;
    t.sections[6] = {"[Desktop]",
                     {boolRow("blend", v.blend), longRow("opacity", v.opacity),
                      boolRow("menu at cursor", v.menuAtCursor), kEnd}};
    t.sections[7] = {"[Window Options]",
                     {boolRow("title", v.title), boolRow("fullname", v.fullname), boolRow("statusbar", v.statusbar),
                      boolRow("trayicon", v.trayicon), boolRow("decorate", v.decorate),
                      boolRow("autocenter", v.autocenter), boolRow("roamwindow", v.roamwindow),
                      boolRow("draggable", v.draggable), boolRow("showhide", v.showhide),
                      boolRow("fullscreenname", v.fullscreenname), boolRow("fullscreencursor", v.fullscreencursor),
                      shortRow("fullscreenlayout", v.fullscreenlayout), kEnd}};
    t.sections[8] = {"[Window Position]",
                     {longRow("left", v.windowRect.left), longRow("top", v.windowRect.top),
                      longRow("right", v.windowRect.right), longRow("bottom", v.windowRect.bottom), kEnd}};
    static const char* const kPresetKeys[5][4] = {
        {"1left", "1top", "1right", "1bottom"}, {"2left", "2top", "2right", "2bottom"},
        {"3left", "3top", "3right", "3bottom"}, {"4left", "4top", "4right", "4bottom"},
        {"5left", "5top", "5right", "5bottom"}};
    Section& presets = t.sections[9];
    presets.header = "[Window Presets]";
    for (int p = 0; p < 5; ++p) {
        presets.rows[p * 4 + 0] = longRow(kPresetKeys[p][0], v.presets[p].left);
        presets.rows[p * 4 + 1] = longRow(kPresetKeys[p][1], v.presets[p].top);
        presets.rows[p * 4 + 2] = longRow(kPresetKeys[p][2], v.presets[p].right);
        presets.rows[p * 4 + 3] = longRow(kPresetKeys[p][3], v.presets[p].bottom);
    }
    presets.rows[20] = kEnd;
    t.sections[10] = {"[Shell]",
                      {textRow("archive", v.archive), boolRow("archivelog", v.archivelog),
                       boolRow("archiving", v.archiving), boolRow("confirmdelete", v.confirmdelete),
                       boolRow("trim memory", v.trimMemory), boolRow("single instance", v.singleInstance),
                       textRow("file manager", v.fileManager), longRow("bb caption adjust", v.bbCaptionAdjust),
                       longRow("bb window adjust", v.bbWindowAdjust), longRow("bb wallpaper style", v.wallpaperStyle),
                       boolRow("bb wallpaper", v.bbWallpaper), kEnd}};
    t.sections[11] = {"[Settings]",
                      {longRow("bookmark", v.bookmark), boolRow("markexit", v.markexit),
                       boolRow("savesettings", v.savesettings), kEnd}};
}

enum class Direction { Load, Save };

// The whole file is written beside the old one and then put in its place in one step, so a
// save that fails half way (a full disk, a read-only folder, the process ended mid-write)
// leaves the previous settings intact. Returns false when nothing was replaced.
bool writeAllSections(const char* settingsPath, const SettingsTables& tables) {
    char temporary[kPathSize];
    if (!copyText(temporary, settingsPath) || !appendText(temporary, ".new")) return false;
    bool written = true;
    bool first = true;
    for (const Section& section : tables.sections) {
        if (writeSection(temporary, section.rows, section.header, first) < 0) {
            written = false;
            break;
        }
        first = false;
    }
    if (written && MoveFileExA(temporary, settingsPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary);
    return false;
}

void transferSettings(Viewer& viewer, Direction direction) {
    uint8_t flags[kTransitionKinds] = {};
    for (int32_t kind : viewer.enabledTransitions)
        if (kind >= 0 && kind < kTransitionKinds) flags[kind] = 1;

    SettingsTables tables;
    buildTables(viewer, flags, tables);
    if (direction == Direction::Load) {
        for (const Section& section : tables.sections) readSection(viewer.settingsPath, section.rows, section.header);
    } else if (viewer.settingsPath[0]) {
        writeAllSections(viewer.settingsPath, tables);
    }

    viewer.enabledTransitions.clear();
    for (int k = 0; k < kTransitionKinds; ++k)
        if (flags[k]) viewer.enabledTransitions.push_back(k);
}

}  // namespace

void loadSettings(Viewer& viewer) { transferSettings(viewer, Direction::Load); }

void saveSettings(Viewer& viewer) { transferSettings(viewer, Direction::Save); }

void saveSettingsNow(Viewer& viewer) {
    copyText(viewer.version, app().productVersion);
    saveSettings(viewer);
}
