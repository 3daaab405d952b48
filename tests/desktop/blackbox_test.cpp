// The Blackbox cooperation against a stand-in shell in a second process: the root command the
// style commands send, what stays untouched meanwhile, and the skin request made once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "desktop/blackbox.h"
#include "desktop/desktop_testkit.h"
#include "desktop/wallpaper.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

using desktoptest::DesktopValues;
using desktoptest::readDesktop;
using desktoptest::StandInShell;
using desktoptest::writeDesktop;

class BlackboxShell : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        // The space in the name matters: the expected commands quote the path, so a missing quote
        // would show up in the comparisons.
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a b.bmp"), 64, 48, test::Pattern::solid(0xFF0000)));
        shell = std::make_unique<StandInShell>(dir.path("shell.log"));
        ASSERT_NE(shell->window(), nullptr) << "the stand-in shell did not start";
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n";
        // The shell must already be running here, because the assertions below expect the viewer
        // to hold its window as soon as construction ends.
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->blackboxWindow, shell->window());
        ASSERT_EQ(v->blackboxShell, 1);
        ASSERT_EQ(v->settings.bbWallpaper, 1);
        image = test::joinPath(pics, "a b.bmp");
        // The temporary lock lives until the end of the full expression, so the path is copied
        // into the string while the lock is still held.
        ASSERT_EQ(std::string(ExhibitLock(*v)->currentPath), image);
    }
    void TearDown() override {
        window.reset();  // before the shell goes
        shell.reset();
    }

    // Skips the four lead bytes and reads up to the first zero, so the record must be longer than
    // four bytes and hold a zero after the text.
    static std::string commandText(const StandInShell::Received& r) {
        return std::string(reinterpret_cast<const char*>(r.bytes.data()) + 4);
    }

    // Declared first, so it is constructed before the other members and destroyed after them: the
    // user's own values come back once the viewer can no longer write to the desktop.
    DesktopValues desktop;
    test::TempDir dir{"bb"};
    std::string pics, image;
    std::unique_ptr<StandInShell> shell;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

TEST_F(BlackboxShell, StyleCommandsSendTheRootCommandAndLeaveRegistryAndBitmapAlone) {
    // Values the registry route would overwrite: stretch and center would set TileWallpaper to
    // "0", so an unwanted write shows in the snapshot.
    writeDesktop("Wallpaper", std::string("C:\\bg.jpg"));
    writeDesktop("TileWallpaper", std::string("1"));
    const std::vector<std::string> before = DesktopValues::snapshot();
    struct Case {
        int command;
        const char* word;
    };
    // The order counts: received records are matched to cases by index, and center comes last
    // because the final style is checked after the loop.
    const Case cases[] = {{CMD_WALLPAPER_STRETCH, "full"}, {CMD_WALLPAPER_TILE, "tile"}, {CMD_WALLPAPER_CENTER, "center"}};
    for (const Case& c : cases) window->command(c.command);

    std::vector<StandInShell::Received> received = shell->received();
    ASSERT_EQ(received.size(), 3u);
    for (size_t i = 0; i < received.size(); ++i) {
        const StandInShell::Received& r = received[i];
        EXPECT_EQ(r.id, 10882u);
        // Four lead bytes followed by the 300-byte command field, whatever the length of the path.
        ASSERT_EQ(r.bytes.size(), 304u);
        EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin(), r.bytes.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
        std::string expected = std::string("@BBCore.rootCommand bsetroot -") + cases[i].word + " \"" + image + "\"";
        EXPECT_EQ(commandText(r), expected);
        // Starts at the text's own terminator and runs to the end of the field, so leftover bytes
        // after the command would fail too.
        for (size_t at = 4 + expected.size(); at < r.bytes.size(); ++at) ASSERT_EQ(r.bytes[at], 0) << at;
    }
    EXPECT_EQ(v->settings.wallpaperStyle, WallpaperCenter);
    EXPECT_EQ(DesktopValues::snapshot(), before);
    EXPECT_FALSE(test::fileExists(v->wallpaperBitmapPath));
}

TEST_F(BlackboxShell, TheWallpaperLayerGoesThroughTheShellToo) {
    const std::vector<std::string> before = DesktopValues::snapshot();
    window->command(CMD_LAYER_WALLPAPER);
    ASSERT_EQ(v->settings.layer, LayerWallpaper);
    window->command(CMD_NEXT);  // one image: shown again, renewed again
    std::vector<StandInShell::Received> received = shell->received();
    // A lower bound, since the number of renewals is not fixed here; the last record is the one
    // compared. No style command was given, so "-center" comes from the starting style.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(commandText(received.back()), "@BBCore.rootCommand bsetroot -center \"" + image + "\"");
    EXPECT_EQ(DesktopValues::snapshot(), before);
    EXPECT_FALSE(test::fileExists(v->wallpaperBitmapPath));
}

TEST_F(BlackboxShell, SmartWallpaperOffUsesTheRegistryAndOnRenewsAtOnce) {
    // The command toggles: SetUp asserted 1, so this first use turns the setting off and the later
    // one turns it on again.
    window->command(CMD_BB_SMART_WALLPAPER);
    ASSERT_EQ(v->settings.bbWallpaper, 0);
    window->command(CMD_WALLPAPER_TILE);
    EXPECT_TRUE(shell->received().empty());
    EXPECT_EQ(readDesktop("Wallpaper"), std::string(v->wallpaperBitmapPath));
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("1"));
    EXPECT_TRUE(test::fileExists(v->wallpaperBitmapPath));

    window->command(CMD_BB_SMART_WALLPAPER);
    // No wallpaper command follows the switch, so the single record comes from the switch itself
    // and carries the tile style chosen while it was off.
    std::vector<StandInShell::Received> received = shell->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(commandText(received[0]), "@BBCore.rootCommand bsetroot -tile \"" + image + "\"");
}

// Clearing moves the current value to PrevWallpaper and restoring brings it back, both through the
// registry even though the shell and smart wallpaper are on.
TEST_F(BlackboxShell, ClearAndRestoreStillWorkOnTheRegistry) {
    writeDesktop("Wallpaper", std::string("C:\\bg.jpg"));
    writeDesktop("TileWallpaper", std::string("1"));
    window->command(CMD_WALLPAPER_CLEAR);
    EXPECT_EQ(readDesktop("Wallpaper"), std::string(""));
    EXPECT_EQ(readDesktop("PrevWallpaper"), std::string("C:\\bg.jpg"));
    window->command(CMD_WALLPAPER_RESTORE);
    EXPECT_EQ(readDesktop("Wallpaper"), std::string("C:\\bg.jpg"));
    EXPECT_EQ(readDesktop("TileWallpaper"), std::string("1"));
    EXPECT_TRUE(shell->received().empty());
}

// Smart wallpaper stays on here, yet switching off the shell cooperation alone is enough to send
// the style to the registry; "2" is the stretch value.
TEST_F(BlackboxShell, ShellSwitchedOffUsesTheRegistry) {
    window->command(CMD_BLACKBOX_SHELL);
    ASSERT_EQ(v->blackboxShell, 0);
    window->command(CMD_WALLPAPER_STRETCH);
    EXPECT_TRUE(shell->received().empty());
    EXPECT_EQ(readDesktop("WallpaperStyle"), std::string("2"));
}

// The shell reads the command's bytes in its own code page: an image outside ASCII goes by its
// short name. This volume gives short names; where one gives none, nothing would be sent (the rule
// itself is tested without windows in desktop_rules_test.cpp).
TEST_F(BlackboxShell, AnImageNamedOutsideAsciiGoesByItsShortName) {
    const std::string named = test::joinPath(pics, "café 日本 😀.bmp");
    ASSERT_TRUE(test::copyFileWide(image, named));
    window->command(CMD_REFRESH);
    ASSERT_EQ(test::exhibitPaths(*v), (std::vector<std::string>{image, named}));
    // The refresh kept the first image current, so one step forward reaches the new file.
    window->command(CMD_NEXT);
    ASSERT_EQ(std::string(ExhibitLock(*v)->currentPath), named);
    const std::string shortName = test::shortPathWide(named);
    // An empty result counts as no usable name. The loop variable is unsigned because a signed
    // char would make bytes such as 0xC3 negative and let them pass as below 0x80.
    bool ascii = !shortName.empty();
    for (unsigned char c : shortName) ascii = ascii && c < 0x80;

    window->command(CMD_WALLPAPER_TILE);
    std::vector<StandInShell::Received> received = shell->received();
    if (!ascii) {
        EXPECT_TRUE(received.empty()) << "no short name of plain ASCII here: nothing may be sent";
        return;
    }
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].bytes.size(), 304u);
    EXPECT_EQ(commandText(received[0]), "@BBCore.rootCommand bsetroot -tile \"" + shortName + "\"");
    EXPECT_NE(shortName, named);
    // The short name names the same file.
    EXPECT_EQ(test::readFile(shortName), test::readFile(image));
}

TEST(ShellCommand, LargePayloadsArriveWholeAndANullTargetIsNothing) {
    test::TempDir dir{"bbsend"};
    StandInShell shell(dir.path("shell.log"));
    ASSERT_NE(shell.window(), nullptr);
    for (size_t length : {size_t(1020), size_t(1021), size_t(5000)}) {  // fixed buffer, just over, allocated
        std::vector<uint8_t> data(length);
        // The value wraps at 256, so index 37 gives 259, stored as 3. The pattern repeats after
        // 256 bytes, which exposes most shifted or truncated copies.
        for (size_t i = 0; i < length; ++i) data[i] = uint8_t(i * 7);
        sendShellCommand(shell.window(), 77, 0x11223344, data.data(), data.size());
        std::vector<StandInShell::Received> received = shell.received();
        ASSERT_FALSE(received.empty());
        // The log keeps growing across the lengths, so the newest record is the one just sent.
        const StandInShell::Received& r = received.back();
        EXPECT_EQ(r.id, 77u);
        ASSERT_EQ(r.bytes.size(), length + 4);
        EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin(), r.bytes.begin() + 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), r.bytes.begin() + 4)) << length;
    }
    sendShellCommand(nullptr, 77, 0, "x", 1);
    // Still the three records from the loop: the null target added none.
    EXPECT_EQ(shell.received().size(), 3u);
}

TEST(SkinRequest, PostedToTheMainWindowOncePerRun) {
    // Zero would also spoil the count below, because PeekMessage with both filter bounds at zero
    // returns messages of every kind.
    ASSERT_NE(skinRequestMessage(), 0u);
    // A message-only window created on this thread, so the posted request waits in this thread's
    // queue until the loop below removes it.
    HWND target = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    auto viewer = std::make_unique<Viewer>();
    viewer->window = target;
    ASSERT_EQ(viewer->skinPending, 1);
    postSkinRequest(*viewer);
    // The first call clears skinPending, so this one must post nothing.
    postSkinRequest(*viewer);
    EXPECT_EQ(viewer->skinPending, 0);
    int posted = 0;
    MSG message;
    while (PeekMessageA(&message, target, skinRequestMessage(), skinRequestMessage(), PM_REMOVE)) {
        ++posted;
        EXPECT_EQ(message.wParam, 2u);
        EXPECT_EQ(message.lParam, 0);
    }
    EXPECT_EQ(posted, 1);
    DestroyWindow(target);
}

// The two height adjustments seen on the wrapped, centred window: each moves it by its own
// amount while the shell cooperation is on, and neither applies to a cropped window.
TEST_F(BlackboxShell, HeightAdjustmentsApplyOnlyWithTheShellAndWithoutCrop) {
    ASSERT_EQ(v->settings.layer, LayerNormal);
    ASSERT_EQ(v->settings.wrap, 1);
    ASSERT_EQ(v->settings.autocenter, 1);
    struct Case {
        bool crop;
        int32_t windowAdjust, captionAdjust;
        int dh, dy;  // shell on minus shell off
    };
    const Case cases[] = {
        {false, 2, 0, 2, -1},   // two pixels taller, so centred one higher
        {false, 0, 6, 0, -3},   // the placement area's top raised by 6: centred 3 higher
        {false, -4, 0, -4, 2},  // a negative amount reverses it
        {true, 2, 6, 0, 0},
    };
    for (const Case& c : cases) {
        // The command toggles crop, so it is sent just when the current state differs from the
        // row's.
        if ((v->settings.crop != 0) != c.crop) window->command(CMD_CROP);
        ASSERT_EQ(v->settings.crop != 0, c.crop);
        // Written straight into the settings, which moves nothing by itself; the two shell toggles
        // below redo the layout, and the second applies these amounts.
        v->settings.bbWindowAdjust = c.windowAdjust;
        v->settings.bbCaptionAdjust = c.captionAdjust;
        ASSERT_EQ(v->blackboxShell, 1);
        window->command(CMD_BLACKBOX_SHELL);  // off, with a relayout
        ASSERT_EQ(v->blackboxShell, 0);
        // The baseline without adjustments. Measuring the same window both ways makes the expected
        // differences independent of screen and image size, and leaves the shell on for the next
        // row.
        RECT off = window->rect();
        window->command(CMD_BLACKBOX_SHELL);  // on again
        RECT on = window->rect();
        EXPECT_EQ((on.bottom - on.top) - (off.bottom - off.top), c.dh) << c.crop << c.windowAdjust << c.captionAdjust;
        EXPECT_EQ(on.top - off.top, c.dy) << c.crop << c.windowAdjust << c.captionAdjust;
        EXPECT_EQ(on.right - on.left, off.right - off.left);
    }
}

}  // namespace
