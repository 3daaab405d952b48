// The settings file read once: each section taken from the bytes in memory is what the reader takes
// from a file of the same bytes, and the whole-file read keeps to its limit. Window-free.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings_format.h"
#include "settings_files.h"

namespace {

using settings_files::writeFile;

std::string tempFile(const char* tag) { return settings_files::tempFile((std::string("text_") + tag).c_str()); }

// The starting values are known and not zero, so a setting that was not read can be told from one
// that was. The folder is compared as a C string, which ignores whatever bytes lie after its
// terminator.
struct Fields {
    uint8_t slide = 1;
    uint32_t timer = 5000;
    int32_t zoom = 7;
    char folder[260] = "keep";
    bool operator==(const Fields& o) const {
        return slide == o.slide && timer == o.timer && zoom == o.zoom && std::strcmp(folder, o.folder) == 0;
    }
};

// The rows point into the Fields passed in, which must therefore outlive the table. Unlike the
// program's own tables, timer is typed SettingInt16 here. The last row, with its null field, ends
// the list.
struct Table {
    SettingEntry rows[5];
    explicit Table(Fields& f)
        : rows{{"slide", SettingBool, &f.slide, 0},
               {"timer", SettingInt16, &f.timer, 0, SettingRead::Older16},
               {"zoom", SettingInt32, &f.zoom, 0, SettingRead::AtLeastZero},
               {"folder", SettingText, f.folder, sizeof f.folder, SettingRead::WholeText},
               {nullptr, 0, nullptr, 0}} {}
};

// Adds the byte order mark and then a zero byte before each character for big-endian or after it
// for little-endian: "A" becomes 00 41 or 41 00. This is valid for ASCII input.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

// An array and not a pointer, so that sizeof counts the zero bytes inside it. The case below takes
// one off for the terminator the compiler adds; a string built from a plain pointer would end at
// the first zero.
const char kNoise[] = "\x00\x01[Folder]\x00\r\nfolder=\x80\x81\r\n";

// The file reader is the reference: both readers get the same bytes and must agree on the count
// and on the fields. The test does not state what either result should be, so a changed rule
// passes as long as both follow it.
TEST(SettingsText, EachSectionReadsAsFromTheFile) {
    // "folder=" and 400 letters make a line of 407 characters.
    const std::string longLine = "folder=" + std::string(400, 'x');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain", "[Slideshow]\r\nslide=FALSE\r\ntimer=-1536\r\n\r\n[Folder]\r\nfolder=C:\\Pics\r\n"},
        {"LF only and a lone CR", "[Folder]\nfolder=D:\\a\rzoom=-3\n[Slideshow]\rslide=FALSE"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Slideshow]\r\ntimer=900\r\n"},
        {"UTF-16 little-endian", utf16("[Folder]\r\nfolder=E:\\u16\r\n[Slideshow]\r\nslide=FALSE\r\n", false)},
        {"UTF-16 big-endian", utf16("[Slideshow]\r\ntimer=42\r\n", true)},
        {"odd last byte of UTF-16", utf16("[Slideshow]\r\ntimer=43", false) + "x"},
        {"a line too long is skipped", "[Folder]\r\n" + longLine + "\r\nzoom=12\r\n"},
        {"comments, no values, repeated keys", "[Slideshow]\r\n#timer=1\r\ntimer\r\ntimer=2\r\ntimer=3\r\n"},
        {"no sections", "slide=FALSE\r\ntimer=77\r\n"},
        {"header in any case, last line unterminated", "[sLIDEshow]\r\ntimer=65"},
        {"empty", ""},
        {"binary noise", std::string(kNoise, sizeof kNoise - 1)},
    };
    // "[Absent]" is in none of the cases, and a null header asks for the lines before the first
    // section, which is where "no sections" has its settings.
    const char* headers[] = {"[Slideshow]", "[Folder]", "[Absent]", nullptr};
    const std::string path = tempFile("same");
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        for (const char* header : headers) {
            // Two separate sets with equal starting values, so a difference afterwards can come
            // just from the readers.
            Fields fromFile, fromText;
            Table fileTable(fromFile), textTable(fromText);
            const int32_t fileCount = readSection(path.c_str(), fileTable.rows, header);
            const int32_t textCount =
                readSectionFromText(c.bytes.data(), c.bytes.size(), path.c_str(), textTable.rows, header);
            const char* shown = header ? header : "(top)";
            EXPECT_EQ(fileCount, textCount) << c.what << " " << shown;
            EXPECT_TRUE(fromFile == fromText) << c.what << " " << shown << ": timer " << fromFile.timer << " vs "
                                              << fromText.timer << ", folder " << fromFile.folder << " vs "
                                              << fromText.folder;
        }
    }
    std::remove(path.c_str());

    // Nothing to read is no section, not a missing file.
    Fields none;
    // A null text gives 0 and leaves the fields alone even though the size passed is 5, so the
    // pointer has to be checked before the size is used.
    Table table(none);
    EXPECT_EQ(0, readSectionFromText(nullptr, 5, "x", table.rows, "[Slideshow]"));
    EXPECT_TRUE(none == Fields{});
}

TEST(SettingsText, TheWholeFileIsReadUpToItsLimit) {
    const std::string path = tempFile("whole");
    // The old content must be gone after a failed read as well, so a caller can't take it for the
    // file's text.
    std::string bytes = "keep me";
    EXPECT_EQ(WholeFile::Unreadable, readWholeFile((path + ".absent").c_str(), 100, bytes));
    EXPECT_TRUE(bytes.empty());

    struct Case {
        size_t size, limit;
        WholeFile expected;
    };
    // The limit itself is allowed: 10 bytes with a limit of 10 are read, 11 are TooLarge. The
    // larger sizes check the same edge at 40000 and a file of 70000 bytes well under its limit.
    const Case cases[] = {{0, 10, WholeFile::Read},           {10, 10, WholeFile::Read},
                          {11, 10, WholeFile::TooLarge},      {40000, 40000, WholeFile::Read},
                          {40000, 39999, WholeFile::TooLarge}, {70000, 1 << 20, WholeFile::Read}};
    for (const Case& c : cases) {
        std::string content(c.size, '\0');
        // The letters repeat every 26 bytes, so a lost or doubled block shows as a shift in the
        // pattern unless its size is a multiple of 26.
        for (size_t i = 0; i < c.size; ++i) content[i] = char('a' + i % 26);
        writeFile(path, content);
        bytes = "stale";
        EXPECT_EQ(c.expected, readWholeFile(path.c_str(), c.limit, bytes)) << c.size << " of " << c.limit;
        // A file that is too large gives an empty string and not its first part, and "stale" must
        // not survive in either outcome.
        EXPECT_EQ(c.expected == WholeFile::Read ? content : std::string(), bytes) << c.size << " of " << c.limit;
    }
    std::remove(path.c_str());
}

}  // namespace
