// The exhibit's window-free rules: formats, comparators, ordering and shuffle, find and go-to.
// No <windows.h>: these run in the native sanitizer build as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "exhibit/find_request.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"

namespace {

ExhibitEntry entry(const char* path, uint64_t created = 0, uint64_t modified = 0, uint64_t accessed = 0) {
    ExhibitEntry e;
    std::strncpy(e.path, path, sizeof e.path - 1);
    e.created = FileTime::fromValue(created);
    e.modified = FileTime::fromValue(modified);
    e.accessed = FileTime::fromValue(accessed);
    return e;
}

std::vector<std::string> paths(const std::vector<ExhibitEntry>& entries) {
    std::vector<std::string> out;
    for (const ExhibitEntry& e : entries) out.push_back(e.path);
    return out;
}

std::vector<ExhibitEntry> numbered(int n) {
    std::vector<ExhibitEntry> out;
    for (int i = 0; i < n; ++i) out.push_back(entry(std::to_string(i).c_str()));
    return out;
}

// The settings with every format off.
SettingFields noFormats() {
    SettingFields f;
    f.jpg = f.gif = f.bmp = f.png = f.tif = f.emf = f.ico = 0;
    f.webp = f.avif = f.heic = f.jxl = 0;
    return f;
}

SettingFields defaultFormats() {
    SettingFields f = noFormats();
    f.jpg = f.gif = f.bmp = 1;
    f.webp = f.avif = f.heic = f.jxl = 1;
    return f;
}

}  // namespace

TEST(ExhibitFormat, LastDotExtensionIgnoringCase) {
    SettingFields withTif = defaultFormats();
    withTif.tif = 1;
    SettingFields none = noFormats();
    struct Case {
        const char* name;
        SettingFields flags;
        bool expected;
    };
    const Case cases[] = {
        {"A.JPEG", defaultFormats(), true},
        {"a.JpG", defaultFormats(), true},
        {"x.tiff", withTif, true},
        {"x.TIF", withTif, true},
        {"x.tiff", defaultFormats(), false},  // tif is off by default
        {".gif", defaultFormats(), true},     // the whole name is the extension
        {"photo.jpg.txt", defaultFormats(), false},
        {"archive.txt.jpg", defaultFormats(), true},
        {"jpg", defaultFormats(), false},     // no dot at all
        {"a.", defaultFormats(), false},
        {"a.jpe", defaultFormats(), false},
        {"a.jpgx", defaultFormats(), false},
        {"a.png", defaultFormats(), false},
        {"a.jpg", none, false},
        {"a.bmp", none, false},
        {"IMG_0001.HEIC", defaultFormats(), true},  // the new kinds are on by default
        {"x.heif", defaultFormats(), true},
        {"x.WebP", defaultFormats(), true},
        {"x.avif", defaultFormats(), true},
        {"x.jxl", defaultFormats(), true},
        {"x.webp", none, false},
        {"x.heics", defaultFormats(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isExhibitFormat(c.flags, c.name), c.expected) << c.name;
}

TEST(ExhibitFormat, EachFlagEnablesOnlyItsOwnRows) {
    struct Row {
        Flag SettingFields::*flag;
        std::vector<const char*> extensions;
    };
    const Row rows[] = {
        {&SettingFields::jpg, {".jpg", ".jpeg"}}, {&SettingFields::gif, {".gif"}}, {&SettingFields::bmp, {".bmp"}},
        {&SettingFields::png, {".png"}},          {&SettingFields::tif, {".tif", ".tiff"}},
        {&SettingFields::emf, {".emf"}},          {&SettingFields::ico, {".ico"}},
        {&SettingFields::webp, {".webp"}},        {&SettingFields::avif, {".avif"}},
        {&SettingFields::heic, {".heic", ".heif"}}, {&SettingFields::jxl, {".jxl"}},
    };
    for (const Row& on : rows) {
        SettingFields flags = noFormats();
        flags.*on.flag = 1;
        for (const Row& probe : rows)
            for (const char* extension : probe.extensions) {
                std::string name = std::string("picture") + extension;
                EXPECT_EQ(isExhibitFormat(flags, name.c_str()), on.flag == probe.flag) << name;
            }
    }
}

TEST(Comparators, PathsCompareAsUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
    };  // a < b, and not b < a
    const Case ordered[] = {
        {"C:\\r\\B.jpg", "C:\\r\\a.jpg"},      // upper case before lower case
        {"C:\\r\\B.jpg", "C:\\r\\B\\x.jpg"},   // the dot is below the backslash
        {"C:\\r\\B\\x.jpg", "C:\\r\\a.jpg"},   // the backslash is below lower-case letters
        {"C:\\r\\file10.jpg", "C:\\r\\file2.jpg"},  // no numeric ordering of digit runs
        {"C:\\r\\ab", "C:\\r\\abc"},           // a prefix comes first
        {"C:\\r\\z.jpg", "C:\\r\\\xE9.jpg"},   // bytes above 0x7F are large, not negative
        {"C:\\r\\1.jpg", "C:\\r\\A.jpg"},
    };
    for (const Case& c : ordered) {
        EXPECT_TRUE(lessByPath(entry(c.a), entry(c.b))) << c.a << " < " << c.b;
        EXPECT_FALSE(lessByPath(entry(c.b), entry(c.a))) << c.b << " < " << c.a;
    }
    EXPECT_FALSE(lessByPath(entry("C:\\same"), entry("C:\\same")));
}

TEST(Comparators, FileTimesCompareAsUnsigned64BitValues) {
    const uint64_t pairs[][2] = {
        {1, 2},
        {0x00000000FFFFFFFFull, 0x0000000100000000ull},  // the high half decides
        {0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull},  // top bit set is later, not earlier
        {0x0000000080000000ull, 0x00000000FFFFFFFFull},  // low half unsigned
    };
    EntryLess byTime[] = {lessByCreated, lessByModified, lessByAccessed};
    for (int k = 0; k < 3; ++k)
        for (const auto& p : pairs) {
            ExhibitEntry earlier = entry("e", k == 0 ? p[0] : 5, k == 1 ? p[0] : 5, k == 2 ? p[0] : 5);
            ExhibitEntry later = entry("l", k == 0 ? p[1] : 5, k == 1 ? p[1] : 5, k == 2 ? p[1] : 5);
            EXPECT_TRUE(byTime[k](earlier, later)) << k << " " << p[0];
            EXPECT_FALSE(byTime[k](later, earlier)) << k << " " << p[0];
            EXPECT_FALSE(byTime[k](earlier, earlier));
        }
    // Each comparator reads its own time only.
    ExhibitEntry a = entry("a", 1, 9, 9), b = entry("b", 2, 1, 1);
    EXPECT_TRUE(lessByCreated(a, b));
    EXPECT_FALSE(lessByModified(a, b));
    EXPECT_FALSE(lessByAccessed(a, b));
}

TEST(Comparators, KeyTable) {
    EXPECT_EQ(comparatorFor(0), &lessByPath);
    EXPECT_EQ(comparatorFor(1), &lessByCreated);
    EXPECT_EQ(comparatorFor(2), &lessByModified);
    EXPECT_EQ(comparatorFor(3), &lessByAccessed);
    EXPECT_EQ(comparatorFor(4), nullptr);
    EXPECT_EQ(comparatorFor(7), nullptr);
    EXPECT_EQ(comparatorFor(-1), nullptr);
}

TEST(Shuffle, SwapSequenceFromTheGenerator) {
    // Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962: the swaps
    // (i, rand % (i + 1)) are (1,1) (2,2) (3,2) (4,0) (5,5) (6,2) (7,6) (8,0) (9,2).
    std::vector<ExhibitEntry> list = numbered(10);
    seedRandom(1);
    shuffleEntries(list);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"8", "1", "9", "2", "0", "5", "7", "3", "4", "6"}));

    std::vector<ExhibitEntry> one = numbered(1), none;
    seedRandom(1);
    shuffleEntries(one);
    shuffleEntries(none);
    EXPECT_EQ(paths(one), (std::vector<std::string>{"0"}));
    // A single entry draws nothing: the generator is where seed 1 left it.
    EXPECT_EQ(nextRandom(), 41);
}

TEST(Order, SortOrderAndKeyTable) {
    std::vector<ExhibitEntry> base = {entry("C:\\r\\b.jpg", 30, 1), entry("C:\\r\\B.jpg", 10, 3),
                                      entry("C:\\r\\a.jpg", 20, 2)};
    struct Case {
        int32_t sort, sortby;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 0, {"C:\\r\\B.jpg", "C:\\r\\a.jpg", "C:\\r\\b.jpg"}},
        {1, 0, {"C:\\r\\b.jpg", "C:\\r\\a.jpg", "C:\\r\\B.jpg"}},
        {0, 1, {"C:\\r\\B.jpg", "C:\\r\\a.jpg", "C:\\r\\b.jpg"}},
        {0, 2, {"C:\\r\\b.jpg", "C:\\r\\a.jpg", "C:\\r\\B.jpg"}},
        {1, 2, {"C:\\r\\B.jpg", "C:\\r\\a.jpg", "C:\\r\\b.jpg"}},
        {0, 7, {"C:\\r\\b.jpg", "C:\\r\\B.jpg", "C:\\r\\a.jpg"}},  // unknown key: order kept
        {1, 7, {"C:\\r\\a.jpg", "C:\\r\\B.jpg", "C:\\r\\b.jpg"}},  // ...but Reverse reverses
    };
    for (const Case& c : cases) {
        std::vector<ExhibitEntry> list = base;
        orderEntries(list, c.sort, c.sortby);
        EXPECT_EQ(paths(list), c.expected) << c.sort << "/" << c.sortby;
    }
}

TEST(Order, AnySortOtherThanForwardOrReverseShuffles) {
    for (int32_t sort : {2, 5, -1}) {
        std::vector<ExhibitEntry> list = numbered(10), expected = numbered(10);
        seedRandom(1234);
        orderEntries(list, sort, 0);
        seedRandom(1234);
        shuffleEntries(expected);
        EXPECT_EQ(paths(list), paths(expected)) << sort;
        EXPECT_NE(paths(list), paths(numbered(10))) << sort;
    }
}

TEST(Order, MergingAnAppendedPartEqualsAFullSort) {
    // The worker's per-folder re-sort must leave exactly the order a full sort would (entries
    // that compare equal may differ, so the keys are compared).
    seedRandom(77);
    for (int32_t sort : {0, 1})
        for (int32_t sortby : {0, 1, 2, 3})
            for (std::size_t prefix : {std::size_t(0), std::size_t(1), std::size_t(40), std::size_t(100)}) {
                std::vector<ExhibitEntry> all;
                for (int i = 0; i < 100; ++i) {
                    std::string name = "C:\\t\\" + std::to_string(nextRandom() % 1000) + ".jpg";
                    all.push_back(entry(name.c_str(), nextRandom() % 50, nextRandom() % 50, nextRandom() % 50));
                }
                std::vector<ExhibitEntry> full = all;
                orderEntries(full, sort, sortby);
                std::vector<ExhibitEntry> merged(all.begin(), all.begin() + prefix);
                orderEntries(merged, sort, sortby);
                ASSERT_TRUE(entriesInOrder(merged, merged.size(), sort, sortby));
                merged.insert(merged.end(), all.begin() + prefix, all.end());
                orderAppendedEntries(merged, prefix, sort, sortby);
                ASSERT_EQ(merged.size(), full.size());
                EXPECT_TRUE(entriesInOrder(merged, merged.size(), sort, sortby)) << sort << sortby << " " << prefix;
                std::vector<std::string> a = paths(merged), b = paths(full);
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                EXPECT_EQ(a, b) << "same entries, none lost or doubled";
            }
}

TEST(Order, InOrderCheck) {
    std::vector<ExhibitEntry> up = {entry("a"), entry("b"), entry("b"), entry("c")};
    std::vector<ExhibitEntry> down(up.rbegin(), up.rend());
    EXPECT_TRUE(entriesInOrder(up, up.size(), 0, 0));
    EXPECT_FALSE(entriesInOrder(up, up.size(), 1, 0));
    EXPECT_TRUE(entriesInOrder(down, down.size(), 1, 0));
    EXPECT_TRUE(entriesInOrder(down, 1, 0, 0));
    EXPECT_FALSE(entriesInOrder(up, up.size(), 2, 0));  // Random has no order to be in
    EXPECT_FALSE(entriesInOrder(up, up.size(), 0, 9));
    EXPECT_FALSE(entriesInOrder(up, up.size() + 1, 0, 0));
}

TEST(Order, FindEntryByExactPath) {
    std::vector<ExhibitEntry> list = {entry("C:\\a.jpg"), entry("C:\\B.jpg"), entry("C:\\b.jpg"), entry("C:\\B.jpg")};
    EXPECT_EQ(findEntryByPath(list, "C:\\B.jpg"), 1);  // the first of two equal paths
    EXPECT_EQ(findEntryByPath(list, "C:\\b.jpg"), 2);  // case-sensitive
    EXPECT_EQ(findEntryByPath(list, "C:\\A.jpg"), -1);
    EXPECT_EQ(findEntryByPath(list, "C:\\a.jp"), -1);
    EXPECT_EQ(findEntryByPath(list, ""), -1);
}

TEST(Find, MatchingTable) {
    struct Case {
        const char* pattern;
        bool filenameOnly, matchCase;
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"PIC", false, false, "C:\\Photos\\pic01.jpg", true},
        {"PIC", false, true, "C:\\Photos\\pic01.jpg", false},
        {"pic", false, true, "C:\\Photos\\pic01.jpg", true},
        {"Photos", true, false, "C:\\Photos\\pic01.jpg", false},  // the folder is not the name
        {"Photos", false, false, "C:\\Photos\\pic01.jpg", true},
        {"jpg", true, false, "C:\\Photos\\photo.jpg", false},     // the extension is cut off
        {"jpg", false, false, "C:\\Photos\\photo.jpg", true},
        {"trip", true, false, "C:\\summer.trip\\beach.jpg", false},
        {"beach", true, false, "C:\\summer.trip\\beach.jpg", true},
        {"one.two", true, false, "C:\\x\\one.two.jpg", true},  // only the last extension goes
        {"README", true, true, "C:\\x\\README", true},         // no dot: the name is taken whole
        {"solo", true, false, "solo.gif", true},               // no backslash: a name
        {"gif", true, false, "solo.gif", false},
        {"", false, false, "C:\\anything.jpg", true},
        {"", true, true, "C:\\anything.jpg", true},
        {"\xC9T\xC9", false, false, "C:\\\xE9t\xE9.jpg", false},  // bytes that are not UTF-8 stay as they are
        {"\xC9T\xC9", false, false, "C:\\\xC9t\xC9.jpg", true},
        {"ÉTÉ", false, false, "C:\\été.jpg", true},               // UTF-8 letters fold
        {"ÉTÉ", false, true, "C:\\été.jpg", false},
        {"МОСТ", true, false, "C:\\фото\\Мост.bmp", true},
        {"日本", true, false, "C:\\x\\日本の写真.bmp", true},
        {"01.J", false, false, "C:\\pic01.jpg", true},
        {"c:\\photos\\", false, false, "C:\\Photos\\pic01.jpg", true},
    };
    for (const Case& c : cases) {
        FindRequest request;
        std::strncpy(request.pattern, c.pattern, sizeof request.pattern - 1);
        request.filenameOnly = c.filenameOnly;
        request.matchCase = c.matchCase;
        EXPECT_EQ(matchesFind(request, c.path), c.expected)
            << "'" << c.pattern << "' " << c.filenameOnly << c.matchCase << " " << c.path;
    }
}

TEST(Find, NextIndexWrapsAround) {
    std::vector<ExhibitEntry> list = {entry("a1"), entry("b"), entry("a2"), entry("c"), entry("a3")};
    FindRequest a;
    std::strcpy(a.pattern, "a");
    struct Case {
        uint32_t current;
        bool skip;
        int32_t expected;
    };
    const Case cases[] = {
        {0, false, 0}, {0, true, 2}, {1, false, 2}, {2, true, 4}, {4, true, 0}, {3, false, 4}, {4, false, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(findNextIndex(list, a, c.current, c.skip), c.expected) << c.current << c.skip;

    FindRequest only;
    std::strcpy(only.pattern, "c");
    EXPECT_EQ(findNextIndex(list, only, 3, true), 3) << "the only match is found again, tested last";
    EXPECT_EQ(findNextIndex(list, only, 4, true), 3);
    FindRequest none;
    std::strcpy(none.pattern, "zz");
    EXPECT_EQ(findNextIndex(list, none, 1, true), -1);
    EXPECT_EQ(findNextIndex({}, a, 0, false), -1);
    EXPECT_EQ(findNextIndex(list, a, 99, false), 0) << "a stale index still searches everything";
}

TEST(Find, FilterKeepsMatchesRotatedToTheCurrentOne) {
    std::vector<ExhibitEntry> list = {entry("a1"), entry("b"), entry("a2"), entry("c"), entry("a3")};
    FindRequest a;
    std::strcpy(a.pattern, "a");
    EXPECT_EQ(paths(filteredEntries(list, a, 0)), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(paths(filteredEntries(list, a, 3)), (std::vector<std::string>{"a3", "a1", "a2"}));
    EXPECT_EQ(paths(filteredEntries(list, a, 1)), (std::vector<std::string>{"a2", "a3", "a1"}));
    FindRequest all;  // every entry matches: the same list, rotated so the current one leads
    EXPECT_EQ(paths(filteredEntries(list, all, 3)), (std::vector<std::string>{"c", "a3", "a1", "b", "a2"}));
    FindRequest none;
    std::strcpy(none.pattern, "zz");
    EXPECT_TRUE(filteredEntries(list, none, 2).empty());
    // Equal paths are two entries and both stay.
    std::vector<ExhibitEntry> twice = {entry("x"), entry("x")};
    EXPECT_EQ(filteredEntries(twice, all, 1).size(), 2u);
}

TEST(GoTo, OneBasedNumberWithinTheExhibit) {
    struct Case {
        uint32_t number;
        std::size_t count;
        bool moves;
        uint32_t index;
    };
    const Case cases[] = {
        {0, 5, false, 0}, {1, 5, true, 0}, {5, 5, true, 4}, {6, 5, false, 0}, {1, 0, false, 0},
        {0xFFFFFFFFu, 5, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t index = 77;
        EXPECT_EQ(goToIndexFor(c.number, c.count, index), c.moves) << c.number << "/" << c.count;
        EXPECT_EQ(index, c.moves ? c.index : 77u) << c.number;
    }
}
