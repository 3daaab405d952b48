// The folder scan on real trees in a temp folder: discovery order, formats, hidden and system
// items, subfolders, root spellings, odd and overlong names, the empty-exhibit message.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "exhibit/scan.h"
#include "support/harness.h"

namespace {

std::unique_ptr<Viewer> makeViewer(bool peek, bool subfolders, bool hidden = true) {
    auto viewer = std::make_unique<Viewer>();
    viewer->settings.peek = peek;
    viewer->settings.subfolders = subfolders;
    viewer->settings.hidden = hidden;
    return viewer;
}

std::vector<std::string> entryPaths(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return test::orderPaths(*ex);
}

// Paths relative to root, for readable expectations.
std::vector<std::string> relative(const std::vector<std::string>& paths, const std::string& root) {
    std::vector<std::string> out;
    // The backslash is part of the compared prefix, so a sibling with a longer name does not pass
    // as a child. With root C:\t, C:\t\one\a.jpg becomes one\a.jpg, while C:\tx\a.jpg becomes
    // !C:\tx\a.jpg and fails the expectation visibly instead of being cut.
    for (const std::string& p : paths) out.push_back(p.compare(0, root.size() + 1, root + "\\") == 0 ? p.substr(root.size() + 1) : "!" + p);
    return out;
}

// Takes its argument by value, so the caller's order survives. The order is by byte: a dot comes
// before capitals and capitals before small letters, and the expected lists must be written that
// way (.gif, A.JPEG, c.Bmp, x.tiff).
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(ScanTree, BreadthFirstDiscoveryOrder) {
    test::TempDir dir("scanbfs");
    // One image per folder, so the enumeration order inside a folder does not matter.
    ASSERT_TRUE(test::makeTree(dir.path(), {"z.jpg", "one/a.jpg", "one/deep/d.jpg", "one/deep/deeper/e.jpg",
                                            "two/b.jpg", "two/inner/c.jpg", "three/"}));
    auto viewer = makeViewer(false, true);  // peek off: no sorting inside the traversal
    readFolderTree(*viewer, dir.path().c_str());
    std::vector<std::string> got = relative(entryPaths(*viewer), dir.path());
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "z.jpg") << "the root's files come before any subfolder's";
    // Level 1 (one, two in enumeration order), then level 2, then level 3.
    std::vector<std::string> level1 = {got[1], got[2]}, level2 = {got[3], got[4]};
    EXPECT_EQ(sorted(level1), (std::vector<std::string>{"one\\a.jpg", "two\\b.jpg"}));
    EXPECT_EQ(sorted(level2), (std::vector<std::string>{"one\\deep\\d.jpg", "two\\inner\\c.jpg"}));
    EXPECT_EQ(got[5], "one\\deep\\deeper\\e.jpg");
    // Level 2 follows the order in which level 1 was visited.
    bool oneFirst = got[1] == "one\\a.jpg";
    EXPECT_EQ(got[3], oneFirst ? "one\\deep\\d.jpg" : "two\\inner\\c.jpg");
}

TEST(ScanTree, FormatsByExtension) {
    test::TempDir dir("scanfmt");
    ASSERT_TRUE(test::makeTree(dir.path(), {"A.JPEG", "x.tiff", ".gif", "photo.jpg.txt", "b.PNG", "c.Bmp", "d.ico",
                                            "e.emf", "noext", "folder.jpg/inside.txt"}));
    auto viewer = makeViewer(false, true);
    viewer->settings.tif = 1;  // bmp, gif, jpg are on by default; png, ico, emf off
    readFolderTree(*viewer, dir.path().c_str());
    EXPECT_EQ(sorted(relative(entryPaths(*viewer), dir.path())),
              (std::vector<std::string>{".gif", "A.JPEG", "c.Bmp", "x.tiff"}))
        << "a folder named like an image is entered, not taken";

    auto none = makeViewer(false, true);
    none->settings.jpg = none->settings.gif = none->settings.bmp = 0;
    test::DialogAnswerer answers;
    answers.messageBox(IDOK);
    EXPECT_FALSE(scanExhibit(*none, dir.path().c_str(), false)) << "all formats off: nothing qualifies";
    ASSERT_TRUE(answers.waitAnswered(1));
    EXPECT_EQ(answers.answered().at(0).text, "No .jpg files in " + dir.path());
}

TEST(ScanTree, HiddenFoldersSkippedHiddenAndSystemFilesTaken) {
    test::TempDir dir("scanhid");
    ASSERT_TRUE(test::makeTree(dir.path(), {"shown.jpg", "secret.jpg", "sys.jpg", "plain/p.jpg", "cloak/c.jpg",
                                            "cloak/under/u.jpg", "plain/hiddenfile.gif"}));
    ASSERT_TRUE(test::setHidden(dir.path("secret.jpg")));
    ASSERT_TRUE(test::setHidden(dir.path("plain/hiddenfile.gif")));
    ASSERT_TRUE(SetFileAttributesA(dir.path("sys.jpg").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(test::setHidden(dir.path("cloak")));

    struct Case {
        bool subfolders, hidden;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, false, {"plain\\hiddenfile.gif", "plain\\p.jpg", "secret.jpg", "shown.jpg", "sys.jpg"}},
        {true, true,
         {"cloak\\c.jpg", "cloak\\under\\u.jpg", "plain\\hiddenfile.gif", "plain\\p.jpg", "secret.jpg", "shown.jpg",
          "sys.jpg"}},
        {false, true, {"secret.jpg", "shown.jpg", "sys.jpg"}},  // no folder entered, whatever hidden says
        {false, false, {"secret.jpg", "shown.jpg", "sys.jpg"}},
    };
    for (const Case& c : cases) {
        auto viewer = makeViewer(false, c.subfolders, c.hidden);
        readFolderTree(*viewer, dir.path().c_str());
        EXPECT_EQ(sorted(relative(entryPaths(*viewer), dir.path())), c.expected)
            << "subfolders " << c.subfolders << " hidden " << c.hidden;
    }
}

TEST(ScanTree, RootSpellingsNeverDoubleTheBackslash) {
    test::TempDir dir("scanroot");
    ASSERT_TRUE(test::makeTree(dir.path(), {"r.jpg", "sub/s.jpg"}));
    for (const std::string& root : {dir.path(), dir.path() + "\\"}) {
        auto viewer = makeViewer(false, true);
        readFolderTree(*viewer, root.c_str());
        EXPECT_EQ(sorted(entryPaths(*viewer)),
                  (std::vector<std::string>{dir.path("r.jpg"), dir.path("sub\\s.jpg")}))
            << root;
    }
}

TEST(ScanTree, DriveRootIsScannedAsItIs) {
    test::TempDir dir("scandrive");
    std::string drive = dir.path().substr(0, 3);  // e.g. "C:\"
    ASSERT_EQ(drive.substr(1), ":\\");
    std::string atRoot = drive + "vimora-scan-" + std::to_string(GetCurrentProcessId()) + ".jpg";
    ASSERT_TRUE(test::writeText(atRoot, "x"));
    auto viewer = makeViewer(false, false);  // the root folder alone: the drive's top level
    readFolderTree(*viewer, drive.c_str());
    std::vector<std::string> got = entryPaths(*viewer);
    DeleteFileA(atRoot.c_str());
    EXPECT_NE(std::find(got.begin(), got.end(), atRoot), got.end());
    for (const std::string& p : got) EXPECT_EQ(p.find("\\\\"), std::string::npos) << p;
}

TEST(ScanTree, OddNamesKeptAsEnumerated) {
    test::TempDir dir("scanodd");
    const std::vector<std::string> names = {"with space.jpg", "percent %d %s.jpg", "brackets [1] {2}.gif",
                                            "many.dots.in.name.bmp", "semi;colon,comma.jpg", "'quote'.jpg",
                                            "caf\xE9.jpg",  "folder with space/inner.jpg", "#hash/&amp.jpg"};
    ASSERT_TRUE(test::makeTree(dir.path(), names));
    auto viewer = makeViewer(true, false);  // peek on, subfolders off: one folder, sorted
    EXPECT_TRUE(scanExhibit(*viewer, dir.path().c_str(), false));
    std::vector<std::string> got = relative(entryPaths(*viewer), dir.path());
    // Nine names were created, but two of them lie in subfolders, which this scan does not enter.
    EXPECT_EQ(got.size(), 7u);
    // Finding each file again by its path shows that the name came through unchanged. A name such
    // as "percent %d %s.jpg" would not survive being used as a format string.
    for (const std::string& p : entryPaths(*viewer)) EXPECT_TRUE(test::fileExists(p)) << p;
    // Bytes are compared as unsigned, which puts 0xE9 after the ASCII letters. As a signed char it
    // would be -23 and come before them.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    }));
}

TEST(ScanTree, OverlongPathsAreSkippedNeverCut) {
    test::TempDir dir("scanlong");
    // A folder whose path leaves room for short names only; created through the long-path form.
    std::string folder = dir.path("f" + std::string(250 - dir.path().size() - 2, 'a'));
    ASSERT_LT(folder.size(), 259u);
    std::wstring wide(folder.begin(), folder.end());
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + wide).c_str(), nullptr));
    auto make = [&](const std::string& name) {
        std::wstring w = L"\\\\?\\" + wide + L"\\" + std::wstring(name.begin(), name.end());
        HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    };
    ASSERT_TRUE(make("ok.jpg"));                           // 257 characters: fits
    ASSERT_TRUE(make("much-too-long-for-the-buffer.jpg"));  // beyond 259: would be cut
    ASSERT_TRUE(make("abc.jpg"));                          // 258 characters: fits
    ASSERT_TRUE(make("abcd.jpg"));                         // 259 characters: fits exactly
    ASSERT_TRUE(make("abcde.jpg"));                        // 260 characters: one too many

    auto viewer = makeViewer(false, true);
    readFolderTree(*viewer, dir.path().c_str());
    EXPECT_EQ(sorted(entryPaths(*viewer)),
              (std::vector<std::string>{folder + "\\abc.jpg", folder + "\\abcd.jpg", folder + "\\ok.jpg"}));

    // makeEntryFromFile never returns a cut path either.
    std::string tooLong = folder + "\\abcde.jpg";
    EXPECT_STREQ(makeEntryFromFile(tooLong.c_str()).path, "");
    // The test folder is removed through the long-path form as well.
    for (const char* name : {"ok.jpg", "much-too-long-for-the-buffer.jpg", "abc.jpg", "abcd.jpg", "abcde.jpg"}) {
        std::string n = name;
        DeleteFileW((L"\\\\?\\" + wide + L"\\" + std::wstring(n.begin(), n.end())).c_str());
    }
    RemoveDirectoryW((L"\\\\?\\" + wide).c_str());
}

TEST(ScanTree, MissingOrFileRootShowsTheMessageAndKeepsAnAppendedExhibit) {
    test::TempDir dir("scanmiss");
    ASSERT_TRUE(test::makeTree(dir.path(), {"file.jpg", "empty/", "other/x.jpg"}));
    // The last root fills the 259 characters, leaving no room for the backslash of the pattern.
    const std::string roots[] = {dir.path("missing"), dir.path("file.jpg"), dir.path("empty"),
                                 dir.path(std::string(258 - dir.path().size(), 'x'))};
    // Each root yields nothing for its own reason: it does not exist, is a file, holds no images,
    // or is too long to search. The outcome must be the same for all four, with peek off and on.
    for (bool peek : {false, true})
        for (const std::string& root : roots) {
            auto viewer = makeViewer(peek, true);
            test::DialogAnswerer answers;
            answers.messageBox(IDOK);
            EXPECT_FALSE(scanExhibit(*viewer, root.c_str(), false)) << root;
            ASSERT_TRUE(answers.waitAnswered(1)) << root;
            EXPECT_EQ(answers.answered().at(0).text, "No .jpg files in " + root);
            // Checked without a wait loop: once the scan has returned false and its message is
            // answered, no scan may still be marked as running, with peek on either.
            EXPECT_FALSE(viewer->scanRunning.load());
        }

    // Appending nothing to a non-empty exhibit: no message, true, the exhibit unchanged.
    for (bool peek : {false, true}) {
        auto viewer = makeViewer(peek, true);
        ASSERT_TRUE(scanExhibit(*viewer, dir.path("other").c_str(), false));
        // The first scan has to be over before the second starts; otherwise its late entries could
        // mix with what the appending scan is tested for.
        stopScan(*viewer);
        while (viewer->scanRunning.load()) Sleep(5);
        test::DialogAnswerer answers;
        // No message is expected, but one that came up by mistake would be answered and recorded
        // instead of blocking the test.
        answers.messageBox(IDOK);
        EXPECT_TRUE(scanExhibit(*viewer, dir.path("empty").c_str(), true));
        while (viewer->scanRunning.load()) Sleep(5);
        EXPECT_EQ(entryPaths(*viewer), (std::vector<std::string>{dir.path("other\\x.jpg")}));
        // That no message appears can only be tested by giving it time to appear.
        Sleep(300);
        EXPECT_TRUE(answers.answered().empty()) << "peek " << peek;
    }
}

TEST(ScanTree, ReplacingScanResetsCurrentAndAppendKeepsIt) {
    test::TempDir dir("scanrepl");
    ASSERT_TRUE(test::makeTree(dir.path(), {"a/1.jpg", "a/2.jpg", "a/3.jpg", "b/9.jpg"}));
    auto viewer = makeViewer(false, false);
    ASSERT_TRUE(scanExhibit(*viewer, dir.path("a").c_str(), false));
    {
        ExhibitLock ex(*viewer);
        ex->current = 2;
        ex->choose(2);
    }
    ASSERT_TRUE(scanExhibit(*viewer, dir.path("b").c_str(), true));
    EXPECT_EQ(entryPaths(*viewer), (std::vector<std::string>{dir.path("a\\1.jpg"), dir.path("a\\2.jpg"),
                                                             dir.path("a\\3.jpg"), dir.path("b\\9.jpg")}));
    EXPECT_EQ(ExhibitLock(*viewer)->current, 2u) << "the shown file stays current after the appending sort";
    ASSERT_TRUE(scanExhibit(*viewer, dir.path("b").c_str(), false));
    EXPECT_EQ(ExhibitLock(*viewer)->current, 0u);
    EXPECT_EQ(entryPaths(*viewer), (std::vector<std::string>{dir.path("b\\9.jpg")}));
}

TEST(ScanTree, EntryFromFileReadsTheThreeTimes) {
    test::TempDir dir("scanentry");
    std::string path = dir.path("timed.jpg");
    ASSERT_TRUE(test::writeText(path, "x"));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created = {0x11111111, 0x01D00000}, accessed = {0x33333333, 0x01D20000}, written = {0x22222222, 0x01D10000};
    ASSERT_TRUE(SetFileTime(h, &created, &accessed, &written));
    CloseHandle(h);

    ExhibitEntry e = makeEntryFromFile(path.c_str());
    EXPECT_EQ(std::string(e.path), path);
    EXPECT_EQ(e.modified.value(), (uint64_t(0x01D10000) << 32) | 0x22222222u);
    EXPECT_EQ(e.accessed.value(), (uint64_t(0x01D20000) << 32) | 0x33333333u);
    EXPECT_NE(e.created.value(), 0u);

    // The scan reads the same times from the enumeration record.
    auto viewer = makeViewer(false, false);
    readFolderTree(*viewer, dir.path().c_str());
    ExhibitLock ex(*viewer);
    ASSERT_EQ(ex->count(), 1u);
    EXPECT_EQ(ex->files.file(ex->fileAt(0)).modified, e.modified.value());
    EXPECT_EQ(ex->files.accessedOf(ex->fileAt(0)), e.accessed.value());

    ExhibitEntry missing = makeEntryFromFile(dir.path("gone.jpg").c_str());
    EXPECT_EQ(std::string(missing.path), dir.path("gone.jpg"));
    EXPECT_EQ(missing.created.value() | missing.modified.value() | missing.accessed.value(), 0u);
    // A file held open elsewhere cannot be opened without sharing: the entry comes with zero times.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ExhibitEntry busy = makeEntryFromFile(path.c_str());
    CloseHandle(held);
    EXPECT_EQ(std::string(busy.path), path);
    EXPECT_EQ(busy.modified.value(), 0u);
}
