// The file operations in the real main window on real files in a temp folder, with the modal
// dialogs answered: Recycle and Delete with their questions, Move/Rename and Copy through the
// save dialog, Archive with its folder dialog and log, Explore, View and the Explore With dialog.
// Every failure leaves the files where they were and the exhibit as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/viewer.h"
#include "desktop/desktop_testkit.h"
#include "display/picture.h"
#include "fileops/fileops.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

// Runs the file commands through the real main window on small bitmaps in a temp folder, then
// compares three things: the exhibit's entries and current index, the bytes on disk, and the
// dialogs that appeared. A test starts the window on settings text naming the picture folder,
// picks an entry, registers its dialog answers and only then sends the command, because the
// command returns after its modal dialogs have closed. The answers come from another thread, and
// their record is read once that thread has stopped. The exhibit is shared with the program, so it
// is read and changed under its lock, which is released before a command is sent.
constexpr const char* kTitle = "Ostrel Vimora";

// The answerer's watcher reads window texts while holding its lock, and reading a text of this
// thread's window waits until this thread handles the message: so this thread neither joins the
// watcher nor asks for its results while it runs. finish() stops it while pumping; the results
// are read afterwards.
class Answers : public test::DialogAnswerer {
public:
    Answers() = default;
    // Runs before the base destructor, so a test that leaves early through a failed ASSERT still
    // stops the watcher while this thread handles messages.
    ~Answers() { finish(); }
    // May be called repeatedly: the first call stops the watcher and later ones return at once.
    // After it no further dialog is answered, so a command that shows one needs a new object.
    void finish() {
        if (finished_) return;
        finished_ = true;
        // Atomic because the helper thread writes it while this thread polls it. Both threads use
        // this local by reference, so the helper has to be joined before the function returns.
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            stop();
            stopped = true;
        });
        // Handles messages for up to 10000 ms or until stop() has returned. Waiting in join()
        // straight away would leave the watcher's request for a window text unanswered, and
        // neither thread could go on.
        test::pumpUntil([&] { return stopped.load(); }, 10000);
        stopper.join();
    }

private:
    bool finished_ = false;
};

// Three solid bitmaps, a second folder as a target, and the helpers that open the window, choose
// an entry and compare the outcome. SetUp only prepares the disk; a test opens the window itself,
// so it can add settings or change files before the scan.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("pics");
        other = dir.path("other");
        ASSERT_TRUE(test::makeFolders(other));
        // Each file has its own colour and width (40, 41, 42), so its bytes identify it: a file
        // overwritten by another of the three is noticed, not just a missing one.
        const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
        const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(test::writeImage(pic(names[i]), 40 + i, 30, test::Pattern::solid(colours[i])));
        // Kept in the order of the names, which is also the order of the scanned entries:
        // original[1] holds the bytes of b.bmp, entry 1.
        original = {test::readFile(pic("a.bmp")), test::readFile(pic("b.bmp")), test::readFile(pic("c.bmp"))};
    }
    void TearDown() override { window.reset(); }

    // The extra text lands behind the [Folder] section, so it has to bring its own section header,
    // as in "\r\n[Shell]\r\nconfirmdelete=FALSE\r\n". A failed ASSERT in here ends this helper and
    // not the calling test; gtest also demands a void function for it.
    void open(const std::string& extraSettings = "") {
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n" + extraSettings;
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        ASSERT_NE(window->window(), nullptr);
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        // The tests address files by index, so the scan must have given exactly these entries in
        // name order before anything else is tried.
        ASSERT_EQ(entryPaths(), (std::vector<std::string>{pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}));
    }

    std::string pic(const char* name) const { return test::joinPath(pics, name); }

    std::vector<std::string> entryPaths() {
        ExhibitLock ex(*v);
        return test::orderPaths(*ex);
    }
    // Sets the index directly and lets CMD_CURRENT load that entry, so the shown file and the
    // index agree before the command under test. The inner scope frees the lock before the command
    // runs.
    void go(uint32_t index) {
        {
            ExhibitLock ex(*v);
            ex->current = index;
        }
        window->command(CMD_CURRENT);
        // Checked again after loading, because a file that fails to load gives way to the next one
        // and the test would then work on the wrong entry.
        ASSERT_EQ(ExhibitLock(*v)->current, index);
    }
    // The temporary lock lasts until the returned string has been built, so the path is copied
    // while the exhibit is still locked.
    std::string current() const { return ExhibitLock(*v)->currentPath; }

    // The exhibit, the shown path and the three files as they were at the start.
    void expectUntouched(const std::vector<std::string>& entries, uint32_t index) {
        // Uses EXPECT throughout, so one run reports every difference in entries, index and file
        // contents. Comparing whole contents also catches a file that still exists under its name
        // but was replaced or cut short.
        EXPECT_EQ(entryPaths(), entries);
        EXPECT_EQ(ExhibitLock(*v)->current, index);
        const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(test::readFile(pic(names[i])), original[i]) << names[i];
    }

    // Dialogs no rule answered, the main window itself left out.
    static std::vector<std::string> strayDialogs(Answers& answers) {
        // The list of unexpected dialogs is only read after the watcher has stopped.
        answers.finish();
        std::vector<std::string> stray;
        // The caption of the main window starts with the picture's name, so only its end is fixed.
        // Each recorded line closes the caption with a quote, hence the 17 characters of " -
        // Ostrel Vimora" and the quote. The length is tested first, as a shorter line would make
        // the unsigned subtraction wrap and compare() throw.
        const std::string mainSuffix = std::string(" - ") + kTitle + "\"";
        for (const std::string& u : answers.unexpected())
            if (u.size() < mainSuffix.size() || u.compare(u.size() - mainSuffix.size(), mainSuffix.size(), mainSuffix) != 0)
                stray.push_back(u);
        return stray;
    }

    // Gives one "caption|text" string per answered dialog, in the order they were answered, which
    // lets tests tell the question at index 0 from the failure message at index 2. It ends the
    // answering, so it belongs after the last command that may show a dialog; calling it again
    // returns the same list.
    static std::vector<std::string> texts(Answers& answers) {
        answers.finish();
        std::vector<std::string> all;
        for (const test::AnsweredDialog& d : answers.answered()) all.push_back(d.caption + "|" + d.text);
        return all;
    }

    // Declared first and so destroyed last: members go in reverse order, and the window is gone
    // before the folder it works in.
    test::TempDir dir{"fileops"};
    std::string pics, other;
    std::vector<std::vector<uint8_t>> original;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

// ---- Recycle and Delete -------------------------------------------------------------------------

// Where the recycle bin keeps a recycled file here: $XDG_DATA_HOME/Trash/files (the runner
// points XDG_DATA_HOME at a temp folder); empty when the variable is not set.
std::string trashed(const char* name) {
    char unixPath[MAX_PATH];
    // Returns the length without the terminator on success, 0 when the variable is missing, and
    // the needed size when the buffer is too small. The next line turns the last two, and a value
    // that is no absolute Unix path, into an empty result, and callers then skip the check of the
    // bin.
    DWORD n = GetEnvironmentVariableA("XDG_DATA_HOME", unixPath, sizeof unixPath);
    if (n == 0 || n >= sizeof unixPath || unixPath[0] != '/') return std::string();
    // Drive Z: is the Unix root under Wine, so /data/x becomes Z:\data\x\Trash\files\c.bmp once
    // the slashes are turned.
    std::string path = std::string("Z:") + unixPath + "/Trash/files/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Answers the shell's own confirmation, which follows the program's question. Matching by caption
// keeps it apart from the program's message boxes, which carry the program's title.
test::DialogRule shellDeleteConfirmation(int button) {
    test::DialogRule rule;
    rule.caption = "Confirm file deletion";
    rule.button = button;
    return rule;
}

// With index 2 of three entries removed, no entry follows, so the current index goes round to 0
// and a.bmp is loaded.
TEST_F(FileOps, RecycleTheLastEntryShowsTheFirst) {
    open();
    go(2);
    Answers answers;
    answers.messageBox(IDOK, kTitle).add(shellDeleteConfirmation(IDYES));
    window->command(CMD_RECYCLE);
    EXPECT_EQ(texts(answers).at(0), std::string(kTitle) + "|Recycle " + pic("c.bmp") + " ?");
    // Exactly two dialogs: the program's question and the shell's. A failure message would be a
    // third.
    EXPECT_EQ(texts(answers).size(), 2u);
    EXPECT_EQ(strayDialogs(answers), std::vector<std::string>{});
    EXPECT_FALSE(test::fileExists(pic("c.bmp")));
    if (!trashed("c.bmp").empty()) {
        EXPECT_EQ(test::readFile(trashed("c.bmp")), original[2]);
    }
    EXPECT_EQ(entryPaths(), (std::vector<std::string>{pic("a.bmp"), pic("b.bmp")}));
    EXPECT_EQ(ExhibitLock(*v)->current, 0u);
    EXPECT_EQ(current(), pic("a.bmp"));
    EXPECT_FALSE(pictureEmpty(v->picture));
}
TEST_F(FileOps, RecycleTheOnlyEntryLeadsToNoFilesAndBrowse) {
    // Deleted before the window exists, so the scan finds c.bmp alone. open() cannot be used here,
    // since it insists on three entries.
    ASSERT_TRUE(DeleteFileA(pic("a.bmp").c_str()) && DeleteFileA(pic("b.bmp").c_str()));
    std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" + pics +
                           "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n";
    window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
    v = window->viewer();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(entryPaths(), std::vector<std::string>{pic("c.bmp")});

    Answers answers;
    // The first message box rule is for the question, the second for the "No files" message that
    // follows the emptied exhibit.
    answers.messageBox(IDOK, kTitle).add(shellDeleteConfirmation(IDYES)).messageBox(IDOK, kTitle);
    test::DialogRule browse;
    browse.controlText =
        "Set the root exhibit folder. Hold down the SHIFT key to append to the current exhibit without setting the root.";
    browse.button = IDCANCEL;
    answers.add(browse);
    window->command(CMD_RECYCLE);
    // Browse comes from a posted message, so it appears only after the command has returned. The
    // pumping has to precede texts(), which stops the watcher and would leave that dialog
    // unanswered.
    window->pump(1500);  // the posted Browse command and its dialog
    std::vector<std::string> seen = texts(answers);
    ASSERT_EQ(seen.size(), 4u);  // the question, the shell's question, "No files", Browse
    EXPECT_EQ(seen.at(2), std::string(kTitle) + "|No files");
    EXPECT_FALSE(test::fileExists(pic("c.bmp")));
    EXPECT_TRUE(entryPaths().empty());
}

TEST_F(FileOps, CancelAtTheQuestionChangesNothing) {
    open();
    go(1);
    // Both commands ask first under these settings. One dialog in all shows that after Cancel
    // neither the shell's question nor a failure message follows, and the second round starts from
    // the same untouched state.
    for (int command : {CMD_RECYCLE, CMD_DELETE}) {
        Answers answers;
        answers.messageBox(IDCANCEL, kTitle);
        window->command(command);
        ASSERT_EQ(texts(answers).size(), 1u);
        EXPECT_EQ(strayDialogs(answers), std::vector<std::string>{});
        expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 1);
        EXPECT_FALSE(pictureEmpty(v->picture)) << command;
    }
}

TEST_F(FileOps, DecliningTheShellsOwnQuestionKeepsFileAndEntry) {
    open();
    go(1);
    Answers answers;
    // OK to the program's question, No to the shell's, then OK to the message. A refusal inside
    // the shell counts as a failed operation, so the entry must not leave the exhibit although the
    // first question was confirmed.
    answers.messageBox(IDOK, kTitle).add(shellDeleteConfirmation(IDNO)).messageBox(IDOK, kTitle);
    window->command(CMD_RECYCLE);
    std::vector<std::string> seen = texts(answers);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::string(kTitle) + "|Recycle/Delete failed");
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 1);
}

TEST_F(FileOps, DeleteRemovesWithoutTheShellAndAFailedDeleteKeepsEverything) {
    open("\r\n[Shell]\r\nconfirmdelete=FALSE\r\n");
    ASSERT_EQ(v->settings.confirmdelete, 0);
    go(1);
    {
        // No rules are given: with confirmdelete off no dialog may appear, and one that did would
        // show up in one of the two lists.
        Answers answers;
        window->command(CMD_DELETE);
        EXPECT_TRUE(texts(answers).empty());
        EXPECT_EQ(strayDialogs(answers), std::vector<std::string>{});
    }
    EXPECT_FALSE(test::fileExists(pic("b.bmp")));
    if (!trashed("b.bmp").empty()) {
        EXPECT_FALSE(test::fileExists(trashed("b.bmp")));  // not recycled
    }
    EXPECT_EQ(entryPaths(), (std::vector<std::string>{pic("a.bmp"), pic("c.bmp")}));
    // The index stays at 1 when entry 1 goes, so it now names the file that came after it.
    EXPECT_EQ(current(), pic("c.bmp"));

    // A read-only file is not deleted: the failure is reported and the entry stays.
    ASSERT_TRUE(test::setReadOnly(pic("c.bmp")));
    Answers answers;
    answers.messageBox(IDOK, kTitle);
    window->command(CMD_DELETE);
    ASSERT_EQ(texts(answers), std::vector<std::string>{std::string(kTitle) + "|Recycle/Delete failed"});
    EXPECT_EQ(test::readFile(pic("c.bmp")), original[2]);
    EXPECT_EQ(entryPaths(), (std::vector<std::string>{pic("a.bmp"), pic("c.bmp")}));
    // c.bmp is entry 1 since b.bmp went, and the failed delete must leave both the list and this
    // index alone.
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
    // DeleteFile refuses a read-only file, so the attribute is taken off again before the temp
    // folder is done with.
    test::setReadOnly(pic("c.bmp"), false);
}

// ---- Move/Rename and Copy -------------------------------------------------------------------------

TEST_F(FileOps, MoveOntoAnExistingFileFailsAndNothingChangesOnDisk) {
    open();
    go(0);
    Answers answers;
    answers.openFile(pic("b.bmp"), "Move/Rename File");
    test::DialogRule replace;  // the save dialog's own question about replacing
    // Found by the label of its button, not by a caption. Yes here only satisfies the save dialog;
    // the move itself still refuses an existing target, which gives the third dialog and leaves
    // both files with their own bytes.
    replace.controlText = "&Yes";
    replace.button = IDYES;
    answers.add(replace).messageBox(IDOK, kTitle);
    window->command(CMD_MOVE_RENAME);
    std::vector<std::string> seen = texts(answers);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::string(kTitle) + "|Move/Rename failed");
    EXPECT_EQ(strayDialogs(answers), std::vector<std::string>{});
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 0);
}

TEST_F(FileOps, MoveToAnotherFolderKeepsTheIndexAndShowsTheMovedFile) {
    open();
    go(1);
    // By name this path sorts before everything in pics, as "other" precedes "pics". Finding it at
    // index 1 afterwards therefore shows that the entry was renamed in place and the list not
    // sorted again.
    const std::string target = test::joinPath(other, "renamed.bmp");
    Answers answers;
    answers.openFile(target, "Move/Rename File");
    window->command(CMD_MOVE_RENAME);
    ASSERT_EQ(texts(answers).size(), 1u);
    EXPECT_FALSE(test::fileExists(pic("b.bmp")));
    EXPECT_EQ(test::readFile(target), original[1]);
    EXPECT_EQ(entryPaths(), (std::vector<std::string>{pic("a.bmp"), target, pic("c.bmp")}));
    EXPECT_EQ(ExhibitLock(*v)->current, 1u);
    EXPECT_EQ(current(), target);
    EXPECT_FALSE(pictureEmpty(v->picture));
}

TEST_F(FileOps, CopyReplacesAnExistingFileAndLeavesTheExhibit) {
    open();
    go(0);
    const std::string target = test::joinPath(other, "copy.bmp");
    // Text that is no bitmap, so the later comparison with a.bmp can only succeed if the contents
    // were really replaced.
    ASSERT_TRUE(test::writeText(target, "old contents"));
    Answers answers;
    answers.openFile(target, "Copy File");
    test::DialogRule replace;
    replace.controlText = "&Yes";
    replace.button = IDYES;
    answers.add(replace);
    window->command(CMD_COPY);
    // Two dialogs, the save dialog and its replace question. Nothing more is asked for a target
    // that is not read-only, unlike in the next test.
    EXPECT_EQ(texts(answers).size(), 2u);
    EXPECT_EQ(test::readFile(target), original[0]);
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 0);
}

// The save dialog's "replace?" is not enough for a read-only file: only a Yes to the question
// that says it is read-only replaces it, and it stays read-only. Move and Archive never replace.
TEST_F(FileOps, AReadOnlyTargetIsReplacedOnlyWhenThatVeryPointIsConfirmed) {
    open();
    go(0);
    const std::string target = test::joinPath(other, "kept.bmp");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // The second round finds the target read-only from the first, and it could not be
        // rewritten that way. In the first round there is no target yet, so the result is not
        // checked.
        test::setReadOnly(target, false);
        ASSERT_TRUE(test::writeText(target, "the user's read-only file"));
        ASSERT_TRUE(test::setReadOnly(target));
        Answers answers;
        answers.openFile(target, "Copy File");
        test::DialogRule replace;
        replace.controlText = "&Yes";
        replace.button = IDYES;
        // Yes to the save dialog's question in both rounds; only the answer to the program's own
        // question varies, so any difference in the target comes from that one.
        answers.add(replace).messageBox(answer, kTitle);
        window->command(CMD_COPY);
        answers.finish();
        std::vector<std::string> seen = texts(answers);
        ASSERT_EQ(seen.size(), 3u);
        // rfind with position 0 tests for a prefix: the message has to start with the title, the
        // target's full path and an empty line.
        EXPECT_EQ(seen[2].rfind(std::string(kTitle) + "|" + target + "\n\n", 0), 0u) << seen[2];
        EXPECT_NE(seen[2].find("read-only"), std::string::npos) << seen[2];
        if (answer == IDYES) {
            EXPECT_EQ(test::readFile(target), original[0]);
        } else {
            EXPECT_EQ(test::readText(target), "the user's read-only file");
        }
        // Holds for both answers: a refused copy must not clear the attribute, and a confirmed one
        // has to put it back after writing.
        EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    }
    test::setReadOnly(target, false);
    ASSERT_TRUE(test::writeText(target, "still mine"));
    ASSERT_TRUE(test::setReadOnly(target));
    {
        // The scope ends the answerer before the disk is checked. The message box rule is for the
        // failure message, since a move offers no way to replace the target.
        Answers answers;
        answers.openFile(target, "Move/Rename File");
        test::DialogRule replace;
        replace.controlText = "&Yes";
        replace.button = IDYES;
        answers.add(replace).messageBox(IDOK, kTitle);
        window->command(CMD_MOVE_RENAME);
    }
    EXPECT_EQ(test::readText(target), "still mine");
    test::setReadOnly(target, false);
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 0);
}

TEST_F(FileOps, CopyOntoItselfFailsAndKeepsTheFile) {
    open();
    go(0);
    Answers answers;
    // Source and target are one path, so a copy that emptied the target first would destroy the
    // picture. The command has to fail even after Yes to replacing, with all bytes kept.
    answers.openFile(pic("a.bmp"), "Copy File");
    test::DialogRule replace;
    replace.controlText = "&Yes";
    replace.button = IDYES;
    answers.add(replace).messageBox(IDOK, kTitle);
    window->command(CMD_COPY);
    std::vector<std::string> seen = texts(answers);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::string(kTitle) + "|Copy failed");
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 0);
}

TEST_F(FileOps, CancelledSaveDialogDoesNothing) {
    open();
    go(2);
    for (int command : {CMD_COPY, CMD_MOVE_RENAME}) {
        Answers answers;
        // The caption differs by command, so this also checks that each one opens its own dialog.
        // A count of one means that cancelling is not reported as a failure.
        answers.cancel(command == CMD_COPY ? "Copy File" : "Move/Rename File");
        window->command(command);
        EXPECT_EQ(texts(answers).size(), 1u) << command;
        expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 2);
        EXPECT_FALSE(pictureEmpty(v->picture));
    }
}

// ---- Archive --------------------------------------------------------------------------------------

TEST_F(FileOps, ArchiveAsksForAFolderUntilChosenAndLogsEachFile) {
    open();
    // Switched on by its command rather than by the settings, which leaves the archive folder
    // empty and makes the first CMD_ARCHIVE ask for one.
    window->command(CMD_ARCHIVING);
    ASSERT_EQ(v->settings.archiving, 1);
    ASSERT_EQ(v->settings.archive[0], '\0');
    go(0);
    Answers answers;
    test::DialogRule cancelOnce;
    cancelOnce.controlText = "Set the archive folder";
    cancelOnce.button = IDCANCEL;
    // Serves the first showing only. The dialog must then come back, because cancelling does not
    // end the request for a folder, and the next rule takes over.
    answers.add(cancelOnce);
    test::DialogRule choose;
    choose.controlText = "Set the archive folder";
    choose.browseSelection = other;
    // A selection made before a fresh dialog has filled its tree chooses nothing: the dialog
    // then comes back and is answered again.
    choose.times = -1;
    answers.add(choose);
    window->command(CMD_ARCHIVE);
    std::vector<std::string> seen = texts(answers);
    // At least two, not exactly two, because the choosing rule may have to answer more than once.
    // The next check pins the first answer to Cancel.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(answers.answered().at(0).button, IDCANCEL);
    EXPECT_EQ(std::string(v->settings.archive), other);
    EXPECT_TRUE(test::fileExists(test::joinPath(other, "a.bmp")));
    EXPECT_FALSE(test::fileExists(pic("a.bmp")));
    EXPECT_EQ(entryPaths(), (std::vector<std::string>{pic("b.bmp"), pic("c.bmp")}));
    EXPECT_EQ(current(), pic("b.bmp"));

    // The answerer has stopped by now, so a folder dialog here would find nobody to close it. The
    // current entry is b.bmp, which moved up to index 0 when a.bmp left.
    window->command(CMD_ARCHIVE);  // the folder is known now: no dialog
    EXPECT_EQ(test::readFile(test::joinPath(other, "b.bmp")), original[1]);
    EXPECT_EQ(test::readText(dir.path("archived.log")),
              pic("a.bmp") + " -> " + other + "\r\n" + pic("b.bmp") + " -> " + other + "\r\n");
}

TEST_F(FileOps, ArchiveCollisionFailsAndTheFileStays) {
    open("\r\n[Shell]\r\narchiving=TRUE\r\narchive=" + other + "\r\n");
    ASSERT_EQ(std::string(v->settings.archive), other);
    const std::string occupant = test::joinPath(other, "b.bmp");
    // Different contents under the same name, so an overwrite would show. The single dialog is the
    // failure message: archiving asks no replace question, and a failed attempt writes no log.
    ASSERT_TRUE(test::writeText(occupant, "already archived"));
    go(1);
    Answers answers;
    answers.messageBox(IDOK, kTitle);
    window->command(CMD_ARCHIVE);
    EXPECT_EQ(texts(answers), std::vector<std::string>{std::string(kTitle) + "|Archive operation failed"});
    EXPECT_EQ(test::readText(occupant), "already archived");
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 1);
    EXPECT_FALSE(test::fileExists(dir.path("archived.log")));
}

TEST_F(FileOps, ArchiveIntoAFolderTooDeepForTheNameIsRefused) {
    // The destination would need more than 259 characters: refused whole, never cut.
    std::string deep = "C:\\" + std::string(250, 'd');
    open("\r\n[Shell]\r\narchiving=TRUE\r\n");
    copyText(v->settings.archive, deep.c_str());
    go(0);
    Answers answers;
    answers.messageBox(IDOK, kTitle);
    window->command(CMD_ARCHIVE);
    EXPECT_EQ(texts(answers), std::vector<std::string>{std::string(kTitle) + "|Archive operation failed"});
    expectUntouched({pic("a.bmp"), pic("b.bmp"), pic("c.bmp")}, 0);
}

// ---- Names in any script ---------------------------------------------------------------------------

// Copy, Move/Rename, Recycle and Archive on files named in accented Latin, Cyrillic, CJK and emoji,
// in a folder named so too; the question and archived.log carry every path whole.
class ScriptFileOps : public ::testing::Test {
protected:
    void SetUp() override {
        pics = dir.path("Фото 写真");
        other = dir.path("Другое 他");
        archive = dir.path("Архив 保存 😀");
        ASSERT_TRUE(test::makeFoldersWide(other) && test::makeFoldersWide(archive));
        // Listed in byte order, which is how the scan sorts them: 63 for c, D0 for М, E6 for 日 and
        // F0 for the emoji. Index i thus means the same file here, in original and in the exhibit.
        const char* names[] = {"café.bmp", "Мост.bmp", "日本の写真.bmp", "😀 smile.bmp"};
        const std::string plain = dir.path("plain.bmp");
        for (int i = 0; i < 4; ++i) {
            // The image is written under a plain name outside the scanned folder, rewritten for
            // each file and copied by the wide call. Widths run from 20 to 23, so a shown picture
            // can be traced to its file.
            ASSERT_TRUE(test::writeImage(plain, 20 + i, 10, test::Pattern::solid(0x113355u * (i + 1))));
            original.push_back(test::readFile(plain));
            ASSERT_TRUE(test::copyFileWide(plain, pic(names[i])));
        }
        std::string settings = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\nslide=FALSE\r\n\r\n[Folder]\r\nfolder=" +
                               pics + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n\r\n[Shell]\r\narchiving=TRUE\r\narchive=" +
                               archive + "\r\n";
        window = std::make_unique<test::MainWindow>(dir.path(), settings.c_str());
        v = window->viewer();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(std::string(v->settings.archive), archive);
        ASSERT_EQ(test::exhibitPaths(*v), (std::vector<std::string>{pic("café.bmp"), pic("Мост.bmp"),
                                                                    pic("日本の写真.bmp"), pic("😀 smile.bmp")}));
    }
    void TearDown() override { window.reset(); }
    std::string pic(const char* name) const { return test::joinPath(pics, name); }
    // Besides the index this demands a loaded picture, so a name that is listed but cannot be
    // opened fails here and not later in the command under test.
    void go(uint32_t index) {
        {
            ExhibitLock ex(*v);
            ex->current = index;
        }
        window->command(CMD_CURRENT);
        ASSERT_EQ(ExhibitLock(*v)->current, index);
        ASSERT_FALSE(pictureEmpty(v->picture));
    }

    static std::vector<std::string> texts(Answers& answers) {
        answers.finish();
        std::vector<std::string> all;
        for (const test::AnsweredDialog& d : answers.answered()) all.push_back(d.caption + "|" + d.text);
        return all;
    }

    test::TempDir dir{"fileops-scripts"};
    std::string pics, other, archive;
    std::vector<std::vector<uint8_t>> original;
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

TEST_F(ScriptFileOps, CopyAndMoveTakeAndGiveNamesInAnyScript) {
    go(0);
    const std::string copy = test::joinPath(other, "Копия 日本 😀.bmp");
    {
        Answers answers;
        answers.openFile(copy, "Copy File");
        window->command(CMD_COPY);
        // A single dialog: the target is new, so there is no replace question, and a name that
        // failed to pass through would add a failure message.
        EXPECT_EQ(texts(answers).size(), 1u);
    }
    EXPECT_EQ(test::readFile(copy), original[0]);
    EXPECT_EQ(test::readFile(pic("café.bmp")), original[0]);

    go(1);
    const std::string moved = test::joinPath(other, "Мост 移動 😀.bmp");
    {
        Answers answers;
        answers.openFile(moved, "Move/Rename File");
        window->command(CMD_MOVE_RENAME);
        EXPECT_EQ(texts(answers).size(), 1u);
    }
    EXPECT_FALSE(test::fileExistsWide(pic("Мост.bmp")));
    EXPECT_EQ(test::readFile(moved), original[1]);
    EXPECT_EQ(test::exhibitPaths(*v), (std::vector<std::string>{pic("café.bmp"), moved, pic("日本の写真.bmp"),
                                                                pic("😀 smile.bmp")}));
    EXPECT_EQ(std::string(ExhibitLock(*v)->currentPath), moved);
    // 20 + 1, the width given to file 1: the picture on show was loaded from the moved file, not
    // from a neighbour.
    EXPECT_EQ(naturalSize(v->picture).width, 21u);
}

TEST_F(ScriptFileOps, RecycleAsksWithTheWholePathAndArchiveLogsItWhole) {
    go(2);
    {
        Answers answers;
        answers.messageBox(IDOK, kTitle).add(shellDeleteConfirmation(IDYES));
        window->command(CMD_RECYCLE);
        ASSERT_FALSE(texts(answers).empty());
        EXPECT_EQ(texts(answers).at(0), std::string(kTitle) + "|Recycle " + pic("日本の写真.bmp") + " ?");
    }
    EXPECT_FALSE(test::fileExistsWide(pic("日本の写真.bmp")));
    if (!trashed("日本の写真.bmp").empty()) {
        EXPECT_EQ(test::readFile(trashed("日本の写真.bmp")), original[2]);
    }
    ASSERT_EQ(test::exhibitPaths(*v),
              (std::vector<std::string>{pic("café.bmp"), pic("Мост.bmp"), pic("😀 smile.bmp")}));

    // Three entries remain after the recycling, so index 2 is now the emoji name. Archiving it
    // first and café.bmp second fixes the order of the two log lines and leaves only Мост.bmp.
    go(2);
    window->command(CMD_ARCHIVE);
    go(0);
    window->command(CMD_ARCHIVE);
    EXPECT_EQ(test::readFile(test::joinPath(archive, "😀 smile.bmp")), original[3]);
    EXPECT_EQ(test::readFile(test::joinPath(archive, "café.bmp")), original[0]);
    EXPECT_EQ(test::exhibitPaths(*v), std::vector<std::string>{pic("Мост.bmp")});
    EXPECT_EQ(test::readText(dir.path("archived.log")),
              pic("😀 smile.bmp") + " -> " + archive + "\r\n" + pic("café.bmp") + " -> " + archive + "\r\n");
}

// ---- View, Explore and Explore With ----------------------------------------------------------------

TEST_F(FileOps, ExploreOpensTheQuotedFolderOrTheRootWhenEmpty) {
    open();
    const std::string standIn = desktoptest::standInPath();
    copyText(v->settings.fileManager, standIn.c_str());
    {
        desktoptest::StandInRecord record(dir.path("explore1.txt"));
        window->command(CMD_EXPLORE);
        std::string line = record.wait();
        ASSERT_FALSE(line.empty());
        // Compares the end of the line, the folder's length plus two for the quotes, as the line
        // may start with the program.
        EXPECT_EQ(line.substr(line.size() - pics.size() - 2), "\"" + pics + "\"");
    }
    {
        // An empty exhibit has no current file whose folder could be opened, so the command falls
        // back to the root folder in the settings.
        ExhibitLock ex(*v);
        ex->clear();
    }
    copyText(v->settings.folder, dir.path("root").c_str());
    {
        desktoptest::StandInRecord record(dir.path("explore2.txt"));
        window->command(CMD_EXPLORE);
        std::string line = record.wait();
        ASSERT_FALSE(line.empty());
        // One character more than the folder: a space in front shows that the root is passed
        // without an opening quote.
        EXPECT_EQ(line.substr(line.size() - dir.path("root").size() - 1), " " + dir.path("root"));
    }
}

TEST_F(FileOps, ViewAndExploreReportWhatCannotBeStarted) {
    open();
    copyText(v->settings.fileManager, dir.path("missing-manager.exe").c_str());
    Answers answers;
    answers.messageBox(IDOK, kTitle).messageBox(IDOK, kTitle);
    window->command(CMD_EXPLORE);
    {
        ExhibitLock ex(*v);
        // Only the current path changes; the entries stay. CMD_VIEW thus gets the name of a file
        // that does not exist, and the second message belongs to it, the first to the missing
        // manager.
        ex->setCurrentPath(pic("gone.bmp").c_str());
    }
    window->command(CMD_VIEW);
    EXPECT_EQ(texts(answers), (std::vector<std::string>{std::string(kTitle) + "|Can't open folder!",
                                                         std::string(kTitle) + "|Can't open file!"}));
}

TEST_F(FileOps, ExploreWithStoresOnOkAndKeepsOnCancel) {
    open();
    {
        Answers answers;
        test::DialogRule rule;
        rule.caption = "Explore With";
        // The same text is typed in both halves, so the button alone decides whether it is stored.
        // After Cancel the value must still be explorer.exe, which these settings leave in place.
        rule.setTexts.push_back({IDC_EDIT, "C:\\tools\\manager.exe"});
        rule.button = IDCANCEL;
        answers.add(rule);
        window->command(CMD_EXPLORE_WITH);
        EXPECT_EQ(texts(answers).size(), 1u);
        EXPECT_STREQ(v->settings.fileManager, "explorer.exe");
    }
    Answers answers;
    test::DialogRule rule;
    rule.caption = "Explore With";
    rule.setTexts.push_back({IDC_EDIT, "C:\\tools\\manager.exe"});
    answers.add(rule);
    window->command(CMD_EXPLORE_WITH);
    EXPECT_EQ(texts(answers).size(), 1u);
    EXPECT_STREQ(v->settings.fileManager, "C:\\tools\\manager.exe");
}

// The file manager's edit takes a path of the platform's 259 UTF-16 units in any script and keeps it
// whole; a longer text (a program may set one past the edit's limit) is refused, not cut.
TEST_F(FileOps, ExploreWithTakesA259UnitPathWholeAndRefusesALongerOne) {
    open();
    std::string longest = "C:\\Программы\\";
    while (test::wideOf(longest).size() < 255) longest += "写";
    // The folder part is 13 units, 242 characters fill it up to 255 and the extension makes 259,
    // while the UTF-8 text takes 752 bytes. A limit counted in bytes at 259 would therefore refuse
    // it.
    longest += ".exe";
    ASSERT_EQ(test::wideOf(longest).size(), 259u);
    ASSERT_GT(longest.size(), 700u);
    // The last four bytes are the ASCII ".exe", so cutting them splits no character. One more
    // character gives 260 units.
    const std::string tooLong = longest.substr(0, longest.size() - 4) + "真.exe";
    // The order matters: the accepted path is stored first, and the refused one must then leave it
    // as it is, neither cut nor cleared.
    for (const std::string& typed : {longest, tooLong}) {
        Answers answers;
        test::DialogRule rule;
        rule.caption = "Explore With";
        rule.setTexts.push_back({IDC_EDIT, typed});
        answers.add(rule);
        window->command(CMD_EXPLORE_WITH);
        EXPECT_EQ(texts(answers).size(), 1u);
        EXPECT_EQ(std::string(v->settings.fileManager), longest) << test::wideOf(typed).size() << " units";
    }
}

TEST_F(FileOps, ExploreWithBrowseButtonStoresAtOnceEvenWhenCancelled) {
    open();
    const std::string program = desktoptest::standInPath();
    Answers answers;
    test::DialogRule browse;
    browse.caption = "Explore With";
    // Presses Browse instead of closing the dialog, so the open dialog appears on top and Explore
    // With is still there when it has gone.
    browse.button = IDC_BROWSE_PROGRAM;
    answers.add(browse).openFile(program, "Open");
    // Once the open dialog has stored the program, Esc on dialog 110.
    std::atomic<bool> done{false};
    // A thread of its own, because the command below does not return until the dialog is closed.
    // It gives up after 400 rounds of 25 ms, about ten seconds.
    std::thread escape([&] {
        for (int i = 0; i < 400 && !done; ++i) {
            // Two answers mean that Browse was pressed and the open dialog was given its file. The
            // second caption is then used to wait until that window has really closed.
            if (answers.answered().size() >= 2) {
                HWND dialog = FindWindowA("#32770", "Explore With");
                HWND open = nullptr;
                for (const test::AnsweredDialog& d : answers.answered())
                    if (d.caption != "Explore With") open = FindWindowA("#32770", d.caption.c_str());
                if (dialog && !open) {
                    Sleep(100);
                    // Posted, not sent, so this thread does not wait for the dialog to handle it.
                    // Cancel has to leave the program stored by Browse in place.
                    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
            }
            Sleep(25);
        }
    });
    window->command(CMD_EXPLORE_WITH);
    // Ends the polling if the dialog was closed in another way. The thread uses done and the
    // answerer by reference, so it is joined before the results are read and before either goes
    // out of scope.
    done = true;
    escape.join();
    EXPECT_EQ(texts(answers).size(), 2u);
    // Compared without regard to case, as Windows file names are, because the path has been
    // through the open dialog.
    EXPECT_STRCASEEQ(v->settings.fileManager, program.c_str());
}

}  // namespace
