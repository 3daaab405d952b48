// Options on the real Viewer: the acting options, and whole command lines at start-up in the
// in-process main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/viewer.h"
#include "desktop/desktop_testkit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

using desktoptest::DesktopValues;
using desktoptest::readDesktop;

// A Viewer that is not shown anywhere, with its wallpaper bitmap named in a temp folder.
struct LooseViewer {
    // The body runs once dir, bitmap and viewer exist, so the path it copies is complete.
    LooseViewer() { copyText(viewer.wallpaperBitmapPath, bitmap.c_str()); }
    test::TempDir dir{"cmdwall"};
    // Built from dir, and members initialise in declaration order, so dir has to stay above this
    // line.
    std::string bitmap = dir.path("Vimora Wallpaper.bmp");
    Viewer viewer;
};

TEST(CommandLineViewer, WallpaperStylesUnderBlackboxOnlyStoreTheStyle) {
    DesktopValues desktop;
    LooseViewer loose;
    Viewer& viewer = loose.viewer;
    viewer.blackboxShell = 1;
    // Taken after the viewer is set up and before the first option, so the comparison below covers
    // both options at once.
    const std::vector<std::string> before = DesktopValues::snapshot();
    bool browse = false;
    applyOption(viewer, "-tilewall", browse);
    EXPECT_EQ(viewer.settings.wallpaperStyle, WallpaperTile);
    applyOption(viewer, "-stretchwall", browse);
    EXPECT_EQ(viewer.settings.wallpaperStyle, WallpaperStretch);
    EXPECT_EQ(DesktopValues::snapshot(), before);  // the shell places the wallpaper itself
    EXPECT_FALSE(browse);
}

// The options reach the desktop module itself: the registry values of each style in turn, then
// -clearwall remembering our bitmap.
TEST(CommandLineViewer, WallpaperStylesWithoutBlackboxGoToTheRegistryAndKeepTheStoredStyle) {
    DesktopValues desktop;
    LooseViewer loose;
    Viewer& viewer = loose.viewer;
    viewer.blackboxShell = 0;
    viewer.settings.wallpaperStyle = WallpaperCenter;
    struct Step {
        const char* option;
        const char* tile;
        const char* style;
    };
    // Tile and centre share WallpaperStyle "0", and only TileWallpaper tells them apart. The order
    // makes each step overwrite what the last one left: going from stretch to tile changes both
    // values (0 to 1, 2 to 0), and going on to centre takes TileWallpaper back to 0.
    const Step steps[] = {{"-stretchwall", "0", "2"}, {"-tilewall", "1", "0"}, {"-centerwall", "0", "0"}};
    bool browse = false;
    for (const Step& step : steps) {
        applyOption(viewer, step.option, browse);
        EXPECT_EQ(readDesktop("Wallpaper"), loose.bitmap) << step.option;
        EXPECT_EQ(readDesktop("TileWallpaper"), std::string(step.tile)) << step.option;
        EXPECT_EQ(readDesktop("WallpaperStyle"), std::string(step.style)) << step.option;
    }
    EXPECT_EQ(viewer.settings.wallpaperStyle, WallpaperCenter);
    // Comes after the loop because it needs our bitmap to be the current wallpaper: the option
    // empties Wallpaper and the path turns up in PrevWallpaper.
    applyOption(viewer, "-clearwall", browse);
    EXPECT_EQ(readDesktop("Wallpaper"), std::string(""));
    EXPECT_EQ(readDesktop("PrevWallpaper"), loose.bitmap);
}

TEST(CommandLineViewer, BrowseIsOnlyRequestedAndEveryOptionClearsAZoomUnderAFitFlag) {
    Viewer viewer;
    // A fit flag together with a zoom is the state under test. -browse has nothing to do with
    // either, so the zoom dropping from 150 to 0 shows that applyOption settles the conflict
    // whatever option it is given.
    viewer.settings.squeeze = 1;
    viewer.settings.zoom = 150;
    bool browse = false;
    applyOption(viewer, "-browse", browse);
    EXPECT_TRUE(browse);
    EXPECT_EQ(viewer.settings.zoom, 0);

    // With all three fit flags set, -z250 has to clear them as well as store the zoom; a flag left
    // on would cost the zoom at the next option. That is why -t3000 follows: the zoom is still 250
    // after it.
    viewer.settings.squeeze = viewer.settings.shrink = viewer.settings.stretch = 1;
    applyOption(viewer, "-z250", browse);
    EXPECT_EQ(viewer.settings.zoom, 250);
    EXPECT_EQ(viewer.settings.squeeze + viewer.settings.shrink + viewer.settings.stretch, 0);
    applyOption(viewer, "-t3000", browse);
    EXPECT_EQ(viewer.settings.timer, 3000u);
    EXPECT_EQ(viewer.settings.zoom, 250);
}

// ---- Whole command lines at start-up ----------------------------------------------------------

std::string settingsFor(const std::string& folder, const std::string& extra = "") {
    // The extra text lands after [Settings], so it must open with its own section header. It
    // should not repeat a section given here, since the reader takes only the first occurrence of
    // a section.
    return "[Slideshow]\r\nslide=FALSE\r\n"
           "[Folder]\r\nfolder=" + folder + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
           "[Transitions]\r\ntransitions=FALSE\r\n"
           "[Settings]\r\nsavesettings=FALSE\r\n" + extra;
}

using test::currentEntry;
using test::exhibitPaths;

// Each test starts a window whose saved folder is program, so finding pictures or other open
// proves that the command line, or a dialog it asked for, chose the folder.
class StartUpLine : public ::testing::Test {
protected:
    void SetUp() override {
        program = dir.path("prog");
        pictures = dir.path("My Pics");
        other = dir.path("other");
        ASSERT_TRUE(test::writeImage(program + "\\start.bmp", 16, 16));
        for (const char* name : {"a.bmp", "b.bmp", "c.gif"})
            ASSERT_TRUE(test::writeImage(pictures + "\\" + name, 16, 16));
        // Lies among the three images so that a listing of exactly three also shows that other
        // files are left out.
        ASSERT_TRUE(test::writeText(pictures + "\\notes.txt", "not an image"));
        for (const char* name : {"x.bmp", "y.bmp"}) ASSERT_TRUE(test::writeImage(other + "\\" + name, 16, 16));
    }
    std::unique_ptr<test::MainWindow> start(const std::string& line, const std::string& extraSettings = "") {
        test::MainWindowOptions options;
        options.programDirectory = program;
        options.settings = settingsFor(program, extraSettings);
        options.commandLine = line;
        auto window = std::make_unique<test::MainWindow>(options);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(window->window());
        return window;
    }
    // The fixture outlives the test body, so a window held there is destroyed before this folder
    // object.
    test::TempDir dir{"cmdline"};
    std::string program, pictures, other;
};

TEST_F(StartUpLine, OptionsThenAFolderWithASpaceInItsName) {
    // The path is unquoted and holds a space, so all that follows the last option has to be taken
    // as one path. The settings file says slide=FALSE, so the 1 below can only come from -slide.
    auto window = start("-slide -t2000 " + pictures);
    Viewer& v = *window->viewer();
    EXPECT_EQ(v.settings.slide, 1);
    EXPECT_EQ(v.settings.timer, 2000u);
    EXPECT_STREQ(v.settings.folder, pictures.c_str());
    EXPECT_EQ(exhibitPaths(v), (std::vector<std::string>{pictures + "\\a.bmp", pictures + "\\b.bmp",
                                                         pictures + "\\c.gif"}));
}

TEST_F(StartUpLine, AQuotedFileWithTrailingSpacesOpensItsFolderAndSelectsIt) {
    // b.bmp is the second of three entries, so a viewer that merely showed the first one would
    // fail.
    auto window = start("-noslide \"" + pictures + "\\b.bmp\"   ");
    Viewer& v = *window->viewer();
    EXPECT_STREQ(v.settings.folder, pictures.c_str());
    EXPECT_EQ(exhibitPaths(v).size(), 3u);
    EXPECT_EQ(currentEntry(v), pictures + "\\b.bmp");
}

TEST_F(StartUpLine, AClosingQuoteWithoutAnOpeningOneKeepsTheDriveLetter) {
    // Stripping both ends as if the quotes were a pair would take the path's first character too,
    // and neither the folder nor the entry would match.
    auto window = start("-noslide " + pictures + "\\b.bmp\"");
    Viewer& v = *window->viewer();
    EXPECT_STREQ(v.settings.folder, pictures.c_str());
    EXPECT_EQ(currentEntry(v), pictures + "\\b.bmp");
}

TEST_F(StartUpLine, AnOptionAfterThePathBelongsToThePath) {
    test::DialogAnswerer answers;
    // Set up before start(), because the message box appears while start-up is still running.
    answers.messageBox(IDOK, "Ostrel Vimora");
    auto window = start(pictures + " -fullscreen");
    Viewer& v = *window->viewer();
    EXPECT_EQ(v.settings.layer, LayerNormal);
    auto answered = answers.answered();
    // Fatal, since the next line indexes the first answer.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].text, "No .jpg files in " + pictures + " -fullscreen");
    // Nothing opened from the line: start-up fell back to the saved root.
    EXPECT_STREQ(v.settings.folder, program.c_str());
    EXPECT_EQ(exhibitPaths(v), (std::vector<std::string>{program + "\\start.bmp"}));
}

TEST_F(StartUpLine, BrowseBeforeThePathOpensOnceAfterThePath) {
    test::DialogAnswerer answers;
    answers.browseFolder(other, "Browse for Folder");
    // -browse only raises a request while the options are read; the path is opened first and the
    // dialog follows.
    auto window = start("-browse " + pictures);
    Viewer& v = *window->viewer();
    ASSERT_TRUE(answers.waitAnswered(1, 100));
    EXPECT_EQ(answers.answered().size(), 1u);
    // Nothing else opened (the main window itself, a dialog too, may have been seen).
    for (const std::string& seen : answers.unexpected()) EXPECT_NE(seen.find("- Ostrel Vimora"), std::string::npos) << seen;
    // The dialog's choice wins over the path: it came second.
    EXPECT_STREQ(v.settings.folder, other.c_str());
    EXPECT_EQ(exhibitPaths(v), (std::vector<std::string>{other + "\\x.bmp", other + "\\y.bmp"}));
}

TEST_F(StartUpLine, ACapitalisedOptionChangesNothing) {
    // Neither word is applied as an option, and the folder check shows that neither replaces the
    // saved folder.
    auto window = start("-Slide -Z200");
    Viewer& v = *window->viewer();
    EXPECT_EQ(v.settings.slide, 0);
    EXPECT_EQ(v.settings.zoom, 0);
    EXPECT_STREQ(v.settings.folder, program.c_str());
}

TEST_F(StartUpLine, PositionThreeRestoresTheThirdPresetAndTurnsWrappingOff) {
    // The file turns wrapping on, so the 0 below must come from the option. Preset keys begin with
    // their number, and the third describes a 400 by 300 window at 40, 50.
    auto window = start("-position3",
                        "[Image]\r\nwrap=TRUE\r\n"
                        "[Window Presets]\r\n3left=40\r\n3top=50\r\n3right=440\r\n3bottom=350\r\n");
    Viewer& v = *window->viewer();
    EXPECT_EQ(v.settings.wrap, 0);
    EXPECT_EQ(v.settings.windowRect, (Rect{40, 50, 440, 350}));
    RECT r = window->rect();
    EXPECT_EQ(fromRECT(r), (Rect{40, 50, 440, 350}));
}

TEST_F(StartUpLine, CenterCentresTheWindowOnTheWorkAreaAtOnce) {
    // Automatic centring is off and the saved window sits at 0, 0, so only -center can move it.
    auto window = start("-center", "[Image]\r\nwrap=FALSE\r\n"
                                   "[Window Options]\r\nautocenter=FALSE\r\n"
                                   "[Window Position]\r\nleft=0\r\ntop=0\r\nright=300\r\nbottom=200\r\n");
    Viewer& v = *window->viewer();
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The work area need not begin at 0, hence the added left and top. For one of 1920 by 1040 at
    // the origin, the 300 by 200 window goes to x 810, y 420.
    int32_t x = work.left + (work.right - work.left - 300) / 2;
    int32_t y = work.top + (work.bottom - work.top - 200) / 2;
    EXPECT_EQ(v.settings.windowRect, (Rect{x, y, x + 300, y + 200}));
    EXPECT_EQ(fromRECT(window->rect()), v.settings.windowRect);
}

TEST_F(StartUpLine, WithSaveOnExitFullscreenIsRememberedAtTheNextStart) {
    // Written out in full because settingsFor() turns savesettings off, and this test needs it on.
    const std::string settings = "[Vimora]\r\nversion=1.95\r\n"
                                 "[Slideshow]\r\nslide=FALSE\r\n"
                                 "[Folder]\r\nfolder=" + program + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
                                 "[Transitions]\r\ntransitions=FALSE\r\n"
                                 "[Settings]\r\nsavesettings=TRUE\r\n";
    {
        test::MainWindowOptions options;
        options.programDirectory = program;
        options.settings = settings;
        options.commandLine = "-fullscreen";
        test::MainWindow window(options);
        ASSERT_TRUE(window.window());
        EXPECT_EQ(window.viewer()->settings.layer, LayerFullscreen);
        // The settings are saved on exit, so the window must close before the file is read.
        window.close();
    }
    // The line ends on both sides keep the search from matching a longer key or a value such as
    // 10.
    EXPECT_NE(test::readText(program + "\\vimora.ini").find("\r\nlayer=1\r\n"), std::string::npos);

    // No command line and no settings text this time, so fullscreen can only come from the saved
    // file.
    test::MainWindowOptions again;
    again.programDirectory = program;  // the settings file as the last run left it
    test::MainWindow window(again);
    ASSERT_TRUE(window.window());
    EXPECT_EQ(window.viewer()->settings.layer, LayerFullscreen);
}

TEST_F(StartUpLine, APathTooLongForItsBufferIsRefusedNotCut) {
    test::DialogAnswerer answers;
    auto window = start("");
    Viewer& v = *window->viewer();
    // A path whose first 259 characters name an existing folder: cutting it would open that one.
    std::string line = pictures + std::string(300, ' ') + "x";
    // handleCommandTokens() is given a mutable, NUL-terminated buffer, so the line is copied and
    // its terminator added by hand.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    EXPECT_FALSE(handleCommandTokens(v, text.data()));
    // Lets pending messages run, so that an opening that was merely delayed would show in the
    // checks below.
    window->pump(100);
    EXPECT_TRUE(answers.answered().empty());
    EXPECT_STREQ(v.settings.folder, program.c_str());
    EXPECT_EQ(exhibitPaths(v), (std::vector<std::string>{program + "\\start.bmp"}));
}

}  // namespace
