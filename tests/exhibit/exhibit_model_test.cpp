// The exhibit against a plain model on a generated tree: a vector of full paths and their times,
// sorted by the rules (unsigned bytes of the path, or the time; reversed for Reverse). Every sort
// order and key, scanned by the worker (which merges folder by folder) and on the caller (which
// sorts once), then the operations that change the exhibit: the sort commands, Filter, a removed
// and a renamed entry, an appended folder, Refresh, Go To Mark and Find Next. The tree has folders
// whose paths are prefixes of each other, names of either case, UTF-8 names, and a folder
// whose files reach the path limit exactly (and one a unit beyond it, which is never taken).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "exhibit/find.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "fileops/fileops.h"
#include "support/harness.h"

namespace {

struct ModelFile {
    std::string path;  // UTF-8, as the exhibit holds it
    uint64_t modified = 0;  // creation time is set to the same: the platform here keeps only one
    uint64_t accessed = 0;
};

bool bytesBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The rules, written plainly: whole paths, whole times.
std::vector<std::string> modelOrder(std::vector<ModelFile> files, int32_t sort, int32_t sortby) {
    std::sort(files.begin(), files.end(), [sortby](const ModelFile& a, const ModelFile& b) {
        switch (sortby) {
        case SortByName: return bytesBefore(a.path, b.path);
        case SortByAccessed: return a.accessed < b.accessed;
        default: return a.modified < b.modified;
        }
    });
    if (sort == SortReverse) std::reverse(files.begin(), files.end());
    std::vector<std::string> out;
    for (const ModelFile& f : files) out.push_back(f.path);
    return out;
}

std::wstring longForm(const std::string& utf8) { return L"\\\\?\\" + test::wideOf(utf8); }

// A file with these times, through the long-path form (the deep folder's names need it).
bool makeFile(const std::string& path, uint64_t modified, uint64_t accessed) {
    HANDLE h = CreateFileW(longForm(path).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME m = {static_cast<DWORD>(modified), static_cast<DWORD>(modified >> 32)};
    FILETIME a = {static_cast<DWORD>(accessed), static_cast<DWORD>(accessed >> 32)};
    const bool set = SetFileTime(h, &m, &a, &m) != 0;
    CloseHandle(h);
    return set;
}

std::size_t unitsOf(const std::string& utf8) { return test::wideOf(utf8).size(); }

class ExhibitModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("model");
        files_ = new std::vector<ModelFile>;
        other_ = new std::vector<ModelFile>;
        const std::string root = dir_->path("tree");
        std::vector<std::string> names = {
            "b.jpg", "ab.jpg", "a b\\c.jpg", "a\\z.jpg", "a\\Z.gif", "a\\b\\x.bmp", "a\\b.jpg",
            "a\\b\\c\\deep.jpg", "\xC3\xA9t\xC3\xA9\\\xC3\xA0.jpg", "\xC3\xA9t\xC3\xA9\\a.jpg", "z\\1.jpeg", "z\\10.jpg",
            "z\\2.jpg", "Z\xE2\x82\xAC\\m.gif"};
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 9; ++i)
                names.push_back("f" + std::to_string(f) + "\\" + (i % 2 ? "Img" : "img") + std::to_string((i * 7) % 9) + ".jpg");
        // A folder of 3-byte characters whose files reach 259 UTF-16 units exactly: more bytes than
        // units, so a limit counted in bytes would refuse or cut them.
        // (In parts of 60: a name on the disk below takes at most 255 bytes.)
        std::string deep = "L";
        for (int inPart = 0; unitsOf(root) + 1 + unitsOf(deep) + 1 + 8 < 259; ++inPart) {
            if (inPart % 60 == 59) deep += "\\";
            deep += "\xE2\x82\xAC";  // the euro sign
        }
        const std::size_t room = 259 - (unitsOf(root) + 1 + unitsOf(deep) + 1);
        std::string atLimit(room - 4, 'n');
        names.push_back(deep + "\\" + atLimit + ".jpg");                       // 259 units: taken
        names.push_back(deep + "\\" + atLimit.substr(2) + "\xF0\x9F\x98\x80.jpg");  // a 4-byte character is 2 units
        const std::string beyond = deep + "\\" + atLimit + "x.jpg";            // 260 units: never taken

        built_ = test::makeFoldersWide(root);
        uint32_t seed = 7;
        auto time = [&seed](uint32_t i) {
            seed = seed * 1103515245u + 12345u;
            // Distinct times in a shuffled order: 2020 or so, a second apart, plus noise below it.
            return 132000000000000000ull + uint64_t(i) * 10000000ull + (seed >> 8) % 9000000ull;
        };
        std::vector<uint32_t> ranks(names.size() + 1);
        for (uint32_t i = 0; i < ranks.size(); ++i) ranks[i] = i;
        for (uint32_t i = 1; i < ranks.size(); ++i) std::swap(ranks[i], ranks[(i * 40503u) % (i + 1)]);
        for (std::size_t i = 0; i < names.size() && built_; ++i) {
            const std::string path = root + "\\" + names[i];
            const std::string folder = path.substr(0, path.rfind('\\'));
            ModelFile f{path, time(static_cast<uint32_t>(i)), time(ranks[i])};
            built_ = test::makeFoldersWide(folder) && makeFile(path, f.modified, f.accessed);
            if (!built_) ADD_FAILURE() << "could not make " << path;
            if (unitsOf(path) > 259) built_ = false;
            files_->push_back(f);
        }
        built_ = built_ && makeFile(root + "\\" + beyond, time(999), time(998)) && unitsOf(root + "\\" + beyond) == 260;
        built_ = built_ && makeFile(root + "\\notes.txt", 1, 1);
        // A second tree for the appending scan.
        const std::string more = dir_->path("more");
        for (const char* name : {"a.jpg", "b\\B.jpg", "b\\a.jpg"}) {
            ModelFile f{more + "\\" + name, time(500 + static_cast<uint32_t>(other_->size())), time(600)};
            f.accessed += other_->size();
            built_ = built_ && test::makeFoldersWide(f.path.substr(0, f.path.rfind('\\'))) && makeFile(f.path, f.modified, f.accessed);
            other_->push_back(f);
        }
        root_ = new std::string(root);
    }
    static void TearDownTestSuite() {
        delete files_;
        delete other_;
        delete root_;
        delete dir_;  // the harness removes the tree through the long-path form
    }

    std::unique_ptr<Viewer> viewerWith(bool peek, int32_t sort, int32_t sortby) {
        auto viewer = std::make_unique<Viewer>();
        viewer->settings.peek = peek;
        viewer->settings.subfolders = 1;
        viewer->settings.sort = sort;
        viewer->settings.sortby = sortby;
        copyText(viewer->settings.folder, root_->c_str());
        return viewer;
    }
    static bool scanned(Viewer& viewer, const std::string& root, bool append = false) {
        if (!scanExhibit(viewer, root.c_str(), append)) return false;
        return test::pumpUntil([&] { return !viewer.scanRunning.load(); }, 120000);
    }
    static std::vector<std::string> order(Viewer& viewer) { return test::orderPaths(*ExhibitLock(viewer)); }
    static std::string current(Viewer& viewer) {
        ExhibitLock ex(viewer);
        EXPECT_EQ(test::pathAt(*ex, ex->current), ex->currentPath) << "current and its path apart";
        return test::pathAt(*ex, ex->current);
    }
    static void choose(Viewer& viewer, uint32_t position) { ExhibitLock(viewer)->choose(position); }

    static test::TempDir* dir_;
    static std::vector<ModelFile>* files_;
    static std::vector<ModelFile>* other_;
    static std::string* root_;
    static bool built_;
};
test::TempDir* ExhibitModel::dir_ = nullptr;
std::vector<ModelFile>* ExhibitModel::files_ = nullptr;
std::vector<ModelFile>* ExhibitModel::other_ = nullptr;
std::string* ExhibitModel::root_ = nullptr;
bool ExhibitModel::built_ = false;

TEST_F(ExhibitModel, EveryOrderScannedByTheWorkerAndOnTheCallerIsTheModels) {
    ASSERT_TRUE(built_);
    for (bool peek : {true, false})
        for (int32_t sort : {SortForward, SortReverse})
            for (int32_t sortby : {SortByName, SortByCreated, SortByModified, SortByAccessed}) {
                auto viewer = viewerWith(peek, sort, sortby);
                ASSERT_TRUE(scanned(*viewer, *root_));
                EXPECT_EQ(order(*viewer), modelOrder(*files_, sort, sortby))
                    << (peek ? "worker" : "caller") << " sort " << sort << " key " << sortby;
            }
    // Random: each file once, and two seeds give two orders.
    auto viewer = viewerWith(true, SortRandom, SortByName);
    ASSERT_TRUE(scanned(*viewer, *root_));
    std::vector<std::string> shuffled = order(*viewer);
    std::vector<std::string> byName = modelOrder(*files_, SortForward, SortByName);
    EXPECT_NE(shuffled, byName);
    std::sort(shuffled.begin(), shuffled.end(), bytesBefore);
    EXPECT_EQ(shuffled, byName);
}

TEST_F(ExhibitModel, SortCommandsAfterTheScanFollowTheModelAndKeepTheShownFile) {
    ASSERT_TRUE(built_);
    auto viewer = viewerWith(true, SortForward, SortByName);
    ASSERT_TRUE(scanned(*viewer, *root_));
    choose(*viewer, 7);
    const std::string shown = current(*viewer);
    const int32_t steps[][2] = {{SortReverse, SortByName},     {SortReverse, SortByModified}, {SortForward, SortByAccessed},
                                {SortRandom, SortByAccessed},  {SortForward, SortByCreated},  {SortReverse, SortByAccessed},
                                {SortForward, SortByName}};
    for (const auto& step : steps) {
        chooseSortOrder(*viewer, step[0]);
        chooseSortKey(*viewer, step[1]);
        if (step[0] != SortRandom) {
            EXPECT_EQ(order(*viewer), modelOrder(*files_, step[0], step[1])) << step[0] << "/" << step[1];
        }
        EXPECT_EQ(current(*viewer), shown) << step[0] << "/" << step[1];
    }
}

TEST_F(ExhibitModel, OperationsChangeTheExhibitAsTheyChangeTheModel) {
    ASSERT_TRUE(built_);
    auto viewer = viewerWith(true, SortForward, SortByName);
    ASSERT_TRUE(scanned(*viewer, *root_));
    std::vector<std::string> model = modelOrder(*files_, SortForward, SortByName);
    ASSERT_EQ(order(*viewer), model);

    // Find Next and Go To Mark choose what the model says.
    copyText(viewer->findRequest.pattern, "\\f3\\");
    choose(*viewer, 2);
    ASSERT_TRUE(findNext(*viewer, true));
    const auto firstMatch = std::find_if(model.begin() + 3, model.end(), [](const std::string& p) { return p.find("\\f3\\") != std::string::npos; });
    ASSERT_NE(firstMatch, model.end());
    EXPECT_EQ(current(*viewer), *firstMatch);
    viewer->settings.bookmark = 11;
    ASSERT_TRUE(goToMark(*viewer));
    EXPECT_EQ(current(*viewer), model[11]);

    // A removed entry: the model loses it, current stays at its place.
    choose(*viewer, 5);
    removeCurrentEntry(*viewer);
    model.erase(model.begin() + 5);
    EXPECT_EQ(order(*viewer), model);
    EXPECT_EQ(ExhibitLock(*viewer)->current, 5u);

    // A renamed file takes its entry's place, unsorted, and stays current.
    choose(*viewer, 9);
    const std::string from = model[9];
    const std::string to = from.substr(0, from.rfind('\\') + 1) + "renamed.jpg";
    ASSERT_TRUE(MoveFileW(longForm(from).c_str(), longForm(to).c_str()));
    replaceCurrentEntry(*viewer, to.c_str());
    model[9] = to;
    EXPECT_EQ(order(*viewer), model);
    EXPECT_EQ(current(*viewer), to);
    ASSERT_TRUE(MoveFileW(longForm(to).c_str(), longForm(from).c_str()));
    replaceCurrentEntry(*viewer, from.c_str());
    model[9] = from;
    EXPECT_EQ(order(*viewer), model);

    // An appended folder (Shift): the union, sorted, the shown file kept.
    choose(*viewer, 3);
    const std::string shown = current(*viewer);
    ASSERT_TRUE(scanned(*viewer, dir_->path("more"), true));
    std::vector<ModelFile> both = *files_;
    both.erase(std::find_if(both.begin(), both.end(), [&](const ModelFile& f) {
        return f.path == modelOrder(*files_, SortForward, SortByName)[5];
    }));
    both.insert(both.end(), other_->begin(), other_->end());
    EXPECT_EQ(order(*viewer), modelOrder(both, SortForward, SortByName));
    EXPECT_EQ(current(*viewer), shown);

    // Filter: the matches in their order, beginning with the first at or after the current one.
    copyText(viewer->findRequest.pattern, "a");
    viewer->findRequest.filenameOnly = 1;
    viewer->findRequest.matchCase = 1;
    const std::vector<std::string> before = order(*viewer);
    choose(*viewer, 10);
    ASSERT_TRUE(filterExhibit(*viewer));
    std::vector<std::string> kept;
    for (std::size_t k = 0; k < before.size(); ++k) {
        const std::string& p = before[(10 + k) % before.size()];
        std::string name = p.substr(p.rfind('\\') + 1);
        name = name.substr(0, name.rfind('.'));
        if (name.find('a') != std::string::npos) kept.push_back(p);
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(order(*viewer), kept);
    EXPECT_EQ(current(*viewer), kept.front());

    // Refresh reads the tree again and keeps the shown file.
    choose(*viewer, 1);
    const std::string again = current(*viewer);
    refreshExhibit(*viewer);
    EXPECT_EQ(order(*viewer), modelOrder(*files_, SortForward, SortByName));
    EXPECT_EQ(current(*viewer), again);
}

}  // namespace
