// Every way of opening images, in the real main window: a path, dropped files, the Files and
// Browse dialogs, Refresh, the Folder commands and the receiving side of the hand-off.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/viewer.h"
#include "exhibit/opening.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Settings text for a quiet start: no slide show, no transitions, no subfolders, nothing saved.
// `extra` goes last, behind the [Settings] keys, so it has to begin with a section header of its
// own; bare keys would land in [Settings].
std::string settingsFor(const std::string& folder, const std::string& extra = "", bool peek = false) {
    return "[Slideshow]\r\nslide=FALSE\r\n"
           "[Folder]\r\nfolder=" + folder + "\r\nsubfolders=FALSE\r\npeek=" + (peek ? "TRUE" : "FALSE") + "\r\n"
           "[Transitions]\r\ntransitions=FALSE\r\n"
           "[Settings]\r\nsavesettings=FALSE\r\n" + extra;
}

using test::currentEntry;
using test::exhibitPaths;

// A drop as the shell hands it over: DROPFILES in movable global memory, 8-bit names.
HDROP makeDrop(const std::vector<std::string>& paths) {
    // The block holds the header, each name with its NUL and one more NUL that ends the list. Two
    // names of 10 and 12 characters take sizeof(DROPFILES) + 1 + 11 + 13 bytes.
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const std::string& p : paths) bytes += p.size() + 1;
    // GHND is movable and zero-filled. The loop below never writes the last byte, so it is the
    // zero fill that supplies the empty name ending the list.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset in bytes from the start of the block, not a pointer: the names follow the header
    // directly.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    char* at = reinterpret_cast<char*>(header + 1);
    for (const std::string& p : paths) {
        std::memcpy(at, p.c_str(), p.size() + 1);
        at += p.size() + 1;
    }
    GlobalUnlock(memory);
    // Whoever handles WM_DROPFILES owns the block from here on and has to release it. The tests
    // never free it themselves.
    return static_cast<HDROP>(memory);
}

// Captions of the windows answered. The main window is a dialog too, so every rule names its
// window's caption.
const char kBoxCaption[] = "Ostrel Vimora";
const char kBrowseCaption[] = "Browse for Folder";
const char kFilesCaption[] = "Select images (one to reset exhibit root). Hold down SHIFT to append to the current exhibit.";

// The scan that found nothing has posted Current to the window; the message box's own loop runs
// it, and on an empty exhibit that asks for a folder ("No files", then Browse). Those windows are
// closed here; the tests look for the message they expect among all answered.
void cancelTheRest(test::DialogAnswerer& answers) {
    // Call this after adding the test's own rules: the message box expected by the test and the
    // later ones share a caption, and the expected one is to be answered with OK. The count of -1
    // sets no limit, as the number of windows that follow is not fixed.
    for (const char* caption : {kBoxCaption, kBrowseCaption}) {
        test::DialogRule rest;
        rest.caption = caption;
        rest.button = IDCANCEL;
        rest.times = -1;
        answers.add(rest);
    }
}

// Looks through all answered windows for exactly this text. The windows closed by cancelTheRest
// are recorded too, so neither the count nor the position of the expected message can be relied
// on.
bool wasShown(const test::DialogAnswerer& answers, const std::string& text) {
    for (const test::AnsweredDialog& a : answers.answered())
        if (a.text == text) return true;
    return false;
}

// Four folders to open from: the program's own with one image, one with three images and a text
// file, one with two images, and one without any. SetUp only writes the files; each test calls
// open() itself, because the settings and the current folder have to be chosen before the window
// exists.
class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        program = dir.path("prog");
        pictures = dir.path("My Pics");
        other = dir.path("other");
        noImages = dir.path("no images");
        ASSERT_TRUE(test::writeImage(program + "\\start.bmp", 16, 16));
        for (const char* name : {"a.bmp", "b.bmp", "c.gif"})
            ASSERT_TRUE(test::writeImage(pictures + "\\" + name, 16, 16));
        ASSERT_TRUE(test::writeText(pictures + "\\notes.txt", "not an image"));
        for (const char* name : {"x.bmp", "y.bmp"}) ASSERT_TRUE(test::writeImage(other + "\\" + name, 16, 16));
        ASSERT_TRUE(test::writeText(noImages + "\\readme.txt", "nothing to see"));
    }
    // The window with `root` as the saved root folder (the program's folder when empty).
    void open(const std::string& extraSettings = "", const std::string& currentDirectory = "",
              const std::string& root = "", bool peek = false) {
        test::MainWindowOptions options;
        options.programDirectory = program;
        options.currentDirectory = currentDirectory;
        // Without a root the program's folder is scanned, so the exhibit starts as start.bmp
        // alone. The tests compare against that when the old exhibit has to survive or come back.
        options.settings = settingsFor(root.empty() ? program : root, extraSettings, peek);
        window = std::make_unique<test::MainWindow>(options);
        ASSERT_TRUE(window->window());
        viewer = window->viewer();
        ASSERT_NE(viewer, nullptr);
    }
    // The images SetUp writes to `pictures`, in the order the exhibit holds them and without
    // notes.txt. Change both together.
    std::vector<std::string> picturesImages() const {
        return {pictures + "\\a.bmp", pictures + "\\b.bmp", pictures + "\\c.gif"};
    }

    // Declared before `window`, hence destroyed after it: the window is gone before the folder it
    // reads from is removed.
    test::TempDir dir{"opening"};
    std::string program, pictures, other, noImages;
    std::unique_ptr<test::MainWindow> window;
    // Borrowed from `window` and of no use after window.reset().
    Viewer* viewer = nullptr;
};

// ---- openPath ----------------------------------------------------------------------------------

TEST_F(Opening, AFileSelectsItselfAfterItsFolderIsScanned) {
    open();
    // Quotes and trailing blanks have to be stripped before the path means anything. c.gif is the
    // last of the three images, so an exhibit merely left at its first entry would not pass.
    openPath(*viewer, ("\"" + pictures + "\\c.gif\"  ").c_str());
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\c.gif");
}

TEST_F(Opening, ARelativeFileNameWithABackslashOpensTheFolderButSelectsNothing) {
    // The temporary folder is made the current one, so that the relative path leads to `pictures`.
    // b.bmp would be entry 1; entry 0 therefore shows that nothing was selected.
    open("", dir.path());
    openPath(*viewer, "My Pics\\b.bmp");
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());  // made absolute
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());
    EXPECT_EQ(ExhibitLock(*viewer)->current, 0u);                  // the given text matches no full path
}

TEST_F(Opening, AFileAtTheRootOfADriveOpensTheRootNotTheDrivesCurrentFolder) {
    // "C:" alone would name the current folder of drive C (here: a folder with other images).
    std::string drive = dir.path().substr(0, 3);  // e.g. "C:\"
    // The process id keeps two test runs on the same drive from sharing the file. It lies outside
    // `dir`, so the test has to delete it itself.
    std::string atRoot = drive + "vimora-opening-" + std::to_string(GetCurrentProcessId()) + ".bmp";
    ASSERT_TRUE(test::writeImage(atRoot, 8, 8));
    open("", pictures);  // subfolders off: the root alone is read
    openPath(*viewer, atRoot.c_str());
    EXPECT_STREQ(viewer->settings.folder, drive.c_str());
    EXPECT_EQ(currentEntry(*viewer), atRoot);
    // The window goes first, so that it cannot still have the image open when the file is deleted.
    // `viewer` dangles from here on.
    window.reset();
    DeleteFileA(atRoot.c_str());
}

TEST_F(Opening, ADifferentlyCasedFileNameSelectsNothing) {
    open();
    // The file system finds B.BMP whatever its case, so the folder is scanned, but the comparison
    // with the exhibit's entries is exact. b.bmp is entry 1 and the exhibit stays at 0.
    std::string upper = pictures + "\\B.BMP";
    openPath(*viewer, upper.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());
    EXPECT_EQ(ExhibitLock(*viewer)->current, 0u);
}

TEST_F(Opening, ABareFileNameIsScannedAsAFolderAndTheMessageNamesItsFullPath) {
    open("", pictures);
    test::DialogAnswerer answers;
    answers.messageBox(IDOK, kBoxCaption);
    cancelTheRest(answers);
    // b.bmp does exist in the current folder. Without a backslash there is no folder part to split
    // off, so the whole text is scanned as a folder and nothing is found.
    openPath(*viewer, "b.bmp");
    EXPECT_TRUE(wasShown(answers, "No .jpg files in " + pictures + "\\b.bmp"));
    // openPath leaves the exhibit empty after a scan without result. A drop or Browse, by
    // contrast, rebuilds the previous one.
    EXPECT_TRUE(exhibitPaths(*viewer).empty());
    EXPECT_STREQ(viewer->settings.folder, program.c_str());  // the root stays
}

TEST_F(Opening, AMissingPathIsTakenAsAFolder) {
    open();
    test::DialogAnswerer answers;
    answers.messageBox(IDOK, kBoxCaption);
    cancelTheRest(answers);
    // Neither the folder nor the file exists. The .jpg ending does not make it a file: the whole
    // path is scanned and named in the message.
    std::string missing = dir.path("gone\\away.jpg");
    openPath(*viewer, missing.c_str());
    EXPECT_TRUE(wasShown(answers, "No .jpg files in " + missing));
    EXPECT_TRUE(exhibitPaths(*viewer).empty());
}

// ---- Dropped files -----------------------------------------------------------------------------

TEST_F(Opening, ThreeFilesDroppedOfWhichOneIsTextKeepOnlyTheImages) {
    open();
    // With several files only the dropped images are taken and no folder is scanned: a.bmp and
    // b.bmp beside c.gif stay out.
    window->send(WM_DROPFILES,
                 reinterpret_cast<WPARAM>(makeDrop({pictures + "\\c.gif", pictures + "\\notes.txt", other + "\\x.bmp"})));
    // Sorted by name; the first kept file of the drop is current; the root stays.
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{pictures + "\\c.gif", other + "\\x.bmp"}));
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\c.gif");
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
}

TEST_F(Opening, OneTextFileDroppedScansItsFolder) {
    open();
    // A single file stands for its folder, image or not. The type test that drops notes.txt from a
    // larger drop does not reject it here.
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({pictures + "\\notes.txt"})));
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());
    EXPECT_EQ(ExhibitLock(*viewer)->current, 0u);  // the text file is not in the exhibit to select
}

TEST_F(Opening, OneImageDroppedSelectsItAndOneFolderDroppedBecomesTheRoot) {
    open();
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({pictures + "\\b.bmp"})));
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\b.bmp");

    // Shift is up, so the second drop replaces what the first one opened.
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({other})));
    EXPECT_STREQ(viewer->settings.folder, other.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{other + "\\x.bmp", other + "\\y.bmp"}));
}

TEST_F(Opening, AFolderWithoutImagesDroppedBringsTheOldRootBack) {
    open();
    test::DialogAnswerer answers;
    answers.messageBox(IDOK, kBoxCaption);
    cancelTheRest(answers);
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({noImages})));
    EXPECT_TRUE(wasShown(answers, "No .jpg files in " + noImages));
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
    // The empty result has been reported by now, and the old root has been scanned again, which
    // gives start.bmp back.
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp"}));
}

TEST_F(Opening, DroppingWithShiftAppendsAndKeepsTheRoot) {
    open();
    // Shift counts as held as long as this object lives, here to the end of the test, so it covers
    // both drops.
    auto shift = test::holdKeys({VK_SHIFT});
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({other + "\\y.bmp", other + "\\x.bmp"})));
    // The order goes by the full path: "other" comes before "prog", so the appended files stand in
    // front of start.bmp.
    EXPECT_EQ(exhibitPaths(*viewer),
              (std::vector<std::string>{other + "\\x.bmp", other + "\\y.bmp", program + "\\start.bmp"}));
    // y.bmp was named first in the drop and is current, although it sorts second.
    EXPECT_EQ(currentEntry(*viewer), other + "\\y.bmp");
    EXPECT_STREQ(viewer->settings.folder, program.c_str());

    // One folder with Shift: all of it is added, the root stays.
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({pictures})));
    // The three entries already there and the three images of `pictures`; notes.txt is not
    // counted.
    EXPECT_EQ(exhibitPaths(*viewer).size(), 6u);
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
}

TEST_F(Opening, ADropDuringAScanIsRefusedAndReleased) {
    open();
    // Setting the flag by hand stands for a scan in progress. No thread is involved, so the
    // outcome is settled as soon as send() returns.
    viewer->scanRunning.store(true);
    HDROP drop = makeDrop({pictures + "\\a.bmp", pictures + "\\b.bmp"});
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    viewer->scanRunning.store(false);
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp"}));
    // GlobalFlags gives this value for a handle that has been freed. A refusal that returned early
    // without releasing the drop would leak the block.
    EXPECT_EQ(GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE));  // released all the same
}

// ---- Files dialog ------------------------------------------------------------------------------

TEST_F(Opening, FilesDialogWithOneFileMakesItsFolderTheRoot) {
    open();
    test::DialogAnswerer answers;
    answers.openFile(pictures + "\\b.bmp", kFilesCaption);
    window->command(CMD_FILES);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\b.bmp");
}

TEST_F(Opening, FilesDialogWithOneFileAndShiftAppendsItsFolderAndKeepsTheRoot) {
    open();
    test::DialogAnswerer answers;
    answers.openFile(pictures + "\\b.bmp", kFilesCaption);
    {
        // The inner scope lets go of Shift before the checks.
        auto shift = test::holdKeys({VK_SHIFT});
        window->command(CMD_FILES);
    }
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
    // Choosing one file adds its whole folder, not just that file, and "My Pics" sorts before
    // "prog". The chosen file only decides which entry is current.
    std::vector<std::string> expected = picturesImages();
    expected.push_back(program + "\\start.bmp");
    EXPECT_EQ(exhibitPaths(*viewer), expected);
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\b.bmp");
}

TEST_F(Opening, FilesDialogWithSeveralFilesTakesExactlyThoseSortedAndTheFirstNamedIsCurrent) {
    open("[Formats]\r\ngif=FALSE\r\n");
    viewer->settings.gif = 0;  // no format test applies to chosen names
    // The dialog starts in the root folder, and the bare names typed below are resolved there.
    copyText(viewer->settings.folder, pictures.c_str());
    test::DialogAnswerer answers;
    answers.openFile("\"c.gif\" \"a.bmp\"", kFilesCaption);
    window->command(CMD_FILES);
    ASSERT_EQ(answers.answered().size(), 1u);
    // b.bmp is in the same folder but was not chosen, so no scan took place; c.gif is kept
    // although GIF is off.
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{pictures + "\\a.bmp", pictures + "\\c.gif"}));
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\c.gif");
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());
}

TEST_F(Opening, CancelledFilesDialogChangesNothing) {
    open();
    test::DialogAnswerer answers;
    answers.cancel(kFilesCaption);
    window->command(CMD_FILES);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp"}));
    // Cancelling has to give back any hold on the timer taken for the dialog, just as a choice
    // does.
    EXPECT_EQ(viewer->timerHeld, 0u);
}

// ---- Browse ------------------------------------------------------------------------------------

TEST_F(Opening, BrowseSetsTheRoot) {
    open();
    test::DialogAnswerer answers;
    answers.browseFolder(other, kBrowseCaption);
    window->command(CMD_BROWSE);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_STREQ(viewer->settings.folder, other.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{other + "\\x.bmp", other + "\\y.bmp"}));
}

// A folder deep in CJK (its path far beyond 260 bytes in UTF-8, within the 259 UTF-16 units) comes
// back whole from the Files dialog, both as one file and as several, and from Browse.
class OpeningDeep : public Opening {
protected:
    void SetUp() override {
        Opening::SetUp();
        // 240 units leave room for the names within the limit of 259: the longest, Мост.bmp, adds
        // 9 with its backslash and makes 249.
        deep = test::deepPath(dir.path("深い"), "写", 240);
        ASSERT_EQ(test::wideOf(deep).size(), 240u);
        ASSERT_TRUE(test::writeImage(dir.path("source.bmp"), 16, 16));
        for (const char* name : {"Мост.bmp", "日本.bmp", "😀.bmp"})
            ASSERT_TRUE(test::copyFileWide(dir.path("source.bmp"), deep + "\\" + name));
        // Guards the premise of these tests: a path short in bytes would pass without proving
        // anything. With 40 ASCII characters in front, the other 200 units at up to 3 bytes each
        // give at most 640.
        ASSERT_GT(deep.size(), 600u);
    }
    std::vector<std::string> deepImages() const {
        return {deep + "\\Мост.bmp", deep + "\\日本.bmp", deep + "\\😀.bmp"};
    }
    std::string deep;
};

TEST_F(OpeningDeep, FilesDialogGivesADeepFolderWhole) {
    open();
    {
        test::DialogAnswerer answers;
        answers.openFile(deep + "\\日本.bmp", kFilesCaption);
        window->command(CMD_FILES);
        ASSERT_EQ(answers.answered().size(), 1u);
    }
    EXPECT_STREQ(viewer->settings.folder, deep.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), deepImages());
    EXPECT_EQ(currentEntry(*viewer), deep + "\\日本.bmp");

    // The bare names below need the dialog to start in `deep`. Setting it here keeps this half
    // independent of the first.
    copyText(viewer->settings.folder, deep.c_str());
    {
        test::DialogAnswerer answers;
        answers.openFile("\"😀.bmp\" \"Мост.bmp\"", kFilesCaption);
        window->command(CMD_FILES);
        ASSERT_EQ(answers.answered().size(), 1u);
    }
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{deep + "\\Мост.bmp", deep + "\\😀.bmp"}));
    EXPECT_EQ(currentEntry(*viewer), deep + "\\😀.bmp");
}

TEST_F(OpeningDeep, BrowseGivesADeepFolderWhole) {
    open();
    // The dialog opens on the root folder (the callback preselects it, however long), so the tree
    // need not be walked down that far within the answerer's patience.
    copyText(viewer->settings.folder, deep.c_str());
    test::DialogAnswerer answers;
    answers.browseFolder(deep, kBrowseCaption);
    window->command(CMD_BROWSE);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_STREQ(viewer->settings.folder, deep.c_str());
    // The root was set to `deep` by hand above, so it is this list that shows the folder came back
    // from the dialog and was scanned.
    EXPECT_EQ(exhibitPaths(*viewer), deepImages());
}

TEST_F(Opening, BrowseOnAFolderWithoutImagesBringsThePreviousExhibitBack) {
    open();
    test::DialogAnswerer answers;
    answers.browseFolder(noImages, kBrowseCaption);
    answers.messageBox(IDOK, kBoxCaption);
    cancelTheRest(answers);
    window->command(CMD_BROWSE);
    EXPECT_TRUE(wasShown(answers, "No .jpg files in " + noImages));
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp"}));
}

TEST_F(Opening, BrowseWithShiftOnTheShownFolderAppendsItAgain) {
    open();
    test::DialogAnswerer answers;
    answers.browseFolder(program, kBrowseCaption);
    {
        auto shift = test::holdKeys({VK_SHIFT});
        window->command(CMD_BROWSE);
    }
    ASSERT_EQ(answers.answered().size(), 1u);
    // Appending does not remove duplicates: the same path is listed twice.
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp", program + "\\start.bmp"}));
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
}

// ---- Refresh and the Folder commands -----------------------------------------------------------

TEST_F(Opening, RefreshFindsNewFilesKeepsTheShownOneAndRestoresPeek) {
    open("", "", pictures, true);
    ASSERT_STREQ(viewer->settings.folder, pictures.c_str());
    openPath(*viewer, (pictures + "\\b.bmp").c_str());
    // Written after the scan, so only a new one can find it.
    ASSERT_TRUE(test::writeImage(pictures + "\\aa.bmp", 16, 16));
    window->command(CMD_REFRESH);
    EXPECT_EQ(exhibitPaths(*viewer).size(), 4u);
    // With aa.bmp in front of it, b.bmp moves from entry 1 to entry 2. The shown file has to be
    // found again by its path, not by its old position.
    EXPECT_EQ(currentEntry(*viewer), pictures + "\\b.bmp");
    EXPECT_EQ(viewer->settings.peek, 1);
}

TEST_F(Opening, CurrentFolderCommandMakesTheShownFilesFolderTheRoot) {
    open();
    // Two files from different folders leave the root at `program`, so the command has a folder to
    // change to.
    window->send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({other + "\\y.bmp", pictures + "\\b.bmp"})));
    ASSERT_EQ(currentEntry(*viewer), other + "\\y.bmp");
    window->command(CMD_CURRENT_FOLDER);
    EXPECT_STREQ(viewer->settings.folder, other.c_str());
    // x.bmp was not in the drop and pictures' b.bmp is gone: the folder was scanned, not the old
    // list filtered.
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{other + "\\x.bmp", other + "\\y.bmp"}));
    EXPECT_EQ(currentEntry(*viewer), other + "\\y.bmp");
}

TEST_F(Opening, FormatTogglesRescanAndSubfoldersRescansDeeper) {
    open("", "", pictures);
    ASSERT_EQ(exhibitPaths(*viewer), picturesImages());
    window->command(CMD_FORMAT_BMP);
    EXPECT_EQ(viewer->settings.bmp, 0);
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{pictures + "\\c.gif"}));
    window->command(CMD_FORMAT_BMP);
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());

    // The file is one level down and written after the last scan, so it appears only once
    // subfolders are read: 3 + 1 = 4 entries.
    ASSERT_TRUE(test::writeImage(pictures + "\\deeper\\d.bmp", 16, 16));
    window->command(CMD_SUBFOLDERS);
    EXPECT_EQ(viewer->settings.subfolders, 1);
    EXPECT_EQ(exhibitPaths(*viewer).size(), 4u);
}

TEST_F(Opening, FolderCommandsAreRefusedWhileAScanRuns) {
    open();
    test::DialogAnswerer answers;  // no rules: any dialog would be "unexpected"
    viewer->scanRunning.store(true);
    window->command(CMD_BROWSE);
    window->command(CMD_FILES);
    window->command(CMD_REFRESH);
    window->command(CMD_SUBFOLDERS);
    window->command(CMD_PEEK);
    window->command(CMD_PEEK_REWIND);
    window->command(CMD_FORMAT_GIF);
    viewer->scanRunning.store(false);
    // Gives a dialog that was only posted the time to open before the check below.
    window->pump(300);
    // Nothing opened: the only window seen is the main window itself.
    for (const std::string& seen : answers.unexpected()) EXPECT_NE(seen.find("- Ostrel Vimora"), std::string::npos) << seen;
    EXPECT_EQ(viewer->settings.subfolders, 0);
    EXPECT_EQ(viewer->settings.peek, 0);
    EXPECT_EQ(viewer->settings.peekrewind, 0);  // refused with Peek, as the menu greys both
    EXPECT_EQ(viewer->settings.gif, 0);         // the flag changes; the rescan waits
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp"}));
}

// ---- The receiving side of the hand-off --------------------------------------------------------

TEST_F(Opening, HandOffIsRefusedUnlessSingleInstanceIsOn) {
    open();
    viewer->settings.singleInstance = 0;
    EXPECT_FALSE(receiveHandOff(*viewer, pictures.c_str()));
    // A refused hand-off leaves no trace: root and exhibit are as open() left them.
    EXPECT_STREQ(viewer->settings.folder, program.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{program + "\\start.bmp"}));
}

TEST_F(Opening, HandOffOpensWhatTheOtherStartNamesWithItsOptions) {
    open();
    viewer->settings.singleInstance = 1;
    std::string line = "-nosave -t1234 " + other + "\\y.bmp";
    EXPECT_TRUE(receiveHandOff(*viewer, line.c_str()));
    EXPECT_EQ(viewer->settings.timer, 1234u);
    EXPECT_STREQ(viewer->settings.folder, other.c_str());
    EXPECT_EQ(currentEntry(*viewer), other + "\\y.bmp");
}

TEST_F(Opening, HandOffWithOnlyOptionsRebuildsFromTheSavedRoot) {
    open("", "", pictures);
    viewer->settings.singleInstance = 1;
    // The root moved during the run; the file still names the one saved.
    copyText(viewer->settings.folder, other.c_str());
    EXPECT_TRUE(receiveHandOff(*viewer, "-slide"));
    // The option wins over the settings file, which says slide=FALSE.
    EXPECT_EQ(viewer->settings.slide, 1);
    EXPECT_STREQ(viewer->settings.folder, pictures.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), picturesImages());
}

TEST_F(Opening, HandOffFallsBackToTheRootWhenTheSavedOneYieldsNothing) {
    open("", "", pictures);
    viewer->settings.singleInstance = 1;
    copyText(viewer->settings.folder, other.c_str());
    // Three roots are now in play: `pictures` from the start, `other` in the running window and
    // `noImages` in the file. The file's is tried first; when it yields nothing, the window's own
    // root is scanned, not the one it started with.
    test::writeText(window->settingsPath(), settingsFor(noImages));
    test::DialogAnswerer answers;
    answers.messageBox(IDOK, kBoxCaption);
    cancelTheRest(answers);
    EXPECT_TRUE(receiveHandOff(*viewer, ""));
    EXPECT_TRUE(wasShown(answers, "No .jpg files in " + noImages));
    EXPECT_STREQ(viewer->settings.folder, other.c_str());
    EXPECT_EQ(exhibitPaths(*viewer), (std::vector<std::string>{other + "\\x.bmp", other + "\\y.bmp"}));
}

}  // namespace
