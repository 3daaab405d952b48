// Showing the entry already on screen again (the Current posted at the end of the start-up scan, a
// Current of the user's) keeps the decoded picture while its file is unchanged, and decodes the file
// again once it has changed or the picture has been turned.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>

#include "core/viewer.h"
#include "display/picture.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// A mark put into the decoded picture itself: a fresh decode of the file does not have it.
constexpr int kMarkX = 1, kMarkY = 1;

class ShowAgain : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        picture = test::joinPath(pics, "a.bmp");
        ASSERT_TRUE(test::writeImage(picture, 40, 30, test::Pattern::solid(0xFF0000)));
        // The peek scan on its worker ends by posting Current, with the status bar there.
        test::MainWindowOptions options;
        options.programDirectory = dir.path();
        options.settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" + pics +
                           "\r\nsubfolders=TRUE\r\npeek=TRUE\r\npeekrewind=FALSE\r\n\r\n[Transitions]\r\n"
                           "transitions=FALSE\r\n\r\n[Window Options]\r\nstatusbar=TRUE\r\n";
        options.settleMs = 0;  // the posted Current is still to come
        window = std::make_unique<test::MainWindow>(options);
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        ASSERT_FALSE(pictureEmpty(v->picture));
        ASSERT_NE(window->statusBarWindow(), nullptr);
    }

    // The decoded pixels: our decoder's own, or the platform's image.
    Gdiplus::Bitmap* bitmap() {
        if (v->picture.image) return static_cast<Gdiplus::Bitmap*>(v->picture.image.get());
        return v->picture.own.platformBitmap();
    }
    void markPicture() {
        ASSERT_NE(bitmap(), nullptr);
        ASSERT_EQ(Gdiplus::Ok, bitmap()->SetPixel(kMarkX, kMarkY, Gdiplus::Color(255, 0, 255, 0)));
    }
    bool marked() {
        if (pictureEmpty(v->picture) || !bitmap()) return false;
        Gdiplus::Color c;
        return bitmap()->GetPixel(kMarkX, kMarkY, &c) == Gdiplus::Ok && c.GetGreen() == 255 && c.GetRed() == 0;
    }
    void letTheScanEnd() {
        ASSERT_TRUE(test::pumpUntil([&] { return !v->scanRunning.load(); }, 10000));
        window->pump(300);  // its posted Current
    }
    void touchPicture() {
        ScopedHandle file(CreateFileA(picture.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.valid());
        FILETIME written;
        ASSERT_TRUE(GetFileTime(file.get(), nullptr, nullptr, &written));
        ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
        t.QuadPart += 50000000;  // five seconds on
        written = FILETIME{t.LowPart, t.HighPart};
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
    }

    test::TempDir dir{"again"};
    std::string pics, picture;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

TEST_F(ShowAgain, TheScansClosingCurrentKeepsThePicture) {
    letTheScanEnd();
    markPicture();
    // The end of a scan as its worker reports it (the start-up's has been handled already).
    PostMessageA(window->window(), WM_VIMORA_SCANDONE, CMD_CURRENT, static_cast<LPARAM>(v->scanJob.tag));
    window->pump(100);
    EXPECT_TRUE(marked()) << "the picture on screen was decoded a second time";
}

TEST_F(ShowAgain, ACurrentAfterTheFileChangedDecodesItAgain) {
    letTheScanEnd();
    markPicture();
    window->command(CMD_CURRENT);
    EXPECT_TRUE(marked());
    touchPicture();
    window->command(CMD_CURRENT);
    EXPECT_FALSE(pictureEmpty(v->picture));
    EXPECT_FALSE(marked()) << "a changed file was not read again";
}

TEST_F(ShowAgain, ACurrentAfterATurnShowsTheFileAsItIs) {
    letTheScanEnd();
    window->command(CMD_ROTATE_RIGHT);
    ASSERT_EQ(30u, naturalSize(v->picture).width);
    markPicture();
    window->command(CMD_CURRENT);
    EXPECT_EQ(40u, naturalSize(v->picture).width);
    EXPECT_FALSE(marked());
    // Four quarter turns are the decoded picture again: nothing to read.
    markPicture();
    for (int i = 0; i < 4; ++i) window->command(CMD_ROTATE_RIGHT);
    window->command(CMD_CURRENT);
    EXPECT_TRUE(marked());
}

}  // namespace
