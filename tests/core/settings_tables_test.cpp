// The settings file's tables as the list of settings makes them: the sections in file order, one
// row per key, every row bound to its own field with the type its field has. Window-free.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "core/settings_tables.h"

namespace {

// Keys that differ only in case must count as the same key, so they are compared lower-cased. The
// cast to unsigned char is needed because std::tolower is undefined for negative values other than
// EOF, which a signed char gives for bytes above 127.
std::string lower(const char* text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The rows hold the addresses of the fields and flags they are bound to, so fields, flags and
// tables live together in the fixture and are built anew for each test.
struct Tables : ::testing::Test {
    SettingFields fields;
    Flag flags[kTransitionKinds] = {};
    SettingsTables tables;
    void SetUp() override { buildSettingsTables(fields, flags, tables); }

    // Walks one section up to the row whose field is null, which ends the list. The key must match
    // exactly, case included. Returns null when no row has it, so a caller has to check before
    // using the result.
    const SettingEntry* row(SettingSection section, const char* key) const {
        for (const SettingEntry* r = tables.sections[static_cast<int>(section)].rows; r->field; ++r)
            if (std::string(r->name) == key) return r;
        return nullptr;
    }
};

TEST_F(Tables, EachSectionNamesEachKeyOnceAndEveryLineFitsTheReader) {
    const char* const headers[] = {"[Vimora]", "[Slideshow]", "[Folder]", "[Formats]", "[Image]", "[Transitions]",
                                   "[Desktop]", "[Window Options]", "[Window Position]", "[Window Presets]",
                                   "[Shell]", "[Settings]"};
    // The section's number is also its place in headers. A section added to the enumeration needs
    // its header added here at the same position, or the index runs past the array.
    for (int s = 0; s < kSettingSections; ++s) {
        const SettingsSection& section = tables.sections[s];
        EXPECT_STREQ(section.header, headers[s]);
        std::set<std::string> keys;
        for (const SettingEntry* r = section.rows; r->field; ++r) {
            // insert().second is false when the lower-cased key is already in the set, so "Timer"
            // beside "timer" fails. The set is made anew for each section, so two sections may
            // share a key.
            EXPECT_TRUE(keys.insert(lower(r->name)).second) << section.header << " names " << r->name << " twice";
            EXPECT_LE(std::strlen(r->name), kSettingKeyLimit) << r->name;
            // SettingInt16 exists as a type but is not allowed in these tables: whole numbers are
            // bound as 32 bits, and 16-bit values from older files are left to the row's read
            // rule.
            EXPECT_TRUE(r->type == SettingBool || r->type == SettingInt32 || r->type == SettingText) << r->name;
            if (r->type == SettingText) {
                EXPECT_LE(r->capacity, kPathSize) << r->name;
            }
        }
    }
}

TEST_F(Tables, RowsAreBoundToTheirOwnFieldsWithTheirFieldsType) {
    // The field is compared by address, so a row bound to a neighbour that happens to hold an
    // equal value still fails.
    struct Expected {
        SettingSection section;
        const char* key;
        const void* field;
        int32_t type;
        SettingRead read;
    } expected[] = {
        {SettingSection::Slideshow, "timer", &fields.timer, SettingInt32, SettingRead::Older16},
        {SettingSection::Slideshow, "layer", &fields.layer, SettingInt32, SettingRead::Older16},
        {SettingSection::Slideshow, "slide", &fields.slide, SettingBool, SettingRead::Plain},
        {SettingSection::Image, "zoom", &fields.zoom, SettingInt32, SettingRead::AtLeastZero},
        {SettingSection::Image, "zoomstep", &fields.zoomstep, SettingInt32, SettingRead::Plain},
        {SettingSection::Folder, "folder", fields.folder, SettingText, SettingRead::WholeText},
        {SettingSection::Desktop, "menu at cursor", &fields.menuAtCursor, SettingBool, SettingRead::Plain},
        {SettingSection::Shell, "bb wallpaper style", &fields.wallpaperStyle, SettingInt32, SettingRead::Plain},
        {SettingSection::WindowPosition, "bottom", &fields.windowRect.bottom, SettingInt32, SettingRead::Plain},
        {SettingSection::WindowPresets, "1left", &fields.presets[0].left, SettingInt32, SettingRead::Plain},
        {SettingSection::WindowPresets, "5bottom", &fields.presets[4].bottom, SettingInt32, SettingRead::Plain},
        {SettingSection::Transitions, "1", &flags[0], SettingBool, SettingRead::Plain},
        {SettingSection::Transitions, "15", &flags[14], SettingBool, SettingRead::Plain},
    };
    for (const Expected& e : expected) {
        const SettingEntry* r = row(e.section, e.key);
        // The assertion ends the test on a missing row, before r is dereferenced below.
        ASSERT_NE(r, nullptr) << e.key;
        EXPECT_EQ(r->field, e.field) << e.key;
        EXPECT_EQ(r->type, e.type) << e.key;
        EXPECT_EQ(r->read, e.read) << e.key;
    }
    EXPECT_EQ(row(SettingSection::Folder, "folder")->capacity, kPathSize);
    EXPECT_EQ(row(SettingSection::Vimora, "version")->capacity, sizeof fields.version);
}

TEST_F(Tables, TheTransitionFlagsSitBetweenTransitionsAndOverlap) {
    // Positions are fixed for fifteen kinds: row 0 is the main switch, rows 1 to 15 are the flags,
    // row 16 is overlap and row 17 is the end mark. For k = 14, row 15 must be named "15".
    const SettingEntry* r = tables.sections[static_cast<int>(SettingSection::Transitions)].rows;
    EXPECT_STREQ(r[0].name, "transitions");
    for (int k = 0; k < kTransitionKinds; ++k) EXPECT_EQ(std::string(r[1 + k].name), std::to_string(k + 1));
    EXPECT_STREQ(r[16].name, "overlap");
    EXPECT_EQ(r[17].field, nullptr);
}

TEST_F(Tables, SettingsThatAreNotSavedHaveNoRow) {
    // Comparing addresses catches a row for one of these fields under whatever key or section it
    // was added.
    const void* notSaved[] = {&fields.hop, &fields.disabled, &fields.showErrors, &fields.logErrors};
    for (const SettingsSection& section : tables.sections)
        for (const SettingEntry* r = section.rows; r->field; ++r)
            for (const void* field : notSaved) EXPECT_NE(r->field, field) << r->name;
}

}  // namespace
