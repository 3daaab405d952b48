// Color Management in the real main window: a photo with an Adobe RGB profile is shown in its
// true colours, the command turns that off and on again with the picture on show decoded anew
// each time, and the setting it leaves is saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/viewer.h"
#include "resources/ids.h"
#include "support/colour_profiles.h"
#include "support/harness.h"
#include "support/image_bytes.h"

namespace {

// Every test starts with adobe.jpg as the only file in the folder, already decoded.
class ColourWindow : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        const std::string plain = test::joinPath(pics, "plain.jpg");
        ASSERT_TRUE(test::writeImage(plain, 64, 48, test::Pattern::solid(0x649632)));  // (100, 150, 50)
        const std::vector<uint8_t> jpeg = test::readFile(plain);
        // The untagged copy goes, so the window can't open it in place of the tagged one.
        ASSERT_TRUE(DeleteFileA(plain.c_str()));
        ASSERT_TRUE(test::writeFile(test::joinPath(pics, "adobe.jpg"), profiles::withProfile(jpeg, profiles::adobeRgb())));
        // colormanage is left out of these settings, so the first check in the test sees the value
        // the program starts with.
        const std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n"
                                     "[Folder]\r\nfolder=" + pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n"
                                     "[Transitions]\r\ntransitions=FALSE\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(window->waitForDecodes());
    }

    profiles::Rgb centre() const {
        test::ClientPixels p = window->pixels();
        // The client area includes the status bar, so its height is taken off first to find the
        // middle of the picture's area.
        const uint32_t c = p.pixelAt(p.width() / 2, (p.height() - (v->statusBarWindow ? v->statusBarHeight : 0)) / 2);
        return profiles::Rgb{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
    }

    test::TempDir dir{"colour-window"};
    std::string pics;
    // Declared after dir, so the window is destroyed before the folder it works in.
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

// Each channel may differ by `within`, since JPEG is lossy.
bool closeTo(profiles::Rgb a, profiles::Rgb b, int within) {
    return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within && std::abs(a.b - b.b) <= within;
}

TEST_F(ColourWindow, TheCommandTurnsManagementOffAndOnAndThePictureFollows) {
    // Green hardly moves (152 against 150), within the tolerance of 3; red (65 against 100) and
    // blue (33 against 50) tell the two states apart.
    const profiles::Rgb converted{65, 152, 33}, asStored{100, 150, 50};
    EXPECT_EQ(1, v->settings.colormanage);
    EXPECT_TRUE(closeTo(converted, centre(), 3)) << centre().r << "," << centre().g << "," << centre().b;
    // Turn 0 switches management off, turn 1 on again.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        window->command(CMD_COLORMANAGE);
        ASSERT_TRUE(window->waitForDecodes());
        window->pump(50);
        const bool on = turn == 1;
        EXPECT_EQ(on ? 1 : 0, v->settings.colormanage);
        const profiles::Rgb now = centre();
        EXPECT_TRUE(closeTo(on ? converted : asStored, now, 3)) << now.r << "," << now.g << "," << now.b;
    }
    // Management is on after the two turns, so this third command leaves it off, unlike the value
    // at the start.
    window->command(CMD_COLORMANAGE);
    const std::string ini = window->settingsPath();
    window->close();
    // The line breaks on both sides make the match a whole line of the file.
    EXPECT_NE(test::readText(ini).find("\r\ncolormanage=FALSE\r\n"), std::string::npos);
}

}  // namespace
