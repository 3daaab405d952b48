// The scan job around a folder of 20,000 pictures: a second scan and the shut-down leave no worker
// behind, a stop is honoured inside the big folder, the window thread answers while it waits for
// the first folder (and leaves what would change the exhibit for afterwards), and the whole
// program closed while its start-up Browse dialog is open ends cleanly every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"
#include "core/viewer.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "reliability/reliability_kit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

constexpr int kBigFolder = 20000;

// pics\lead.jpg (a BMP inside: it decodes all the same), pics\big\00000.bmp ... 19999.bmp,
// pics\tail\t.bmp and pics\deep\NNNN\ (2,000 folders of five pictures, so that a worker is
// still busy seconds later). The root's one picture lets a peek scan continue before the big
// folder.
constexpr int kDeepFolders = 2000;
bool makeTree(const std::string& root) {
    const std::vector<uint8_t> bmp = rel::tinyBmp(0x406080);
    if (!test::makeFolders(root + "\\big") || !test::makeFolders(root + "\\tail")) return false;
    if (!rel::writeSmallFile(root + "\\lead.jpg", bmp) || !rel::writeSmallFile(root + "\\tail\\t.bmp", bmp)) return false;
    // 00000 to 19999, without a process per file.
    const char* digits = "0 1 2 3 4 5 6 7 8 9";
    const std::string script = std::string("(cd big && for a in 0 1; do for b in ") + digits + "; do for c in " + digits +
                               "; do for d in " + digits + "; do for e in " + digits + "; do printf '" +
                               rel::octalEscapes(bmp) + "' > $a$b$c$d$e.bmp; done; done; done; done; done)"
                               " && mkdir deep && cd deep && for a in 0 1; do for b in " + digits + "; do for c in " +
                               digits + "; do for d in " + digits + "; do mkdir $a$b$c$d; for e in 1 2 3 4 5; do printf '" +
                               rel::octalEscapes(bmp) + "' > $a$b$c$d/$e.bmp; done; done; done; done; done; cd ..";
    if (!rel::runHostShell(root, script)) {
        for (int i = 0; i < kBigFolder; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "\\big\\%05d.bmp", i);
            if (!rel::writeSmallFile(root + name, bmp)) return false;
        }
        for (int f = 0; f < kDeepFolders; ++f) {
            char folder[32];
            std::snprintf(folder, sizeof folder, "\\deep\\%04d", f);
            if (!test::makeFolders(root + folder)) return false;
            for (int i = 1; i <= 5; ++i)
                if (!rel::writeSmallFile(root + folder + "\\" + std::to_string(i) + ".bmp", bmp)) return false;
        }
    }
    return test::listFolder(root + "\\big").size() == size_t(kBigFolder) &&
           test::listFolder(root + "\\deep").size() == size_t(kDeepFolders);
}

class ScanJobTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("scanjob");
        root_ = new std::string(dir_->path("pics"));
        other_ = new std::string(dir_->path("other"));
        DWORD start = GetTickCount();
        built_ = makeTree(*root_) && test::makeFolders(*other_) &&
                 rel::writeSmallFile(*other_ + "\\o.bmp", rel::tinyBmp(0x102030));
        std::printf("[ scanjob  ] %d files made in %lu ms\n", kBigFolder, GetTickCount() - start);
    }
    static void TearDownTestSuite() {
        rel::removeTreeQuickly(*root_);
        delete other_;
        delete root_;
        delete dir_;
    }
    static std::string settings(const char* formats, bool singleInstance) {
        return std::string("[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n"
                           "[Folder]\r\nsubfolders=TRUE\r\npeek=TRUE\r\n\r\n[Formats]\r\n") +
               formats + "\r\n[Transitions]\r\ntransitions=FALSE\r\n\r\n[Shell]\r\nsingle instance=" +
               (singleInstance ? "TRUE" : "FALSE") + "\r\n\r\n[Settings]\r\nsavesettings=FALSE\r\n";
    }
    static test::TempDir* dir_;
    static std::string* root_;
    static std::string* other_;
    static bool built_;
};
test::TempDir* ScanJobTree::dir_ = nullptr;
std::string* ScanJobTree::root_ = nullptr;
std::string* ScanJobTree::other_ = nullptr;
bool ScanJobTree::built_ = false;

// The start-up's scan still reads the big folder when a second one starts (as Browse does);
// closing the window then must leave no worker running on the freed Viewer.
TEST_F(ScanJobTree, ASecondScanAndTheShutDownLeaveNoWorker) {
    ASSERT_TRUE(built_);
    ASSERT_EQ(liveScanWorkers(), 0);
    for (int round = 0; round < 3; ++round) {
        test::TempDir programDir("scanjobexe");
        test::MainWindowOptions options;
        options.programDirectory = programDir.path();
        options.settings = settings("jpg=TRUE\r\nbmp=TRUE\r\n", false);
        options.commandLine = *root_;
        options.settleMs = 0;
        test::MainWindow window(options);
        Viewer& v = *window.viewer();
        ASSERT_TRUE(v.scanRunning.load()) << "the big folder is still being read";
        EXPECT_EQ(liveScanWorkers(), 1);

        ASSERT_TRUE(scanExhibit(v, root_->c_str(), false));
        EXPECT_EQ(liveScanWorkers(), 1) << "the first worker was joined before the second started";
        EXPECT_TRUE(v.scanRunning.load());
        window.pump(round * 40);

        DWORD began = GetTickCount();
        window.close();
        DWORD took = GetTickCount() - began;
        EXPECT_EQ(liveScanWorkers(), 0) << "a worker outlived the Viewer (round " << round << ")";
        std::printf("[ scanjob  ] round %d: closed in %lu ms\n", round, took);
    }
}

// A stop while the worker reads the 20,000-file folder is honoured inside it: the folder in
// progress is dropped whole, and the tail behind it is never read.
TEST_F(ScanJobTree, StopIsHonouredInsideABigFolder) {
    ASSERT_TRUE(built_);
    auto viewer = std::make_unique<Viewer>();
    Viewer& v = *viewer;
    v.settings.peek = 1;
    v.settings.subfolders = 1;
    v.settings.jpg = 1;
    v.settings.bmp = 1;
    ASSERT_TRUE(scanExhibit(v, root_->c_str(), false));
    DWORD began = GetTickCount();
    stopScan(v);
    DWORD stopped = GetTickCount() - began;
    EXPECT_EQ(liveScanWorkers(), 0);
    EXPECT_FALSE(v.scanRunning.load());
    EXPECT_FALSE(v.scanStop.load());
    EXPECT_EQ(test::exhibitPaths(v), (std::vector<std::string>{*root_ + "\\lead.jpg"}));

    // For the record: what reading the whole folder takes.
    auto reader = std::make_unique<Viewer>();
    reader->settings.bmp = 1;
    reader->settings.peek = 0;
    reader->settings.subfolders = 0;
    began = GetTickCount();
    readFolderTree(*reader, (*root_ + "\\big").c_str());
    DWORD whole = GetTickCount() - began;
    EXPECT_EQ(test::exhibitPaths(*reader).size(), size_t(kBigFolder));
    std::printf("[ scanjob  ] stop inside the big folder took %lu ms; reading it whole %lu ms\n", stopped, whole);
}

// With BMP only, the root offers nothing and the caller waits until the big folder is read.
// Meanwhile the window answers a sent WM_NULL, and a sent command and a hand-off from another
// thread are taken at once but run only after the scan's caller has gone on.
TEST_F(ScanJobTree, TheFirstFolderWaitAnswersAndLeavesTheRestForAfterwards) {
    ASSERT_TRUE(built_);
    test::TempDir programDir("scanjobwait");
    test::TempDir shown("scanjobshown");
    ASSERT_TRUE(rel::writeSmallFile(shown.path("s.bmp"), rel::tinyBmp(0x808080)));
    test::MainWindowOptions options;
    options.programDirectory = programDir.path();
    options.settings = settings("jpg=FALSE\r\nbmp=TRUE\r\n", true);
    options.commandLine = shown.path();
    test::MainWindow window(options);
    Viewer& v = *window.viewer();
    ASSERT_TRUE(test::pumpUntil([&] { return !v.scanRunning.load(); }));
    window.pump(50);
    ASSERT_EQ(v.settings.sort, SortForward);
    HWND main = window.window();
    HWND hidden = app().hiddenWindow;

    struct Seen {
        bool waitSeen = false;
        bool nullAnswered = false;
        bool answeredWhileWaiting = false;
        LRESULT handOff = 0;
        bool sentWhileWaiting = false;
    } seen;
    std::atomic<bool> helperDone{false};
    std::thread helper([&] {
        DWORD began = GetTickCount();
        while (!scanWaiting(v) && GetTickCount() - began < 10000) Sleep(0);
        seen.waitSeen = scanWaiting(v);
        DWORD_PTR result = 0;
        seen.nullAnswered = SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
        seen.answeredWhileWaiting = scanWaiting(v);
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(CMD_SORT_REVERSE, 0), 0);
        ATOM atom = GlobalAddAtomA(other_->c_str());
        seen.handOff = SendMessageA(hidden, WM_VIMORA_HANDOFF, 0, static_cast<LPARAM>(atom));
        GlobalDeleteAtom(atom);
        seen.sentWhileWaiting = scanWaiting(v);
        helperDone = true;
    });

    ASSERT_TRUE(scanExhibit(v, root_->c_str(), false));
    const int32_t sortAtReturn = v.settings.sort;
    const std::vector<std::string> atReturn = test::exhibitPaths(v);
    // The helper's sends all return while the wait lasts; the pump only serves a slow machine.
    ASSERT_TRUE(test::pumpUntil([&] { return helperDone.load(); }, 20000));
    helper.join();

    EXPECT_TRUE(seen.waitSeen);
    EXPECT_TRUE(seen.nullAnswered);
    EXPECT_TRUE(seen.answeredWhileWaiting) << "WM_NULL was answered only after the wait";
    EXPECT_EQ(seen.handOff, 65536);
    EXPECT_TRUE(seen.sentWhileWaiting);
    EXPECT_EQ(sortAtReturn, SortForward) << "the sent command ran inside the wait";
    // The worker goes on past the first folder at once, so the exhibit may already hold a file
    // of the next one; the hand-off's folder must not be in it.
    EXPECT_GE(atReturn.size(), size_t(kBigFolder));
    EXPECT_EQ(std::count_if(atReturn.begin(), atReturn.end(),
                            [&](const std::string& p) { return p.rfind(*other_, 0) == 0; }),
              0)
        << "the hand-off ran inside the wait";

    // Afterwards, in their turn: the order changes, then the hand-off opens its folder.
    ASSERT_TRUE(test::pumpUntil([&] { return test::exhibitPaths(v) == std::vector<std::string>{*other_ + "\\o.bmp"}; },
                                20000));
    EXPECT_EQ(v.settings.sort, SortReverse);
    ASSERT_TRUE(test::pumpUntil([&] { return !v.scanRunning.load(); }));
    window.close();
    EXPECT_EQ(liveScanWorkers(), 0);
}

// The top-level dialogs of a process, but its main window.
std::vector<HWND> dialogsOf(DWORD processId, HWND main) {
    struct Look {
        DWORD processId;
        HWND main;
        std::vector<HWND> found;
    } look{processId, main, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            Look& l = *reinterpret_cast<Look*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            if (owner == l.processId && window != l.main && std::string(name) == "#32770" && IsWindowVisible(window))
                l.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&look));
    return look.found;
}

// "-browse" after a path: the path's worker still reads the big folder while the Browse dialog
// is open. Closed then (or right after the dialog chose the folder again), the program ends by
// itself with exit code 0, every time.
TEST_F(ScanJobTree, TheProgramClosedDuringItsStartUpBrowseEndsCleanly) {
    ASSERT_TRUE(built_);
    for (int round = 0; round < 6; ++round) {
        const bool choose = round % 2 == 1;
        test::TempDir programDir("scanjobprog");
        ASSERT_TRUE(test::writeText(programDir.path("vimora.ini"), settings("jpg=TRUE\r\nbmp=TRUE\r\n", false)));
        test::Program vimora(programDir.path());
        ASSERT_TRUE(vimora.copied());
        ASSERT_TRUE(vimora.start("\"" + *root_ + "\" -browse"));
        HWND main = vimora.mainWindow();
        std::vector<HWND> browse;
        ASSERT_TRUE(test::pumpUntil(
            [&] {
                browse = dialogsOf(vimora.processId(), main);
                return !browse.empty();
            },
            10000))
            << "no Browse dialog (round " << round << ")";
        if (choose) {
            // OK on the folder it opened with, the root again: a second scan starts at once
            // and the close follows it.
            test::pumpMessages(200);
            PostMessageA(browse.front(), WM_COMMAND, IDOK, 0);
        }
        test::pumpMessages(static_cast<DWORD>(round * 30));
        ASSERT_TRUE(vimora.close());
        EXPECT_EQ(vimora.waitExit(20000), 0) << "round " << round << (choose ? ", folder chosen" : "");
    }
}

}  // namespace
