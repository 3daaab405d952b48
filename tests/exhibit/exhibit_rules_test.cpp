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
#include "support/exhibit_kit.h"

namespace {

ExhibitEntry entry(const char* path, uint64_t created = 0, uint64_t modified = 0, uint64_t accessed = 0) {
    return test::entryOf(path, created, modified, accessed);
}

// Each path is the entry's starting position, so after a shuffle the list of paths reads directly
// as the permutation. Up to ten entries the names have one digit and are also in ascending byte
// order.
std::vector<ExhibitEntry> numbered(int n) {
    std::vector<ExhibitEntry> out;
    for (int i = 0; i < n; ++i) out.push_back(entry(std::to_string(i).c_str()));
    return out;
}

// An exhibit of these entries in this order: file n is entries[n], at position n.
struct Listed {
    ExhibitState state;
    explicit Listed(const std::vector<ExhibitEntry>& entries) { test::fillExhibit(state, entries); }
    std::vector<uint32_t>& order() { return *state.order; }
    std::vector<std::string> paths() const { return test::orderPaths(state); }
};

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
        // Folders kept apart compare as the whole paths would: a shorter folder's name runs on
        // against the longer folder's path.
        {"C:\\a b\\c.jpg", "C:\\a\\b.jpg"},    // the space is below the backslash
        {"C:\\r\\ab\\c.jpg", "C:\\r\\abc.jpg"},
        {"C:\\r\\a", "C:\\r\\a\\b"},           // a name that is the other's folder
        {"C:\\r\\x\\y.jpg", "C:\\r\\x\\y.jpg\\z.jpg"},
        {"C:\\q\\z.jpg", "C:\\r\\a.jpg"},
        {"A.jpg", "C:\\r\\a.jpg"},             // a bare name has an empty folder
        {"C:\\r\\a.jpg", "a.jpg"},
    };
    for (const Case& c : ordered) {
        Listed l({entry(c.a), entry(c.b)});
        EXPECT_TRUE(fileBefore(l.state.files, SortByName, 0, 1)) << c.a << " < " << c.b;
        EXPECT_FALSE(fileBefore(l.state.files, SortByName, 1, 0)) << c.b << " < " << c.a;
        EXPECT_LT(l.state.files.comparePaths(0, 1), 0) << c.a << " < " << c.b;
        EXPECT_GT(l.state.files.comparePaths(1, 0), 0) << c.b << " < " << c.a;
    }
    // The same path twice (a folder added again): equal, and the first one comes first.
    Listed same({entry("C:\\same\\x"), entry("C:\\other\\y"), entry("C:\\same\\x")});
    EXPECT_EQ(same.state.files.comparePaths(0, 2), 0);
    EXPECT_TRUE(fileBefore(same.state.files, SortByName, 0, 2));
    EXPECT_FALSE(fileBefore(same.state.files, SortByName, 2, 0));
    EXPECT_FALSE(fileBefore(same.state.files, SortByName, 0, 0));
}

TEST(Comparators, FileTimesCompareAsUnsigned64BitValues) {
    const uint64_t pairs[][2] = {
        {1, 2},
        {0x00000000FFFFFFFFull, 0x0000000100000000ull},  // the high half decides
        {0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull},  // top bit set is later, not earlier
        {0x0000000080000000ull, 0x00000000FFFFFFFFull},  // low half unsigned
    };
    const int32_t keys[] = {SortByCreated, SortByModified, SortByAccessed};
    for (int k = 0; k < 3; ++k)
        for (const auto& p : pairs) {
            // The later one comes first in the store, so the file numbers do not decide.
            Listed l({entry("l", k == 0 ? p[1] : 5, k == 1 ? p[1] : 5, k == 2 ? p[1] : 5),
                      entry("e", k == 0 ? p[0] : 5, k == 1 ? p[0] : 5, k == 2 ? p[0] : 5)});
            EXPECT_TRUE(fileBefore(l.state.files, keys[k], 1, 0)) << k << " " << p[0];
            EXPECT_FALSE(fileBefore(l.state.files, keys[k], 0, 1)) << k << " " << p[0];
            EXPECT_FALSE(fileBefore(l.state.files, keys[k], 1, 1));
        }
    // Each key reads its own time only; equal times keep the order the files came in.
    Listed l({entry("a", 1, 9, 9), entry("b", 2, 1, 9)});
    EXPECT_TRUE(fileBefore(l.state.files, SortByCreated, 0, 1));
    EXPECT_FALSE(fileBefore(l.state.files, SortByModified, 0, 1));
    EXPECT_TRUE(fileBefore(l.state.files, SortByAccessed, 0, 1));
    EXPECT_FALSE(fileBefore(l.state.files, SortByAccessed, 1, 0));
}

TEST(Comparators, KeyTable) {
    for (int32_t key : {0, 1, 2, 3}) EXPECT_TRUE(knownSortKey(key)) << key;
    for (int32_t key : {4, 7, -1}) EXPECT_FALSE(knownSortKey(key)) << key;
}

TEST(Shuffle, SwapSequenceFromTheGenerator) {
    // Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962: the swaps
    // (i, rand % (i + 1)) are (1,1) (2,2) (3,2) (4,0) (5,5) (6,2) (7,6) (8,0) (9,2).
    Listed list(numbered(10));
    seedRandom(1);
    shuffleOrder(list.order());
    EXPECT_EQ(list.paths(), (std::vector<std::string>{"8", "1", "9", "2", "0", "5", "7", "3", "4", "6"}));

    Listed one(numbered(1)), none(std::vector<ExhibitEntry>{});
    seedRandom(1);
    shuffleOrder(one.order());
    shuffleOrder(none.order());
    EXPECT_EQ(one.paths(), (std::vector<std::string>{"0"}));
    // A single entry draws nothing: the generator is where seed 1 left it.
    EXPECT_EQ(nextRandom(), 41);
}

TEST(Shuffle, EveryPlaceOfALongListIsReached) {
    // One draw gives at most 32767: past that many entries a place is two draws, or the last
    // entries could never move to the back half.
    std::vector<uint32_t> order(100000);
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    seedRandom(9);
    shuffleOrder(order);
    std::size_t movedFar = 0;
    for (uint32_t p = 50000; p < order.size(); ++p)
        if (order[p] >= 50000 && order[p] != p) ++movedFar;
    EXPECT_GT(movedFar, 10000u) << "entries of the back half stay in the back half about half the time";
    std::vector<uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i);
    for (uint32_t bound : {1u, 7u, 32768u, 32769u, 1000000u}) {
        uint32_t highest = 0;
        for (int i = 0; i < 2000; ++i) highest = std::max(highest, randomBelow(bound));
        EXPECT_LT(highest, bound);
        if (bound == 1000000u) {
            EXPECT_GT(highest, 900000u);
        }
    }
}

TEST(Order, SortOrderAndKeyTable) {
    const std::vector<ExhibitEntry> base = {entry("C:\\r\\b.jpg", 30, 1), entry("C:\\r\\B.jpg", 10, 3),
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
        Listed list(base);
        orderFiles(list.state.files, list.order(), c.sort, c.sortby);
        EXPECT_EQ(list.paths(), c.expected) << c.sort << "/" << c.sortby;
    }
}

TEST(Order, AnySortOtherThanForwardOrReverseShuffles) {
    for (int32_t sort : {2, 5, -1}) {
        Listed list(numbered(10)), expected(numbered(10));
        seedRandom(1234);
        orderFiles(list.state.files, list.order(), sort, 0);
        seedRandom(1234);
        shuffleOrder(expected.order());
        EXPECT_EQ(list.paths(), expected.paths()) << sort;
        EXPECT_NE(list.paths(), Listed(numbered(10)).paths()) << sort;
    }
}

TEST(Order, MergingAFolderEqualsAFullSort) {
    // The worker's merge of each folder must leave exactly the order a full sort would, and say
    // where each old position went.
    seedRandom(77);
    for (int32_t sort : {0, 1, 2})
        for (int32_t sortby : {0, 1, 2, 3, 9})
            for (std::size_t prefix : {std::size_t(0), std::size_t(1), std::size_t(40), std::size_t(99), std::size_t(100)}) {
                std::vector<ExhibitEntry> all;
                for (int i = 0; i < 100; ++i) {
                    // Few names and times, so that equal keys occur, in folders of two depths.
                    std::string name = std::string(i % 3 ? "C:\\t\\" : "C:\\t\\s\\") + std::to_string(nextRandom() % 60) + ".jpg";
                    all.push_back(entry(name.c_str(), nextRandom() % 20, nextRandom() % 20, nextRandom() % 20));
                }
                Listed full(all);
                orderFiles(full.state.files, full.order(), sort, sortby);

                Listed merged(all);
                std::vector<uint32_t> base(merged.order().begin(), merged.order().begin() + prefix);
                orderFiles(merged.state.files, base, sort, sortby);
                std::vector<uint32_t> run(merged.order().begin() + prefix, merged.order().end());
                std::vector<uint32_t> out, before;
                const bool mapped = mergeRun(merged.state.files, base, run, sort, sortby, out, before);
                ASSERT_EQ(out.size(), all.size());
                if (sort != 2 && knownSortKey(sortby)) {
                    EXPECT_EQ(out, full.order()) << sort << sortby << " " << prefix;
                } else if (sort != 2) {
                    std::vector<uint32_t> appended = base;
                    appended.insert(appended.end(), run.begin(), run.end());
                    if (sort == 1) std::reverse(appended.begin(), appended.end());
                    EXPECT_EQ(out, appended) << "no key: appended (and turned over)";
                }
                std::vector<uint32_t> sorted = out;
                std::sort(sorted.begin(), sorted.end());
                for (uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "none lost or doubled";
                if (mapped) {
                    for (uint32_t p = 0; p < base.size(); ++p) ASSERT_EQ(out[mergedPosition(before, p)], base[p]) << p;
                    for (std::size_t k = 0; k < run.size(); ++k) ASSERT_EQ(out[before[k] + k], run[k]) << k;
                }
            }
}

TEST(Order, AFolderAfterTheWholeExhibitIsAnAppend) {
    Listed l({entry("C:\\a\\1.jpg"), entry("C:\\a\\2.jpg"), entry("C:\\b\\1.jpg"), entry("C:\\a\\15.jpg"),
              entry("C:\\a\\2.jpg")});
    const ExhibitFiles& f = l.state.files;
    const std::vector<uint32_t> up = {0, 1}, down = {1, 0}, none;
    struct Case {
        std::vector<uint32_t> base, run;
        int32_t sort, sortby;
        bool last;
    };
    const Case cases[] = {
        {up, {2}, SortForward, SortByName, true},
        {up, {3}, SortForward, SortByName, false},    // between the two
        {up, {4}, SortForward, SortByName, true},     // the same path, come later
        {up, {3, 2}, SortForward, SortByName, false},
        {down, {2}, SortReverse, SortByName, false},  // reversed, it goes first
        {down, {3}, SortReverse, SortByName, false},
        {none, {3, 2}, SortForward, SortByName, true},
        {up, {2}, SortRandom, SortByName, false},     // places are drawn, never appended
        {up, {2}, SortForward, 9, false},
        {up, {}, SortForward, SortByName, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> run = c.run;
        EXPECT_EQ(runGoesLast(f, c.base, run, c.sort, c.sortby), c.last) << c.sort << "/" << c.sortby << " " << c.run.size();
        if (c.last) {
            std::vector<uint32_t> appended = c.base;
            appended.insert(appended.end(), run.begin(), run.end());
            std::vector<uint32_t> again = c.run, merged, before;
            mergeRun(f, c.base, again, c.sort, c.sortby, merged, before);
            EXPECT_EQ(appended, merged) << "an append is the merge";
        }
    }
}

TEST(Order, RandomMergePlacesNewFilesAnywhere) {
    // 40 old files and 10 new, merged 2000 times: each of the 50 places gets a new file about a
    // fifth of the time, the first and the last included.
    std::vector<int> hits(50, 0);
    Listed l(numbered(50));
    seedRandom(5);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint32_t> base(l.order().begin(), l.order().begin() + 40);
        std::vector<uint32_t> run(l.order().begin() + 40, l.order().end());
        std::vector<uint32_t> out, before;
        ASSERT_TRUE(mergeRun(l.state.files, base, run, SortRandom, SortByName, out, before));
        for (std::size_t p = 0; p < out.size(); ++p)
            if (out[p] >= 40) ++hits[p];
    }
    for (std::size_t p = 0; p < hits.size(); ++p) {
        EXPECT_GT(hits[p], 300) << p;
        EXPECT_LT(hits[p], 520) << p;
    }
}

TEST(Order, InOrderCheck) {
    Listed up({entry("a"), entry("b"), entry("b"), entry("c")});
    std::vector<uint32_t> down(up.order().rbegin(), up.order().rend());
    const ExhibitFiles& f = up.state.files;
    EXPECT_TRUE(orderInOrder(f, up.order(), 4, 0, 0));
    EXPECT_FALSE(orderInOrder(f, up.order(), 4, 1, 0));
    EXPECT_TRUE(orderInOrder(f, down, 4, 1, 0));
    EXPECT_TRUE(orderInOrder(f, down, 1, 0, 0));
    EXPECT_FALSE(orderInOrder(f, up.order(), 4, 2, 0));  // Random has no order to be in
    EXPECT_FALSE(orderInOrder(f, up.order(), 4, 0, 9));
    EXPECT_FALSE(orderInOrder(f, up.order(), 5, 0, 0));
    std::vector<uint32_t> swappedTwins = {0, 2, 1, 3};  // equal paths stand in the order they came
    EXPECT_FALSE(orderInOrder(f, swappedTwins, 4, 0, 0));
}

TEST(Order, FindEntryByExactPath) {
    Listed list({entry("C:\\a.jpg"), entry("C:\\B.jpg"), entry("C:\\b.jpg"), entry("C:\\B.jpg")});
    EXPECT_EQ(findPathInOrder(list.state, "C:\\B.jpg"), 1);  // the first of two equal paths
    EXPECT_EQ(findPathInOrder(list.state, "C:\\b.jpg"), 2);  // case-sensitive
    EXPECT_EQ(findPathInOrder(list.state, "C:\\A.jpg"), -1);
    EXPECT_EQ(findPathInOrder(list.state, "C:\\a.jp"), -1);
    EXPECT_EQ(findPathInOrder(list.state, "C:\\a.jpgx"), -1);
    EXPECT_EQ(findPathInOrder(list.state, "C:"), -1);
    EXPECT_EQ(findPathInOrder(list.state, ""), -1);
}

// The pattern is looked for anywhere in the text. With filenameOnly that text runs from after the
// last backslash to before the last dot; otherwise it is the full path, so "01.J" can match across
// the dot and "c:\\photos\\" across folders. The non-ASCII rows rely on the compiler storing these
// literals as UTF-8. In text that is not UTF-8 the ASCII letters still fold: T matches t between
// two unchanged 0xC9 bytes.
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
        // A new request per row keeps a longer pattern from an earlier row from leaving bytes
        // behind.
        FindRequest request;
        std::strncpy(request.pattern, c.pattern, sizeof request.pattern - 1);
        request.filenameOnly = c.filenameOnly;
        request.matchCase = c.matchCase;
        EXPECT_EQ(matchesFind(request, c.path), c.expected)
            << "'" << c.pattern << "' " << c.filenameOnly << c.matchCase << " " << c.path;
    }
}

TEST(Find, NextIndexWrapsAround) {
    Listed list({entry("a1"), entry("b"), entry("a2"), entry("c"), entry("a3")});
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
    for (const Case& c : cases) EXPECT_EQ(findNextIndex(list.state, a, c.current, c.skip), c.expected) << c.current << c.skip;

    FindRequest only;
    std::strcpy(only.pattern, "c");
    EXPECT_EQ(findNextIndex(list.state, only, 3, true), 3) << "the only match is found again, tested last";
    EXPECT_EQ(findNextIndex(list.state, only, 4, true), 3);
    FindRequest none;
    std::strcpy(none.pattern, "zz");
    EXPECT_EQ(findNextIndex(list.state, none, 1, true), -1);
    EXPECT_EQ(findNextIndex(Listed(std::vector<ExhibitEntry>{}).state, a, 0, false), -1);
    EXPECT_EQ(findNextIndex(list.state, a, 99, false), 0) << "a stale index still searches everything";
}

// The paths of the files Filter keeps.
std::vector<std::string> filtered(Listed& list, const FindRequest& request, uint32_t current) {
    std::vector<std::string> out;
    for (uint32_t n : filteredOrder(list.state, request, current)) {
        char path[kPathSize];
        list.state.files.pathOf(n, path);
        out.push_back(path);
    }
    return out;
}

TEST(Find, FilterKeepsMatchesRotatedToTheCurrentOne) {
    Listed list({entry("a1"), entry("b"), entry("a2"), entry("c"), entry("a3")});
    FindRequest a;
    std::strcpy(a.pattern, "a");
    EXPECT_EQ(filtered(list, a, 0), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(filtered(list, a, 3), (std::vector<std::string>{"a3", "a1", "a2"}));
    EXPECT_EQ(filtered(list, a, 1), (std::vector<std::string>{"a2", "a3", "a1"}));
    FindRequest all;  // every entry matches: the same list, rotated so the current one leads
    EXPECT_EQ(filtered(list, all, 3), (std::vector<std::string>{"c", "a3", "a1", "b", "a2"}));
    FindRequest none;
    std::strcpy(none.pattern, "zz");
    EXPECT_TRUE(filteredOrder(list.state, none, 2).empty());
    // Equal paths are two entries and both stay.
    Listed twice({entry("x"), entry("x")});
    EXPECT_EQ(filteredOrder(twice.state, all, 1), (std::vector<uint32_t>{1, 0}));
}

// The number is one-based and the index zero-based, so 5 of 5 gives index 4. Zero, a number above
// the count and any number in an empty exhibit are refused; the largest 32-bit value catches a
// range check that adds one and wraps to 0.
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
        // 77 is an index no row expects, so finding it afterwards proves that a refused number
        // leaves the caller's index untouched. The index column of the refused rows is not used.
        uint32_t index = 77;
        EXPECT_EQ(goToIndexFor(c.number, c.count, index), c.moves) << c.number << "/" << c.count;
        EXPECT_EQ(index, c.moves ? c.index : 77u) << c.number;
    }
}
