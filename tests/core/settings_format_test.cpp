// The sectioned settings file: reading, writing and the rules of the format.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings_format.h"
#include "settings_files.h"
#include "core/text.h"

namespace {

using settings_files::readFile;
using settings_files::writeFile;

std::string tempFile(const char* tag) { return settings_files::tempFile((std::string("fmt_") + tag).c_str()); }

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
        {"archive=C:\\a=b\\c=\r\n", 1, 5000, "C:\\a=b\\c=", 1}, // an "=" inside a value is part of it
        {"archive==C:\\x=y\n", 1, 5000, "C:\\x=y", 1},        // the run after the key is one separator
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

TEST_F(SettingsFormat, ALineLongerThanTheReaderTakesIsSkippedWhole) {
    // A comment of 300 characters whose tail reads like a setting: none of it is taken.
    std::string comment = "#" + std::string(289, 'c') + "timer=4321";
    ASSERT_EQ(comment.size(), 300u);
    EXPECT_EQ(read("[Slideshow]\r\n" + comment + "\r\nslide=FALSE\r\n"), 1);
    EXPECT_EQ(fields.timer, 5000u);
    EXPECT_EQ(fields.slide, 0);

    // Nor a setting whose line is too long, nor the tail of one.
    fields = Fields{};
    std::string setting = "archive=" + std::string(kSettingLineLimit, 'a') + "timer=77";
    EXPECT_EQ(read("[Slideshow]\r\n" + setting + "\r\ntimer=6\r\n"), 1);
    EXPECT_STREQ(fields.archive, "keep");
    EXPECT_EQ(fields.timer, 6u);

    // The same over lone CRs and at the end of the file without a line end.
    fields = Fields{};
    EXPECT_EQ(read("[Slideshow]\r" + comment + "\rtimer=9\r" + comment), 1);
    EXPECT_EQ(fields.timer, 9u);
}

TEST_F(SettingsFormat, TheLongestLineTheWriterWritesIsReadBack) {
    // A key as long as a table may name, then a path of 259 characters.
    const std::string key(kSettingKeyLimit, 'k');
    const std::string text(kPathSize - 1, 'p');
    char path[kPathSize] = {};
    copyText(path, text.c_str());
    SettingEntry row[] = {{key.c_str(), SettingText, path, sizeof path}, {}};
    ASSERT_EQ(writeSection(this->path.c_str(), row, "[S]", true), 1);
    ASSERT_EQ(readFile(this->path), "[S]\r\n" + key + "=" + text + "\r\n");
    char back[kPathSize] = {};
    SettingEntry backRow[] = {{key.c_str(), SettingText, back, sizeof back}, {}};
    EXPECT_EQ(readSection(this->path.c_str(), backRow, "[S]"), 1);
    EXPECT_EQ(std::string(back), text);

    // A key longer than that is a table fault: never written, so never half read.
    const std::string longer(kSettingKeyLimit + 1, 'k');
    SettingEntry tooLong[] = {{longer.c_str(), SettingBool, &fields.slide, 0}, {"slide", SettingBool, &fields.slide, 0}, {}};
    EXPECT_EQ(writeSection(this->path.c_str(), tooLong, "[S]", true), 1);
    EXPECT_EQ(readFile(this->path), "[S]\r\nslide=TRUE\r\n");
}

TEST_F(SettingsFormat, ThirtyTwoBitNumbersByTheirReadingRule) {
    uint32_t interval = 5000;
    int32_t zoom = 7;
    int32_t plain = 7;
    SettingEntry rows[] = {{"timer", SettingInt32, &interval, 0, SettingRead::Older16},
                           {"zoom", SettingInt32, &zoom, 0, SettingRead::AtLeastZero},
                           {"plain", SettingInt32, &plain, 0},
                           {}};
    struct Case {
        const char* value;
        uint32_t timer;
        int32_t zoom;
        int32_t plain;
    } cases[] = {
        // An older file wrote the interval in 16 bits: a negative one is its low half.
        {"-25536", 40000, 0, -25536},
        {"-1", 65535, 0, -1},
        {"-32768", 32768, 0, -32768},
        // Anything else is taken whole.
        {"70000", 70000, 70000, 70000},
        {"40000", 40000, 40000, 40000},
        {"-32769", 4294934527u, 0, -32769},
        {"0", 0, 0, 0},
        {"4294967295", 4294967295u, 0, -1},  // the zoom's 32 bits are negative: 0
        {"2147483647", 2147483647u, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        interval = 1;
        zoom = plain = 1;
        std::string v = c.value;
        writeFile(path, "[S]\r\ntimer=" + v + "\r\nzoom=" + v + "\r\nplain=" + v + "\r\n");
        EXPECT_EQ(readSection(path.c_str(), rows, "[S]"), 3) << c.value;
        EXPECT_EQ(interval, c.timer) << c.value;
        EXPECT_EQ(zoom, c.zoom) << c.value;
        EXPECT_EQ(plain, c.plain) << c.value;
    }

    // Written whole: an interval of 70 s is "70000" and comes back as it was.
    interval = 70000;
    ASSERT_EQ(writeSection(path.c_str(), rows, "[S]", true), 3);
    EXPECT_NE(readFile(path).find("timer=70000\r\n"), std::string::npos);
    interval = 0;
    readSection(path.c_str(), rows, "[S]");
    EXPECT_EQ(interval, 70000u);
}

TEST_F(SettingsFormat, AWholeTextRowRefusesATextLongerThanItsStorage) {
    char folder[12] = "keep";
    SettingEntry rows[] = {{"folder", SettingText, folder, sizeof folder, SettingRead::WholeText}, {}};
    writeFile(path, "[S]\r\nfolder=C:\\pictures\r\n");  // 11 characters: fits
    readSection(path.c_str(), rows, "[S]");
    EXPECT_STREQ(folder, "C:\\pictures");
    writeFile(path, "[S]\r\nfolder=C:\\pictures2\r\n");  // 12: cut, it would name another folder
    readSection(path.c_str(), rows, "[S]");
    EXPECT_STREQ(folder, "C:\\pictures");
}

// Files of earlier versions hold their texts in the user's legacy ANSI code page (Windows-1252 here
// and in the native build). A value that is not valid UTF-8 is read in it and becomes UTF-8; UTF-8
// and plain ASCII are read as they are.
TEST_F(SettingsFormat, LegacyCodePageValuesAreConvertedAndUtf8StaysAsItIs) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const Case cases[] = {
        {"C:\\Fotos\\Caf\xE9", "C:\\Fotos\\Café"},
        {"D:\\M\xE4rz\\Stra\xDF" "e", "D:\\März\\Straße"},
        {"\x80 \x9C\x8C \x85", "€ œŒ …"},                // the bytes 1252 gives to letters and signs
        {"C:\\Fotos\\Café", "C:\\Fotos\\Café"},      // this version's own file
        {"C:\\Мост\\日本の写真", "C:\\Мост\\日本の写真"},
        {"C:\\plain", "C:\\plain"},
        {"Caf\xC3", "CafÃ"},                             // a UTF-8 lead byte without its follower
    };
    for (const Case& c : cases) {
        fields = Fields{};
        EXPECT_EQ(read("[Slideshow]\r\narchive=" + c.stored + "\r\n"), 1);
        EXPECT_EQ(std::string(fields.archive), c.read) << c.stored;
    }
}

// A path row takes up to 259 UTF-16 units whatever their bytes, and refuses more rather than cut.
TEST_F(SettingsFormat, APathRowTakesThePlatformsLongestPathAndRefusesALongerOne) {
    char folder[kPathSize] = "keep";
    SettingEntry rows[] = {{"folder", SettingText, folder, sizeof folder, SettingRead::WholeText}, {}};
    auto pathOf = [](const char* character, int n) {
        std::string p = "C:\\";
        for (int i = 0; i < n; ++i) p += character;
        return p;
    };
    struct Case {
        std::string stored;
        std::string read;  // "keep" when refused
    };
    const Case cases[] = {
        {pathOf("写", 256), pathOf("写", 256)},            // 259 units, 771 bytes
        {pathOf("写", 257), "keep"},                       // 260 units
        {pathOf("😀", 128), pathOf("😀", 128)},            // 259 units as surrogate pairs
        {pathOf("a", 257), "keep"},                        // 260 ASCII characters fit the bytes, not the limit
        {pathOf("\x80", 256), pathOf("€", 256)},          // a legacy file's 259 characters, 771 bytes as UTF-8
        {pathOf("\xE9", 257), "keep"},
    };
    for (const Case& c : cases) {
        copyText(folder, "keep");
        writeFile(path, "[S]\r\nfolder=" + c.stored + "\r\n");
        readSection(path.c_str(), rows, "[S]");
        EXPECT_EQ(std::string(folder), c.read) << c.stored.size();
    }

    // Written back as UTF-8, it reads back the same.
    copyText(folder, pathOf("写", 256).c_str());
    ASSERT_EQ(writeSection(path.c_str(), rows, "[S]", true), 1);
    EXPECT_EQ(readFile(path), "[S]\r\nfolder=" + pathOf("写", 256) + "\r\n");
    copyText(folder, "keep");
    readSection(path.c_str(), rows, "[S]");
    EXPECT_EQ(std::string(folder), pathOf("写", 256));
}

// A text as UTF-16 with its byte-order mark, in either byte order, line ends as they come.
std::string utf16(const std::u16string& text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

TEST_F(SettingsFormat, EditorsFormsOfTheFileAreRead) {
    const std::string lines[] = {"[Slideshow]", "slide=FALSE", "timer=1234", "archive=C:\\pics"};
    auto joined = [&](const std::string& end) {
        std::string text;
        for (const std::string& line : lines) text += line + end;
        return text;
    };
    const std::u16string wide = u"[Slideshow]\r\nslide=FALSE\r\ntimer=1234\r\narchive=C:\\pics\r\n";
    const std::u16string wideCr = u"[Slideshow]\rslide=FALSE\rtimer=1234\rarchive=C:\\pics";
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"CR only", joined("\r")},
        {"CR only, no last line end", joined("\r").substr(0, joined("\r").size() - 1)},
        {"LF", joined("\n")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + joined("\r\n")},
        {"UTF-16 LE with a byte-order mark", utf16(wide, true)},
        {"UTF-16 LE, CR only", utf16(wideCr, true)},
        {"UTF-16 BE with a byte-order mark", utf16(wide, false)},
    };
    for (const auto& form : forms) {
        fields = Fields{};
        writeFile(path, form.bytes);
        EXPECT_EQ(readSection(path.c_str(), table.rows, "[Slideshow]"), 3) << form.name;
        EXPECT_EQ(fields.slide, 0) << form.name;
        EXPECT_EQ(fields.timer, 1234u) << form.name;
        EXPECT_STREQ(fields.archive, "C:\\pics") << form.name;
    }
    // Without a mark the bytes are the text, whatever they are: the section is simply not found.
    writeFile(path, utf16(wide, true).substr(2));
    EXPECT_EQ(readSection(path.c_str(), table.rows, "[Slideshow]"), 0);
}

TEST_F(SettingsFormat, UTF16TextBecomesNarrowTextAndAnUnpairedHalfIsNotTaken) {
    // Each line becomes the program's narrow text (the system's code page; UTF-8 natively). A
    // name the code page cannot hold is not taken at all, rather than as a different name.
    for (const std::u16string& name : {std::u16string(u"C:\\M\u00e4rz"), std::u16string(u"C:\\\u65e5\U0001F600")}) {
        fields = Fields{};
        char narrow[64] = {};
        const int32_t n = narrowFromUtf16(name.data(), name.size(), narrow, sizeof narrow - 1);
        writeFile(path, utf16(u"[Slideshow]\r\narchive=" + name + u"\r\ntimer=41\r\n", true));
        readSection(path.c_str(), table.rows, "[Slideshow]");
        EXPECT_STREQ(fields.archive, n > 0 ? narrow : "keep");
        EXPECT_EQ(fields.timer, 41u);
    }

    // A lone surrogate cannot become narrow text: that line is passed over, the next is read.
    fields = Fields{};
    std::u16string broken = u"[Slideshow]\r\narchive=C:\\x";
    broken += static_cast<char16_t>(0xD800);
    broken += u"\r\ntimer=42\r\n";
    writeFile(path, utf16(broken, true));
    EXPECT_EQ(readSection(path.c_str(), table.rows, "[Slideshow]"), 1);
    EXPECT_STREQ(fields.archive, "keep");
    EXPECT_EQ(fields.timer, 42u);

    // An odd last byte is not a character.
    fields = Fields{};
    writeFile(path, utf16(u"[Slideshow]\r\ntimer=43", true) + "x");
    EXPECT_EQ(readSection(path.c_str(), table.rows, "[Slideshow]"), 1);
    EXPECT_EQ(fields.timer, 43u);
}

TEST_F(SettingsFormat, ALineOfExactlyTheReadersLengthIsTaken) {
    // "timer=" and leading zeros up to the limit: the number is 12 whatever the zeros.
    const std::string fits = "timer=" + std::string(kSettingLineLimit - 8, '0') + "12";
    ASSERT_EQ(fits.size(), kSettingLineLimit);
    for (const std::string& end : {std::string("\r\n"), std::string("\n"), std::string("\r"), std::string()}) {
        fields = Fields{};
        EXPECT_EQ(read("[Slideshow]\r\n" + fits + end), 1);
        EXPECT_EQ(fields.timer, 12u);
        fields = Fields{};
        EXPECT_EQ(read("[Slideshow]\r\ntimer=0" + fits.substr(6) + end), 0);  // one character more: skipped
        EXPECT_EQ(fields.timer, 5000u);
    }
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

// Every byte value, NULs and a runaway line before and inside the section: the reader finds the
// section, skips what is not a line of it, and takes the rows that follow intact.
TEST_F(SettingsFormat, HostileBytesDoNotBreakTheReader) {
    std::string junk;
    for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
    junk += std::string("\0\0[Slideshow\0timer=1\r\n", 22);
    std::string lower = junk;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(lower.find("\n[slideshow]"), std::string::npos) << "the junk must not hold the header itself";
    ASSERT_EQ(lower.find("\r[slideshow]"), std::string::npos);

    std::string file = junk + "\r\n[Slideshow]\r\n" + std::string(100000, 'x') + "\r\n" +
                       "zoom=99999999999999999999999\r\n" + std::string("ar\0chive=lost\r\n", 15) + "layer=3\r\n";
    EXPECT_EQ(read(file), 2);  // zoom and layer; the key cut by a NUL names no row
    EXPECT_EQ(fields.layer, 3);
    EXPECT_STREQ(fields.archive, "keep");
    EXPECT_EQ(fields.timer, 5000u);
    EXPECT_EQ(fields.slide, 1);
}

TEST_F(SettingsFormat, UnwritableFileIsMinusOne) {
    EXPECT_EQ(writeSection((path + "/no/such/dir/x.ini").c_str(), table.rows, "[S]", true), -1);
}

}  // namespace
