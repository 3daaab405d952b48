// Help on a system that may have no program for the help text: the shell's program, else the
// text editor, else the path in a message box. The stand-in program plays both programs and
// writes down the command line it was started with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/dialogs.h"
#include "core/viewer.h"
#include "desktop/desktop_testkit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

constexpr char kHandledType[] = ".vimorahelptest";
constexpr char kHandlerClass[] = "VimoraHelpTest.File";

// A file type the shell opens with the stand-in, registered while the object lives.
class StandInFileType {
public:
    StandInFileType() {
        const std::string command = "\"" + desktoptest::standInPath() + "\" \"%1\"";
        setDefault(kHandledType, kHandlerClass);
        setDefault((std::string(kHandlerClass) + "\\shell\\open\\command").c_str(), command.c_str());
    }
    ~StandInFileType() {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kHandledType);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kHandlerClass);
    }
    StandInFileType(const StandInFileType&) = delete;
    StandInFileType& operator=(const StandInFileType&) = delete;

private:
    static void setDefault(const char* keyName, const char* value) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(strlen(value) + 1));
        RegCloseKey(key);
    }
};

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::writeImage(dir.path("a.bmp"), 16, 16));
        window = std::make_unique<test::MainWindow>(
            dir.path(), "[Slideshow]\r\nslide=FALSE\r\n[Folder]\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
                        "[Settings]\r\nsavesettings=FALSE\r\n");
        ASSERT_NE(window->viewer(), nullptr);
        v = window->viewer();
    }

    test::TempDir dir{"help"};
    std::unique_ptr<test::MainWindow> window;
    Viewer* v = nullptr;
};

TEST_F(Help, TheShellsProgramThenTheTextEditorThenThePathInABox) {
    StandInFileType handled;
    const std::string standIn = desktoptest::standInPath();
    const std::string missingEditor = dir.path("no-such-editor.exe");
    struct Case {
        const char* name;
        const std::string& editor;
        HelpShown shown;
    };
    const Case cases[] = {
        {"help.vimorahelptest", missingEditor, HelpShown::Shell},  // the shell has a program for it
        {"help.vimora-no-program", standIn, HelpShown::TextEditor},
        {"help.vimora-no-program", missingEditor, HelpShown::PathInBox},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string help = dir.path(c.name);
        ASSERT_TRUE(test::writeText(help, "Ostrel Vimora help\r\n"));
        desktoptest::StandInRecord record(dir.path("started" + std::to_string(run++) + ".txt"));
        test::DialogAnswerer answers;
        answers.messageBox(IDOK, "Ostrel Vimora");
        test::pumpMessages(250);  // the answerer's first look happens while this thread pumps

        EXPECT_EQ(showHelpFile(*v, help.c_str(), c.editor.c_str()), c.shown) << c.name;
        switch (c.shown) {
        case HelpShown::Shell:
            EXPECT_NE(record.wait().find(help), std::string::npos) << c.name;
            break;
        case HelpShown::TextEditor:
            EXPECT_NE(record.wait().find("\"" + help + "\""), std::string::npos) << c.name;  // quoted
            break;
        case HelpShown::PathInBox:
            ASSERT_EQ(answers.answered().size(), 1u);
            // What failed, then the path whole on its own line.
            EXPECT_EQ(answers.answered()[0].text,
                      "The help could not be opened: no program for text files, and Notepad did not start. "
                      "The help is the text file\r\n" + help);
            EXPECT_EQ(v->timerHeld, 0u);  // the box ran inside the held sequence, which ended
            break;
        }
        if (c.shown != HelpShown::PathInBox) {
            EXPECT_TRUE(answers.answered().empty()) << c.name;
        }
        EXPECT_TRUE(answers.unexpected().empty()) << c.name;
    }
}

}  // namespace
