// The peek worker under stress: a tree of 100,000 images read by the worker while the window
// thread drives Next, Previous, the slide timer and the sort commands as fast as it can, and a
// hand-off stops the scan part way and starts it again, three times. The steps do not wait for
// the decoder thread, so shows replace each other while their pictures are decoded and decoded
// ahead. Throughout, `current` stays below the count and `currentPath` names an entry, and once
// no decode is pending the picture shown is the one of `currentPath`; at the end the exhibit is
// complete and in order.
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

// The invariants, checked under the lock as the window thread sees them between two steps.
struct Check {
    size_t count = 0;
    bool currentBelowCount = true;
    bool pathIsEntry = true;
    std::string currentPath;
};

Check check(Viewer& v, bool full) {
    Check c;
    ExhibitLock lock(v);
    c.count = v.entries.size();
    c.currentPath = v.currentPath;
    if (c.count == 0) return c;
    c.currentBelowCount = v.current < c.count;
    if (v.currentPath[0] == '\0') return c;  // nothing shown yet
    // Cheap first: the entry at current; the whole list only when asked.
    if (c.currentBelowCount && std::strcmp(v.entries[v.current].path, v.currentPath) == 0) return c;
    c.pathIsEntry = false;
    if (full)
        for (const ExhibitEntry& e : v.entries)
            if (std::strcmp(e.path, v.currentPath) == 0) {
                c.pathIsEntry = true;
                break;
            }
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
    DWORD began = GetTickCount();
    // Drive until the second scan has ended and a few hundred steps more, within a minute.
    int afterScan = 0;
    while (afterScan < 300 && GetTickCount() - began < 60000) {
        bool scanning = v.scanRunning.load();
        unsigned pick = next() % 20;
        size_t c0 = check(v, false).count;
        if (handOffs < 3 && scanning && c0 > (handOffs + 1) * kImages / 5) {
            // A later start hands its command line over: the scan stops after its folder and
            // the root is opened again from the top. Three times, each a little further in.
            EXPECT_TRUE(receiveHandOff(v, root.c_str()));
            ++handOffs;
            std::printf("[ stress   ] hand-off at %zu entries; after it %zu, worker running %d\n", c0,
                        check(v, false).count, int(v.scanRunning.load()));
        } else if (pick < 7) {
            window.commandWithoutWaiting(CMD_NEXT);
        } else if (pick < 12) {
            window.commandWithoutWaiting(CMD_PREVIOUS);
        } else if (pick < 16) {
            SendMessageA(window.window(), WM_TIMER, TIMER_SLIDE, 0);
        } else if (pick < 19) {
            window.commandWithoutWaiting(sortCommands[next() % 7]);
        } else {
            window.commandWithoutWaiting(next() % 2 ? CMD_FIRST : CMD_LAST);
        }
        window.pump(0);
        // Now and then the decoder catches up before the next step.
        if (steps % 50 == 49) window.waitForDecodes(10000);
        if (!decodePending(v)) {
            // Every show that was asked for has arrived: the last one is on screen.
            ++settledChecks;
            ExhibitLock lock(v);
            ASSERT_STREQ(shownPath(v), v.currentPath) << "step " << steps;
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
                "%lu ms\n",
                steps, stepsWhileScanning, fullChecks, settledChecks, handOffs, GetTickCount() - began);
    ASSERT_EQ(handOffs, 3u) << "the worker ended before the hand-offs: nothing was stopped three times";
    ASSERT_FALSE(v.scanRunning.load()) << "the second scan did not end within a minute";

    // The order the settings now ask for, and the whole tree once each.
    window.command(CMD_SORT_FORWARD);
    window.command(CMD_SORT_NAME);
    window.pump(100);
    ASSERT_TRUE(window.waitForDecodes());
    EXPECT_FALSE(pictureEmpty(v.picture));
    ExhibitLock lock(v);
    EXPECT_STREQ(shownPath(v), v.currentPath);
    ASSERT_EQ(v.entries.size(), kImages);
    EXPECT_TRUE(entriesInOrder(v.entries, v.entries.size(), v.settings.sort, v.settings.sortby));
    std::set<std::string> paths;
    for (const ExhibitEntry& e : v.entries) paths.insert(e.path);
    EXPECT_EQ(paths.size(), kImages);
    EXPECT_LT(v.current, v.entries.size());
    EXPECT_STREQ(v.entries[v.current].path, v.currentPath);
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
    DWORD began = GetTickCount();
    while (v.scanRunning.load() && GetTickCount() - began < 60000) {
        window.command(CMD_NEXT);
        window.pump(0);
        ASSERT_TRUE(check(v, false).currentBelowCount);
    }
    ASSERT_FALSE(v.scanRunning.load());
    window.pump(100);
    ExhibitLock lock(v);
    ASSERT_EQ(v.entries.size(), kImages);
    EXPECT_TRUE(entriesInOrder(v.entries, v.entries.size(), SortReverse, SortByName));
    EXPECT_STREQ(v.entries[v.current].path, v.currentPath);
}

}  // namespace
