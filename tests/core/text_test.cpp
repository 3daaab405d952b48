// Narrow text by characters: the strict UTF-8 check, cuts between characters, the two bounded copies
// (display texts cut, paths refused), the UTF-16 length of a path, and case folding for Find, on names
// in Latin with accents, CJK, Cyrillic, Greek and emoji. Also the "name without extension" rules that
// search for ASCII bytes inside such names. No <windows.h>: these run in the native sanitizer build too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text.h"
#include "display/status_text.h"
#include "exhibit/find_request.h"
#include "fileops/fileops_rules.h"

namespace {

// The names a user's folder holds; the byte counts are what makes them interesting.
const char kLatin[] = "Ærøskøbing";      // 2-byte letters
const char kCafe[] = "café";             // one 2-byte letter at the end
const char kCjk[] = "日本の写真";        // 3 bytes each
const char kCyrillic[] = "Мост";         // 2 bytes each
const char kEmoji[] = "😀 smile";        // a 4-byte character first

std::string hex(const std::string& s) {
    std::string out;
    const char* digits = "0123456789ABCDEF";
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// ---- the UTF-8 check ----

TEST(Utf8Check, NamesInEveryScriptAreValid) {
    for (const char* name : {"", "plain.bmp", kLatin, kCafe, kCjk, kCyrillic, kEmoji, "Ελλάδα", "한국어", "Ñandú.png"})
        EXPECT_TRUE(isValidUtf8(name)) << name;
}

TEST(Utf8Check, StrictAtEveryBoundary) {
    struct Case {
        const char* bytes;
        std::size_t n;
        bool valid;
        uint32_t codePoint;  // of the first character when valid
        const char* what;
    };
    const Case cases[] = {
        {"\x7F", 1, true, 0x7F, "last ASCII"},
        {"\xC2\x80", 2, true, 0x80, "first 2-byte"},
        {"\xDF\xBF", 2, true, 0x7FF, "last 2-byte"},
        {"\xE0\xA0\x80", 3, true, 0x800, "first 3-byte"},
        {"\xED\x9F\xBF", 3, true, 0xD7FF, "just below the surrogates"},
        {"\xEE\x80\x80", 3, true, 0xE000, "just above the surrogates"},
        {"\xEF\xBF\xBF", 3, true, 0xFFFF, "last 3-byte"},
        {"\xF0\x90\x80\x80", 4, true, 0x10000, "first 4-byte"},
        {"\xF4\x8F\xBF\xBF", 4, true, 0x10FFFF, "the last code point"},
        {"\x00", 1, true, 0, "a zero byte counted in n"},
        {"\xC0\x80", 2, false, 0, "overlong zero"},
        {"\xC1\xBF", 2, false, 0, "overlong 2-byte"},
        {"\xE0\x9F\xBF", 3, false, 0, "overlong 3-byte"},
        {"\xF0\x8F\xBF\xBF", 4, false, 0, "overlong 4-byte"},
        {"\xED\xA0\x80", 3, false, 0, "high surrogate"},
        {"\xED\xBF\xBF", 3, false, 0, "low surrogate"},
        {"\xF4\x90\x80\x80", 4, false, 0, "above U+10FFFF"},
        {"\xF5\x80\x80\x80", 4, false, 0, "F5 lead"},
        {"\xFF", 1, false, 0, "FF"},
        {"\x80", 1, false, 0, "a lone continuation byte"},
        {"\xE6\x97", 2, false, 0, "a 3-byte character cut short"},
        {"\xE6\x97\xA5", 2, false, 0, "cut short by n, not by the bytes"},
        {"\xC3" "A", 2, false, 0, "a lead followed by ASCII"},
        {"Caf\xE9", 4, false, 0, "code page 1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isValidUtf8(c.bytes, c.n), c.valid);
        EXPECT_EQ(looksLikeUtf8OrAscii(c.bytes, c.n), c.valid);
        uint32_t cp = 12345;
        const std::size_t length = decodeUtf8(c.bytes, c.n, cp);
        if (c.valid) {
            EXPECT_EQ(length, c.n);
            EXPECT_EQ(cp, c.codePoint);
        } else if (static_cast<unsigned char>(c.bytes[0]) >= 0x80) {
            EXPECT_EQ(length, 0u);  // the fault is in the first character
        }
    }
    // A terminated string stops at its terminator: the 3-byte lead sees the terminator and stops.
    EXPECT_FALSE(isValidUtf8("ab\xE6"));
    EXPECT_TRUE(isValidUtf8(nullptr, 0));
    EXPECT_TRUE(isPlainAscii("C:\\Photos\\pic01.jpg"));
    EXPECT_FALSE(isPlainAscii("C:\\Photos\\café.jpg"));
    EXPECT_FALSE(isPlainAscii("C:\\Fotos\\Caf\xE9"));
}

// ---- cutting between characters ----

TEST(Utf8Cut, NeverInsideACharacter) {
    struct Case {
        const char* text;
        std::size_t maxBytes;
        std::size_t expected;
    };
    const Case cases[] = {
        {kCafe, 0, 0},
        {kCafe, 3, 3},
        {kCafe, 4, 3},  // é would be split: it goes whole
        {kCafe, 5, 5},
        {kCafe, 99, 5},
        {kCjk, 2, 0},
        {kCjk, 3, 3},
        {kCjk, 5, 3},
        {kCjk, 14, 12},
        {kCjk, 15, 15},
        {kCyrillic, 7, 6},
        {kCyrillic, 8, 8},
        {kEmoji, 1, 0},
        {kEmoji, 3, 0},
        {kEmoji, 4, 4},
        {kEmoji, 5, 5},
        {kLatin, 1, 0},  // Æ is two bytes
        {kLatin, 2, 2},
        {"Caf\xE9s", 4, 4},          // code page 1252: every byte is a character
        {"Caf\xE9s", 3, 3},
        {"a\xE6\x97" "b", 2, 2},     // a broken sequence is cut at the byte
        {"a\x80\x80\x80", 3, 3},
        {"\xF0\x9F\x98", 2, 2},      // a 4-byte lead cut short by the terminator: stray bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text) + "max " + std::to_string(c.maxBytes));
        EXPECT_EQ(utf8CutLength(c.text, c.maxBytes), c.expected);
        EXPECT_EQ(utf8CutLength(c.text, std::strlen(c.text), c.maxBytes), c.expected);
    }
    EXPECT_EQ(utf8CutLength(kCjk, SIZE_MAX), std::strlen(kCjk)) << "no overflow near the top";
    // With an explicit length a zero byte is a character, and nothing past the length counts.
    EXPECT_EQ(utf8CutLength("a\0b", 3, 2), 2u);
    EXPECT_EQ(utf8CutLength("\xC3\xA9", 1, 5), 1u) << "the second byte lies past the length";
}

// Display texts: the tray tip holds 63 bytes, a status part or a caption buffer its own size.
TEST(Utf8Cut, DisplayCopyCutsBetweenCharactersAndStaysInside) {
    const std::string names[] = {kLatin, kCafe, kCjk, kCyrillic, kEmoji};
    for (const std::string& name : names) {
        std::string caption;
        while (caption.size() < 200) caption += name + " ";
        for (std::size_t capacity : {1u, 2u, 3u, 4u, 5u, 7u, 13u, 64u}) {
            SCOPED_TRACE(name + " into " + std::to_string(capacity));
            char canvas[80];
            std::memset(canvas, 'x', sizeof canvas);
            EXPECT_FALSE(copyTextCut(canvas, capacity, caption.c_str()));
            const std::size_t n = std::strlen(canvas);
            EXPECT_LT(n, capacity);
            EXPECT_TRUE(isValidUtf8(canvas)) << hex(canvas);
            EXPECT_EQ(caption.compare(0, n, canvas), 0);
            EXPECT_GT(n + 4, capacity - 1) << "no more than one character's worth left unused";
            for (std::size_t i = capacity; i < sizeof canvas; ++i) ASSERT_EQ(canvas[i], 'x');
        }
    }
    char tip[64];
    EXPECT_TRUE(copyTextCut(tip, kEmoji));
    EXPECT_STREQ(tip, kEmoji);
    EXPECT_FALSE(copyTextCut(tip, 0, kEmoji));
    // Appending cuts the same way.
    char part[8] = "\t";
    EXPECT_FALSE(appendTextCut(part, kCjk));
    EXPECT_STREQ(part, "\t日本");
}

// Paths are never cut: they fit whole or are refused, and the refusal leaves nothing behind.
TEST(PathCopy, WholeOrRefused) {
    char path[14];
    EXPECT_TRUE(copyPathWhole(path, "C:\\日本.bmp"));  // 13 bytes and the terminator
    EXPECT_STREQ(path, "C:\\日本.bmp");
    EXPECT_FALSE(copyPathWhole(path, "C:\\日本1.bmp"));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(copyPathWhole(path, 0, "x"));

    // The platform's longest path is 259 UTF-16 units; a path counts its units, not its bytes.
    std::string longest = "C:\\";
    while (utf16LengthOfUtf8(longest.data(), longest.size()) < 259) longest += "写";
    EXPECT_EQ(longest.size(), 3u + 256u * 3u);
    EXPECT_EQ(utf16LengthOfUtf8((longest + "写").c_str(), longest.size() + 3), 260u) << "one too many";
    // At most 3 bytes a unit (a 4-byte character is 2 units): 777 bytes and the terminator hold any.
    const std::string widest(259 * 3, 'x');
    std::vector<char> buffer(778);
    EXPECT_TRUE(copyPathWhole(buffer.data(), buffer.size(), longest.c_str()));
    EXPECT_TRUE(copyPathWhole(buffer.data(), buffer.size(), widest.c_str()));
    EXPECT_FALSE(copyPathWhole(buffer.data(), buffer.size(), (widest + "x").c_str()));
    EXPECT_EQ(buffer[0], '\0');
}

TEST(PathCopy, Utf16LengthCountsSurrogatePairs) {
    struct Case {
        const char* text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},      {"C:\\a.bmp", 8}, {kCafe, 4},      {kLatin, 10},
        {kCjk, 5},    {kCyrillic, 4},   {kEmoji, 8},     {"😀😀", 4},
        {"Caf\xE9", 4},  // a stray byte widens to one replacement character
    };
    for (const Case& c : cases) EXPECT_EQ(utf16LengthOfUtf8(c.text, std::strlen(c.text)), c.units) << c.text;
}

// ---- the path limit ----

// A drive and n copies of a character.
std::string drivePath(const char* character, int n) {
    std::string path = "C:\\";
    for (int i = 0; i < n; ++i) path += character;
    return path;
}

// The limit is 259 UTF-16 units, whatever the bytes: CJK takes 3 bytes a unit, an emoji 4 bytes for
// two units, and 777 bytes of ASCII are far beyond it.
TEST(PathLimit, CountsUnitsNotBytes) {
    struct Case {
        std::string path;
        bool inLimit;
        const char* what;
    };
    const Case cases[] = {
        {"", true, "empty"},
        {drivePath("a", 256), true, "259 ASCII characters"},
        {drivePath("a", 257), false, "260 ASCII characters"},
        {drivePath("写", 256), true, "259 units of CJK in 771 bytes"},
        {drivePath("写", 257), false, "260 units of CJK"},
        {drivePath("😀", 128), true, "128 emoji: 259 units in 515 bytes"},
        {drivePath("😀", 128) + "a", false, "and one more unit"},
        {drivePath("é", 256), true, "259 units of 2-byte letters"},
        {std::string(777, 'x'), false, "777 bytes of ASCII"},
        {drivePath("\xE9", 256), true, "legacy bytes count one unit each"},
        {drivePath("\xE9", 257), false, "and are limited the same way"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPathInLimit(c.path.c_str()), c.inLimit) << c.what;
        char out[kPathSize];
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(copyPathInLimit(out, c.path.c_str()), c.inLimit) << c.what;
        EXPECT_EQ(std::string(out), c.inLimit ? c.path : std::string()) << c.what;
    }
    EXPECT_FALSE(isPathInLimit(nullptr));
    // A text that runs past any path is refused without being read to its end.
    std::string huge(100000, 'h');
    EXPECT_FALSE(isPathInLimit(huge.c_str()));
    EXPECT_EQ(kPathSize, 778u);
}

// A path handed as bytes to another program: ASCII as it is, anything else by its short name when
// the volume has one of plain ASCII, otherwise nothing.
TEST(ForeignPathRule, AsciiAsItIsOtherwiseTheShortNameOrNothing) {
    struct Volume {
        bool hasShortNames;
        const char* shortName;
    };
    struct Case {
        std::string path;
        Volume volume;
        ForeignPath way;
        std::string sent;
        bool asked;  // whether the short name was asked for
    };
    const std::string ascii = "C:\\My Pictures\\a b.jpg";
    const std::string cafe = "C:\\Fotos\\café.bmp";
    const Case cases[] = {
        {ascii, {true, "C:\\MYPICT~1\\AB~1.JPG"}, ForeignPath::AsIs, ascii, false},
        {ascii, {false, ""}, ForeignPath::AsIs, ascii, false},
        {cafe, {true, "C:\\FOTOS\\CAF_~0YX.BMP"}, ForeignPath::ShortName, "C:\\FOTOS\\CAF_~0YX.BMP", true},
        {"D:\\日本の写真\\😀.png", {true, "D:\\____~1\\_~1.PNG"}, ForeignPath::ShortName, "D:\\____~1\\_~1.PNG", true},
        {cafe, {false, ""}, ForeignPath::Refused, "", true},
        {cafe, {true, ""}, ForeignPath::Refused, "", true},
        {cafe, {true, "C:\\Fotos\\café.bmp"}, ForeignPath::Refused, "", true},  // the long name again
        {"", {true, "X"}, ForeignPath::Refused, "", false},
        {drivePath("a", 257), {true, "X"}, ForeignPath::Refused, "", false},  // beyond the limit
    };
    for (const Case& c : cases) {
        bool asked = false;
        char out[kPathSize];
        std::memset(out, 'z', sizeof out);
        const ForeignPath way = pathForAnotherProgram(c.path.c_str(), [&](const char* path, char (&shortName)[kPathSize]) {
            asked = true;
            EXPECT_STREQ(path, c.path.c_str());
            copyPathWhole(shortName, c.volume.shortName);
            return c.volume.hasShortNames;
        }, out);
        EXPECT_EQ(way, c.way) << c.path << " -> " << c.volume.shortName;
        EXPECT_EQ(std::string(out), c.sent) << c.path;
        EXPECT_EQ(asked, c.asked) << c.path;
    }
}

// ---- case folding ----

TEST(CaseFold, LettersOfEveryCoveredScript) {
    struct Pair {
        uint32_t from, to;
    };
    const Pair pairs[] = {
        {'A', 'a'},       {'Z', 'z'},       {'a', 'a'},       {'@', '@'},       {'[', '['},
        {0xC9, 0xE9},     {0xC6, 0xE6},     {0xD8, 0xF8},     {0xD7, 0xD7},     {0xDF, 0xDF},  // É Æ Ø × ß
        {0xB5, 0x3BC},    {0x178, 0xFF},    {0x100, 0x101},   {0x139, 0x13A},   {0x17D, 0x17E},  // µ Ÿ Ā Ĺ Ž
        {0x130, 'i'},     {0x131, 0x131},   {0x17F, 's'},     {0x1E9E, 0xDF},                    // İ ı ſ ẞ
        {0x1A0, 0x1A1},   {0x1AF, 0x1B0},   {0x218, 0x219},   {0x18F, 0x259},   {0x1C4, 0x1C6},  // Ơ Ư Ș Ə Ǆ
        {0x1C5, 0x1C6},   {0x1EA0, 0x1EA1}, {0x1EF8, 0x1EF9},                                    // ǅ Ạ Ỹ
        {0x391, 0x3B1},   {0x3A3, 0x3C3},   {0x3C2, 0x3C3},   {0x386, 0x3AC},   {0x38F, 0x3CE},  // Α Σ ς Ά Ώ
        {0x3D0, 0x3B2},   {0x1F08, 0x1F00}, {0x1FFB, 0x1F7D}, {0x1FEC, 0x1FE5},                  // ϐ Ἀ Ώ Ῥ
        {0x401, 0x451},   {0x40F, 0x45F},   {0x410, 0x430},   {0x42F, 0x44F},   {0x451, 0x451},  // Ё Џ А Я ё
        {0x462, 0x463},   {0x490, 0x491},   {0x4C0, 0x4CF},   {0x4D8, 0x4D9},                    // Ѣ Ґ Ӏ Ә
        {0x531, 0x561},   {0x556, 0x586},   {0x10A0, 0x2D00}, {0x1C90, 0x10D0},                  // Ա Ֆ Ⴀ Ა
        {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A}, {0x2160, 0x2170}, {0x24B6, 0x24D0},                  // Ａ Ｚ Ⅰ Ⓐ
        {0x212A, 'k'},    {0x2126, 0x3C9},  {0x212B, 0xE5},                                      // K Ω Å
        {0x10400, 0x10428}, {0x1E900, 0x1E922},                                                  // 𐐀 𞤀
        {0x65E5, 0x65E5}, {0x1F600, 0x1F600}, {0x10FFFF, 0x10FFFF},                              // 日 😀
    };
    for (const Pair& p : pairs) EXPECT_EQ(foldCase(p.from), p.to) << std::hex << p.from;
}

// Folding is a projection: what it gives folds no further, and it never leaves the code space or
// lands on a surrogate. Checked over every code point.
TEST(CaseFold, FoldingTwiceChangesNothing) {
    for (uint32_t c = 0; c <= kMaxCodePoint; ++c) {
        const uint32_t f = foldCase(c);
        ASSERT_EQ(foldCase(f), f) << std::hex << c;
        ASSERT_LE(f, kMaxCodePoint) << std::hex << c;
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        ASSERT_TRUE(surrogate || !(f >= 0xD800 && f <= 0xDFFF)) << std::hex << c;
        // Only İ, ſ and the Kelvin sign fold into ASCII.
        ASSERT_TRUE(c < 0x80 || f >= 0x80 || c == 0x130 || c == 0x17F || c == 0x212A) << std::hex << c;
    }
}

TEST(CaseFold, FindWithoutMatchCase) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool found;
        const char* why;
    };
    const Case cases[] = {
        {"café.bmp", "CAFÉ", true, "accented capital"},
        {"CAFÉ.BMP", "café", true, "the other way round"},
        {"Ærøskøbing.bmp", "ÆRØSKØBING", true, "Danish"},
        {"Мост.bmp", "МОСТ", true, "Cyrillic"},
        {"ёлка", "ЁЛКА", true, "Ё and ё"},
        {"Ђурђевдан", "ЂУРЂЕВДАН", true, "U+0400 block"},
        {"ΟΔΟΣ", "οδος", true, "final sigma folds with sigma"},
        {"Οδός", "ΟΔΌΣ", true, "Greek with tonos"},
        {"Հայաստան", "ՀԱՅԱՍՏԱՆ", true, "Armenian"},
        {"ｖｉｍｏｒａ", "ＶＩＭＯＲＡ", true, "fullwidth Latin"},
        {"Hà Nội", "HÀ NỘI", true, "Vietnamese"},
        {"😀 smile.bmp", "😀 SMILE", true, "emoji, then ASCII"},
        {"日本の写真.bmp", "の写", true, "CJK has no case"},
        {"日本の写真.bmp", "写本", false, "CJK order counts"},
        {"İstanbul", "istanbul", true, "dotted capital I folds to i"},
        {"ıstanbul", "ISTANBUL", false, "dotless i stays itself"},
        {"straße", "STRASSE", false, "ß is not ss"},
        {"straße", "STRAẞE", true, "capital sharp s"},
        {"20 K", "20 k", true, "Kelvin sign, three bytes for one"},
        {"20 k", "20 K", true, "and back"},
        {"𐐨𐐯𐐻", "𐐀𐐇𐐓", true, "Deseret, four bytes each"},
        {"C:\\Photos\\pic01.jpg", "PHOTOS\\PIC", true, "ASCII"},
        {"café", "CAFE", false, "an accent is not folded away"},
        {"\xE9t\xE9", "\xC9T\xC9", false, "bytes that are not UTF-8 compare as themselves"},
        {"\xC9t\xC9", "\xC9T\xC9", true, "with ASCII folded between them"},
        {"café", "\xA9", true, "an exact byte match is kept"},
        {"anything", "", true, "an empty needle"},
        {"", "a", false, "an empty haystack"},
    };
    for (const Case& c : cases) EXPECT_EQ(containsFoldingCase(c.haystack, c.needle), c.found) << c.why;
    EXPECT_TRUE(containsFoldingCase(nullptr, nullptr));
}

// A system that ignores the manifest keeps its legacy code page: there only A..Z fold, byte by byte,
// so bytes of 1252 that happen to look like UTF-8 are never folded as if they were.
TEST(CaseFold, LegacyCodePageFoldsOnlyAToZ) {
    const NarrowEncoding legacy = NarrowEncoding::LegacyAnsi;
    EXPECT_TRUE(containsFoldingCase("C:\\Fotos\\Caf\xE9", "fotos\\CAF", legacy));
    EXPECT_FALSE(containsFoldingCase("C:\\Fotos\\Caf\xE9", "CAF\xC9", legacy));
    EXPECT_FALSE(containsFoldingCase("\xC3\xA9", "\xC3\x89", legacy)) << "Ã© and Ã‰ are two texts in 1252";
    EXPECT_TRUE(containsFoldingCase("\xC3\xA9", "\xC3\x89")) << "but é and É in UTF-8";
    EXPECT_TRUE(containsFoldingCase("abc", "", legacy));
    EXPECT_FALSE(containsFoldingCase("", "a", legacy));
}

// ---- the name without its extension, inside multibyte names ----
// The rules look for '\\' and '.', ASCII bytes that never occur inside a UTF-8 character, so a byte
// search is already safe; these cases hold it to that.

TEST(NameWithoutExtension, CaptionKeepsWholeNames) {
    struct Case {
        const char* path;
        const char* caption;
    };
    const Case cases[] = {
        {"C:\\Fotos\\café.bmp", "café - Vimora"},
        {"C:\\Fotos\\Ærøskøbing.bmp", "Ærøskøbing - Vimora"},
        {"C:\\写真\\日本の写真.bmp", "日本の写真 - Vimora"},
        {"C:\\фото.2024\\Мост.bmp", "Мост - Vimora"},
        {"C:\\фото.2024\\Мост", "Мост - Vimora"},
        {"D:\\😀 smile.bmp", "😀 smile - Vimora"},
        {"D:\\😀.😀.png", "😀.😀 - Vimora"},
    };
    for (const Case& c : cases) {
        char caption[400];
        captionText(caption, sizeof caption, c.path, false, "Vimora", 100, 0, 0);
        EXPECT_STREQ(caption, c.caption) << c.path;
        EXPECT_TRUE(isValidUtf8(caption));
    }
}

// The caption of a path of 259 CJK units in full, and the tray tip's 63 bytes of it: every cut falls
// between characters, and a caption buffer of a path's size and the texts around it holds it whole.
TEST(NameWithoutExtension, LongestPathsCaptionWholeAndCutOnlyBetweenCharacters) {
    const std::string path = drivePath("写", 249) + "\\日本.bmp";  // 259 units
    ASSERT_TRUE(isPathInLimit(path.c_str()));
    char caption[kPathSize + 128];
    captionText(caption, sizeof caption, path.c_str(), true, "Ostrel Vimora", 25, -2147483647 - 1, 2147483647);
    EXPECT_EQ(std::string(caption), path + " - Ostrel Vimora (Zoom: -2147483648 x 2147483647)");
    for (std::size_t capacity : {64u, 63u, 62u, 5u, 4u, 1u}) {
        std::vector<char> small(capacity);
        captionText(small.data(), capacity, path.c_str(), true, "Ostrel Vimora", 100, 0, 0);
        const std::string cut(small.data());
        EXPECT_TRUE(isValidUtf8(cut.c_str())) << capacity;
        // The name as far as whole characters fit, then as much of the rest as the bytes left hold.
        const std::string name = path.substr(0, utf8CutLength(path.c_str(), capacity - 1));
        ASSERT_EQ(cut.compare(0, name.size(), name), 0) << capacity;
        EXPECT_EQ(std::string(" - Ostrel Vimora").compare(0, cut.size() - name.size(), cut.substr(name.size())), 0)
            << capacity;
        EXPECT_LT(cut.size(), capacity);
    }
}

// The status labels keep three characters of whatever width.
TEST(NameWithoutExtension, StatusLabelsKeepThreeWholeCharacters) {
    struct Case {
        const char* h;
        const char* v;
        const char* text;
    };
    const Case cases[] = {
        {" H:", " V:", "\t H:3 V:2"},
        {" Гор.:", " Вер.:", "\t Го3 Ве2"},
        {"横方向", "縦方向", "\t横方向3縦方向2"},
        {"😀😀😀😀", "ab", "\t😀😀😀3ab2"},
        {"\xE9\xE9\xE9\xE9", "", "\t\xE9\xE9\xE9" "3" "2"},  // legacy bytes: one character each
    };
    for (const Case& c : cases) {
        char text[64];
        scrollStepsText(text, sizeof text, c.h, c.v, 200, 100, 100);
        EXPECT_STREQ(text, c.text) << c.h;
    }
}

TEST(NameWithoutExtension, FindOnTheNameAloneAndTheExtension) {
    FindRequest request;
    request.filenameOnly = 1;
    copyText(request.pattern, "МОСТ");
    EXPECT_TRUE(matchesFind(request, "C:\\фото.2024\\Мост.bmp"));
    copyText(request.pattern, "2024");
    EXPECT_FALSE(matchesFind(request, "C:\\фото.2024\\Мост.bmp")) << "the folder is not the name";
    copyText(request.pattern, "BMP");
    EXPECT_FALSE(matchesFind(request, "C:\\x\\日本の写真.bmp")) << "the extension is cut off";
    copyText(request.pattern, "😀 SMILE");
    EXPECT_TRUE(matchesFind(request, "D:\\😀 smile.bmp"));

    char extension[kExtensionSize];
    EXPECT_TRUE(extensionOfPath(extension, "C:\\фото.2024\\日本の写真.bmp"));
    EXPECT_STREQ(extension, "bmp");
    EXPECT_TRUE(extensionOfPath(extension, "C:\\фото.2024\\Мост"));
    EXPECT_STREQ(extension, "") << "the dot of the folder is not the name's";
    EXPECT_TRUE(extensionOfPath(extension, "C:\\x\\a.写真"));
    EXPECT_STREQ(extension, "写真");
}

}  // namespace
