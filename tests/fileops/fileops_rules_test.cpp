// The text rules of the file operations: extensions of paths, the save dialog's filter, the Explore and Open With parameters, the question, the archive destination and log.
// A result that would not fit is refused whole, never cut into another path.
#include <gtest/gtest.h>

#include <string>

#include "fileops/fileops_rules.h"

namespace {

TEST(FileRules, ExtensionComesFromTheFileNameAndIsNeverCut) {
    struct Case {
        const char* path;
        bool fits;
        const char* extension;
    };
    const Case cases[] = {
        {"C:\\Photos\\a.jpg", true, "jpg"},
        {"C:\\Photos\\a.tar.jpeg", true, "jpeg"},
        {"C:\\my.photos\\noextension", true, ""},  // the dot of a folder is not the file's
        {"C:\\Photos\\dot.", true, ""},
        {"C:\\x\\a.1234567890123456789", true, "1234567890123456789"},  // 19 characters
        {"C:\\x\\a.12345678901234567890", false, ""},                   // 20: refused
    };
    for (const Case& c : cases) {
        char out[kExtensionSize];
        EXPECT_EQ(extensionOfPath(out, c.path), c.fits) << c.path;
        EXPECT_STREQ(out, c.extension) << c.path;
    }
}

TEST(FileRules, SourceFormatFilterIsOnePairWithADoubleTerminator) {
    char out[64];
    std::size_t used = buildSourceFormatFilter(out, sizeof out, "png");
    const char expected[] = "Source image format\0*.png\0";  // and the literal's own terminator
    ASSERT_EQ(used, sizeof expected);
    EXPECT_EQ(std::string(out, used), std::string(expected, sizeof expected));
    char tiny[10];
    EXPECT_EQ(buildSourceFormatFilter(tiny, sizeof tiny, "png"), 0u);
}

TEST(FileRules, ExploreQuotesTheFileFolderOrNamesTheRootBare) {
    char out[600];
    ASSERT_TRUE(exploreParameter(out, sizeof out, false, "C:\\My Photos\\a.jpg", "D:\\Root"));
    EXPECT_STREQ(out, "\"C:\\My Photos\"");
    ASSERT_TRUE(exploreParameter(out, sizeof out, true, "C:\\My Photos\\a.jpg", "D:\\Root Folder"));
    EXPECT_STREQ(out, "D:\\Root Folder");
    // A current path without a folder opens nothing rather than the file manager on "".
    EXPECT_FALSE(exploreParameter(out, sizeof out, false, "a.jpg", "D:\\Root"));
    EXPECT_STREQ(out, "");
}

TEST(FileRules, OpenWithAndQuestionTexts) {
    char out[600];
    ASSERT_TRUE(openWithParameters(out, sizeof out, "C:\\a b\\c.jpg"));
    EXPECT_STREQ(out, "shell32.dll,OpenAs_RunDLL C:\\a b\\c.jpg");
    ASSERT_TRUE(deleteQuestion(out, sizeof out, "Recycle ", "C:\\a.jpg"));
    EXPECT_STREQ(out, "Recycle C:\\a.jpg ?");
    ASSERT_TRUE(deleteQuestion(out, sizeof out, "Delete (No Recycle) ", "C:\\a.jpg"));
    EXPECT_STREQ(out, "Delete (No Recycle) C:\\a.jpg ?");
    ASSERT_TRUE(readOnlyQuestion(out, sizeof out, "C:\\a.jpg", "Access denied.", "Replace?"));
    EXPECT_STREQ(out, "C:\\a.jpg\n\nAccess denied.\n\nReplace?");
    char small[12];
    EXPECT_FALSE(readOnlyQuestion(small, sizeof small, "C:\\a.jpg", "Access denied.", "Replace?"));
    EXPECT_STREQ(small, "");
}

TEST(FileRules, ArchiveDestinationJoinsFolderAndNameOrRefuses) {
    struct Case {
        const char* folder;
        const char* path;
        bool fits;
        const char* destination;
    };
    const std::string deep = "D:\\" + std::string(250, 'k');  // 253 characters
    const Case cases[] = {
        {"D:\\Keep", "C:\\Photos\\a.jpg", true, "D:\\Keep\\a.jpg"},
        {"D:\\", "C:\\Photos\\a.jpg", true, "D:\\a.jpg"},      // a drive root ends with its backslash
        {deep.c_str(), "C:\\b.jpg", true, nullptr},             // 253 + 6 = 259: fits
        {deep.c_str(), "C:\\bb.jpg", false, ""},                // 260: refused, not cut
        {"", "C:\\Photos\\a.jpg", false, ""},
        {"D:\\Keep", "C:\\Photos\\", false, ""},
    };
    for (const Case& c : cases) {
        char out[kPathSize];
        EXPECT_EQ(archiveDestination(out, c.folder, c.path), c.fits) << c.folder << " " << c.path;
        if (c.destination) {
            EXPECT_STREQ(out, c.destination) << c.folder << " " << c.path;
        }
    }
    char out[kPathSize];
    ASSERT_TRUE(archiveDestination(out, deep.c_str(), "C:\\b.jpg"));
    EXPECT_EQ(std::string(out), deep + "\\b.jpg");

    // In UTF-16 units, not bytes: a CJK archive folder of 250 units takes a name of 8 more.
    std::string cjk = "D:\\";
    for (int i = 0; i < 247; ++i) cjk += "写";
    ASSERT_TRUE(archiveDestination(out, cjk.c_str(), "C:\\Мост\\日本.bmp"));  // 250 + 1 + 6 = 257
    EXPECT_EQ(std::string(out), cjk + "\\日本.bmp");
    // Emoji are two units each: 250 + 1 + 8 = 259 fits, 250 + 1 + 10 = 261 does not, though its 757
    // bytes would.
    ASSERT_TRUE(archiveDestination(out, cjk.c_str(), "C:\\x\\😀😀.bmp"));
    EXPECT_EQ(std::string(out), cjk + "\\😀😀.bmp");
    EXPECT_FALSE(archiveDestination(out, cjk.c_str(), "C:\\x\\😀😀😀.bmp"));
    EXPECT_STREQ(out, "");
}

TEST(FileRules, ArchiveLogLineNamesTheSourceAndTheFolder) {
    char out[600];
    ASSERT_TRUE(archiveLogLine(out, sizeof out, "C:\\Photos\\a.jpg", "D:\\Keep"));
    EXPECT_STREQ(out, "C:\\Photos\\a.jpg -> D:\\Keep");
}

}  // namespace
