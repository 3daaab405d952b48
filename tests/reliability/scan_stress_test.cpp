// The peek worker under stress: a tree of 100,000 images read by the worker while the window
// thread drives Next, Previous, the slide timer and the sort commands as fast as it can, and a
// hand-off stops the scan part way and starts it again, three times. The steps do not wait for
// the decoder thread, so shows replace each other while their pictures are decoded and decoded
// ahead. Now and then the current file is renamed or its entry dropped, as the file operations
// do, while the worker merges. Throughout, `current` stays below the count and `currentPath` names
// an entry, and once no decode is pending the picture shown is the one of `currentPath`; at the end
// the exhibit holds each file on disk once (but those dropped during the last scan), in order.
//
// The loops wait on the worker's progress, not on a clock: a loaded machine makes them slower,
// never wrong. They fail only when the count stands still for a long time while the worker runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "control/navigation.h"
#include "app/command_line.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "exhibit/opening.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "fileops/fileops.h"
#include "reliability/reliability_kit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

constexpr int kFolders = 100;          // root\NN
constexpr int kFilesPerFolder = 1000;  // root\NN\NNN.bmp
constexpr size_t kImages = size_t(kFolders) * kFilesPerFolder;

// Makes the tree through the host shell where there is one (seconds), else through Win32.
bool makeStressTree(const std::string& root) {
    const std::vector<uint8_t> bmp = rel::tinyBmp(0x808080);
    const char* digits = "0 1 2 3 4 5 6 7 8 9";
    std::string script = std::string("for a in ") + digits + "; do for b in " + digits + "; do mkdir -p $a$b; for c in " +
                         digits + "; do for d in " + digits + "; do for e in " + digits + "; do printf '" +
                         rel::octalEscapes(bmp) + "' > $a$b/$c$d$e.bmp; done; done; done; done; done";
    if (!rel::runHostShell(root, script)) {
        for (int f = 0; f < kFolders; ++f) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "\\%02d", f);
            if (!test::makeFolders(root + folder)) return false;
            for (int i = 0; i < kFilesPerFolder; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "%s\\%03d.bmp", folder, i);
                if (!rel::writeSmallFile(root + name, bmp)) return false;
            }
        }
    }
    for (int f : {0, kFolders - 1})
        if (test::listFolder(root + "\\" + (f < 10 ? "0" : "") + std::to_string(f)).size() != size_t(kFilesPerFolder))
            return false;
    return true;
}

// Whether a scan still gets somewhere: true while the count grew (or the worker ended) within the
// last `stallMs`. A loaded machine only makes the steps between two looks longer.
class Progress {
public:
    explicit Progress(DWORD stallMs = 60000) : stallMs_(stallMs) {}
    bool going(size_t count, bool running) {
        const DWORD now = GetTickCount();
        if (count != lastCount_ || running != lastRunning_) {
            lastCount_ = count;
            lastRunning_ = running;
            since_ = now;
        }
        return now - since_ < stallMs_;
    }

private:
    DWORD stallMs_;
    DWORD since_ = GetTickCount();
    size_t lastCount_ = size_t(-1);
    bool lastRunning_ = false;
};

// Every file under the stress tree, by full path.
std::set<std::string> filesOnDisk(const std::string& root) {
    std::set<std::string> out;
    for (const std::string& folder : test::listFolder(root)) {
        if (folder == "." || folder == "..") continue;
        const std::string path = root + "\\" + folder;
        for (const std::string& name : test::listFolder(path))
            if (name != "." && name != "..") out.insert(path + "\\" + name);
    }
    return out;
}

// The invariants, checked under the lock as the window thread sees them between two steps.
struct Check {
    size_t count = 0;
    bool currentBelowCount = true;
    bool pathIsEntry = true;
    std::string currentPath;
};

Check check(Viewer& v, bool full) {
    Check c;
    ExhibitLock ex(v);
    c.count = ex->count();
    c.currentPath = ex->currentPath;
    if (c.count == 0) return c;
    c.currentBelowCount = ex->current < c.count;
    if (ex->currentPath[0] == '\0') return c;  // nothing shown yet
    // Cheap first: the entry at current; the whole list only when asked.
    if (c.currentBelowCount && test::pathAt(*ex, ex->current) == ex->currentPath) return c;
    c.pathIsEntry = false;
    if (full) c.pathIsEntry = findPathInOrder(*ex, ex->currentPath) >= 0;
    return c;
}

// One tree for the suite, removed through the host shell where there is one.
class ScanStress : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("stress");
        root_ = new std::string(dir_->path("root"));
        DWORD start = GetTickCount();
        built_ = test::makeFolders(*root_) && makeStressTree(*root_);
        std::printf("[ stress   ] %zu files made in %lu ms\n", kImages, GetTickCount() - start);
    }
    static void TearDownTestSuite() {
        rel::removeTreeQuickly(*root_);
        delete root_;
        delete dir_;
    }
    static test::TempDir* dir_;
    static std::string* root_;
    static bool built_;
};
test::TempDir* ScanStress::dir_ = nullptr;
std::string* ScanStress::root_ = nullptr;
bool ScanStress::built_ = false;

TEST_F(ScanStress, WorkerAgainstTheWindowThreadOnAHundredThousandFiles) {
    ASSERT_TRUE(built_);
    const std::string& root = *root_;
    DWORD start = 0;

    test::TempDir programDir("stressexe");
    test::MainWindowOptions options;
    options.programDirectory = programDir.path();
    options.settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=TRUE\r\ntimer=30000\r\ncountdown=FALSE\r\n"
                       "\r\n[Folder]\r\nsubfolders=TRUE\r\npeek=TRUE\r\n\r\n[Formats]\r\nbmp=TRUE\r\n\r\n"
                       "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Shell]\r\nsingle instance=TRUE\r\n\r\n"
                       "[Settings]\r\nsavesettings=FALSE\r\n";
    options.commandLine = root;
    start = GetTickCount();
    test::MainWindow window(options);
    ASSERT_NE(window.window(), nullptr);
    Viewer& v = *window.viewer();
    std::printf("[ stress   ] first image after %lu ms, %zu entries then, worker running %d\n", GetTickCount() - start,
                check(v, false).count, int(v.scanRunning.load()));

    const int sortCommands[] = {CMD_SORT_REVERSE, CMD_SORT_MODIFIED, CMD_SORT_RANDOM, CMD_SORT_NAME,
                                CMD_SORT_ACCESSED, CMD_SORT_FORWARD,  CMD_SORT_CREATED};
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    size_t steps = 0, stepsWhileScanning = 0, handOffs = 0, fullChecks = 0, settledChecks = 0;
    size_t renamed = 0;
    std::set<std::string> droppedInLastScan;
    DWORD began = GetTickCount();
    // Drive until the last scan has ended and a few hundred steps more, as long as it progresses.
    int afterScan = 0;
    Progress progress;
    while (afterScan < 300) {
        bool scanning = v.scanRunning.load();
        unsigned pick = next() % 40;
        size_t c0 = check(v, false).count;
        ASSERT_TRUE(progress.going(c0, scanning)) << "the scan stood still at " << c0 << " entries";
        if (handOffs < 3 && (!scanning || c0 > (handOffs + 1) * kImages / 5)) {
            // A later start hands its command line over: the scan stops after its folder and
            // the root is opened again from the top. Three times, each a little further in (or
            // after the end, should the scan have outrun the steps).
            EXPECT_TRUE(receiveHandOff(v, root.c_str()));
            ++handOffs;
            std::printf("[ stress   ] hand-off at %zu entries; after it %zu, worker running %d\n", c0,
                        check(v, false).count, int(v.scanRunning.load()));
        } else if (pick < 14) {
            window.commandWithoutWaiting(CMD_NEXT);
        } else if (pick < 24) {
            window.commandWithoutWaiting(CMD_PREVIOUS);
        } else if (pick < 32) {
            SendMessageA(window.window(), WM_TIMER, TIMER_SLIDE, 0);
        } else if (pick < 37) {
            window.commandWithoutWaiting(sortCommands[next() % 7]);
        } else if (pick == 37 && c0 > 1) {
            // Move/Rename's side of the exhibit, on a real file, while the worker merges.
            std::string from = test::currentEntry(v);
            std::string to = from.substr(0, from.size() - 4) + ".r.bmp";
            if (!from.empty() && MoveFileA(from.c_str(), to.c_str())) {
                replaceCurrentEntry(v, to.c_str());
                showCurrent(v, true);  // the operation's show again
                ++renamed;
                if (droppedInLastScan.erase(from)) droppedInLastScan.insert(to);
            }
        } else if (pick == 38 && c0 > 1) {
            // Recycle's, Archive's and Move's: the entry goes, the file stays.
            std::string gone = test::currentEntry(v);
            removeCurrentEntry(v);
            if (handOffs == 3) droppedInLastScan.insert(gone);
            showCurrent(v, true);
        } else {
            window.commandWithoutWaiting(next() % 2 ? CMD_FIRST : CMD_LAST);
        }
        window.pump(0);
        // Now and then the decoder catches up before the next step.
        if (steps % 50 == 49) window.waitForDecodes(10000);
        if (!decodePending(v)) {
            // Every show that was asked for has arrived: the last one is on screen.
            ++settledChecks;
            ExhibitLock ex(v);
            ASSERT_STREQ(shownPath(v), ex->currentPath) << "step " << steps;
        }
        ++steps;
        if (scanning) ++stepsWhileScanning;
        bool full = steps % 10 == 0;
        fullChecks += full;
        Check c = check(v, full);
        ASSERT_TRUE(c.currentBelowCount) << "step " << steps << ", count " << c.count;
        if (full) {
            ASSERT_TRUE(c.pathIsEntry) << "step " << steps << ": " << c.currentPath;
        }
        if (handOffs == 3 && !v.scanRunning.load()) ++afterScan;
    }
    std::printf("[ stress   ] %zu steps (%zu while scanning, %zu full checks, %zu with no decode pending), %zu hand-offs, "
                "%zu renamed, %zu dropped in the last scan, %lu ms\n",
                steps, stepsWhileScanning, fullChecks, settledChecks, handOffs, renamed, droppedInLastScan.size(),
                GetTickCount() - began);
    ASSERT_EQ(handOffs, 3u) << "the worker ended before the hand-offs: nothing was stopped three times";
    ASSERT_FALSE(v.scanRunning.load());

    // The order the settings now ask for, and the whole tree once each.
    window.command(CMD_SORT_FORWARD);
    window.command(CMD_SORT_NAME);
    window.pump(100);
    ASSERT_TRUE(window.waitForDecodes());
    EXPECT_FALSE(pictureEmpty(v.picture));
    ExhibitLock ex(v);
    EXPECT_STREQ(shownPath(v), ex->currentPath);
    EXPECT_TRUE(test::inOwnOrder(*ex));
    const std::vector<std::string> all = test::orderPaths(*ex);
    std::set<std::string> paths(all.begin(), all.end());
    EXPECT_EQ(paths.size(), all.size()) << "no file twice";
    std::set<std::string> expected = filesOnDisk(root);
    ASSERT_EQ(expected.size(), kImages);
    for (const std::string& gone : droppedInLastScan) expected.erase(gone);
    EXPECT_EQ(paths, expected);
    EXPECT_LT(ex->current, ex->count());
    EXPECT_EQ(test::pathAt(*ex, ex->current), ex->currentPath);
}

// The order the worker leaves behind by itself: a scan that runs to its end with a reverse name
// order set, the window thread only stepping meanwhile, ends complete and in that order.
TEST_F(ScanStress, WorkerLeavesTheExhibitInTheSetOrder) {
    ASSERT_TRUE(built_);
    const std::string& root = *root_;
    test::TempDir programDir("stressexe2");
    test::MainWindowOptions options;
    options.programDirectory = programDir.path();
    options.settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\nsort=1\r\nsortby=0\r\n\r\n"
                       "[Transitions]\r\ntransitions=FALSE\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n";
    options.commandLine = root;
    test::MainWindow window(options);
    Viewer& v = *window.viewer();
    Progress progress;
    while (v.scanRunning.load()) {
        window.command(CMD_NEXT);
        window.pump(0);
        const Check c = check(v, false);
        ASSERT_TRUE(c.currentBelowCount);
        ASSERT_TRUE(progress.going(c.count, true)) << "the scan stood still at " << c.count << " entries";
    }
    ASSERT_FALSE(v.scanRunning.load());
    window.pump(100);
    ExhibitLock ex(v);
    ASSERT_EQ(ex->count(), kImages);
    EXPECT_TRUE(orderInOrder(ex->files, *ex->order, ex->count(), SortReverse, SortByName));
    EXPECT_EQ(test::pathAt(*ex, ex->current), ex->currentPath);
}

}  // namespace
