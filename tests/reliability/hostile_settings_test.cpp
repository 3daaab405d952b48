// The real program started on hostile settings files and command lines: it starts, answers,
// runs a few slides, exits 0 when closed and leaves a well-formed settings file behind, which a
// second start reads and saves again unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reliability/reliability_kit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

const char* const kSections[] = {"[Vimora]",         "[Slideshow]",      "[Folder]",          "[Formats]",
                                 "[Image]",          "[Transitions]",    "[Desktop]",         "[Window Options]",
                                 "[Window Position]", "[Window Presets]", "[Shell]",           "[Settings]"};

// Every key that carries a number, by section.
const std::vector<std::pair<const char*, std::vector<std::string>>>& numericKeys() {
    static const std::vector<std::pair<const char*, std::vector<std::string>>> keys = {
        {"[Slideshow]", {"timer", "sort", "sortby", "layer", "loop"}},
        {"[Image]", {"zoom", "zoomstep", "rotation", "layout", "collagesize"}},
        {"[Desktop]", {"opacity"}},
        {"[Window Options]", {"fullscreenlayout"}},
        {"[Window Position]", {"left", "top", "right", "bottom"}},
        {"[Window Presets]", {"1left", "1top", "1right", "1bottom", "2left", "2top", "2right", "2bottom", "3left",
                              "3top", "3right", "3bottom", "4left", "4top", "4right", "4bottom", "5left", "5top",
                              "5right", "5bottom"}},
        {"[Shell]", {"bb caption adjust", "bb window adjust", "bb wallpaper style"}},
        {"[Settings]", {"bookmark"}},
    };
    return keys;
}

std::string everyNumber(const std::string& value) {
    std::string text = "[Vimora]\r\nversion=1.95\r\n";
    for (const auto& section : numericKeys()) {
        text += std::string("\r\n") + section.first + "\r\n";
        for (const std::string& key : section.second) text += key + "=" + value + "\r\n";
    }
    return text;
}

std::string junk(size_t size, uint32_t seed, bool withNewlines) {
    std::string s(size, '\0');
    uint32_t x = seed;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
        if (withNewlines && (x >> 8) % 61 == 0) c = '\n';
    }
    return s;
}

// A whole, valid file in which each section appears twice: first with sane values, then with
// others (only the first occurrence is read).
std::string everySectionTwice() {
    std::string text;
    for (int round = 0; round < 2; ++round)
        for (const char* section : kSections) {
            text += std::string(section) + "\r\n";
            if (std::string(section) == "[Vimora]") text += "version=1.95\r\n";
            if (std::string(section) == "[Slideshow]") text += round ? "timer=1\r\nlayer=2\r\n" : "timer=4000\r\n";
            if (std::string(section) == "[Settings]") text += round ? "savesettings=FALSE\r\n" : "savesettings=TRUE\r\n";
            text += "\r\n";
        }
    return text;
}

// Checks the shape of a settings file as the program writes it: the twelve headers once each, in
// order, the first line and version, "key=value" lines with printable text, one empty line before
// each later header, CR LF line ends throughout.
void expectWellFormed(const std::string& text, const std::string& what) {
    ASSERT_FALSE(text.empty()) << what << ": no settings file";
    EXPECT_EQ(text.rfind("[Vimora]\r\nversion=1.95\r\n", 0), 0u) << what;
    EXPECT_EQ(text.find('\0'), std::string::npos) << what;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << what;
    size_t section = 0, at = 0;
    std::string previous = "x";
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << what << ": a line without CR LF at " << at;
        std::string line = text.substr(at, end - at);
        EXPECT_EQ(line.find('\n'), std::string::npos) << what << ": a bare LF in " << line;
        if (!line.empty() && line[0] == '[') {
            ASSERT_LT(section, 12u) << what << ": extra header " << line;
            EXPECT_EQ(line, kSections[section]) << what;
            if (section > 0) {
                EXPECT_EQ(previous, "") << what << ": no empty line before " << line;
            }
            ++section;
        } else if (!line.empty()) {
            EXPECT_NE(line.find('='), std::string::npos) << what << ": " << line;
            for (unsigned char c : line) EXPECT_GE(c, 0x20) << what << ": control byte in " << line;
            EXPECT_LE(line.size(), 300u) << what;
        }
        previous = line;
        at = end + 2;
    }
    EXPECT_EQ(section, 12u) << what;
}

// The value of the first line "key=..." of a settings text; empty when there is none.
std::string valueOf(const std::string& ini, const std::string& key) {
    size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    at += key.size() + 2;
    size_t end = ini.find_first_of("\r\n", at);
    return ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct RunResult {
    std::string ini;
    int exitCode = -2;
};

// Starts the program in `dir` with `arguments`, drives a few commands and the slide timer,
// closes it. Message boxes the start may raise are answered with OK and dialogs cancelled.
RunResult runOnce(const test::TempDir& dir, const std::string& arguments) {
    RunResult run;
    test::Program vimora(dir.path());
    if (!vimora.start(arguments, false)) {
        ADD_FAILURE() << "did not start: " << arguments.substr(0, 80);
        return run;
    }
    {
        test::DialogAnswerer answers(vimora.processId());
        test::DialogRule anyDialog;
        anyDialog.button = IDCANCEL;
        anyDialog.times = -1;
        answers.add(anyDialog);
        if (!vimora.waitForMainWindow(15000)) {
            ADD_FAILURE() << "no main window: " << arguments.substr(0, 80);
            vimora.kill();
            return run;
        }
        for (int id : {CMD_NEXT, CMD_PREVIOUS, CMD_LAST, CMD_FIRST}) {
            EXPECT_TRUE(vimora.sendCommand(id, 15000)) << "command " << id;
            vimora.post(WM_TIMER, TIMER_SLIDE, 0);
            // Pictures decode off the window thread and a newer show replaces one still waiting:
            // each step is given the moment to arrive, so the empty file is met and reported.
            Sleep(300);
        }
        EXPECT_TRUE(vimora.sendCommand(CMD_CURRENT, 15000));
        Sleep(300);
        EXPECT_TRUE(vimora.running());
        vimora.close();
        run.exitCode = vimora.waitExit(15000);
    }
    run.ini = test::readText(dir.path("vimora.ini"));
    return run;
}

struct SettingsCase {
    const char* name;
    std::string (*text)(const std::string& pics);
    bool pathOnCommandLine = true;  // false: the settings' own folder is the root
};

const SettingsCase kSettingsCases[] = {
    {"one megabyte of binary junk", [](const std::string&) { return junk(1 << 20, 5, false); }},
    {"junk with line breaks", [](const std::string&) { return "[Slideshow]\n" + junk(200000, 9, true); }},
    {"NUL bytes",
     [](const std::string&) {
         const std::string nul(1, '\0');
         return "[Vimora]\r\nversion=" + nul + nul + "\r\n[Slideshow]\r\ntimer=" + nul + "3000\r\nslide=TRUE" + nul +
                "FALSE\r\n" + nul + nul + "[Folder]\r\nfolder=" + nul + "C:\\\r\n" + std::string(5000, '\0');
     }},
    {"a line of 100,000 characters",
     [](const std::string&) {
         return "[Vimora]\r\nversion=1.95\r\n[Folder]\r\nfolder=" + std::string(100000, 'a') + "\r\n[Shell]\r\narchive=" +
                std::string(50000, '=') + "\r\n";
     }},
    {"every section twice", [](const std::string&) { return everySectionTwice(); }},
    {"every number negative", [](const std::string&) { return everyNumber("-2147483648"); }},
    {"every number minus one", [](const std::string&) { return everyNumber("-1"); }},
    {"every number huge", [](const std::string&) { return everyNumber("99999999999999999999"); }},
    {"every number the largest", [](const std::string&) { return everyNumber("2147483647"); }},
    {"every number zero", [](const std::string&) { return everyNumber("0"); }},
    {"layer 99 and sort -1",
     [](const std::string&) {
         return std::string("[Vimora]\r\nversion=1.95\r\n[Slideshow]\r\nlayer=99\r\nsort=-1\r\nsortby=-1\r\nloop=99\r\n"
                            "[Image]\r\nlayout=99\r\n[Window Options]\r\nfullscreenlayout=-7\r\n");
     }},
    {"paths of 259 characters",
     [](const std::string& pics) {
         std::string path = pics + "\\" + std::string(258 - pics.size(), 'p');
         return "[Vimora]\r\nversion=1.95\r\n[Folder]\r\nfolder=" + path + "\r\n[Shell]\r\narchive=" + path +
                "\r\nfile manager=" + path + "\r\n";
     },
     false},
    {"paths of 300 characters",
     [](const std::string& pics) {
         std::string path = pics + "\\" + std::string(299 - pics.size(), 'q');
         return "[Vimora]\r\nversion=1.95\r\n[Folder]\r\nfolder=" + path + "\r\n[Shell]\r\narchive=" + path +
                "\r\nfile manager=" + path + "\r\n";
     },
     false},
};

TEST(HostileSettings, StartsRunsAndSavesAWellFormedFile) {
    for (const SettingsCase& c : kSettingsCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("hostileini");
        std::string pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 40, 30, test::Pattern::solid(0xFF0000)));
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "b.bmp"), 30, 40, test::Pattern::solid(0x00FF00)));
        ASSERT_TRUE(test::writeText(dir.path("vimora.ini"), c.text(pics)));
        ASSERT_TRUE(test::writeText(dir.path("vimora.ini.given"), c.text(pics)));
        // The path names the exhibit, so no case ends in the folder dialog; the settings decide
        // everything else.
        RunResult first = runOnce(dir, c.pathOnCommandLine ? pics : "");
        EXPECT_EQ(first.exitCode, 0);
        expectWellFormed(first.ini, c.name);
        // What was saved starts again and comes back the same, but for the window's place.
        RunResult second = runOnce(dir, c.pathOnCommandLine ? pics : "");
        EXPECT_EQ(second.exitCode, 0);
        expectWellFormed(second.ini, std::string(c.name) + ", second start");
        auto withoutPosition = [](const std::string& ini) {
            size_t from = ini.find("[Window Position]"), to = ini.find("[Window Presets]");
            return from == std::string::npos || to == std::string::npos ? ini : ini.substr(0, from) + ini.substr(to);
        };
        EXPECT_EQ(withoutPosition(second.ini), withoutPosition(first.ini));
        if (!c.pathOnCommandLine) {
            // A path the reader cannot take whole is not taken at all: cut, it would name a
            // different folder. Each key keeps its default or (were it ever read whole) the path.
            std::string given = valueOf(test::readText(dir.path("vimora.ini.given")), "folder");
            const std::pair<const char*, std::string> keys[] = {
                {"folder", dir.path()}, {"archive", ""}, {"file manager", "explorer.exe"}};
            for (const auto& key : keys) {
                std::string saved = valueOf(first.ini, key.first);
                EXPECT_TRUE(saved == key.second || saved == given) << key.first << " saved as " << saved;
            }
        }
    }
}

// A folder or a user's file bearing the name "vimora.ini.new" is left as it is, and the save
// happens all the same (it writes a temporary of its own name).
TEST(HostileSettings, WhatIsNamedLikeTheNewFileIsLeftAndTheSaveHappens) {
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a user's file");
        test::TempDir dir("inisafe");
        std::string pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 40, 30));
        std::string old = everySectionTwice();
        ASSERT_TRUE(test::writeText(dir.path("vimora.ini"), old));
        if (folder) {
            ASSERT_TRUE(test::makeFolders(dir.path("vimora.ini.new")));
        } else {
            ASSERT_TRUE(test::writeText(dir.path("vimora.ini.new"), "mine"));
        }
        RunResult run = runOnce(dir, pics);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.ini, old);
        expectWellFormed(run.ini, "saved");
        if (folder) {
            EXPECT_TRUE(test::folderExists(dir.path("vimora.ini.new")));
        } else {
            EXPECT_EQ(test::readText(dir.path("vimora.ini.new")), "mine");
        }
        for (const std::string& name : test::listFolder(dir.path()))
            EXPECT_TRUE(name == "vimora.ini.new" || name.size() < 4 || name.compare(name.size() - 4, 4, ".new") != 0)
                << "left beside: " << name;
    }
}

struct CommandLineCase {
    const char* name;
    std::string (*arguments)(const std::string& pics);
};

std::string everyNumericOption(const std::string& digits) {
    std::string line;
    for (const char* option : {"-h", "-t", "-a", "-z"}) line += option + digits + " ";
    return line;
}

const CommandLineCase kCommandLines[] = {
    {"options with no digits", [](const std::string& pics) { return everyNumericOption("") + "-hx -tz -a- -z+ " + pics; }},
    {"options with a sign", [](const std::string& pics) { return everyNumericOption("-") + everyNumericOption("+") + everyNumericOption("-5") + pics; }},
    {"options with 20 digits", [](const std::string& pics) { return everyNumericOption("99999999999999999999") + everyNumericOption("-99999999999999999999") + pics; }},
    {"a path of 259 characters",
     [](const std::string& pics) { return pics + "\\" + std::string(258 - pics.size(), 'x'); }},
    {"a command line of 2,000 characters",
     [](const std::string& pics) { return std::string("-t1000 ") + pics + "\\" + std::string(2000, 'y'); }},
    {"2,000 characters of options",
     [](const std::string& pics) {
         std::string line;
         while (line.size() < 2000) line += "-collage -nocollage -" + std::string(40, 'o') + " ";
         return line + pics;
     }},
    {"one option of 2,000 characters",
     [](const std::string& pics) { return "-t" + std::string(2000, '7') + " " + pics; }},
};

TEST(HostileCommandLine, StartsRunsAndExitsZero) {
    for (const CommandLineCase& c : kCommandLines) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("hostilecmd");
        std::string pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 40, 30, test::Pattern::solid(0xFF0000)));
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "b.bmp"), 30, 40, test::Pattern::solid(0x00FF00)));
        // The current directory at start is the default root, so paths that name nothing still
        // find the two images there.
        RunResult run = runOnce(dir, c.arguments(pics));
        EXPECT_EQ(run.exitCode, 0);
        expectWellFormed(run.ini, c.name);
    }
}

}  // namespace

namespace {

// A later start with a command line too long to hand over: the running instance keeps going
// (the line does not fit an atom, so it receives an empty one) and both exit 0.
TEST(HostileCommandLine, HandOffOfTwoThousandCharacters) {
    test::TempDir dir("handoff");
    std::string pics = dir.path("pics");
    ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 40, 30, test::Pattern::solid(0xFF0000)));
    ASSERT_TRUE(test::writeText(dir.path("vimora.ini"), "[Vimora]\r\nversion=1.95\r\n\r\n[Shell]\r\nsingle instance=TRUE\r\n"));
    test::Program first(dir.path());
    ASSERT_TRUE(first.start(pics));
    test::TempDir otherDir("handoff2");
    ASSERT_TRUE(test::writeText(otherDir.path("vimora.ini"), "[Vimora]\r\nversion=1.95\r\n\r\n[Shell]\r\nsingle instance=TRUE\r\n"));
    test::Program second(otherDir.path());
    for (const std::string& line : {"-t5000 " + pics + "\\" + std::string(2000, 'y'), std::string(2000, ' ') + pics,
                                    "-" + std::string(254, 'z') + " " + pics}) {
        EXPECT_EQ(second.runToExit(line, 15000), 0) << line.substr(0, 60);
        EXPECT_TRUE(first.running());
        EXPECT_TRUE(first.sendCommand(CMD_NEXT, 15000));
    }
    first.close();
    EXPECT_EQ(first.waitExit(15000), 0);
}

}  // namespace

namespace {

// Settings and log files that cannot be used as files: a folder named vimora.ini, a read-only
// vimora.ini, a folder named errors.log. The program starts, runs and exits 0; what was there
// is still there and nothing is left beside it.
TEST(HostileSettings, SettingsAndLogThatCannotBeWritten) {
    struct Case {
        const char* name;
        bool iniIsFolder, iniReadOnly, logIsFolder;
    } cases[] = {{"vimora.ini is a folder", true, false, false},
                 {"vimora.ini is read-only", false, true, false},
                 {"errors.log is a folder", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("unwritable");
        std::string pics = dir.path("pics");
        ASSERT_TRUE(test::writeImage(test::joinPath(pics, "a.bmp"), 40, 30));
        ASSERT_TRUE(test::writeZeroSize(test::joinPath(pics, "b.bmp")));  // logged, if it can be
        const std::string old = "[Vimora]\r\nversion=1.95\r\n\r\n[Slideshow]\r\ntimer=4321\r\n";
        if (c.iniIsFolder) {
            ASSERT_TRUE(test::makeFolders(dir.path("vimora.ini")));
        } else {
            ASSERT_TRUE(test::writeText(dir.path("vimora.ini"), old));
        }
        if (c.iniReadOnly) {
            ASSERT_TRUE(test::setReadOnly(dir.path("vimora.ini")));
        }
        if (c.logIsFolder) {
            ASSERT_TRUE(test::makeFolders(dir.path("errors.log")));
        }
        RunResult run = runOnce(dir, pics);
        EXPECT_EQ(run.exitCode, 0);
        if (c.iniIsFolder) {
            EXPECT_TRUE(test::folderExists(dir.path("vimora.ini")));
        }
        if (c.iniReadOnly) {
            // The user made it read-only: it stays as it was, and stays read-only.
            EXPECT_EQ(test::readText(dir.path("vimora.ini")), old);
            EXPECT_NE(GetFileAttributesA(dir.path("vimora.ini").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
            test::setReadOnly(dir.path("vimora.ini"), false);
        }
        if (c.logIsFolder) {
            EXPECT_TRUE(test::folderExists(dir.path("errors.log")));
        } else {
            // One line each time the empty file was met, each its path.
            std::vector<std::string> lines = rel::readLines(dir.path("errors.log"));
            EXPECT_FALSE(lines.empty());
            for (const std::string& line : lines) EXPECT_EQ(line, test::joinPath(pics, "b.bmp"));
        }
        EXPECT_FALSE(test::fileExists(dir.path("vimora.ini.new"))) << "a new settings file left beside";
    }
}

}  // namespace
