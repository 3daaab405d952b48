// The spine: start-up defaults, the routing of a few messages, shut-down and its save rules,
// the single-instance hand-off, and the whole program started from a folder of its own.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/program.h"
#include "control/window_state.h"
#include "core/viewer.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Returns the section from its header up to the blank line before the next one, or to the end of
// the file for the last. The line end of its last key is cut off, so a search for that key must
// not ask for "\r\n" after it. A missing section gives an empty string.
std::string sectionOf(const std::string& ini, const std::string& header) {
    size_t start = ini.find(header + "\r\n");
    if (start == std::string::npos) return "";
    size_t end = ini.find("\r\n\r\n[", start);
    return ini.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Each test gets a folder of its own with one 64 by 48 picture in it, so the settings file written
// there can't affect another test.
struct Spine : ::testing::Test {
    test::TempDir dir;
    void SetUp() override { test::writeImage(dir.path("one.bmp"), 64, 48); }
};

TEST_F(Spine, FreshViewerHasItsDefaultsAndPaths) {
    test::MainWindow window(dir.path());
    ASSERT_NE(window.window(), nullptr);
    Viewer& v = *window.viewer();
    EXPECT_EQ(v.enabledTransitions, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_STREQ(v.settings.version, "");
    EXPECT_EQ(std::string(v.settingsPath), test::joinPath(dir.path(), "vimora.ini"));
    EXPECT_EQ(std::string(v.wallpaperBitmapPath), test::joinPath(dir.path(), "Vimora Wallpaper.bmp"));
    EXPECT_STREQ(v.settings.fileManager, "explorer.exe");
    EXPECT_EQ(v.blackboxWindow, nullptr);
    EXPECT_EQ(v.blackboxShell, 0);
    EXPECT_NE(v.setLayeredWindowAttributes, nullptr);
    EXPECT_EQ(v.settings.wallpaperStyle, WallpaperCenter);
    EXPECT_EQ(windowStateOf(v).trayIconData.uCallbackMessage, static_cast<UINT>(WM_VIMORA_TRAY));
    EXPECT_STREQ(windowStateOf(v).trayIconData.szTip, "Ostrel Vimora");
    EXPECT_EQ(v.dpi, 96u);
    EXPECT_EQ(wrapMetricsOf(v).frameWidth, GetSystemMetrics(SM_CXFRAME));
    // folder = the current directory at start (compare case-insensitively: the shell may change case)
    EXPECT_EQ(lstrcmpiA(v.settings.folder, dir.path().c_str()), 0) << v.settings.folder;
}

TEST_F(Spine, BackgroundBrushFollowsOverlapAndCollage) {
    test::MainWindow window(dir.path());
    Viewer& v = *window.viewer();
    struct Case { uint8_t overlap, collage; int brush; } cases[] = {
        {1, 0, NULL_BRUSH}, {0, 1, NULL_BRUSH}, {0, 0, BLACK_BRUSH}, {1, 1, NULL_BRUSH}};
    for (const Case& c : cases) {
        v.settings.overlap = c.overlap;
        v.settings.collage = c.collage;
        HDC dc = GetDC(window.window());
        LRESULT brush = window.send(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window.window()));
        ReleaseDC(window.window(), dc);
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(c.brush)) << int(c.overlap) << int(c.collage);
    }
}

TEST_F(Spine, ClosingSavesEveryFieldAndStampsTheVersion) {
    test::MainWindow window(dir.path());
    Viewer& v = *window.viewer();
    v.settings.timer = 1234;
    v.settings.layer = LayerFullscreen;
    windowStateOf(v).savedLayout = LayoutBottomRight;
    v.settings.layout = LayoutRoaming;
    window.close();
    std::string ini = test::readText(window.settingsPath());
    EXPECT_EQ(ini.rfind("[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\n", 0), 0u);
    for (const char* header : {"[Slideshow]", "[Folder]", "[Formats]", "[Image]", "[Transitions]", "[Desktop]",
                               "[Window Options]", "[Window Position]", "[Window Presets]", "[Shell]", "[Settings]"})
        EXPECT_NE(ini.find(std::string("\r\n\r\n") + header + "\r\n"), std::string::npos) << header;
    EXPECT_NE(sectionOf(ini, "[Slideshow]").find("\r\ntimer=1234\r\n"), std::string::npos);
    // Leaving in Fullscreen keeps the normal layout, not the fullscreen one.
    EXPECT_NE(sectionOf(ini, "[Image]").find("\r\nlayout=4\r\n"), std::string::npos);
}

// A window closed while maximised, or minimised from there, keeps the rectangle it is restored to,
// not the screen it covered.
TEST_F(Spine, ClosingWhileMaximisedSavesTheRestoredRectangle) {
    const std::string saved = "[Image]\r\nwrap=FALSE\r\n\r\n[Window Position]\r\nleft=100\r\ntop=80\r\nright=620\r\nbottom=480\r\n";
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "maximised, then minimised" : "maximised");
        test::MainWindow window(dir.path(), saved.c_str());
        const RECT normal = window.rect();
        ASSERT_EQ(normal.left, 100);
        ASSERT_EQ(normal.bottom, 480);
        ShowWindow(window.window(), SW_MAXIMIZE);
        window.pump(50);
        ASSERT_TRUE(IsZoomed(window.window()));
        ASSERT_NE(window.rect().right, normal.right);
        if (minimised) {
            ShowWindow(window.window(), SW_MINIMIZE);
            window.pump(50);
            ASSERT_TRUE(IsIconic(window.window()));
        }
        window.close();
        const std::string position = sectionOf(test::readText(window.settingsPath()), "[Window Position]");
        EXPECT_NE(position.find("\r\nleft=100\r\ntop=80\r\nright=620\r\nbottom=480"), std::string::npos) << position;
    }
}

TEST_F(Spine, MarkOnExitAloneWritesOnlyTheBookmarkIntoAFileOfThisVersion) {
    const std::string saved =
        "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\ntimer=7000\r\n\r\n[Settings]\r\nbookmark=0\r\n"
        "markexit=TRUE\r\nsavesettings=FALSE\r\n";
    {
        test::writeImage(dir.path("two.bmp"), 64, 48);
        test::MainWindow window(dir.path(), saved.c_str());
        Viewer& v = *window.viewer();
        ASSERT_EQ(v.settings.timer, 7000u);
        v.settings.timer = 9999;  // a change of this run, discarded
        {
            ExhibitLock ex(v);
            while (ex->count() < 2) ex->append(ExhibitEntry{});
            ex->current = 1;
        }
        window.close();
    }
    std::string ini = test::readText(dir.path("vimora.ini"));
    EXPECT_NE(ini.find("\r\ntimer=7000\r\n"), std::string::npos);
    EXPECT_NE(ini.find("\r\nbookmark=1\r\n"), std::string::npos);
    EXPECT_NE(ini.find("\r\nsavesettings=FALSE\r\n"), std::string::npos);
}

// The counterpart of the test above: with an older version or an empty one, not even the bookmark
// is written. The whole text is compared, so a stamped version or a changed line end would fail
// too.
TEST_F(Spine, MarkOnExitAloneLeavesAFileOfAnotherVersionUntouched) {
    for (const char* version : {"1.94", ""}) {
        std::string saved = std::string("[Vimora]\r\nversion=") + version +
                            "\r\n\r\n[Settings]\r\nbookmark=3\r\nmarkexit=TRUE\r\nsavesettings=FALSE\r\n";
        {
            test::MainWindow window(dir.path(), saved.c_str());
            window.close();
        }
        EXPECT_EQ(test::readText(dir.path("vimora.ini")), saved) << version;
    }
}

TEST_F(Spine, HandOffIsRefusedUnlessSingleInstance) {
    test::MainWindow window(dir.path());
    HWND hidden = FindWindowA("Vimora", nullptr);
    ASSERT_NE(hidden, nullptr);
    ATOM atom = GlobalAddAtomA("-noslide");
    EXPECT_EQ(SendMessageA(hidden, WM_VIMORA_HANDOFF, 0, atom), 0);
    GlobalDeleteAtom(atom);
    EXPECT_EQ(window.viewer()->settings.slide, 1);
}

TEST_F(Spine, WholeProgramStartedAloneWritesItsSettingsBesideItself) {
    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    ASSERT_TRUE(vimora.start());
    // The window answers while its start-up scan runs: it is measured once the start-up has
    // shown it wrapped around the first picture. Under load the window can be shown before the
    // first picture is ready and wrapped only when it comes, so wait for the picture's caption.
    ASSERT_TRUE(test::pumpUntil([&] {
        return IsWindowVisible(vimora.mainWindow()) != FALSE &&
               test::windowText(vimora.mainWindow()).find("one") != std::string::npos;
    }));
    EXPECT_NE(test::windowText(vimora.mainWindow()).find("Ostrel Vimora"), std::string::npos);
    RECT r = test::windowRect(vimora.mainWindow());
    vimora.close();
    EXPECT_EQ(vimora.waitExit(), 0);
    std::string ini = test::readText(dir.path("vimora.ini"));
    ASSERT_FALSE(ini.empty());
    EXPECT_EQ(ini.rfind("[Vimora]\r\nversion=1.95\r\n", 0), 0u);
    std::string position = sectionOf(ini, "[Window Position]");
    EXPECT_NE(position.find("left=" + std::to_string(r.left) + "\r\n"), std::string::npos) << position;
    EXPECT_NE(position.find("bottom=" + std::to_string(r.bottom)), std::string::npos) << position;
    // The presets are the window's rectangle at start, before any wrap: all five alike.
    std::string presets = sectionOf(ini, "[Window Presets]");
    for (const char* side : {"left=", "top=", "right=", "bottom="}) {
        auto valueOf = [&](int k) {
            size_t at = presets.find("\r\n" + std::to_string(k) + side);
            return at == std::string::npos ? std::string("?") : presets.substr(at, presets.find("\r\n", at + 2) - at).substr(3);
        };
        for (int k = 2; k <= 5; ++k) EXPECT_EQ(valueOf(k), valueOf(1)) << side << k;
        EXPECT_NE(valueOf(1), "?") << side;
    }
    EXPECT_NE(sectionOf(ini, "[Folder]").find("\r\nsubfolders=TRUE\r\n"), std::string::npos);
}

TEST_F(Spine, SecondStartWithoutSingleInstanceRunsOnItsOwn) {
    // Two folders, so the two programs don't share a settings file. Neither folder has one at
    // start, so both run with single instance off, its default.
    test::TempDir other;
    test::writeImage(other.path("a.bmp"), 32, 32);
    test::Program first(dir.path());
    test::Program second(other.path());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    // Checked after both have started: a second start that handed its work over would have ended
    // by itself.
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    second.close();
    first.close();
    EXPECT_EQ(second.waitExit(), 0);
    EXPECT_EQ(first.waitExit(), 0);
}

}  // namespace

namespace {

TEST(CommandLineCopy, ALineTooLongKeepsOnlyItsWholeLeadingOptions) {
    // One byte of the buffer is for the terminating zero, so this is the longest line that is kept
    // whole.
    const std::size_t most = kCommandLineSize - 1;
    // The limit is in bytes, and a character here takes three of them in UTF-8, so a path of
    // ordinary length in UTF-16 still has to fit together with its options.
    std::string longestPath = "C:\\";  // 259 UTF-16 units in 771 bytes
    for (int i = 0; i < 256; ++i) longestPath += "\xe5\x86\x99";
    // A line that fits is copied unchanged. One that does not is cut back to the options before
    // its first path, without the space that followed them, while spaces at the front stay. In the
    // "-a" case the line has 3 + (most - 4) + 3 = most + 2 bytes, so the path goes, and "-b"
    // behind it goes as well.
    struct Case {
        std::string line;
        std::string kept;
    } cases[] = {
        {"-slide C:\\short", "-slide C:\\short"},
        {"-slide -t2000 \"" + longestPath + "\"", "-slide -t2000 \"" + longestPath + "\""},  // whole
        {"-slide -t2000 C:\\" + std::string(most, 'p'), "-slide -t2000"},
        {"C:\\" + std::string(most, 'p'), ""},
        {"-noslide " + std::string(most, 'x'), "-noslide"},
        {"-a " + std::string(most - 4, 'z') + " -b", "-a"},  // the path that follows would be cut
        {std::string(100, ' ') + "-slide " + std::string(most - 100, 'q'), std::string(100, ' ') + "-slide"},
        {std::string(most, 'k'), std::string(most, 'k')},  // exactly fits
    };
    for (const Case& c : cases) {
        char out[kCommandLineSize];
        keepCommandLine(c.line.c_str(), out);
        EXPECT_EQ(std::string(out), c.kept) << c.line.substr(0, 40);
    }
}

}  // namespace

namespace {

// Exit can arrive while a command waits in a modal dialog (from the tray menu, a second thread's
// post, the slideshow's Exit mode). The command finishes on a record that is shut down but still
// there, and the window is gone.
TEST_F(Spine, ExitWhileADialogIsOpenEndsCleanly) {
    // These commands open modal dialogs, so window.command() does not return while one is open.
    // The exit therefore has to be posted from a second thread.
    for (int command : {CMD_TIMER, CMD_HOP, CMD_ABOUT}) {
        test::MainWindow window(dir.path());
        HWND main = window.window();
        std::thread poster([main] {
            // Looks every 50 ms, at most 100 times, so the thread gives up after about five
            // seconds if no dialog appears.
            for (int i = 0; i < 100; ++i) {
                Sleep(50);
                HWND active = nullptr;
                // "#32770" is the system's class for dialogs, so other programs' dialogs are found
                // as well. The owner tells ours from theirs, and the visibility check waits until
                // it is really shown.
                for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
                     w = FindWindowExA(nullptr, w, "#32770", nullptr))
                    if (GetWindow(w, GW_OWNER) == main && IsWindowVisible(w)) active = w;
                if (active) {
                    // Posted and not sent, so this thread does not wait for the answer: the
                    // message goes into the queue of the main window's thread, where the dialog's
                    // own message loop picks it up.
                    PostMessageA(main, WM_COMMAND, CMD_EXIT, 0);
                    return;
                }
            }
        });
        window.command(command);
        // Destroying a std::thread that was not joined ends the program, so the join comes before
        // anything else that could leave the loop.
        poster.join();
        // Lets messages still in the queue be handled before the record and the window are checked
        // to be gone.
        window.pump(100);
        EXPECT_EQ(window.viewer(), nullptr) << command;
        EXPECT_FALSE(IsWindow(main)) << command;
        EXPECT_FALSE(test::readText(dir.path("vimora.ini")).empty()) << command;
    }
}

}  // namespace

namespace {

// The most message boxes of this process up at once (the main dialog aside), watched every few
// milliseconds.
struct BoxWatch {
    std::atomic<bool> stop{false};
    std::atomic<int> most{0};
    std::thread thread;
    HWND main;
    explicit BoxWatch(HWND mainWindow) : main(mainWindow) {
        thread = std::thread([this] {
            while (!stop) {
                std::pair<int, HWND> up{0, main};
                EnumWindows(
                    [](HWND w, LPARAM p) -> BOOL {
                        DWORD pid = 0;
                        GetWindowThreadProcessId(w, &pid);
                        char cls[16] = {};
                        GetClassNameA(w, cls, sizeof cls);
                        auto* seen = reinterpret_cast<std::pair<int, HWND>*>(p);
                        if (pid == GetCurrentProcessId() && w != seen->second && IsWindowVisible(w) &&
                            strcmp(cls, "#32770") == 0)
                            ++seen->first;
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&up));
                if (up.first > most) most = up.first;
                Sleep(5);
            }
        });
    }
    ~BoxWatch() {
        stop = true;
        thread.join();
    }
};

// A hand-off is answered at once and acted on afterwards: the sender never waits for the box
// its line leads to, and a burst of them shows its boxes one after another, never stacked.
TEST_F(Spine, AHandOffAnswersAtOnceAndItsBoxesComeOneAtATime) {
    const std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Shell]\r\nsingle instance=TRUE\r\n";
    test::MainWindow window(dir.path(), settings.c_str());
    ASSERT_NE(window.window(), nullptr);
    HWND hidden = app().hiddenWindow;
    ASSERT_NE(hidden, nullptr);

    test::DialogAnswerer answers;
    test::DialogRule anyBox;
    anyBox.times = -1;
    answers.add(anyBox);
    BoxWatch watch(window.window());
    struct Sent {
        DWORD_PTR answer = 0;
        size_t boxesAnsweredBefore = 0;
    };
    std::vector<Sent> sent(4);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (size_t i = 0; i < sent.size(); ++i) {
            // A folder that does not exist: "No .jpg files in ..." is shown for it.
            const std::string line = "-z100000 -t1 " + dir.path("missing" + std::to_string(i));
            ATOM atom = GlobalAddAtomA(line.c_str());
            SendMessageTimeoutA(hidden, WM_VIMORA_HANDOFF, 0, atom, SMTO_NORMAL, 20000, &sent[i].answer);
            GlobalDeleteAtom(atom);
            sent[i].boxesAnsweredBefore = answers.answered().size();
        }
        done = true;
    });
    ASSERT_TRUE(test::pumpUntil([&] { return done.load(); }, 60000));
    sender.join();
    ASSERT_TRUE(test::pumpUntil([&] { return answers.answered().size() >= sent.size(); }, 30000));
    test::pumpMessages(300);
    for (const Sent& s : sent) EXPECT_EQ(s.answer, 65536u);
    EXPECT_EQ(sent[0].boxesAnsweredBefore, 0u) << "the sender waited for the box";
    EXPECT_EQ(watch.most.load(), 1) << "boxes stacked";
    // Options by hand-off take the bounds they take at the start.
    EXPECT_EQ(window.viewer()->settings.zoom, 10000);
    EXPECT_EQ(window.viewer()->settings.timer, 100u);
}

}  // namespace
