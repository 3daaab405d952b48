// The settings file's sections, made from the list of settings with pointers into one set of
// setting fields. Window-free: the tables are plain rows for the reader and writer.
#pragma once
#include "core/types.h"
#include "core/setting_list.h"
#include "core/settings_format.h"


namespace settings_tables_detail {
// The rows one field makes in its section: a rectangle four, an array of them four each.
template <class T> constexpr int rowsOf() { return 1; }
template <> constexpr int rowsOf<Rect>() { return 4; }
template <> constexpr int rowsOf<PresetRects>() { return 4 * 5; }

// Of those, the rows whose keys are made from a side name (the rectangles').
template <class T> constexpr int madeKeysOf() { return 0; }
template <> constexpr int madeKeysOf<Rect>() { return rowsOf<Rect>(); }
template <> constexpr int madeKeysOf<PresetRects>() { return rowsOf<PresetRects>(); }

struct SectionRows {
    SettingSection section;
    int rows;
    int madeKeys;
};
constexpr SectionRows kSectionRows[] = {
#define VIMORA_COUNT_SETTING(section, type, ...) {SettingSection::section, rowsOf<type>(), madeKeysOf<type>()},
#define VIMORA_COUNT_KEYS(section, name) {SettingSection::section, kTransitionKinds, 0},
    VIMORA_SETTINGS(VIMORA_COUNT_SETTING, VIMORA_SETTING_NONE, VIMORA_COUNT_KEYS)
#undef VIMORA_COUNT_SETTING
#undef VIMORA_COUNT_KEYS
};

constexpr int mostRowsInASection() {
    int rows[kSettingSections + 1] = {};
    int most = 0;
    for (const SectionRows& s : kSectionRows) {
        int& n = rows[static_cast<int>(s.section)];
        n += s.rows;
        if (s.section != SettingSection::None && n > most) most = n;
    }
    return most;
}

constexpr int madeKeys() {
    int n = 0;
    for (const SectionRows& s : kSectionRows) n += s.madeKeys;
    return n;
}

// Every key with room for a preset digit and a side name stays within what the reader takes.
constexpr bool keyFits(const char* key) {
    std::size_t n = 0;
    while (key && key[n]) ++n;
    return n + 1 + 6 <= kSettingKeyLimit;
}
#define VIMORA_CHECK_KEY(section, type, field, value, key, ...) \
    static_assert(keyFits(key), "the key of " #field " is longer than the reader takes");
VIMORA_SETTINGS(VIMORA_CHECK_KEY, VIMORA_SETTING_NONE, VIMORA_SETTING_NONE)
#undef VIMORA_CHECK_KEY
}  // namespace settings_tables_detail

// The section headers as written, in file order.
extern const char* const kSettingHeaders[kSettingSections];

struct SettingsSection {
    const char* header = nullptr;
    int used = 0;
    SettingEntry rows[settings_tables_detail::mostRowsInASection() + 1];  // and the end row
};

// The tables of one load or save. The keys made for rectangle sides live inside, so the tables
// are filled in place and never copied.
struct SettingsTables {
    SettingsSection sections[kSettingSections];
    char madeKeys[settings_tables_detail::madeKeys()][kSettingKeyLimit + 1] = {};
    int madeKeysUsed = 0;

    SettingsTables() = default;
    SettingsTables(const SettingsTables&) = delete;
    SettingsTables& operator=(const SettingsTables&) = delete;
};

// Fills `tables` with rows bound to `fields` and to the transition flags (kind k is the key
// k + 1, between `transitions` and `overlap`).
void buildSettingsTables(SettingFields& fields, Flag (&transitionFlags)[kTransitionKinds], SettingsTables& tables);
