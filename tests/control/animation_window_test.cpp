// Animations under the real main window: the picture changes frames on the screen in their order,
// the status bar gives the canvas size, Animate off (the option and the command) shows the first
// frame alone, the slideshow still moves on at its interval, and an animation that breaks halfway
// keeps its last good frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/navigation.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "resources/ids.h"
#include "support/harness.h"
#include "support/image_bytes.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

bytes::GifFrame solid(uint32_t w, uint32_t h, uint8_t index, uint32_t delay) {
    bytes::GifFrame f;
    f.w = w;
    f.h = h;
    f.indexes.assign(size_t(w) * h, index);
    f.delay = delay;
    return f;
}

// Red, green and blue for 60 ms each on a 60 x 40 screen, for ever.
bytes::Bytes threeColours() {
    return bytes::gifAnimation(60, 40, {kRed, kGreen, kBlue}, {solid(60, 40, 0, 6), solid(60, 40, 1, 6), solid(60, 40, 2, 6)}, 0);
}

class AnimationWindow : public ::testing::Test {
protected:
    void open(const std::vector<std::pair<std::string, bytes::Bytes>>& files, const std::string& slideshow,
              const char* commandLine = "") {
        pics = dir.path("pics");
        for (const auto& f : files) ASSERT_TRUE(test::writeFile(test::joinPath(pics, f.first.c_str()), f.second));
        const std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\n" + slideshow +
                                     "\r\n\r\n[Folder]\r\nfolder=" + pics +
                                     "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Transitions]\r\ntransitions=FALSE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str(), commandLine);
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
    }

    // The colour at the picture's centre.
    uint32_t centre() const {
        return window->pixels().pixelAt(v->picture.x + v->picture.width / 2, v->picture.y + v->picture.height / 2);
    }
    // The colours the centre shows over `ms`, each change once.
    std::vector<uint32_t> watch(DWORD ms) {
        std::vector<uint32_t> seen;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            const uint32_t c = centre();
            if (seen.empty() || seen.back() != c) seen.push_back(c);
            window->pump(5);
        }
        return seen;
    }

    test::TempDir dir{"anim"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

// The same three colours as a WebP animation, lossless.
bytes::Bytes threeColoursWebp() {
    return bytes::webpAnimation(60, 40, 0,
                                {{0, 0, 60, 40, 0xFF000000 | kRed, 60}, {0, 0, 60, 40, 0xFF000000 | kGreen, 60},
                                 {0, 0, 60, 40, 0xFF000000 | kBlue, 60}});
}

TEST_F(AnimationWindow, FramesReachTheScreenInTheirOrder) {
    for (const char* name : {"a.gif", "a.webp"}) {
        SCOPED_TRACE(name);
        const bool gif = std::string(name) == "a.gif";
        window.reset();
        // The second time the folder holds both: the GIF is not scanned.
        open({{name, gif ? threeColours() : threeColoursWebp()}},
             gif ? "slide=FALSE" : "slide=FALSE\r\n\r\n[Formats]\r\ngif=FALSE\r\nwebp=TRUE");
        EXPECT_NE(v->picture.frames, nullptr);
        const std::vector<uint32_t> seen = watch(1200);
        // Several plays: every change goes to the next colour of red, green, blue.
        ASSERT_GE(seen.size(), 6u);
        const std::vector<uint32_t> order = {kRed, kGreen, kBlue};
        for (size_t i = 1; i < seen.size(); ++i) {
            size_t k = 0;
            while (k < 3 && order[k] != seen[i - 1]) ++k;
            ASSERT_LT(k, 3u) << std::hex << seen[i - 1];
            EXPECT_EQ(seen[i], order[(k + 1) % 3]) << "change " << i;
        }
        // The window answers between frames.
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutA(window->window(), WM_NULL, 0, 0, SMTO_BLOCK, 50, &answer), 0);
    }
}

TEST_F(AnimationWindow, TheStatusBarGivesTheCanvasNotTheFirstFrame) {
    // A 20 x 10 first frame at the corner of a 60 x 40 screen.
    open({{"a.gif", bytes::gifAnimation(60, 40, {kRed, kGreen}, {solid(20, 10, 0, 6), solid(60, 40, 1, 6)}, 0)}},
         "slide=FALSE");
    ASSERT_NE(window->statusBarWindow(), nullptr);
    EXPECT_EQ(window->status(1).substr(0, 7), "\t60x40x");
    EXPECT_EQ(naturalSize(v->picture).width, 60u);
}

TEST_F(AnimationWindow, AnimateOffShowsTheFirstFrameAloneAndTheCommandTurnsItBack) {
    open({{"a.gif", threeColours()}}, "slide=FALSE", "-noanimate");
    EXPECT_EQ(v->settings.animate, 0);
    EXPECT_EQ(v->picture.frames, nullptr);
    EXPECT_EQ(watch(400), std::vector<uint32_t>{kRed});
    window->command(CMD_ANIMATE);
    EXPECT_EQ(v->settings.animate, 1);
    EXPECT_NE(v->picture.frames, nullptr);
    EXPECT_GE(watch(600).size(), 3u);
    window->command(CMD_ANIMATE);
    EXPECT_EQ(v->picture.frames, nullptr);
    EXPECT_EQ(watch(300), std::vector<uint32_t>{kRed});
}

TEST_F(AnimationWindow, TheSlideshowStillMovesOnAtItsInterval) {
    open({{"a.gif", threeColours()}, {"b.gif", bytes::gifFile(60, 40, kBlue)}}, "slide=TRUE\r\ntimer=900\r\nloop=0");
    ASSERT_EQ(test::currentEntry(*v), test::joinPath(pics, "a.gif"));
    // Frames change meanwhile, then the next picture comes at the slide tick and stays.
    std::vector<uint32_t> seen;
    const DWORD start = GetTickCount();
    while (test::currentEntry(*v) == test::joinPath(pics, "a.gif") && GetTickCount() - start < 5000) {
        const uint32_t c = centre();
        if (seen.empty() || seen.back() != c) seen.push_back(c);
        window->pump(5);
    }
    // Frames do not move the slideshow on: several came before it did.
    EXPECT_GE(seen.size(), 4u);
    EXPECT_EQ(test::currentEntry(*v), test::joinPath(pics, "b.gif"));
    window->waitForDecodes();
    EXPECT_EQ(v->picture.frames, nullptr);
    EXPECT_EQ(watch(200), std::vector<uint32_t>{kBlue});
}

TEST_F(AnimationWindow, AFrameThatBreaksLeavesTheLastGoodOneOnShow) {
    bytes::Bytes file = bytes::gifAnimation(60, 40, {kRed, kGreen}, {solid(60, 40, 0, 5), solid(60, 40, 1, 5)}, 0);
    for (size_t i = file.size() - 40; i < file.size() - 30; ++i) file[i] = 0xFF;  // the second frame's codes
    open({{"a.gif", file}}, "slide=FALSE");
    EXPECT_EQ(watch(400), std::vector<uint32_t>{kRed});
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutA(window->window(), WM_NULL, 0, 0, SMTO_BLOCK, 50, &answer), 0);
}

}  // namespace
