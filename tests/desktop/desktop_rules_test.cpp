// The window-free rules of the wallpaper and the shell cooperation: the style table, the area
// the bitmap is fitted into, the root command text in its zero-padded field, the payload layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop/desktop_rules.h"

namespace {

TEST(WallpaperStyleTable, EachStyleWritesItsTileAndStyleValues) {
    struct Case {
        int32_t style;
        bool writes;
        const char* tile;
        const char* style_;
    };
    const Case cases[] = {{1, true, "0", "0"}, {2, true, "1", "0"}, {3, true, "0", "2"},
                          {0, false, nullptr, nullptr}, {4, false, nullptr, nullptr}, {-1, false, nullptr, nullptr}};
    for (const Case& c : cases) {
        WallpaperStyleValues values;
        EXPECT_EQ(wallpaperStyleValues(c.style, values), c.writes) << c.style;
        if (!c.writes) {
            EXPECT_EQ(values.tile, nullptr) << c.style;
            continue;
        }
        EXPECT_STREQ(values.tile, c.tile) << c.style;
        EXPECT_STREQ(values.style, c.style_) << c.style;
    }
}

TEST(WallpaperArea, ScreenWhenWrappingOrFullscreenElseTheWindow) {
    const Rect screen{0, 0, 1280, 1024}, window{100, 50, 740, 530};
    EXPECT_EQ(wallpaperArea(screen, window, true, 2), screen);
    EXPECT_EQ(wallpaperArea(screen, window, false, 1), screen);
    EXPECT_EQ(wallpaperArea(screen, window, false, 2), window);
    EXPECT_EQ(wallpaperArea(screen, window, false, 0), window);
}

TEST(RootCommand, WordByStyle) {
    EXPECT_STREQ(rootCommandWord(3), "full");
    EXPECT_STREQ(rootCommandWord(2), "tile");
    for (int32_t style : {1, 0, 4, -3}) EXPECT_STREQ(rootCommandWord(style), "center") << style;
}

TEST(RootCommand, ExactTextQuotedPathAndZeroPadding) {
    char field[kRootCommandField];
    std::memset(field, 'x', sizeof field);
    ASSERT_TRUE(formatRootCommand(field, 2, "C:\\My Pictures\\a b.jpg"));
    const std::string expected = "@BBCore.rootCommand bsetroot -tile \"C:\\My Pictures\\a b.jpg\"";
    EXPECT_EQ(std::string(field), expected);
    for (size_t i = expected.size(); i < sizeof field; ++i) ASSERT_EQ(field[i], '\0') << i;
}

TEST(RootCommand, LongestPathFitsAndALongerOneIsRefusedNotCut) {
    char field[kRootCommandField];
    std::string longest = "C:\\" + std::string(252, 'p') + ".jpg";  // 259 characters
    ASSERT_EQ(longest.size(), 259u);
    ASSERT_TRUE(formatRootCommand(field, 1, longest.c_str()));
    EXPECT_EQ(std::strlen(field), 298u);
    EXPECT_EQ(field[297], '"');

    std::string tooLong = longest + "g";
    std::memset(field, 'x', sizeof field);
    EXPECT_FALSE(formatRootCommand(field, 1, tooLong.c_str()));
    for (char c : field) ASSERT_EQ(c, '\0');
}

// The shell reads the command's bytes in its own code page: a path outside ASCII goes by its short
// name, or the command is not made at all; it never goes as bytes the shell would misread.
TEST(RootCommand, APathOutsideAsciiGoesByItsShortNameOrNotAtAll) {
    const std::string ascii = "C:\\My Pictures\\a b.jpg";
    const std::string cafe = "C:\\Fotos\\café.bmp";
    const std::string shortCafe = "C:\\FOTOS\\CAF_~0YX.BMP";
    struct Case {
        std::string path;
        const char* shortName;  // null: the volume has no short names
        ForeignPath way;
        std::string inField;    // the path the command names; "" when refused
    };
    const Case cases[] = {
        {ascii, "C:\\MYPICT~1\\AB~1.JPG", ForeignPath::AsIs, ascii},
        {cafe, shortCafe.c_str(), ForeignPath::ShortName, shortCafe},
        {"D:\\日本の写真\\Мост 😀.png", "D:\\____~1\\_~1.PNG", ForeignPath::ShortName, "D:\\____~1\\_~1.PNG"},
        {cafe, nullptr, ForeignPath::Refused, ""},
        {cafe, "C:\\Fotos\\café.bmp", ForeignPath::Refused, ""},  // a "short" name that is not ASCII
    };
    for (const Case& c : cases) {
        char field[kRootCommandField];
        std::memset(field, 'x', sizeof field);
        const ForeignPath way = formatRootCommandFor(field, 3, c.path.c_str(), [&](const char*, char (&out)[kPathSize]) {
            if (!c.shortName) return false;
            copyPathWhole(out, c.shortName);
            return true;
        });
        EXPECT_EQ(way, c.way) << c.path;
        if (c.inField.empty()) {
            for (char ch : field) ASSERT_EQ(ch, '\0') << c.path;
        } else {
            EXPECT_EQ(std::string(field), "@BBCore.rootCommand bsetroot -full \"" + c.inField + "\"") << c.path;
        }
    }
    // The command itself never carries bytes outside ASCII.
    char field[kRootCommandField];
    EXPECT_FALSE(formatRootCommand(field, 1, cafe.c_str()));
    for (char ch : field) ASSERT_EQ(ch, '\0');
}

TEST(ShellPayload, LeadIntegerLittleEndianThenTheData) {
    const char data[] = {'a', 'b', 'c'};
    std::vector<uint8_t> out(7, 0xEE);
    buildShellPayload(out.data(), 0x01020304, data, sizeof data);
    EXPECT_EQ(out, (std::vector<uint8_t>{4, 3, 2, 1, 'a', 'b', 'c'}));
    buildShellPayload(out.data(), -2, data, 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
