#include "core/settings.h"

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>

#include "core/app.h"
#include "core/settings_format.h"
#include "core/settings_tables.h"
#include "core/viewer.h"
#include "resources/ids.h"

namespace {

enum class Direction { Load, Save };

// The most of a settings file held in memory while it is read (a written one takes a few KiB).
constexpr std::size_t kSettingsHeldBytes = 1024 * 1024;

// Where a save writes. A settings file reached through a symbolic link is written where the
// link points, so the link stays; one with other hard links is rewritten in place, since
// replacing it would part it from its other names.
struct SaveTarget {
    char path[kPathSize] = {};
    bool exists = false;
    bool readOnly = false;
    bool inPlace = false;
};

// The path of the file `file` was opened as, every link followed, in `out`; false when it cannot
// be named whole.
bool resolveLink(HANDLE file, char (&out)[kPathSize]) {
    wchar_t wide[kPathSize + 8];
    const DWORD units = GetFinalPathNameByHandleW(file, wide, kPathSize + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (units == 0 || units >= kPathSize + 8) return false;
    const wchar_t* p = wide;
    std::wstring plain;
    if (wcsncmp(p, L"\\\\?\\UNC\\", 8) == 0) {
        plain = L"\\\\";
        plain += p + 8;
    } else if (wcsncmp(p, L"\\\\?\\", 4) == 0) {
        plain = p + 4;
    } else {
        plain = p;
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, plain.c_str(), -1, out, kPathSize, nullptr, nullptr);
    return bytes > 0 && isPathInLimit(out);
}

bool findSaveTarget(const char* settingsPath, SaveTarget& target) {
    if (!copyPathWhole(target.path, settingsPath)) return false;
    const DWORD own = GetFileAttributesA(settingsPath);
    if (own == INVALID_FILE_ATTRIBUTES) return true;  // a first save: nothing to keep
    if (own & FILE_ATTRIBUTE_DIRECTORY) return false;
    HANDLE file = CreateFileA(settingsPath, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    // The file the name leads to. (A link made by the host system beneath Wine shows no
    // reparse point, so the name is always resolved; for a plain file it is the same file.)
    char linked[kPathSize];
    const bool resolved = resolveLink(file, linked);
    CloseHandle(file);
    if (!known) return false;
    if (resolved) copyPathWhole(target.path, linked);
    target.exists = true;
    // The attributes of the file itself, not of the link that names it.
    target.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Other names for it, or a link whose end could not be named: the file is written in place.
    target.inPlace = info.nNumberOfLinks > 1 || (!resolved && (own & FILE_ATTRIBUTE_REPARSE_POINT));
    return true;
}

// A file of a name no one else uses beside `target`, created empty, its name in `temporary`.
bool makeTemporaryBeside(const char* target, char (&temporary)[kPathSize]) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%lu-%u.new", GetCurrentProcessId(), ++counter);
        if (!copyPathWhole(temporary, target) || !appendText(temporary, suffix) || !isPathInLimit(temporary))
            return false;
        HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

// The bytes of `source` written over `target` in place: the same file under every name it has.
bool rewriteInPlace(const char* source, const char* target) {
    std::string bytes;
    if (readWholeFile(source, kSettingsHeldBytes, bytes) != WholeFile::Read) return false;
    HANDLE file = CreateFileA(target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && SetEndOfFile(file) && FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

// The whole file is written beside the old one under a name of its own and then put in its
// place in one step, so a save that fails half way (a full disk, a read-only folder, the process
// ended mid-write) leaves the previous settings intact, and a file of the user's that happens to
// bear a name we might use is never touched.
SettingsSaved writeAllSections(const char* settingsPath, const SettingsTables& tables) {
    SaveTarget target;
    if (!findSaveTarget(settingsPath, target)) return SettingsSaved::Failed;
    // The user made it read-only: it stays as it is.
    if (target.readOnly) return SettingsSaved::ReadOnly;
    char temporary[kPathSize];
    if (!makeTemporaryBeside(target.path, temporary)) return SettingsSaved::Failed;
    bool written = true;
    bool first = true;
    for (const SettingsSection& section : tables.sections) {
        if (writeSection(temporary, section.rows, section.header, first) < 0) {
            written = false;
            break;
        }
        first = false;
    }
    if (written && target.inPlace) {
        if (rewriteInPlace(temporary, target.path)) {
            DeleteFileA(temporary);
            return SettingsSaved::Saved;
        }
        // The old bytes may be gone already: the new ones stay beside it.
        return SettingsSaved::Failed;
    }
    if (written && target.exists) {
        // A hidden settings file stays hidden.
        const DWORD old = GetFileAttributesA(target.path);
        if (old != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesA(temporary, old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    }
    if (written && MoveFileExA(temporary, target.path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SettingsSaved::Saved;
    DeleteFileA(temporary);
    return SettingsSaved::Failed;
}

SettingsSaved transferSettings(Viewer& viewer, Direction direction) {
    SettingsSaved saved = SettingsSaved::Saved;
    Flag flags[kTransitionKinds] = {};
    for (int32_t kind : viewer.enabledTransitions)
        if (kind >= 0 && kind < kTransitionKinds) flags[kind] = 1;

    SettingsTables tables;
    buildSettingsTables(viewer.settings, flags, tables);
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
        saved = writeAllSections(viewer.settingsPath, tables);
    }

    viewer.enabledTransitions.clear();
    for (int k = 0; k < kTransitionKinds; ++k)
        if (flags[k]) viewer.enabledTransitions.push_back(k);
    return saved;
}

}  // namespace

void loadSettings(Viewer& viewer) { transferSettings(viewer, Direction::Load); }

SettingsSaved saveSettings(Viewer& viewer) { return transferSettings(viewer, Direction::Save); }

void reportSettingsSave(Viewer& viewer, SettingsSaved saved) {
    if (saved == SettingsSaved::Saved || viewer.settingsSaveReported) return;
    viewer.settingsSaveReported = 1;
    char text[64 + kPathSize];
    loadText(saved == SettingsSaved::ReadOnly ? IDS_SETTINGS_READ_ONLY : IDS_SETTINGS_NOT_SAVED, text, 64);
    appendTextCut(text, viewer.settingsPath);
    messageBox(text, MB_OK | MB_ICONWARNING);
}

void saveSettingsNow(Viewer& viewer) {
    copyText(viewer.settings.version, app().productVersion);
    reportSettingsSave(viewer, saveSettings(viewer));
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
