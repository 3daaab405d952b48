// The peek worker on a tree big enough to matter: when the caller continues, the running count,
// the completion command, a stop mid-scan, and the window thread navigating (and changing the
// order settings) while the worker appends and re-sorts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/status.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

constexpr int kBranches = 10;       // root\dNN
constexpr int kLeaves = 10;         // root\dNN\sM
constexpr int kFilesPerLeaf = 60;   // images, plus a few other files
constexpr int kImages = kBranches * kLeaves * kFilesPerLeaf;

// The shared tree: the root and the branch folders hold no images, every leaf 60.
class Tree {
public:
    static Tree& get() {
        static Tree tree;
        return tree;
    }
    const std::string& root() const { return dir_.path(); }
    const std::set<std::string>& images() const { return images_; }
    // The leaf folders in the order a breadth-first walk meets them.
    const std::vector<std::string>& leavesInWalkOrder() const { return leaves_; }

private:
    Tree() : dir_("scanworker") {
        for (int b = 0; b < kBranches; ++b)
            for (int l = 0; l < kLeaves; ++l) {
                char leaf[32];
                std::snprintf(leaf, sizeof leaf, "d%02d\\s%d", b, l);
                std::string folder = dir_.path(leaf);
                test::makeFolders(folder);
                for (int f = 0; f < kFilesPerLeaf + 3; ++f) {
                    char name[48];
                    const char* ext = f >= kFilesPerLeaf ? ".txt" : (f % 3 == 0 ? ".jpg" : f % 3 == 1 ? ".gif" : ".bmp");
                    std::snprintf(name, sizeof name, "\\img%03d%s", (f * 37) % 101, ext);
                    std::string path = folder + name;
                    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
                    if (f < kFilesPerLeaf) images_.insert(path);
                }
            }
        for (const std::string& branch : test::listFolder(dir_.path()))
            for (const std::string& leaf : test::listFolder(dir_.path(branch)))
                leaves_.push_back(dir_.path(branch + "\\" + leaf));
    }
    test::TempDir dir_;
    std::set<std::string> images_;
    std::vector<std::string> leaves_;
};

// A window that only records what the worker and the traversal send it.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
};
std::vector<Recorded> recorded;

LRESULT CALLBACK recorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VIMORA_SCANCOUNT || message == WM_VIMORA_SCANDONE || message == WM_COMMAND)
        recorded.push_back({message, wParam, lParam, ""});
    else if (message == SB_SETTEXTA)
        recorded.push_back({message, wParam, lParam, reinterpret_cast<const char*>(lParam)});
    else
        return DefWindowProcA(window, message, wParam, lParam);
    return 0;
}

class Recorder {
public:
    Recorder() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = recorderProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VimoraScanRecorder";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        recorded.clear();
    }
    ~Recorder() { DestroyWindow(window_); }
    HWND window() const { return window_; }
    std::vector<WPARAM> counts() const {
        std::vector<WPARAM> out;
        for (const Recorded& r : recorded)
            if (r.message == WM_VIMORA_SCANCOUNT) out.push_back(r.wParam);
        return out;
    }
    // The commands the main window would run: those posted, and those the worker's completion
    // asks for once the window's handler has looked at the status bar.
    std::vector<WPARAM> commands(Viewer& viewer) const {
        std::vector<WPARAM> out;
        for (const Recorded& r : recorded) {
            if (r.message == WM_COMMAND) out.push_back(r.wParam);
            if (r.message != WM_VIMORA_SCANDONE) continue;
            if (int command = onScanDone(viewer, r.wParam, r.lParam)) out.push_back(static_cast<WPARAM>(command));
        }
        return out;
    }

private:
    HWND window_;
};

std::unique_ptr<Viewer> workerViewer(HWND window, bool statusBarWindow) {
    auto viewer = std::make_unique<Viewer>();
    viewer->settings.peek = 1;
    viewer->settings.subfolders = 1;
    viewer->window = window;
    viewer->statusBarWindow = statusBarWindow ? window : nullptr;  // only its presence matters to the scan
    return viewer;
}

bool waitForWorker(Viewer& viewer, DWORD ms = 60000) {
    return test::pumpUntil([&] { return !viewer.scanRunning.load(); }, ms);
}

std::vector<std::string> snapshot(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return test::orderPaths(*ex);
}

bool inOrder(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return test::inOwnOrder(*ex);
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

}  // namespace

TEST(ScanWorker, ContinuesAfterTheFirstFolderWithImagesAndCountsUp) {
    Tree& tree = Tree::get();
    ASSERT_EQ(tree.images().size(), static_cast<size_t>(kImages));
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), true);

    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    std::vector<std::string> atReturn = snapshot(*viewer);
    // Whole folders only, and at least the first leaf (the root and branches hold no images).
    EXPECT_GE(atReturn.size(), static_cast<size_t>(kFilesPerLeaf));
    EXPECT_EQ(atReturn.size() % kFilesPerLeaf, 0u);

    ASSERT_TRUE(waitForWorker(*viewer));
    test::pumpMessages(50);
    std::vector<std::string> final = snapshot(*viewer);
    EXPECT_EQ(std::set<std::string>(final.begin(), final.end()), tree.images());
    EXPECT_EQ(final.size(), static_cast<size_t>(kImages)) << "no entry doubled";
    EXPECT_TRUE(inOrder(*viewer));

    // One count per leaf folder, in steps of a folder, ending at the total; then Current.
    std::vector<WPARAM> counts = recorder.counts();
    ASSERT_EQ(counts.size(), static_cast<size_t>(kBranches * kLeaves));
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], (i + 1) * kFilesPerLeaf);
    EXPECT_EQ(recorder.commands(*viewer), (std::vector<WPARAM>{CMD_CURRENT}));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().message, static_cast<UINT>(WM_VIMORA_SCANDONE)) << "the completion comes after every count";
    EXPECT_FALSE(viewer->scanStop.load());
}

TEST(ScanWorker, CompletionCommandTable) {
    Tree& tree = Tree::get();
    struct Case {
        bool peekrewind, statusBarWindow;
        std::vector<WPARAM> expected;
    };
    const Case cases[] = {
        {true, true, {CMD_FIRST}},
        {true, false, {CMD_FIRST}},
        {false, true, {CMD_CURRENT}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        auto viewer = workerViewer(recorder.window(), c.statusBarWindow);
        viewer->settings.peekrewind = c.peekrewind;
        ASSERT_TRUE(scanExhibit(*viewer, tree.leavesInWalkOrder().at(0).c_str(), false));
        ASSERT_TRUE(waitForWorker(*viewer));
        test::pumpMessages(20);
        EXPECT_EQ(recorder.commands(*viewer), c.expected) << c.peekrewind << c.statusBarWindow;
    }
}

// A stop keeps whole folders only: the folder in progress goes with the queued ones.
TEST(ScanWorker, StopKeepsOnlyTheFoldersAlreadyRead) {
    Tree& tree = Tree::get();
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), true);
    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    stopScan(*viewer);
    EXPECT_FALSE(viewer->scanRunning.load());
    EXPECT_FALSE(viewer->scanStop.load());

    std::vector<std::string> kept = snapshot(*viewer);
    EXPECT_LT(kept.size(), static_cast<size_t>(kImages)) << "the queued folders were dropped";
    EXPECT_EQ(kept.size() % kFilesPerLeaf, 0u) << "never in the middle of a folder";
    EXPECT_TRUE(inOrder(*viewer));
    // The entries kept are exactly the first leaves of the walk.
    std::set<std::string> folders;
    for (const std::string& p : kept) folders.insert(folderOf(p));
    const std::vector<std::string>& leaves = tree.leavesInWalkOrder();
    std::set<std::string> expected(leaves.begin(), leaves.begin() + static_cast<long>(folders.size()));
    EXPECT_EQ(folders, expected);
    test::pumpMessages(20);
    EXPECT_EQ(recorder.commands(*viewer), (std::vector<WPARAM>{CMD_CURRENT}));

    // The viewer scans again normally afterwards.
    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    ASSERT_TRUE(waitForWorker(*viewer));
    EXPECT_EQ(snapshot(*viewer).size(), static_cast<size_t>(kImages));
}

TEST(ScanWorker, AppendContinuesAfterTheVeryFirstFolder) {
    Tree& tree = Tree::get();
    test::TempDir other("scanappend");
    ASSERT_TRUE(test::makeTree(other.path(), {"x1.jpg", "x2.jpg"}));
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), false);
    ASSERT_TRUE(scanExhibit(*viewer, other.path().c_str(), false));
    ASSERT_TRUE(waitForWorker(*viewer));
    test::pumpMessages(20);
    recorded.clear();

    test::DialogAnswerer answers;
    answers.messageBox(IDOK);
    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), true));
    ASSERT_TRUE(waitForWorker(*viewer));
    test::pumpMessages(20);
    std::vector<WPARAM> counts = recorder.counts();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts[0], 2u) << "the root added nothing, yet the count differs from 0 and is reported";
    EXPECT_EQ(counts.back(), static_cast<WPARAM>(kImages + 2));
    EXPECT_EQ(snapshot(*viewer).size(), static_cast<size_t>(kImages + 2));
    EXPECT_TRUE(answers.answered().empty());
}

TEST(ScanWorker, PeekWithoutSubfoldersRunsOnTheCaller) {
    Tree& tree = Tree::get();
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), true);
    viewer->settings.subfolders = 0;
    ASSERT_TRUE(scanExhibit(*viewer, tree.leavesInWalkOrder().at(3).c_str(), false));
    EXPECT_FALSE(viewer->scanRunning.load());
    EXPECT_EQ(snapshot(*viewer).size(), static_cast<size_t>(kFilesPerLeaf));
    EXPECT_TRUE(inOrder(*viewer));
    // The count went straight into part 4, nothing was posted but the completion.
    std::vector<std::string> parts;
    for (const Recorded& r : recorded)
        if (r.message == SB_SETTEXTA && r.wParam == 4) parts.push_back(r.text);
    EXPECT_EQ(parts, (std::vector<std::string>{"\t60"}));
    test::pumpMessages(20);
    EXPECT_TRUE(recorder.counts().empty());
    EXPECT_EQ(recorder.commands(*viewer), (std::vector<WPARAM>{CMD_CURRENT}));
}

// The window thread keeps choosing a new current entry (and recording its path) while the
// worker appends and re-sorts; every look must find the exhibit whole and the chosen file
// still current. Midway the order settings change, as the sort commands do during a scan.
TEST(ScanWorker, NavigationDuringTheScanAlwaysFindsItsFile) {
    Tree& tree = Tree::get();
    struct Case {
        int32_t sort, sortby;
        int32_t laterSort, laterSortby;
        bool touch;  // stamp the access time of each entry chosen
    };
    const Case cases[] = {
        {SortForward, SortByName, SortForward, SortByName, false},
        {SortReverse, SortByModified, SortForward, SortByName, false},
        {SortForward, SortByName, SortReverse, SortByName, false},
        {SortRandom, SortByName, SortRandom, SortByName, false},
        {SortForward, SortByAccessed, SortForward, SortByAccessed, true},
    };
    std::mt19937 pick(12345);
    for (const Case& c : cases) {
        Recorder recorder;
        auto viewer = workerViewer(recorder.window(), false);
        viewer->settings.sort = c.sort;
        viewer->settings.sortby = c.sortby;
        ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
        int looks = 0, mismatches = 0, torn = 0;
        bool changed = false;
        while (viewer->scanRunning.load()) {
            {
                ExhibitLock ex(*viewer);
                size_t n = ex->count();
                if (n == 0 || n % kFilesPerLeaf != 0) ++torn;
                if (n > 0) {
                    if (ex->currentPath[0]) {
                        ++looks;
                        if (ex->current >= n || strcmp(test::pathAt(*ex, ex->current).c_str(), ex->currentPath) != 0)
                            ++mismatches;
                        if (!tree.images().count(test::pathAt(*ex, ex->current % n))) ++torn;
                    }
                    ex->current = static_cast<uint32_t>(pick() % n);
                    ex->choose(ex->current);
                    if (c.touch) touchAccessTimeLocked(*ex, ex->current);
                }
            }
            if (!changed && looks > 20) {
                chooseSortOrder(*viewer, c.laterSort);  // settings only: a scan is running
                chooseSortKey(*viewer, c.laterSortby);
                changed = true;
            }
            Sleep(0);
        }
        EXPECT_GT(looks, 0);
        EXPECT_EQ(mismatches, 0) << c.sort << "/" << c.sortby;
        EXPECT_EQ(torn, 0);
        std::vector<std::string> final = snapshot(*viewer);
        EXPECT_EQ(std::set<std::string>(final.begin(), final.end()), tree.images());
        EXPECT_EQ(final.size(), static_cast<size_t>(kImages));
        ExhibitLock ex(*viewer);
        EXPECT_EQ(test::pathAt(*ex, ex->current), ex->currentPath);
        if (!c.touch && c.laterSort != SortRandom) {
            EXPECT_TRUE(test::inOwnOrder(*ex))
                << "the final order follows the settings changed midway";
        }
    }
}

// Starting a scan while a worker still runs stops and joins that worker first: the exhibit is
// filled by one worker only (two would append the same files twice), the completion of the
// replaced job asks for nothing, and a Viewer destroyed mid-scan takes its worker with it.
TEST(ScanWorker, ASecondScanJoinsTheFirstAndNoWorkerOutlivesItsViewer) {
    Tree& tree = Tree::get();
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), true);
    ASSERT_EQ(liveScanWorkers(), 0);
    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    EXPECT_EQ(liveScanWorkers(), 1);
    ASSERT_TRUE(waitForWorker(*viewer));
    test::pumpMessages(50);
    std::vector<std::string> final = snapshot(*viewer);
    EXPECT_EQ(final.size(), static_cast<size_t>(kImages)) << "no entry doubled";
    EXPECT_EQ(std::set<std::string>(final.begin(), final.end()), tree.images());
    EXPECT_EQ(recorder.commands(*viewer), (std::vector<WPARAM>{CMD_CURRENT})) << "one completion, the last job's";

    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    EXPECT_EQ(liveScanWorkers(), 1);
    viewer.reset();
    EXPECT_EQ(liveScanWorkers(), 0);
}

// Messages of a replaced job describe another exhibit: its count and its completion are dropped.
// A count without a tag is shown as it is.
TEST(ScanWorker, TheWindowDropsWhatAReplacedJobPosted) {
    Tree& tree = Tree::get();
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), true);
    ASSERT_TRUE(scanExhibit(*viewer, tree.leavesInWalkOrder().at(0).c_str(), false));
    ASSERT_TRUE(waitForWorker(*viewer));
    test::pumpMessages(20);
    std::vector<Recorded> first = recorded;
    recorded.clear();
    ASSERT_TRUE(scanExhibit(*viewer, tree.leavesInWalkOrder().at(1).c_str(), false));
    ASSERT_TRUE(waitForWorker(*viewer));
    test::pumpMessages(20);

    auto tagOf = [](const std::vector<Recorded>& list, UINT message) {
        for (const Recorded& r : list)
            if (r.message == message) return r.lParam;
        return LPARAM(0);
    };
    LPARAM oldTag = tagOf(first, WM_VIMORA_SCANDONE), newTag = tagOf(recorded, WM_VIMORA_SCANDONE);
    ASSERT_NE(oldTag, 0);
    ASSERT_NE(newTag, 0);
    EXPECT_NE(oldTag, newTag);
    EXPECT_EQ(tagOf(first, WM_VIMORA_SCANCOUNT), oldTag);
    EXPECT_EQ(onScanDone(*viewer, CMD_CURRENT, oldTag), 0);
    EXPECT_EQ(onScanDone(*viewer, CMD_FIRST, oldTag), 0);
    EXPECT_EQ(onScanDone(*viewer, CMD_FIRST, newTag), CMD_FIRST);
    EXPECT_EQ(onScanDone(*viewer, CMD_CURRENT, newTag), CMD_CURRENT);

    // Counts through the handler into a real status bar.
    test::TempDir dir("scancounts");
    ASSERT_TRUE(test::writeImage(dir.path("a.bmp"), 16, 16));
    test::MainWindow window(dir.path());
    Viewer& v = *window.viewer();
    ASSERT_NE(v.statusBarWindow, nullptr);
    ASSERT_TRUE(waitForWorker(v));
    ASSERT_TRUE(scanExhibit(v, dir.path().c_str(), false));
    ASSERT_TRUE(waitForWorker(v));
    window.pump(50);
    const LPARAM current = static_cast<LPARAM>(v.scanJob.tag);
    window.send(WM_VIMORA_SCANCOUNT, 111, current);
    EXPECT_EQ(window.status(kStatusPartCount), "\t111");
    window.send(WM_VIMORA_SCANCOUNT, 222, current - 1);
    EXPECT_EQ(window.status(kStatusPartCount), "\t111") << "a replaced job's count was shown";
    window.send(WM_VIMORA_SCANCOUNT, 333, 0);
    EXPECT_EQ(window.status(kStatusPartCount), "\t333");
}

// After shut-down has begun nothing starts: no worker, no traversal, no message.
TEST(ScanWorker, AfterShutDownNoScanStarts) {
    Tree& tree = Tree::get();
    Recorder recorder;
    auto viewer = workerViewer(recorder.window(), true);
    ASSERT_TRUE(scanExhibit(*viewer, tree.root().c_str(), false));
    EXPECT_TRUE(closeScan(*viewer));
    EXPECT_EQ(liveScanWorkers(), 0);
    EXPECT_FALSE(viewer->scanRunning.load());
    EXPECT_TRUE(scanClosed(*viewer));
    const size_t kept = snapshot(*viewer).size();

    test::DialogAnswerer answers;
    answers.messageBox(IDOK);
    for (bool peek : {true, false}) {
        viewer->settings.peek = peek;
        EXPECT_FALSE(scanExhibit(*viewer, tree.root().c_str(), false));
        EXPECT_FALSE(viewer->scanRunning.load());
        EXPECT_EQ(liveScanWorkers(), 0);
        EXPECT_EQ(snapshot(*viewer).size(), kept);
    }
    test::pumpMessages(300);
    EXPECT_TRUE(answers.answered().empty());
}
