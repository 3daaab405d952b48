#include "core/settings.h"

#include <cstddef>
#include <string>

#include "core/app.h"
#include "core/settings_format.h"
#include "core/settings_tables.h"
#include "core/viewer.h"

namespace {

enum class Direction { Load, Save };

// The most of a settings file held in memory while it is read (a written one takes a few KiB).
constexpr std::size_t kSettingsHeldBytes = 1024 * 1024;

// The whole file is written beside the old one and then put in its place in one step, so a
// save that fails half way (a full disk, a read-only folder, the process ended mid-write)
// leaves the previous settings intact. Returns false when nothing was replaced.
bool writeAllSections(const char* settingsPath, const SettingsTables& tables) {
    char temporary[kPathSize];
    if (!copyText(temporary, settingsPath) || !appendText(temporary, ".new")) return false;
    bool written = true;
    bool first = true;
    for (const SettingsSection& section : tables.sections) {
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
    Flag flags[kTransitionKinds] = {};
    for (int32_t kind : viewer.enabledTransitions)
        if (kind >= 0 && kind < kTransitionKinds) flags[kind] = 1;

    SettingsTables tables;
    buildSettingsTables(viewer, flags, tables);
    if (direction == Direction::Load) {
        // The file is read once and each section taken from that copy; one too large to hold is
        // read again for each section instead, as it comes. Without a file the defaults stay.
        std::string bytes;
        const WholeFile whole = readWholeFile(viewer.settingsPath, kSettingsHeldBytes, bytes);
        for (const SettingsSection& section : tables.sections) {
            if (whole == WholeFile::Read)
                readSectionFromText(bytes.data(), bytes.size(), viewer.settingsPath, section.rows, section.header);
            else if (whole == WholeFile::TooLarge)
                readSection(viewer.settingsPath, section.rows, section.header);
        }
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

void readSavedFolder(const Viewer& viewer, char (&folder)[kPathSize]) {
    // The settings' own row for the folder, bound to fields of its own: nothing of the Viewer changes.
    SettingFields saved;
    saved.folder[0] = '\0';
    Flag flags[kTransitionKinds] = {};
    SettingsTables tables;
    buildSettingsTables(saved, flags, tables);
    const SettingsSection& section = tables.sections[static_cast<int>(SettingSection::Folder)];
    readSection(viewer.settingsPath, section.rows, section.header);
    copyText(folder, saved.folder);
}
