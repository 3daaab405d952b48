/*
 * Turns the list of settings into per-section row tables for the settings reader and writer, each
 * row pointing straight at the field it loads or saves. Building goes in order: the counts are
 * reset, the list is expanded into one add call per setting, and each section is closed with an
 * end row. Rows hold pointers, not values, so the fields, the flags and the tables must outlive
 * every use of the rows.
 */
#include "core/settings_tables.h"

#include <cstdio>

// Indexed by the integer value of SettingSection, so the order here must follow that enum; a swap
// would put rows under another section's header.
const char* const kSettingHeaders[kSettingSections] = {
    "[Vimora]",          "[Slideshow]", "[Folder]",   "[Formats]",         "[Image]",
    "[Transitions]",     "[Desktop]",   "[Window Options]", "[Window Position]", "[Window Presets]",
    "[Shell]",           "[Settings]"};

namespace {

// The row a field's type makes: the file type follows from the type, and a type with no row
// here cannot be listed at all.
class RowMaker {
public:
    explicit RowMaker(SettingsTables& tables) : tables_(tables) {
        for (int s = 0; s < kSettingSections; ++s) {
            tables_.sections[s].header = kSettingHeaders[s];
            tables_.sections[s].used = 0;
        }
        tables_.madeKeysUsed = 0;
    }

    void add(SettingSection section, const char* key, SettingRead read, Flag& field) {
        put(section, SettingEntry(key, SettingBool, &field, 0, read));
    }
    void add(SettingSection section, const char* key, SettingRead read, int32_t& field) {
        put(section, SettingEntry(key, SettingInt32, &field, 0, read));
    }
    void add(SettingSection section, const char* key, SettingRead read, uint32_t& field) {
        put(section, SettingEntry(key, SettingInt32, &field, 0, read));
    }
    template <std::size_t N>
    void add(SettingSection section, const char* key, SettingRead read, char (&field)[N]) {
        static_assert(N <= kPathSize, "a text the reader could not take back whole");
        put(section, SettingEntry(key, SettingText, field, N, read));
    }
    void add(SettingSection section, const char* key, SettingRead read, Rect& r) {
        addSides(section, "", key, read, r);
    }
    template <std::size_t N>
    void add(SettingSection section, const char* key, SettingRead read, Rect (&rects)[N]) {
        static_assert(N <= 9, "one digit numbers each rectangle");
        for (std::size_t i = 0; i < N; ++i) {
            // The digit goes before the key: with the key "Pos" the second rectangle gets
            // "2Posleft" to "2Posbottom". A tenth would get ':' for its digit.
            const char digit[2] = {static_cast<char>('1' + i), '\0'};
            addSides(section, digit, key, read, rects[i]);
        }
    }
    void addTransitionFlags(SettingSection section, Flag (&flags)[kTransitionKinds]) {
        static const char* const kKeys[kTransitionKinds] = {"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                            "9", "10", "11", "12", "13", "14", "15"};
        for (int k = 0; k < kTransitionKinds; ++k) put(section, SettingEntry(kKeys[k], SettingBool, &flags[k], 0));
    }

    // Runs after the last row is added: the null field of a default row is what ends a table. put
    // holds one slot back, so index `used` is inside `rows` even in the fullest section.
    void finish() {
        for (SettingsSection& s : tables_.sections) s.rows[s.used] = SettingEntry();
    }

private:
    void put(SettingSection section, const SettingEntry& row) {
        if (section == SettingSection::None) return;
        SettingsSection& s = tables_.sections[static_cast<int>(section)];
        // The row count per section is worked out from the list itself, so this always fits.
        if (s.used + 1 < static_cast<int>(sizeof s.rows / sizeof s.rows[0])) s.rows[s.used++] = row;
    }
    void addSides(SettingSection section, const char* prefix, const char* key, SettingRead read, Rect& r) {
        // Returns before any key is made, so a rectangle without a section takes no slot in
        // madeKeys.
        if (section == SettingSection::None) return;
        struct Side {
            const char* name;
            int32_t Rect::*member;
        };
        static const Side kSides[] = {{"left", &Rect::left}, {"top", &Rect::top}, {"right", &Rect::right},
                                      {"bottom", &Rect::bottom}};
        for (const Side& side : kSides) {
            const int n = tables_.madeKeysUsed;
            if (n >= static_cast<int>(sizeof tables_.madeKeys / sizeof tables_.madeKeys[0])) return;
            // The row keeps only this pointer, so each key needs a slot of its own that lasts as
            // long as the tables. The longest, a digit, 25 characters of key and "bottom", is 32
            // and fits with its terminator.
            char* made = tables_.madeKeys[n];
            std::snprintf(made, sizeof tables_.madeKeys[n], "%s%s%s", prefix, key, side.name);
            ++tables_.madeKeysUsed;
            put(section, SettingEntry(made, SettingInt32, &(r.*side.member), 0, read));
        }
    }

    SettingsTables& tables_;
};

}  // namespace

void buildSettingsTables(SettingFields& fields, Flag (&transitionFlags)[kTransitionKinds], SettingsTables& tables) {
    RowMaker rows(tables);
// The add overload is picked by the C++ type of the field; the list's own type and value columns
// are not used here.
#define VIMORA_SETTING_ROWS(section, type, field, value, key, read, ...) \
    rows.add(SettingSection::section, key, SettingRead::read, fields.field);
#define VIMORA_KEY_ROWS(section, name) rows.add##name(SettingSection::section, transitionFlags);
    VIMORA_SETTINGS(VIMORA_SETTING_ROWS, VIMORA_SETTING_NONE, VIMORA_KEY_ROWS)
#undef VIMORA_SETTING_ROWS
#undef VIMORA_KEY_ROWS
    rows.finish();
}
