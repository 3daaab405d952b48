// A settings file written by an earlier version keeps its texts in the user's legacy ANSI code page
// (Windows-1252 in the test prefix): such a file still opens its folder, keeps its archive folder
// and file manager, and is written back in UTF-8.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/viewer.h"
#include "support/harness.h"

namespace {

std::string settingValue(const std::string& text, const std::string& key) {
    const std::string wanted = "\r\n" + key + "=";
    size_t at = text.find(wanted);
    if (at == std::string::npos) return "<none>";
    at += wanted.size();
    return text.substr(at, text.find("\r\n", at) - at);
}

TEST(LegacySettings, AnOldFileInCodePage1252OpensItsFolderAndIsWrittenBackInUtf8) {
    test::TempDir dir("legacy");
    const std::string fotos = dir.path("Fotos");
    const std::string cafe = fotos + "\\Café";                 // UTF-8, as this version writes it
    const std::string cafe1252 = fotos + "\\Caf\xE9";          // the same folder as an old file has it
    const std::string archive = dir.path("Ärchiv für Bilder");
    const std::string archive1252 = dir.path("\xC4rchiv f\xFCr Bilder");
    ASSERT_TRUE(test::writeImage(dir.path("source.bmp"), 12, 12, test::Pattern::solid(0x804020)));
    ASSERT_TRUE(test::copyFileWide(dir.path("source.bmp"), cafe + "\\crème brûlée.bmp"));
    ASSERT_TRUE(test::copyFileWide(dir.path("source.bmp"), cafe + "\\déjà vu.bmp"));
    ASSERT_TRUE(test::makeFoldersWide(archive));

    const std::string old = "[Vimora]\r\nversion=1.95\r\n"
                            "[Slideshow]\r\nslide=FALSE\r\n"
                            "[Folder]\r\nfolder=" + cafe1252 + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
                            "[Transitions]\r\ntransitions=FALSE\r\n"
                            "[Shell]\r\narchive=" + archive1252 + "\r\nfile manager=C:\\Programme\\Dateimanager f\xFCr Fotos.exe\r\n"
                            "[Settings]\r\nsavesettings=TRUE\r\n";
    auto window = std::make_unique<test::MainWindow>(dir.path(), old.c_str());
    Viewer* v = window->viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v->settings.folder), cafe);
    EXPECT_EQ(test::exhibitPaths(*v), (std::vector<std::string>{cafe + "\\crème brûlée.bmp", cafe + "\\déjà vu.bmp"}));
    EXPECT_EQ(std::string(v->settings.archive), archive);
    EXPECT_STREQ(v->settings.fileManager, "C:\\Programme\\Dateimanager für Fotos.exe");
    window->close();

    const std::string saved = test::readText(dir.path("vimora.ini"));
    EXPECT_EQ(settingValue(saved, "folder"), cafe);
    EXPECT_EQ(settingValue(saved, "archive"), archive);
    EXPECT_EQ(settingValue(saved, "file manager"), "C:\\Programme\\Dateimanager für Fotos.exe");
    EXPECT_TRUE(isValidUtf8(saved.c_str()));
}

}  // namespace
