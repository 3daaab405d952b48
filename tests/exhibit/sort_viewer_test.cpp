// sortExhibit, shuffleExhibit, the access-time stamp and the sort commands on a Viewer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/viewer.h"
#include "exhibit/sort.h"
#include "support/exhibit_kit.h"

namespace {

class SortViewer : public ::testing::Test {
protected:
    void SetUp() override {
        v = std::make_unique<Viewer>();
        v->settings.peek = 0;  // no status refresh: there is no window here
    }
    void set(const std::vector<std::string>& paths, uint32_t current, const char* shown) {
        ExhibitLock ex(*v);
        ex->clear();
        uint64_t t = 100;
        for (const std::string& p : paths) {
            ExhibitEntry e;
            copyText(e.path, p.c_str());
            e.created = e.modified = e.accessed = FileTime::fromValue(t--);
            ex->append(e);
        }
        ex->current = current;
        ex->setCurrentPath(shown);
    }
    std::vector<std::string> order() {
        ExhibitLock ex(*v);
        return test::orderPaths(*ex);
    }
    std::string shownAtCurrent() {
        ExhibitLock ex(*v);
        return ex->current < ex->count() ? test::pathAt(*ex, ex->current) : "";
    }
    std::unique_ptr<Viewer> v;
};

// The names separate a byte-wise order from friendlier ones: "B" sorts before "a", "B.jpg" before
// the folder "B\" because '.' is less than '\', and "file10" before "file2" because '1' is less
// than '2'.
const std::vector<std::string> kPaths = {"C:\\r\\b.jpg", "C:\\r\\B\\x.jpg", "C:\\r\\a.jpg", "C:\\r\\B.jpg",
                                         "C:\\r\\file2.jpg", "C:\\r\\file10.jpg"};

}  // namespace

TEST_F(SortViewer, KeepCurrentFollowsTheShownFileByExactPath) {
    set(kPaths, 0, "C:\\r\\a.jpg");
    sortExhibit(*v, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"C:\\r\\B.jpg", "C:\\r\\B\\x.jpg", "C:\\r\\a.jpg", "C:\\r\\b.jpg",
                                                 "C:\\r\\file10.jpg", "C:\\r\\file2.jpg"}));
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);

    set(kPaths, 4, "C:\\r\\A.jpg");  // not present (the comparison is case-sensitive)
    sortExhibit(*v, true);
    EXPECT_EQ(ExhibitLock(*v)->current, 4u);
    set(kPaths, 1, "C:\\r\\a.jpg");
    sortExhibit(*v, false);
    EXPECT_EQ(ExhibitLock(*v)->current, 1u) << "without keepCurrent the index stays";
}

// Two entries of one path (a folder appended twice): the entry that was current stays current,
// found by its identity; the path names the first of them until one is chosen.
TEST_F(SortViewer, OfTwoEntriesWithTheShownPathTheChosenOneStays) {
    set({"C:\\z.jpg", "C:\\d.jpg", "C:\\a.jpg", "C:\\d.jpg"}, 0, "C:\\d.jpg");
    v->settings.sort = SortReverse;
    sortExhibit(*v, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"C:\\z.jpg", "C:\\d.jpg", "C:\\d.jpg", "C:\\a.jpg"}));
    // Equal paths stand in the order they came, reversed here: the first d is now the second.
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
    {
        ExhibitLock ex(*v);
        ex->choose(1);  // the other d
    }
    v->settings.sort = SortForward;
    sortExhibit(*v, true);
    EXPECT_EQ(ExhibitLock(*v)->current, 2u) << "the d added last comes after the first again";
    EXPECT_EQ(ExhibitLock(*v)->currentFile, 3u);
}

TEST_F(SortViewer, RandomKeepsTheShownFileCurrent) {
    set(kPaths, 3, "C:\\r\\B.jpg");
    v->settings.sort = SortRandom;
    seedRandom(99);
    sortExhibit(*v, true);
    EXPECT_EQ(shownAtCurrent(), "C:\\r\\B.jpg");
    EXPECT_NE(order(), kPaths);
    v->settings.sort = 5;  // a stored value other than 0 and 1 acts as Random
    std::vector<std::string> before = order();
    sortExhibit(*v, true);
    EXPECT_NE(order(), before);
    EXPECT_EQ(shownAtCurrent(), "C:\\r\\B.jpg");
}

TEST_F(SortViewer, UnknownKeyLeavesTheOrderButReverseReverses) {
    set(kPaths, 0, "C:\\r\\b.jpg");
    v->settings.sortby = 7;
    sortExhibit(*v, true);
    EXPECT_EQ(order(), kPaths);
    v->settings.sort = SortReverse;
    sortExhibit(*v, true);
    EXPECT_EQ(order(), std::vector<std::string>(kPaths.rbegin(), kPaths.rend()));
    EXPECT_EQ(ExhibitLock(*v)->current, 5u);
}

TEST_F(SortViewer, EmptyExhibitChangesNothing) {
    set({}, 5, "C:\\x.jpg");
    for (int32_t sort : {0, 1, 2}) {
        v->settings.sort = sort;
        sortExhibit(*v, true);
        shuffleExhibit(*v);
        EXPECT_EQ(ExhibitLock(*v)->current, 5u);
        EXPECT_TRUE(order().empty());
    }
}

TEST_F(SortViewer, ShuffleLeavesCurrentAlone) {
    set(kPaths, 2, "C:\\r\\a.jpg");
    seedRandom(5);
    shuffleExhibit(*v);
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
    EXPECT_NE(order(), kPaths);
}

TEST_F(SortViewer, SortCommandsAndTheirScanRule) {
    set(kPaths, 2, "C:\\r\\a.jpg");
    chooseSortOrder(*v, SortReverse);
    EXPECT_EQ(v->settings.sort, SortReverse);
    EXPECT_EQ(order().front(), "C:\\r\\file2.jpg");
    EXPECT_EQ(shownAtCurrent(), "C:\\r\\a.jpg");

    // Times fall along kPaths, so by Created the list is kPaths reversed; Reverse of that is kPaths.
    chooseSortKey(*v, SortByCreated);
    EXPECT_EQ(v->settings.sortby, SortByCreated);
    EXPECT_EQ(order(), kPaths);
    EXPECT_EQ(shownAtCurrent(), "C:\\r\\a.jpg");

    // While a scan runs only the settings change.
    v->scanRunning.store(true);
    chooseSortOrder(*v, SortForward);
    chooseSortKey(*v, SortByName);
    v->scanRunning.store(false);
    EXPECT_EQ(v->settings.sort, SortForward);
    EXPECT_EQ(v->settings.sortby, SortByName);
    EXPECT_EQ(order(), kPaths);

    // Random: a fresh shuffle each time; a key change under Random only stores the key.
    chooseSortOrder(*v, SortRandom);
    std::vector<std::string> first = order();
    chooseSortOrder(*v, SortRandom);
    EXPECT_NE(order(), first);
    std::vector<std::string> shuffled = order();
    chooseSortKey(*v, SortByModified);
    EXPECT_EQ(v->settings.sortby, SortByModified);
    EXPECT_EQ(order(), shuffled);
    EXPECT_EQ(shownAtCurrent(), "C:\\r\\a.jpg");
    v->settings.sort = 5;
    chooseSortKey(*v, SortByName);
    EXPECT_EQ(order(), shuffled) << "5 counts as Random here too";

    EXPECT_EQ(v->settings.loopshuffle, 0);
    toggleReshuffle(*v);
    EXPECT_EQ(v->settings.loopshuffle, 1);
    toggleReshuffle(*v);
    EXPECT_EQ(v->settings.loopshuffle, 0);
}

TEST_F(SortViewer, ShownEntriesGetTheSystemTimeAndSortLastByAccess) {
    set({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"}, 0, "C:\\a.jpg");
    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    {
        ExhibitLock ex(*v);
        touchAccessTimeLocked(*ex, 0);
        touchAccessTimeLocked(*ex, 7);  // beyond the end: nothing
    }
    FILETIME after;
    GetSystemTimeAsFileTime(&after);
    {
        ExhibitLock ex(*v);
        uint64_t stamped = ex->files.accessedOf(ex->fileAt(0));
        uint64_t earliest = (uint64_t(before.dwHighDateTime) << 32) | before.dwLowDateTime;
        uint64_t latest = (uint64_t(after.dwHighDateTime) << 32) | after.dwLowDateTime;
        EXPECT_GE(stamped, earliest);
        EXPECT_LE(stamped, latest);
        EXPECT_EQ(ex->files.file(ex->fileAt(0)).modified, 100u) << "only the access time changes";
        EXPECT_EQ(ex->files.accessedOf(ex->fileAt(1)), 99u);
    }
    v->settings.sortby = SortByAccessed;
    sortExhibit(*v, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"C:\\c.jpg", "C:\\b.jpg", "C:\\a.jpg"}));
    EXPECT_EQ(ExhibitLock(*v)->current, 2u);
}
