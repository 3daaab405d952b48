// What the end of a scan asks of the window: an empty result is reported once, by the scan itself.
#include <gtest/gtest.h>

#include "core/viewer.h"
#include "exhibit/scan.h"
#include "support/harness.h"

namespace {

TEST(ScanCompletion, AnEmptyFolderIsReportedOnceAndNothingElseOpens) {
    test::TempDir dir;
    test::writeImage(dir.path("shown.bmp"), 40, 30);
    test::TempDir empty;
    test::writeText(empty.path("notes.txt"), "no images here");
    test::MainWindow window(dir.path());
    Viewer& v = *window.viewer();
    ASSERT_NE(v.statusBarWindow, nullptr);

    test::DialogAnswerer answers;
    // The first rule accepts the viewer's message box as often as it comes. The second names no
    // caption and cancels whatever else opens, so that an extra dialog is recorded instead of
    // blocking the test.
    answers.add([] { test::DialogRule r; r.caption = "Ostrel Vimora"; r.button = IDOK; r.times = -1; return r; }());
    answers.add([] { test::DialogRule r; r.button = IDCANCEL; r.times = -1; return r; }());
    window.pump(250);
    for (bool peek : {false, true}) {
        v.settings.peek = peek ? 1 : 0;
        EXPECT_FALSE(scanExhibit(v, empty.path().c_str(), false));
        window.pump(600);
    }
    answers.stop();
    auto answered = answers.answered();
    // One message for each pass, with Peek off and then on. A repeated report or a folder dialog
    // would raise the count.
    ASSERT_EQ(answered.size(), 2u);
    for (const auto& a : answered) EXPECT_EQ(a.text.rfind("No .jpg files in ", 0), 0u) << a.text;
}

}  // namespace
