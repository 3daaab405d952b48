// The sectioned settings file: reading, writing and the rules of the format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings_format.h"

namespace {

std::string tempFile(const char* tag) {
    const char* base = std::getenv("TEMP");
    if (!base) base = std::getenv("TMPDIR");
    if (!base) base = ".";
    static int counter = 0;
    std::ostringstream name;
    name << base << "/vimora_fmt_" << tag << "_" << ++counter << ".ini";
    return name.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Fields {
    uint8_t slide = 1;
    uint32_t timer = 5000;
    int32_t layer = 0;
    int32_t zoom = 0;
    char archive[260] = "keep";
    char version[5] = "";
    int8_t tiny = 0;
    uint32_t oct = 0, hex = 0;
    float f = 0;
    double d = 0;
};

struct Table {
    SettingEntry rows[12];
    explicit Table(Fields& f) : rows{
        {"slide", SettingBool, &f.slide, 0},
        {"timer", SettingInt16, &f.timer, 0},
        {"layer", SettingInt16, &f.layer, 0},
        {"zoom", SettingInt32, &f.zoom, 0},
        {"archive", SettingText, f.archive, sizeof f.archive},
        {"version", SettingText, f.version, sizeof f.version},
        {"tiny", SettingInt8, &f.tiny, 0},
        {"oct", SettingOct32, &f.oct, 0},
        {"hex", SettingHex16, &f.hex, 0},
        {"f", SettingFloat, &f.f, 0},
        {"d", SettingDouble, &f.d, 0},
        {nullptr, 0, nullptr, 0}} {}
};

struct SettingsFormat : ::testing::Test {
    std::string path = tempFile("t");
    Fields fields;
    Table table{fields};
    void TearDown() override { std::remove(path.c_str()); }
    int32_t read(const std::string& text, const char* header = "[Slideshow]") {
        writeFile(path, text);
        return readSection(path.c_str(), table.rows, header);
    }
};

TEST_F(SettingsFormat, MissingFileIsMinusOneAndChangesNothing) {
    EXPECT_EQ(readSection((path + ".absent").c_str(), table.rows, "[Slideshow]"), -1);
    EXPECT_EQ(fields.timer, 5000u);
}

TEST_F(SettingsFormat, MissingSectionAndEmptyFileGiveZero) {
    EXPECT_EQ(read("[Other]\r\ntimer=1\r\n"), 0);
    EXPECT_EQ(read(""), 0);
    EXPECT_EQ(fields.timer, 5000u);
}

TEST_F(SettingsFormat, HeaderAndKeysIgnoreCaseAndHeaderMatchesByPrefix) {
    EXPECT_EQ(read("[SLIDESHOW] old\r\nTIMER=3000\r\n"), 1);
    EXPECT_EQ(fields.timer, 3000u);
}

TEST_F(SettingsFormat, LineRulesTable) {
    struct Case {
        const char* body;
        int32_t count;
        uint32_t timer;
        const char* archive;
        uint8_t slide;
    } cases[] = {
        {"timer = 3000\r\n", 0, 5000, "keep", 1},             // the key carries a space
        {"archive=\r\n", 0, 5000, "keep", 1},                  // no value: ignored
        {"timer=1000\r\ntimer=2000\r\n", 2, 2000, "keep", 1},  // the last wins
        {"slide=yes\r\n", 1, 5000, "keep", 1},                 // counts, byte unchanged
        {"slide=false\r\n", 1, 5000, "keep", 0},
        {"#timer=1\r\ntimer=7\n", 1, 7, "keep", 1},            // comments, bare LF
        {"==timer==9==\r\n", 1, 9, "keep", 1},                 // runs of separators act as one
        {"timer=12abc\r\n", 1, 12, "keep", 1},                 // conversion stops at the first non-digit
        {"timer=abc\r\n", 1, 5000, "keep", 1},                 // no number: unchanged, still counted
        {"archive=C:\\a b\\c\r\n", 1, 5000, "C:\\a b\\c", 1},  // nothing trimmed inside a value
        {"timer=1\r\n[Next]\r\ntimer=2\r\n", 1, 1, "keep", 1}, // the section ends at the next header
    };
    for (const Case& c : cases) {
        fields = Fields{};
        EXPECT_EQ(read(std::string("[Slideshow]\r\n") + c.body), c.count) << c.body;
        EXPECT_EQ(fields.timer, c.timer) << c.body;
        EXPECT_STREQ(fields.archive, c.archive) << c.body;
        EXPECT_EQ(fields.slide, c.slide) << c.body;
    }
}

TEST_F(SettingsFormat, OnlyTheFirstOccurrenceOfASectionIsRead) {
    EXPECT_EQ(read("[Slideshow]\r\ntimer=1\r\n[Slideshow]\r\ntimer=2\r\n"), 1);
    EXPECT_EQ(fields.timer, 1u);
}

TEST_F(SettingsFormat, SixteenBitTypesReplaceOnlyTheLowHalf) {
    fields.layer = 0x00030000;
    read("[Slideshow]\r\nlayer=-1\r\n");
    EXPECT_EQ(static_cast<uint32_t>(fields.layer), 0x0003FFFFu);
}

TEST_F(SettingsFormat, TimerAboveShortMaximumSurvivesAndAbove65535LosesHighHalf) {
    fields.timer = 40000;
    ASSERT_EQ(writeSection(path.c_str(), table.rows, "[Slideshow]", true), 11);
    EXPECT_NE(readFile(path).find("timer=-25536\r\n"), std::string::npos);
    fields.timer = 1;
    readSection(path.c_str(), table.rows, "[Slideshow]");
    EXPECT_EQ(fields.timer, 40000u);

    fields.timer = 70000;
    writeSection(path.c_str(), table.rows, "[Slideshow]", true);
    fields.timer = 0;
    readSection(path.c_str(), table.rows, "[Slideshow]");
    EXPECT_EQ(fields.timer, 70000u - 65536u);
}

TEST_F(SettingsFormat, LongLineIsReadAs254CharactersThenTheRest) {
    // 254 characters: "archive=" + 246 x 'a'; the next 46 characters form their own line.
    std::string first = "archive=" + std::string(246, 'a');
    std::string rest = "timer=" + std::string(40, '7');
    ASSERT_EQ(first.size(), 254u);
    ASSERT_EQ(rest.size(), 46u);
    EXPECT_EQ(read("[Slideshow]\r\n" + first + rest + "\r\n"), 1);
    // The cut text is not taken: it would name a different path.
    EXPECT_STREQ(fields.archive, "keep");
    EXPECT_NE(fields.timer, 5000u);  // the tail became a line of its own
}

TEST_F(SettingsFormat, ATextOnALineThatJustFitsIsTaken) {
    std::string line = "archive=" + std::string(246, 'b');  // 254 characters, then the line end
    EXPECT_EQ(read("[Slideshow]\r\n" + line + "\n"), 1);
    EXPECT_EQ(std::string(fields.archive), std::string(246, 'b'));
    EXPECT_EQ(read("[Slideshow]\r\n" + line), 1);  // at the end of the file without a line end
    EXPECT_EQ(std::string(fields.archive), std::string(246, 'b'));
}

TEST_F(SettingsFormat, TextLongerThanItsStorageIsCut) {
    read("[Slideshow]\r\nversion=1.95.7\r\n");
    EXPECT_STREQ(fields.version, "1.95");
}

TEST_F(SettingsFormat, WriteLaysOutSectionsWithCrLfAndAnEmptyLineBetween) {
    SettingEntry one[] = {{"slide", SettingBool, &fields.slide, 0}, {nullptr, 0, nullptr, 0}};
    SettingEntry two[] = {{"version", SettingText, fields.version, sizeof fields.version},
                          {"zoom", SettingInt32, &fields.zoom, 0},
                          {nullptr, 0, nullptr, 0}};
    fields.zoom = -2000000000;
    EXPECT_EQ(writeSection(path.c_str(), one, "[A]", true), 1);
    EXPECT_EQ(writeSection(path.c_str(), two, "[B]", false), 2);
    EXPECT_EQ(readFile(path), "[A]\r\nslide=TRUE\r\n\r\n[B]\r\nversion=\r\nzoom=-2000000000\r\n");
    // first = true empties an existing file
    writeSection(path.c_str(), one, "[A]", true);
    EXPECT_EQ(readFile(path), "[A]\r\nslide=TRUE\r\n");
}

TEST_F(SettingsFormat, OtherTypeCodesRoundTrip) {
    fields.tiny = -5;
    fields.oct = 8;
    fields.hex = 0xBEEF;
    fields.f = 1.5f;
    fields.d = 0.25;
    writeSection(path.c_str(), table.rows, "[Slideshow]", true);
    std::string text = readFile(path);
    EXPECT_NE(text.find("tiny=-5\r\n"), std::string::npos);
    EXPECT_NE(text.find("oct=10\r\n"), std::string::npos);
    EXPECT_NE(text.find("hex=beef\r\n"), std::string::npos);
    EXPECT_NE(text.find("f=1.5\r\n"), std::string::npos);
    Fields back;
    Table backTable(back);
    readSection(path.c_str(), backTable.rows, "[Slideshow]");
    EXPECT_EQ(back.tiny, -5);
    EXPECT_EQ(back.oct, 8u);
    EXPECT_EQ(back.hex, 0xBEEFu);
    EXPECT_FLOAT_EQ(back.f, 1.5f);
    EXPECT_DOUBLE_EQ(back.d, 0.25);
}

TEST_F(SettingsFormat, BadTypeCodeIsNotCountedOnReadNorWritten) {
    uint32_t storage = 0;
    SettingEntry bad[] = {{"timer", 12, &storage, 0}, {"slide", SettingBool, &fields.slide, 0}, {nullptr, 0, nullptr, 0}};
    writeFile(path, "[S]\r\ntimer=5\r\nslide=FALSE\r\n");
    EXPECT_EQ(readSection(path.c_str(), bad, "[S]"), 1);
    EXPECT_EQ(storage, 0u);
    EXPECT_EQ(writeSection(path.c_str(), bad, "[S]", true), 1);
    EXPECT_EQ(readFile(path), "[S]\r\nslide=FALSE\r\n");
}

TEST_F(SettingsFormat, HostileBytesDoNotBreakTheReader) {
    std::string junk;
    for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
    junk += std::string("\0\0[Slideshow]\0timer=1\r\n", 24);
    junk += "[Slideshow]\r\n" + std::string(100000, 'x') + "\r\ntimer=99999999999999999999999\r\n";
    writeFile(path, junk);
    readSection(path.c_str(), table.rows, "[Slideshow]");
    SUCCEED();
}

TEST_F(SettingsFormat, UnwritableFileIsMinusOne) {
    EXPECT_EQ(writeSection((path + "/no/such/dir/x.ini").c_str(), table.rows, "[S]", true), -1);
}

}  // namespace
