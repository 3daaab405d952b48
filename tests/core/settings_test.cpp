// The viewer's settings file: the twelve sections, their keys and the transition flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "core/settings_format.h"
#include "core/viewer.h"
#include "support/answerer.h"
#include "support/windows.h"

namespace {

// Binary mode keeps each "\r\n" as two bytes, so the tests compare exactly what is on disk. A path
// that can't be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. Binary mode and the string's own length let bare "\r", bare
// "\n" and the zero bytes of UTF-16 text reach the disk unchanged.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Gives each test a settings path of its own and a viewer that points to it. Tests that load into
// a second viewer must pass it through prepare first, which gives it the same path and the same
// starting values.
struct Settings : ::testing::Test {
    std::string path;
    std::unique_ptr<Viewer> viewer = std::make_unique<Viewer>();
    void SetUp() override {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        // A new fixture object is made for each test, so the counter has to be static to go on
        // counting. Together with the process id it keeps names apart both within one run and
        // between runs going on at once.
        static int n = 0;
        // GetTempPathA ends its result with a backslash, so the name is joined on directly.
        path = std::string(dir) + "vimora_settings_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++n) + ".ini";
        prepare(*viewer);
    }
    // DeleteFileA removes neither a folder nor a read-only file, so a test that puts one at this
    // path must undo that itself. The result is ignored because some tests never create the file.
    void TearDown() override { DeleteFileA(path.c_str()); }
    // Sets the values that kDefaultFile shows but that depend on the machine or the window; the
    // remaining ones there are a new Viewer's own. Meant for a fresh viewer: the transitions are
    // appended, so a second call would list them twice.
    void prepare(Viewer& v) {
        copyText(v.settingsPath, path.c_str());
        copyText(v.settings.folder, "C:\\Pictures");
        copyText(v.settings.fileManager, "explorer.exe");
        v.settings.windowRect = Rect{10, 20, 310, 420};
        // Needs windowRect set just before. This is why the default file repeats 10, 20, 310, 420
        // for all five presets.
        for (Rect& p : v.settings.presets) p = v.settings.windowRect;
        // The list holds indexes from 0 while the file's keys count from 1: index 0 is key "1",
        // and index 14 is key "15".
        for (int k = 0; k < 15; ++k) v.enabledTransitions.push_back(k);
    }
};

// The exact bytes of a save from a prepared viewer, with a blank line before each section except
// the first. The version is empty because saveSettings writes the field as it stands. Several
// tests compare whole files with this text, so a new key, a changed default or another order has
// to be entered here too.
const char* const kDefaultFile =
    "[Vimora]\r\nversion=\r\n"
    "\r\n[Slideshow]\r\nslide=TRUE\r\ntimer=5000\r\ncountdown=TRUE\r\nsort=0\r\nsortby=0\r\nlayer=0\r\n"
    "ontop=FALSE\r\nloop=0\r\nloopshuffle=FALSE\r\nautoscroll=TRUE\r\n"
    "\r\n[Folder]\r\nfolder=C:\\Pictures\r\nsubfolders=TRUE\r\nhidden=TRUE\r\npeek=TRUE\r\npeekrewind=FALSE\r\n"
    "\r\n[Formats]\r\nbmp=TRUE\r\nemf=FALSE\r\ngif=TRUE\r\nico=FALSE\r\njpg=TRUE\r\npng=FALSE\r\ntif=FALSE\r\n"
    "webp=TRUE\r\navif=TRUE\r\nheic=TRUE\r\njxl=TRUE\r\n"
    "\r\n[Image]\r\nwrap=TRUE\r\ncrop=FALSE\r\nsqueeze=TRUE\r\nshrink=TRUE\r\nstretch=FALSE\r\nzoom=0\r\n"
    "zoomstep=10\r\nrotation=0\r\nrotateaspect=TRUE\r\nautorotate=TRUE\r\nanimate=TRUE\r\nlayout=0\r\ncollage=FALSE\r\ncollagesize=250\r\n"
    "collagewipe=FALSE\r\ncolormanage=TRUE\r\n"
    "\r\n[Transitions]\r\ntransitions=TRUE\r\n1=TRUE\r\n2=TRUE\r\n3=TRUE\r\n4=TRUE\r\n5=TRUE\r\n6=TRUE\r\n"
    "7=TRUE\r\n8=TRUE\r\n9=TRUE\r\n10=TRUE\r\n11=TRUE\r\n12=TRUE\r\n13=TRUE\r\n14=TRUE\r\n15=TRUE\r\n"
    "overlap=TRUE\r\n"
    "\r\n[Desktop]\r\nblend=FALSE\r\nopacity=127\r\nmenu at cursor=TRUE\r\n"
    "\r\n[Window Options]\r\ntitle=TRUE\r\nfullname=FALSE\r\nstatusbar=TRUE\r\ntrayicon=FALSE\r\n"
    "decorate=FALSE\r\nautocenter=TRUE\r\nroamwindow=FALSE\r\ndraggable=TRUE\r\nshowhide=TRUE\r\n"
    "fullscreenname=TRUE\r\nfullscreencursor=TRUE\r\nfullscreenlayout=0\r\n"
    "\r\n[Window Position]\r\nleft=10\r\ntop=20\r\nright=310\r\nbottom=420\r\n"
    "\r\n[Window Presets]\r\n"
    "1left=10\r\n1top=20\r\n1right=310\r\n1bottom=420\r\n2left=10\r\n2top=20\r\n2right=310\r\n2bottom=420\r\n"
    "3left=10\r\n3top=20\r\n3right=310\r\n3bottom=420\r\n4left=10\r\n4top=20\r\n4right=310\r\n4bottom=420\r\n"
    "5left=10\r\n5top=20\r\n5right=310\r\n5bottom=420\r\n"
    "\r\n[Shell]\r\narchive=\r\narchivelog=TRUE\r\narchiving=FALSE\r\nconfirmdelete=TRUE\r\n"
    "trim memory=TRUE\r\nsingle instance=FALSE\r\nfile manager=explorer.exe\r\nbb caption adjust=6\r\n"
    "bb window adjust=2\r\nbb wallpaper style=1\r\nbb wallpaper=TRUE\r\n"
    "\r\n[Settings]\r\nbookmark=0\r\nmarkexit=FALSE\r\nsavesettings=TRUE\r\n";

TEST_F(Settings, DefaultsAreWrittenInTableOrder) {
    saveSettings(*viewer);
    EXPECT_EQ(readFile(path), kDefaultFile);
}

TEST_F(Settings, SaveNowStampsTheVersionFirst) {
    saveSettingsNow(*viewer);
    // rfind with position 0 can match only at the very start, so this asks whether the file begins
    // with the text.
    EXPECT_EQ(readFile(path).rfind("[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]", 0), 0u);
    // The stamp goes into the viewer as well as the file.
    EXPECT_STREQ(viewer->settings.version, "1.95");
}

TEST_F(Settings, ChangedFieldsSurviveASaveAndALoadIntoAFreshViewer) {
    Viewer& v = *viewer;
    // Every value here differs from the prepared one, so a key lost in the save or the load would
    // show up as its default. Opacity 999 and collage size -5 also show that numbers come back as
    // written, without being clamped.
    v.settings.slide = 0; v.settings.timer = 40000; v.settings.sort = 2; v.settings.sortby = 3; v.settings.layer = 1; v.settings.loop = 2;
    v.settings.tif = 1; v.settings.zoom = 150; v.settings.zoomstep = 25; v.settings.rotation = 270; v.settings.layout = 4; v.settings.collagesize = -5;
    v.settings.opacity = 999; v.settings.menuAtCursor = 0; v.settings.fullscreenlayout = 5; v.settings.presets[2] = Rect{1, 2, 3, 4};
    copyText(v.settings.archive, "D:\\Archive dir"); copyText(v.settings.fileManager, "C:\\Tools\\fm.exe");
    v.settings.singleInstance = 1; v.settings.trimMemory = 0; v.settings.wallpaperStyle = 3; v.settings.bbWindowAdjust = 9; v.settings.bookmark = 42;
    // Writes keys 1, 5 and 15 as TRUE and the other twelve as FALSE.
    v.enabledTransitions = {0, 4, 14};
    saveSettings(v);

    auto back = std::make_unique<Viewer>();
    // The second viewer starts with all fifteen transitions on, so the FALSE keys must take twelve
    // of them out again.
    prepare(*back);
    loadSettings(*back);
    Viewer& b = *back;
    EXPECT_EQ(b.settings.slide, 0); EXPECT_EQ(b.settings.timer, 40000u); EXPECT_EQ(b.settings.sort, 2); EXPECT_EQ(b.settings.sortby, 3);
    EXPECT_EQ(b.settings.layer, 1); EXPECT_EQ(b.settings.loop, 2); EXPECT_EQ(b.settings.tif, 1); EXPECT_EQ(b.settings.zoom, 150);
    EXPECT_EQ(b.settings.zoomstep, 25u); EXPECT_EQ(b.settings.rotation, 270); EXPECT_EQ(b.settings.layout, 4);
    EXPECT_EQ(b.settings.collagesize, -5); EXPECT_EQ(b.settings.opacity, 999); EXPECT_EQ(b.settings.menuAtCursor, 0);
    EXPECT_EQ(b.settings.fullscreenlayout, 5); EXPECT_EQ(b.settings.presets[2], (Rect{1, 2, 3, 4}));
    EXPECT_STREQ(b.settings.archive, "D:\\Archive dir"); EXPECT_STREQ(b.settings.fileManager, "C:\\Tools\\fm.exe");
    EXPECT_EQ(b.settings.singleInstance, 1); EXPECT_EQ(b.settings.trimMemory, 0); EXPECT_EQ(b.settings.wallpaperStyle, 3);
    EXPECT_EQ(b.settings.bbWindowAdjust, 9); EXPECT_EQ(b.settings.bookmark, 42);
    EXPECT_EQ(b.enabledTransitions, (std::vector<int32_t>{0, 4, 14}));
}

TEST_F(Settings, HandEditedFileLoadsByTheFormatRules) {
    // Mixes section names in other cases, bare "\n" line ends, an unknown key and an overlong
    // line. The loader has to get past each of them and still read what follows.
    std::string text =
        "[slideshow]\r\nslide=yes\r\ntimer=40000\r\nsort = 2\r\nunknown=1\r\n"
        "[TRANSITIONS]\n3=FALSE\n7=false\n"
        "[Folder]\r\nfolder=" + std::string(300, 'f') + "\r\n"
        "[window position]\r\nleft=-5\r\n";
    writeFile(path, text);
    Viewer& v = *viewer;
    loadSettings(v);
    EXPECT_EQ(v.settings.slide, 1);
    EXPECT_EQ(v.settings.timer, 40000u);
    // The blanks around the equals sign in "sort = 2" keep the line from being taken, so the
    // prepared 0 stays.
    EXPECT_EQ(v.settings.sort, 0);
    // Keys 3 and 7 are off, so indexes 2 and 6 are missing; "false" in small letters counts like
    // "FALSE".
    EXPECT_EQ(v.enabledTransitions, (std::vector<int32_t>{0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14}));
    // The 300-character line comes in pieces; its cut folder is not taken.
    EXPECT_STREQ(v.settings.folder, "C:\\Pictures");
    EXPECT_EQ(v.settings.windowRect.left, -5);

    saveSettings(v);
    std::string saved = readFile(path);
    // A save writes out the viewer's settings and doesn't edit the old text, so a key the program
    // doesn't know is gone afterwards.
    EXPECT_EQ(saved.find("unknown"), std::string::npos);
    EXPECT_NE(saved.find("\r\n3=FALSE\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\n7=FALSE\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\ntimer=40000\r\n"), std::string::npos);  // written whole
}

TEST_F(Settings, AutorotateAndAnimateAreOnWhereAnOlderFileHasNoKeyAndTheSavedFileGainsThem) {
    struct Case {
        const char* name;
        const char* image;  // the [Image] section as the file holds it
        // A pointer to member lets one loop check autorotate in some rows and animate in others.
        uint8_t SettingFields::*field;
        uint8_t want;
        const char* saved;  // what the save writes around it
    };
    // A missing key leaves the viewer's value alone. In the first row the file has only
    // rotateaspect and layout, so autorotate stays 1, and the save puts both newer keys between
    // those two.
    const Case cases[] = {
        {"an older file", "rotateaspect=FALSE\r\nlayout=2\r\n", &SettingFields::autorotate, 1,
         "\r\nrotateaspect=FALSE\r\nautorotate=TRUE\r\nanimate=TRUE\r\nlayout=2\r\n"},
        {"turned off", "rotateaspect=FALSE\r\nautorotate=FALSE\r\n", &SettingFields::autorotate, 0,
         "\r\nrotateaspect=FALSE\r\nautorotate=FALSE\r\nanimate=TRUE\r\nlayout=0\r\n"},
        {"turned on", "autorotate=yes\r\n", &SettingFields::autorotate, 1,
         "\r\nrotateaspect=TRUE\r\nautorotate=TRUE\r\nanimate=TRUE\r\nlayout=0\r\n"},
        {"animate in an older file", "autorotate=FALSE\r\n", &SettingFields::animate, 1,
         "\r\nautorotate=FALSE\r\nanimate=TRUE\r\nlayout=0\r\n"},
        {"animate turned off", "animate=FALSE\r\n", &SettingFields::animate, 0,
         "\r\nautorotate=TRUE\r\nanimate=FALSE\r\nlayout=0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, std::string("[Vimora]\r\nversion=1.95\r\n\r\n[Image]\r\n") + c.image);
        // A new viewer for each row, because a key absent from the file would otherwise keep what
        // the row before had loaded.
        auto v = std::make_unique<Viewer>();
        prepare(*v);
        loadSettings(*v);
        EXPECT_EQ(c.want, v->settings.*c.field);
        saveSettings(*v);
        const std::string saved = readFile(path);
        // The expected text begins and ends with a line end and includes neighbouring keys, so it
        // pins the order as well as the values.
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
}

TEST_F(Settings, ColourManagementIsOnWhereAnOlderFileHasNoKeyAndOffStaysOff) {
    for (const char* image : {"collagewipe=FALSE\r\n", "colormanage=FALSE\r\n"}) {
        SCOPED_TRACE(image);
        // Worked out from the text itself: only the second input names the key, and that one turns
        // it off.
        const bool off = std::string(image).find("colormanage") != std::string::npos;
        writeFile(path, std::string("[Vimora]\r\nversion=1.95\r\n\r\n[Image]\r\n") + image);
        auto v = std::make_unique<Viewer>();
        prepare(*v);
        loadSettings(*v);
        EXPECT_EQ(off ? 0 : 1, v->settings.colormanage);
        saveSettings(*v);
        // Running on into "[Transitions]" also proves that colormanage is the last key of its
        // section.
        EXPECT_NE(readFile(path).find(off ? "\r\ncolormanage=FALSE\r\n\r\n[Transitions]" : "\r\ncolormanage=TRUE\r\n\r\n[Transitions]"),
                  std::string::npos);
    }
}

TEST_F(Settings, TheSlideIntervalIsWrittenWholeAndAnOlderFilesNegativeIntervalKeepsItsMeaning) {
    Viewer& v = *viewer;
    // 70000 doesn't fit in 16 bits; cut to them it would come back as 4464.
    v.settings.timer = 70000;
    saveSettings(v);
    EXPECT_NE(readFile(path).find("\r\ntimer=70000\r\n"), std::string::npos);
    auto back = std::make_unique<Viewer>();
    prepare(*back);
    loadSettings(*back);
    EXPECT_EQ(back->settings.timer, 70000u);

    // An older program wrote 40 s as "-25536", and the enumerations through the same 16 bits.
    writeFile(path, "[Slideshow]\r\ntimer=-25536\r\nlayer=-1\r\n[Image]\r\nlayout=-2\r\nrotation=-90\r\n");
    auto old = std::make_unique<Viewer>();
    prepare(*old);
    loadSettings(*old);
    // A negative interval is read as an unsigned 16-bit number: -25536 + 65536 = 40000. In the
    // same way layer -1 becomes 65535 and layout -2 becomes 65534.
    EXPECT_EQ(old->settings.timer, 40000u);
    EXPECT_EQ(old->settings.layer, 65535);
    EXPECT_EQ(old->settings.layout, 65534);
    EXPECT_EQ(old->settings.rotation, -90);  // always 32 bits: taken as it is
    saveSettings(*old);
    // After one load and save the file holds the plain positive number.
    EXPECT_NE(readFile(path).find("\r\ntimer=40000\r\n"), std::string::npos);
}

TEST_F(Settings, AFolderOf250CharactersComesBack) {
    Viewer& v = *viewer;
    // Three characters of "C:\" and 247 more make 250. Unlike the 300-character folder in the
    // hand-edited file, this one must come back whole.
    const std::string folder = "C:\\" + std::string(247, 'f');
    ASSERT_EQ(folder.size(), 250u);
    copyText(v.settings.folder, folder.c_str());
    saveSettings(v);
    EXPECT_NE(readFile(path).find("\r\nfolder=" + folder + "\r\n"), std::string::npos);  // a 257-character line
    auto back = std::make_unique<Viewer>();
    prepare(*back);
    loadSettings(*back);
    EXPECT_EQ(std::string(back->settings.folder), folder);
    char saved[kPathSize] = {};
    // A second reader of the same file, which has to agree with loadSettings on long lines.
    readSavedFolder(*back, saved);  // the hand-off's look at the saved root
    EXPECT_EQ(std::string(saved), folder);
}

TEST_F(Settings, ALongCommentsTailIsNeverASetting) {
    // One "#", 289 letters and the ten characters of "timer=4321" make 300. Were a later piece of
    // this long line treated as a line of its own, its end could pass for a setting.
    const std::string comment = "#" + std::string(289, 'c') + "timer=4321";
    ASSERT_EQ(comment.size(), 300u);
    writeFile(path, "[Slideshow]\r\n" + comment + "\r\nslide=FALSE\r\n");
    loadSettings(*viewer);
    EXPECT_EQ(viewer->settings.timer, 5000u);
    // The line after the long comment is still read, so only the comment itself is passed over.
    EXPECT_EQ(viewer->settings.slide, 0);
}

TEST_F(Settings, ANegativeZoomIsFit) {
    writeFile(path, "[Image]\r\nzoom=-1\r\nsqueeze=FALSE\r\nshrink=FALSE\r\n");
    loadSettings(*viewer);
    // A negative zoom is stored as 0, while a positive one such as 150 is taken as it is.
    EXPECT_EQ(viewer->settings.zoom, 0);
    writeFile(path, "[Image]\r\nzoom=150\r\n");
    loadSettings(*viewer);
    EXPECT_EQ(viewer->settings.zoom, 150);
}

TEST_F(Settings, AnEditorsUTF16OrCrOnlyFileIsReadAndWrittenBackInTheUsualForm) {
    // Each "|" stands for a line end, which withEnds replaces; no key or value here may contain
    // that character.
    const std::string body =
        "[Slideshow]|slide=FALSE|timer=2500|[Folder]|folder=D:\\Holiday pictures|[Transitions]|3=FALSE|"
        "[Settings]|bookmark=7|";
    auto withEnds = [&](const std::string& end) {
        std::string text;
        for (char c : body) text += c == '|' ? end : std::string(1, c);
        return text;
    };
    auto utf16le = [](const std::string& text) {
        std::string bytes = "\xFF\xFE";
        // Appending a zero byte gives correct UTF-16 LE only for ASCII, which is all the body
        // holds. The braces build a two-character string, so the zero isn't lost.
        for (char c : text) bytes += std::string{c, '\0'};
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"UTF-16 LE", utf16le(withEnds("\r\n"))}, {"CR only", withEnds("\r")},
                 {"UTF-8 with its mark", "\xEF\xBB\xBF" + withEnds("\r\n")}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        writeFile(path, file.bytes);
        auto v = std::make_unique<Viewer>();
        prepare(*v);
        loadSettings(*v);
        EXPECT_EQ(v->settings.slide, 0);
        EXPECT_EQ(v->settings.timer, 2500u);
        EXPECT_STREQ(v->settings.folder, "D:\\Holiday pictures");
        EXPECT_EQ(v->settings.bookmark, 7);
        // Fifteen transitions less key 3.
        EXPECT_EQ(v->enabledTransitions.size(), 14u);
        saveSettings(*v);
        const std::string saved = readFile(path);
        // Whatever the input's encoding, the save starts directly with "[Vimora]", without a byte
        // order mark, in single bytes and with "\r\n". The version is empty because the input had
        // none.
        EXPECT_EQ(saved.rfind("[Vimora]\r\nversion=\r\n\r\n[Slideshow]\r\nslide=FALSE\r\ntimer=2500\r\n", 0), 0u);
        EXPECT_NE(saved.find("\r\nfolder=D:\\Holiday pictures\r\n"), std::string::npos);
        EXPECT_NE(saved.find("\r\n3=FALSE\r\n"), std::string::npos);
        EXPECT_NE(saved.find("\r\nbookmark=7\r\n"), std::string::npos);
    }
}

TEST_F(Settings, NoFileLeavesDefaultsAndRebuildsTransitions) {
    Viewer& v = *viewer;
    v.enabledTransitions = {14, 3, 3, 0};
    loadSettings(v);
    // Even without a file the list is rebuilt in index order, with the doubled 3 kept once.
    EXPECT_EQ(v.enabledTransitions, (std::vector<int32_t>{0, 3, 14}));
    EXPECT_EQ(v.settings.timer, 5000u);
    EXPECT_STREQ(v.settings.folder, "C:\\Pictures");
}

}  // namespace

namespace {

TEST_F(Settings, WhatBearsTheTemporaryNameIsNeverTouched) {
    // A folder of that name once made every save fail silently; a user's file of it was overwritten.
    ASSERT_TRUE(CreateDirectoryA((path + ".new").c_str(), nullptr));
    EXPECT_EQ(saveSettings(*viewer), SettingsSaved::Saved);
    EXPECT_EQ(readFile(path), kDefaultFile);
    EXPECT_NE(GetFileAttributesA((path + ".new").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The folder has to go before a file of the same name can be written. TearDown deletes only
    // the settings path, so each test clears away its extra names.
    RemoveDirectoryA((path + ".new").c_str());

    writeFile(path + ".new", "the user's own notes");
    viewer->settings.timer = 1234;
    EXPECT_EQ(saveSettings(*viewer), SettingsSaved::Saved);
    EXPECT_EQ(readFile(path + ".new"), "the user's own notes");
    EXPECT_NE(readFile(path).find("timer=1234\r\n"), std::string::npos);
    DeleteFileA((path + ".new").c_str());
}

TEST_F(Settings, AReadOnlyFileIsLeftAsItIsAndSaidOnceInABox) {
    const std::string good = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\ntimer=7000\r\n";
    writeFile(path, good);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // A changed value, so that a save that got through would alter the file.
    viewer->settings.timer = 1;
    EXPECT_EQ(saveSettings(*viewer), SettingsSaved::ReadOnly);
    EXPECT_EQ(readFile(path), good);
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    test::DialogAnswerer answers;
    // Set up before the reports, so that a box they raise finds its answer waiting.
    answers.messageBox(IDOK);
    reportSettingsSave(*viewer, saveSettings(*viewer));
    reportSettingsSave(*viewer, saveSettings(*viewer));  // the second failure is not said again
    // Lets messages run before the count, so that a second box would have its chance to appear.
    test::pumpMessages(300);
    ASSERT_EQ(answers.answered().size(), 1u);
    EXPECT_EQ(answers.answered()[0].text.rfind("The settings file is read-only", 0), 0u) << answers.answered()[0].text;
    EXPECT_NE(answers.answered()[0].text.find(path), std::string::npos);
    // Windows refuses to delete a read-only file, so the attribute is cleared for TearDown.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Settings, ASaveThatCannotHappenIsAFailureNotSilence) {
    // The settings path names a folder: nothing can be written there.
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(saveSettings(*viewer), SettingsSaved::Failed);
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // TearDown's DeleteFileA can't remove a folder.
    RemoveDirectoryA(path.c_str());
}

TEST_F(Settings, AHardLinkedFileIsWrittenInPlaceSoEveryNameSeesTheSave) {
    writeFile(path, "[Slideshow]\r\ntimer=7000\r\n");
    const std::string other = path + ".other";
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), path.c_str(), nullptr));
    // The save goes through the second name. Putting a new file in that name's place would leave
    // the first name with the old timer=7000 and break the link between them.
    copyText(viewer->settingsPath, other.c_str());
    EXPECT_EQ(saveSettings(*viewer), SettingsSaved::Saved);
    EXPECT_EQ(readFile(other), kDefaultFile);
    EXPECT_EQ(readFile(path), kDefaultFile);  // still one file under two names
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    CloseHandle(file);
    // Read while both names exist; the second is deleted only afterwards.
    EXPECT_EQ(info.nNumberOfLinks, 2u);
    DeleteFileA(other.c_str());
}

TEST_F(Settings, ASymbolicLinkStaysALinkAndItsTargetIsWritten) {
    const std::string target = path + ".target";
    writeFile(target, "[Slideshow]\r\ntimer=7000\r\n");
    // Wine reports success and makes nothing.
    if (!CreateSymbolicLinkA(path.c_str(), target.c_str(), 0) ||
        GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // GTEST_SKIP leaves the test at once, so the target is removed before it.
        DeleteFileA(target.c_str());
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_EQ(saveSettings(*viewer), SettingsSaved::Saved);
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(readFile(target), kDefaultFile);
    // Deleting a symbolic link leaves its target in place, so TearDown wouldn't remove this file.
    DeleteFileA(target.c_str());
}

TEST_F(Settings, AFolderHoldingAnEqualsSignComesBack) {
    // Only the first equals sign of a line parts key from value; those inside the folder and at
    // its very end belong to the value.
    copyText(viewer->settings.folder, "C:\\Pictures\\a=b\\c=");
    ASSERT_EQ(saveSettings(*viewer), SettingsSaved::Saved);
    auto fresh = std::make_unique<Viewer>();
    prepare(*fresh);
    copyText(fresh->settings.folder, "");
    loadSettings(*fresh);
    EXPECT_STREQ(fresh->settings.folder, "C:\\Pictures\\a=b\\c=");
    char saved[kPathSize];
    readSavedFolder(*fresh, saved);
    EXPECT_STREQ(saved, "C:\\Pictures\\a=b\\c=");
}

TEST_F(Settings, ASaveReplacesTheOldFileAndLeavesNothingBeside) {
    // Longer than the default file, so a save that wrote over it without shortening it would leave
    // a tail of "x".
    writeFile(path, std::string(5000, 'x'));
    saveSettings(*viewer);
    EXPECT_EQ(readFile(path), kDefaultFile);
    EXPECT_EQ(GetFileAttributesA((path + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

namespace {

TEST(NarrowText, IsTheSystemsConversionIntoTheCodePageAndRefusesWhatItWouldReplace) {
    // Which of these can be converted depends on the machine's code page, so the expected result
    // comes from the system at run time. The last is a surrogate pair, two units for one
    // character.
    const std::u16string texts[] = {u"C:\\pictures", u"C:\\M\u00e4rz", u"C:\\\u20ac", u"\u65e5\u672c",
                                    u"\U0001F600"};
    for (const std::u16string& text : texts) {
        char system[64] = {};
        BOOL replaced = FALSE;
        const bool utf8 = GetACP() == CP_UTF8;
        // Windows rejects the replaced-character flag when the code page is UTF-8, so null is
        // passed there. With an explicit length, n counts the bytes alone, without a terminator.
        int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()), system,
                                    sizeof system, nullptr, utf8 ? nullptr : &replaced);
        char ours[64] = {};
        int32_t m = narrowFromUtf16(text.data(), text.size(), ours, sizeof ours);
        if (n > 0 && !replaced) {
            // A refusal returns -1, which must not be used as a length; taken as 0, it makes the
            // comparison fail in the ordinary way.
            EXPECT_EQ(std::string(ours, m > 0 ? m : 0), std::string(system, n));
        } else {
            EXPECT_EQ(m, -1);
        }
    }
    // Too small a buffer: refused, never cut.
    char tiny[3];
    EXPECT_EQ(narrowFromUtf16(u"abcd", 4, tiny, sizeof tiny), -1);
    // Three bytes fill the buffer exactly and are accepted, so no room is needed for a terminator.
    EXPECT_EQ(narrowFromUtf16(u"abc", 3, tiny, sizeof tiny), 3);
}

}  // namespace
