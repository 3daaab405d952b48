// The window-free text rules of opening: path clean-up, the Files dialog's filter and the walk
// over its multi-select buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exhibit/opening_text.h"

namespace {

TEST(OpeningText, TrimRemovesTrailingSpacesThenOnePairOfQuotes) {
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\pics", "C:\\pics"},
        {"C:\\pics   ", "C:\\pics"},
        {"\"C:\\My Pictures\"", "C:\\My Pictures"},
        {"\"C:\\My Pictures\"   ", "C:\\My Pictures"},
        // Spaces inside the quotes stay; only one pair goes.
        {"\"C:\\x \"", "C:\\x "},
        {"\"\"C:\\x\"\"", "\"C:\\x\""},
        // A closing quote without an opening one goes alone: the drive letter stays.
        {"C:\\x\"", "C:\\x"},
        {"C:\\pics\\plain\"", "C:\\pics\\plain"},
        {"C:\\pics\\plain\"  ", "C:\\pics\\plain"},
        {"\"", ""},
        {"\"\"", ""},
        {"   ", ""},
        {"", ""},
        // A leading quote alone is not removed.
        {"\"C:\\x", "\"C:\\x"},
    };
    for (const Case& c : cases) {
        char text[kPathSize];
        copyText(text, c.given);
        trimPathText(text);
        EXPECT_STREQ(text, c.expected) << "[" << c.given << "]";
    }
}

// The one folder-of-a-path rule the opening sources and the file operations share.
TEST(OpeningText, FolderOfAPathIsEverythingBeforeTheLastBackslashOrNothing) {
    const std::string deep(kPathSize - 1, 'd');  // a folder of 259 characters just fits
    const std::string deeper(kPathSize, 'd');    // one more would have to be cut
    struct Case {
        std::string path;
        bool found;
        std::string folder;
    };
    const Case cases[] = {
        {"C:\\Photos\\a.jpg", true, "C:\\Photos"},
        {"C:\\a.jpg", true, "C:"},
        {"\\\\server\\share\\x.png", true, "\\\\server\\share"},
        {"rel\\sub\\x.png", true, "rel\\sub"},
        {"C:\\Photos\\", true, "C:\\Photos"},
        {"\\x.jpg", true, ""},  // the root of the current drive: an empty folder, found
        {"a.jpg", false, ""},   // no backslash: no folder
        {"", false, ""},
        {deep + "\\x.jpg", true, deep},
        {deeper + "\\x.jpg", false, ""},
    };
    for (const Case& c : cases) {
        char folder[kPathSize] = "stale";
        EXPECT_EQ(folderOfPath(folder, c.path.c_str()), c.found) << c.path.substr(0, 40);
        EXPECT_EQ(std::string(folder), c.folder) << c.path.substr(0, 40);
    }
    char folder[kPathSize] = "stale";
    EXPECT_FALSE(folderOfPath(folder, nullptr));
    EXPECT_STREQ(folder, "");
}

TEST(OpeningText, CutAtTheLastBackslash) {
    char path[kPathSize] = "rel\\sub\\x.png";
    EXPECT_TRUE(cutAtLastBackslash(path));
    EXPECT_STREQ(path, "rel\\sub");
    char bare[kPathSize] = "x.png";
    EXPECT_FALSE(cutAtLastBackslash(bare));
    EXPECT_STREQ(bare, "x.png");
}

// The filter as a list of its NUL-terminated texts, up to the empty one that ends it.
std::vector<std::string> filterTexts(const char (&buffer)[kPathSize], std::size_t used) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while (at < used) {
        std::string text(buffer + at);
        at += text.size() + 1;
        texts.push_back(text);
        if (texts.size() % 2 == 0 && buffer[at] == '\0') break;
    }
    return texts;
}

// The settings with every format off.
SettingFields noFormats() {
    SettingFields f;
    f.bmp = f.emf = f.gif = f.ico = f.jpg = f.png = f.tif = 0;
    f.webp = f.avif = f.heic = f.jxl = 0;
    return f;
}

TEST(OpeningText, FilterWithTheDefaultFormats) {
    SettingFields defaults;
    char buffer[kPathSize];
    std::size_t used = formatFilterText(defaults, buffer);
    const char expected[] =
        "Selected Image Formats\0*.avif;*.bmp;*.gif;*.heic;*.heif;*.jpg;*.jpeg;*.jxl;*.webp\0"
        "AVIF\0*.avif\0BMP\0*.bmp\0GIF\0*.gif\0HEIC/HEIF\0*.heic;*.heif\0JPG/JPEG\0*.jpg;*.jpeg\0"
        "JXL\0*.jxl\0WEBP\0*.webp\0";
    ASSERT_EQ(used, sizeof expected);  // the final extra NUL included
    EXPECT_EQ(std::string(buffer, used), std::string(expected, sizeof expected));
    for (std::size_t i = used; i < kPathSize; ++i) ASSERT_EQ(buffer[i], '\0') << i;
}

TEST(OpeningText, FilterListsTheFormatsInItsOwnOrder) {
    SettingFields all;
    all.bmp = all.emf = all.gif = all.ico = all.jpg = all.png = all.tif = 1;
    char buffer[kPathSize];
    std::size_t used = formatFilterText(all, buffer);
    std::vector<std::string> expected = {
        "Selected Image Formats",
        "*.avif;*.bmp;*.emf;*.gif;*.heic;*.heif;*.ico;*.jpg;*.jpeg;*.jxl;*.png;*.tif;*.tiff;*.webp",
        "AVIF", "*.avif", "BMP", "*.bmp", "EMF", "*.emf", "GIF", "*.gif", "HEIC/HEIF", "*.heic;*.heif",
        "ICO", "*.ico", "JPG/JPEG", "*.jpg;*.jpeg", "JXL", "*.jxl", "PNG", "*.png", "TIF/TIFF", "*.tif;*.tiff",
        "WEBP", "*.webp",
    };
    EXPECT_EQ(filterTexts(buffer, used), expected);
    EXPECT_EQ(buffer[used - 1], '\0');
    EXPECT_EQ(buffer[used - 2], '\0');

    SettingFields onlyTif = noFormats();
    onlyTif.tif = 1;
    used = formatFilterText(onlyTif, buffer);
    EXPECT_EQ(filterTexts(buffer, used),
              (std::vector<std::string>{"Selected Image Formats", "*.tif;*.tiff", "TIF/TIFF", "*.tif;*.tiff"}));
}

TEST(OpeningText, FilterWithEveryFormatOffHasAnEmptyPatternListAndNothingElse) {
    char buffer[kPathSize];
    std::size_t used = formatFilterText(noFormats(), buffer);
    const char expected[] = "Selected Image Formats\0\0";
    ASSERT_EQ(used, sizeof expected);
    EXPECT_EQ(std::string(buffer, used), std::string(expected, sizeof expected));
}

std::vector<char> multiSelect(const std::vector<std::string>& parts, std::size_t capacity = 13000) {
    std::vector<char> buffer(capacity, '\0');
    std::size_t at = 0;
    for (const std::string& part : parts) {
        for (char c : part) {
            if (at < capacity) buffer[at] = c;
            ++at;
        }
        ++at;  // the NUL
    }
    return buffer;
}

std::vector<std::string> chosen(const std::vector<char>& buffer, std::size_t capacity) {
    std::vector<std::string> paths;
    forEachChosenFile(buffer.data(), capacity, [&](const char* path) { paths.push_back(path); });
    return paths;
}

TEST(OpeningText, ChosenFilesAreJoinedToTheirFolder) {
    auto buffer = multiSelect({"C:\\pics", "b.jpg", "a.jpg", "c d.png"});
    EXPECT_EQ(chosen(buffer, buffer.size()),
              (std::vector<std::string>{"C:\\pics\\b.jpg", "C:\\pics\\a.jpg", "C:\\pics\\c d.png"}));

    // The root of a drive already ends in a backslash: not doubled.
    auto root = multiSelect({"C:\\", "x.gif", "y.gif"});
    EXPECT_EQ(chosen(root, root.size()), (std::vector<std::string>{"C:\\x.gif", "C:\\y.gif"}));
}

TEST(OpeningText, NamesBeyondTheBufferOrTooLongForAPathAreLeftOut) {
    // Only names that start below the buffer's size and end inside it are taken.
    auto buffer = multiSelect({"C:\\p", "a.jpg", "bbbbbbbb.jpg"}, 64);
    EXPECT_EQ(chosen(buffer, 12), (std::vector<std::string>{"C:\\p\\a.jpg"}));
    EXPECT_EQ(chosen(buffer, 64), (std::vector<std::string>{"C:\\p\\a.jpg", "C:\\p\\bbbbbbbb.jpg"}));

    // A joined path of more than 259 characters would become another file when cut: skipped.
    std::string folder = "C:\\" + std::string(240, 'f');
    auto longOnes = multiSelect({folder, std::string(30, 'n') + ".jpg", "ok.jpg"});
    EXPECT_EQ(chosen(longOnes, longOnes.size()), (std::vector<std::string>{folder + "\\ok.jpg"}));

    // The limit is the platform's 259 UTF-16 units, not the bytes: CJK names of 3 bytes a unit.
    std::string cjkFolder = "C:\\";
    for (int i = 0; i < 240; ++i) cjkFolder += "写";  // 243 units, 723 bytes
    const std::string fits = "日本の写真日本の写真.bmp";  // 14 units: 258 with the backslash
    const std::string over = "日本の写真日本の写真日本.bmp";  // 16 units: 260
    auto cjk = multiSelect({cjkFolder, over, fits}, 2000);
    EXPECT_EQ(chosen(cjk, cjk.size()), (std::vector<std::string>{cjkFolder + "\\" + fits}));

    // A buffer without any terminator yields nothing and reads nothing beyond it.
    std::vector<char> unterminated(32, 'x');
    EXPECT_TRUE(chosen(unterminated, unterminated.size()).empty());
}

}  // namespace
