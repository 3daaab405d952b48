// Names in any script through the real main window: a folder holding accented Latin, CJK, Cyrillic
// and emoji names (4-byte UTF-8, surrogate pairs in UTF-16) is scanned, sorted by its bytes, shown,
// captioned and found; a file that fails to load is logged whole. Paths of exactly the platform's
// 259 UTF-16 units are taken from the scan, the command line and a drop, and one more unit is
// refused. The fixtures are named through the wide calls from UTF-8 literals.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "exhibit/find.h"
#include "exhibit/opening.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

using test::currentEntry;
using test::exhibitPaths;

constexpr const char* kTitle = "Ostrel Vimora";

std::string settingsFor(const std::string& folder) {
    return "[Vimora]\r\nversion=1.95\r\n[Slideshow]\r\nslide=FALSE\r\n"
           "[Folder]\r\nfolder=" + folder + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
           "[Transitions]\r\ntransitions=FALSE\r\n[Settings]\r\nsavesettings=FALSE\r\n";
}

// A small image of width `w` under a UTF-8 name, made under a plain name and copied by the wide call.
bool image(const test::TempDir& dir, const std::string& utf8Path, int w) {
    const std::string plain = dir.path("plain-source.bmp");
    return test::writeImage(plain, w, 10, test::Pattern::solid(0x336699)) && test::copyFileWide(plain, utf8Path);
}

// A drop as the shell hands it over: DROPFILES with UTF-16 names.
HDROP wideDrop(const std::vector<std::string>& utf8Paths) {
    std::wstring names;
    for (const std::string& p : utf8Paths) names += test::wideOf(p) + L'\0';
    names += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(header + 1, names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

struct Named {
    const char* name;
    int width;  // tells which file a shown picture came from
};
const Named kNames[] = {
    {"plain.bmp", 11}, {"café.bmp", 12}, {"Ærøskøbing.bmp", 13}, {"日本の写真.bmp", 14},
    {"Мост.bmp", 15},  {"😀 smile.bmp", 16},
};

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("Фото 写真");
        for (const Named& n : kNames) ASSERT_TRUE(image(dir, pics + "\\" + n.name, n.width)) << n.name;
    }
    void open(const std::string& folder, const std::string& commandLine = "") {
        window = std::make_unique<test::MainWindow>(dir.path(), settingsFor(folder).c_str(), commandLine.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
    }
    void TearDown() override { window.reset(); }
    // The caption and the status bar are written when the picture is painted.
    void paint() { RedrawWindow(window->window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

    test::TempDir dir{"scripts"};
    std::string pics;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

TEST_F(Scripts, EveryNameIsScannedSortedByItsBytesShownCaptionedAndFound) {
    open(pics);
    // Sort by name is byte order, which for UTF-8 is code-point order: ASCII first, then Latin-1's
    // letters, Cyrillic, CJK and the emoji of the planes beyond.
    const std::vector<std::string> order = {"café.bmp", "plain.bmp", "Ærøskøbing.bmp", "Мост.bmp", "日本の写真.bmp",
                                            "😀 smile.bmp"};
    std::vector<std::string> expected;
    for (const std::string& name : order) expected.push_back(pics + "\\" + name);
    ASSERT_EQ(exhibitPaths(*v), expected);

    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) window->command(CMD_NEXT);
        paint();
        ASSERT_EQ(currentEntry(*v), expected[i]);
        ASSERT_FALSE(pictureEmpty(v->picture)) << order[i];
        int width = 0;
        for (const Named& n : kNames)
            if (order[i] == n.name) width = n.width;
        EXPECT_EQ(naturalSize(v->picture).width, uint32_t(width)) << order[i];
        const std::string stem = order[i].substr(0, order[i].rfind('.'));
        EXPECT_EQ(window->caption(), stem + " - " + kTitle);
        // The size on disk comes from the file itself, found by its name.
        EXPECT_NE(window->status(0), "\t! KB") << order[i];
        EXPECT_EQ(window->status(4), "\t" + std::to_string(i + 1) + "/6");
    }
    v->settings.fullname = 1;
    window->command(CMD_FIRST);
    paint();
    EXPECT_EQ(window->caption(), expected[0] + " - " + kTitle);
    v->settings.fullname = 0;

    // Find without Match case, on the whole path and on the name alone.
    struct Case {
        const char* pattern;
        bool filenameOnly;
        size_t index;
    };
    const Case cases[] = {{"CAFÉ", true, 0}, {"МОСТ", true, 3}, {"の写", true, 4}, {"😀 SMILE", true, 5},
                          {"ФОТО 写真\\ÆRØ", false, 2}};
    for (const Case& c : cases) {
        copyText(v->findRequest.pattern, c.pattern);
        v->findRequest.filenameOnly = c.filenameOnly ? 1 : 0;
        v->findRequest.matchCase = 0;
        {
            ExhibitLock ex(*v);
            ex->current = 0;
        }
        ASSERT_TRUE(findNext(*v, false)) << c.pattern;
        EXPECT_EQ(ExhibitLock(*v)->current, c.index) << c.pattern;
    }
    EXPECT_FALSE(test::fileExists(dir.path("errors.log")));
}

TEST_F(Scripts, AFileThatFailsToLoadIsLoggedWhole) {
    const std::string broken = pics + "\\壊れた Мост 😀.bmp";
    ASSERT_TRUE(test::writeText(dir.path("broken-source.bmp"), "BM this is no bitmap"));
    ASSERT_TRUE(test::copyFileWide(dir.path("broken-source.bmp"), broken));
    open(pics);
    {
        ExhibitLock ex(*v);
        for (uint32_t i = 0; i < ex->count(); ++i)
            if (std::string(test::pathAt(*ex, i)) == broken) ex->current = i;
    }
    ASSERT_EQ(currentEntry(*v), broken);
    window->command(CMD_CURRENT);
    EXPECT_FALSE(pictureEmpty(v->picture)) << "the next file is shown instead";
    EXPECT_EQ(test::readText(dir.path("errors.log")), broken + "\r\n");
}

// A long name in CJK: 83 characters and the extension take 253 bytes in UTF-8 (the most a file name
// may take on this test host's file system; the narrow search's record would hold 260, where a
// name of the platform's 255 characters may take 765). It is scanned and shown whole.
TEST_F(Scripts, ALongNameIsScannedAndShownWhole) {
    std::string name;
    for (int i = 0; i < 83; ++i) name += "写";
    const std::string path = pics + "\\" + name + ".bmp";
    ASSERT_TRUE(image(dir, path, 31));
    ASSERT_EQ(test::listFolder(pics).size(), 7u);
    open(pics);
    const std::vector<std::string> paths = exhibitPaths(*v);
    ASSERT_EQ(paths.size(), 7u);
    EXPECT_EQ(paths[4], path) << "写 (E5 86 99) after Мост, before 日 (E6 97 A5)";
    {
        ExhibitLock ex(*v);
        ex->current = 4;
    }
    window->command(CMD_CURRENT);
    ASSERT_FALSE(pictureEmpty(v->picture));
    EXPECT_EQ(naturalSize(v->picture).width, 31u);
    paint();
    EXPECT_EQ(window->caption(), name + " - " + kTitle);
}

// A folder whose files' paths come to exactly 259 UTF-16 units and one more, in CJK.
class LongestPaths : public Scripts {
protected:
    void SetUp() override {
        // The folders take the base and 201 more units; the names the rest.
        deep = test::deepPath(dir.path(), "写", test::wideOf(dir.path()).size() + 201);
        ASSERT_TRUE(test::makeFoldersWide(deep));
        const size_t used = test::wideOf(deep).size() + 1 + 4;  // ... "\" name ".bmp"
        ASSERT_LT(used, 258u) << "the temp folder is too deep for this test";
        std::string name;
        for (size_t i = used; i < 259; ++i) name += "真";
        longest = deep + "\\" + name + ".bmp";
        tooLong = deep + "\\" + name + "真.bmp";
        ASSERT_EQ(test::wideOf(longest).size(), 259u);
        ASSERT_EQ(test::wideOf(tooLong).size(), 260u);
        ASSERT_GT(longest.size(), 259u * 2) << "the bytes are far more than 259";
        ASSERT_TRUE(image(dir, longest, 21));
        ASSERT_TRUE(image(dir, tooLong, 22));
        other = dir.path("other");
        ASSERT_TRUE(image(dir, other + "\\x.bmp", 23));
    }
    std::string deep, longest, tooLong, other;
};

TEST_F(LongestPaths, TheScanTakesExactly259UnitsAndRefusesOneMore) {
    open(deep);
    EXPECT_EQ(exhibitPaths(*v), std::vector<std::string>{longest});
    EXPECT_STREQ(v->settings.folder, deep.c_str());
    ASSERT_FALSE(pictureEmpty(v->picture));
    EXPECT_EQ(naturalSize(v->picture).width, 21u);
    paint();
    EXPECT_EQ(window->caption(), longest.substr(deep.size() + 1, longest.size() - deep.size() - 5) + " - " + kTitle);
}

TEST_F(LongestPaths, TheCommandLineTakesTheLongestFileAndRefusesOneMore) {
    open(other, "-noslide \"" + longest + "\"");
    EXPECT_EQ(currentEntry(*v), longest);
    EXPECT_STREQ(v->settings.folder, deep.c_str());

    // One more unit: refused whole, nothing else opened in its place (and no folder reported as
    // holding no images, as a cut path would be).
    test::DialogAnswerer answers;
    answers.messageBox(IDOK);
    openPath(*v, ("\"" + tooLong + "\"").c_str());
    EXPECT_EQ(currentEntry(*v), longest);
    EXPECT_STREQ(v->settings.folder, deep.c_str());
    const std::string tooLongFolder = test::deepPath(deep, "写", 300);
    openPath(*v, tooLongFolder.c_str());
    EXPECT_EQ(exhibitPaths(*v), std::vector<std::string>{longest});
    window->pump(200);
    EXPECT_TRUE(answers.answered().empty());
}

TEST_F(LongestPaths, ADropTakesTheLongestFileAndRefusesOneMore) {
    open(other);
    ASSERT_EQ(exhibitPaths(*v), std::vector<std::string>{other + "\\x.bmp"});
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(wideDrop({tooLong})));
    EXPECT_EQ(exhibitPaths(*v), std::vector<std::string>{other + "\\x.bmp"}) << "refused, not cut";
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(wideDrop({longest})));
    EXPECT_EQ(exhibitPaths(*v), std::vector<std::string>{longest});
    EXPECT_EQ(naturalSize(v->picture).width, 21u);
    // Several at once: each is taken or left out by itself.
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(wideDrop({tooLong, other + "\\x.bmp", longest})));
    EXPECT_EQ(exhibitPaths(*v), (std::vector<std::string>{other + "\\x.bmp", longest}));
}

}  // namespace
