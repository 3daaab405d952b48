// The single-instance hand-off as two real processes: a second start offers its command line to
// the running one, which takes it only when Single Instance is on.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

// The value of `key` in section `header` of a settings text; empty when missing.
std::string settingValue(const std::string& text, const std::string& header, const std::string& key) {
    size_t section = text.find(header + "\r\n");
    if (section == std::string::npos) return "";
    size_t end = text.find("\r\n[", section);
    std::string body = text.substr(section, end == std::string::npos ? std::string::npos : end - section);
    std::string wanted = "\r\n" + key + "=";
    size_t at = body.find(wanted);
    if (at == std::string::npos) return "";
    at += wanted.size();
    return body.substr(at, body.find("\r\n", at) - at);
}

class HandOff : public ::testing::Test {
protected:
    void SetUp() override {
        first = dir.path("first");
        second = dir.path("second");
        pictures = dir.path("pics");
        other = dir.path("other");
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_TRUE(test::writeImage(pictures + "\\" + name, 16, 16));
        for (const char* name : {"x.bmp", "y.bmp"}) ASSERT_TRUE(test::writeImage(other + "\\" + name, 16, 16));
        ASSERT_TRUE(test::makeFolders(second));
    }
    void writeFirstSettings(bool single, const std::string& root) {
        ASSERT_TRUE(test::makeFolders(first));
        ASSERT_TRUE(test::writeText(first + "\\vimora.ini",
                                    "[Slideshow]\r\nslide=FALSE\r\n"
                                    "[Folder]\r\nfolder=" + root + "\r\nsubfolders=FALSE\r\npeek=FALSE\r\n"
                                    "[Transitions]\r\ntransitions=FALSE\r\n"
                                    "[Shell]\r\nsingle instance=" + std::string(single ? "TRUE" : "FALSE") + "\r\n"
                                    "[Settings]\r\nmarkexit=TRUE\r\nsavesettings=TRUE\r\n"));
    }
    std::string savedSettings() const { return test::readText(first + "\\vimora.ini"); }

    test::TempDir dir{"handoff"};
    std::string first, second, pictures, other;
};

TEST_F(HandOff, WithSingleInstanceOffBothRun) {
    writeFirstSettings(false, pictures);
    test::Program one(first);
    test::Program two(second);
    ASSERT_TRUE(one.copied() && two.copied());
    ASSERT_TRUE(one.start());
    ASSERT_TRUE(two.start(other));
    EXPECT_TRUE(one.running());
    EXPECT_TRUE(two.running());
    EXPECT_NE(one.mainWindow(), two.mainWindow());
    two.close();
    EXPECT_EQ(two.waitExit(), 0);
    one.close();
    EXPECT_EQ(one.waitExit(), 0);
    // The first never saw the second's line.
    EXPECT_EQ(settingValue(savedSettings(), "[Folder]", "folder"), pictures);
}

TEST_F(HandOff, WithSingleInstanceOnTheSecondExitsAndTheFirstShowsWhatItNamed) {
    writeFirstSettings(true, pictures);
    test::Program one(first);
    test::Program two(second);
    ASSERT_TRUE(one.start());
    EXPECT_EQ(two.runToExit(other + "\\y.bmp"), 0);
    ASSERT_TRUE(one.running());
    one.close();
    EXPECT_EQ(one.waitExit(), 0);
    std::string saved = savedSettings();
    EXPECT_EQ(settingValue(saved, "[Folder]", "folder"), other);
    EXPECT_EQ(settingValue(saved, "[Settings]", "bookmark"), "1");  // y.bmp was current at exit
    // The second start's folder holds no settings of its own: it never ran as an instance.
    EXPECT_FALSE(test::fileExists(second + "\\vimora.ini"));
}

TEST_F(HandOff, OnlyOptionsRebuildFromTheSavedRoot) {
    writeFirstSettings(true, pictures);
    test::Program one(first);
    test::Program two(second);
    ASSERT_TRUE(one.start(other));  // this run shows another folder; the file still names pics
    EXPECT_EQ(two.runToExit("-loopexit"), 0);
    one.close();
    EXPECT_EQ(one.waitExit(), 0);
    std::string saved = savedSettings();
    EXPECT_EQ(settingValue(saved, "[Folder]", "folder"), pictures);
    EXPECT_EQ(settingValue(saved, "[Slideshow]", "loop"), "2");
}

// A line too long for an atom (600 bytes of UTF-8: options and a quoted folder named in CJK) is
// handed over whole: the first instance opens exactly that folder and takes the option before it.
TEST_F(HandOff, ALineOf600BytesOfUtf8ArrivesWhole) {
    writeFirstSettings(true, pictures);
    const std::string prefix = "-loopexit \"";
    // Folder names of at most 80 characters (this host's file system takes 255 bytes a name).
    std::string folder = dir.path("写真");
    for (int inName = 2; prefix.size() + folder.size() + 1 + 3 <= 600; ++inName) {
        if (inName % 80 == 0) folder += "\\";
        folder += "日";
    }
    while (prefix.size() + folder.size() + 1 < 600) folder += "x";
    const std::string line = prefix + folder + "\"";
    ASSERT_EQ(line.size(), 600u);
    ASSERT_LE(test::wideOf(folder).size(), 259u);
    ASSERT_TRUE(test::writeImage(dir.path("source.bmp"), 16, 16));
    ASSERT_TRUE(test::copyFileWide(dir.path("source.bmp"), folder + "\\Мост 😀.bmp"));

    test::Program one(first);
    test::Program two(second);
    ASSERT_TRUE(one.start());
    EXPECT_EQ(two.runToExit(line), 0);
    ASSERT_TRUE(one.running());
    one.close();
    EXPECT_EQ(one.waitExit(), 0);
    std::string saved = savedSettings();
    EXPECT_EQ(settingValue(saved, "[Folder]", "folder"), folder);
    EXPECT_EQ(settingValue(saved, "[Slideshow]", "loop"), "2");
    EXPECT_FALSE(test::fileExists(second + "\\vimora.ini"));
}

// What a copy-data message carries is checked before it is used: only the tag, the size and a
// terminator that ends it, in UTF-8, make a hand-off. Message 1027 still takes an atom.
TEST_F(HandOff, TheHiddenWindowTakesOnlyAWellFormedCopyAndStillTakesAnAtom) {
    writeFirstSettings(true, pictures);
    test::Program one(first);
    ASSERT_TRUE(one.start());
    HWND hidden = one.hiddenWindow();
    ASSERT_NE(hidden, nullptr);
    auto sendCopy = [&](ULONG_PTR tag, const std::string& bytes) {
        COPYDATASTRUCT copy = {};
        copy.dwData = tag;
        copy.cbData = static_cast<DWORD>(bytes.size());
        copy.lpData = const_cast<char*>(bytes.data());
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(hidden, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 5000, &answer);
        return answer;
    };
    const ULONG_PTR tag = 0x4C436D56u;  // the hand-off's tag
    const std::string good = std::string("-loopause ") + other + std::string(1, '\0');
    struct Bad {
        ULONG_PTR tag;
        std::string bytes;
        const char* what;
    };
    const Bad bad[] = {
        {tag + 1, good, "another tag"},
        {tag, good.substr(0, good.size() - 1), "no terminator"},
        {tag, std::string("-loopexit\0", 10) + other + std::string(1, '\0'), "a terminator inside"},
        {tag, std::string("-loopexit C:\\Caf\xE9") + std::string(1, '\0'), "not UTF-8"},
        {tag, std::string(5000, 'x') + std::string(1, '\0'), "longer than a command line"},
        {tag, std::string(), "nothing"},
    };
    for (const Bad& b : bad) EXPECT_EQ(sendCopy(b.tag, b.bytes), 0u) << b.what;
    EXPECT_EQ(sendCopy(tag, good), 65536u);

    // A sender of an earlier version: the line as a global atom with message 1027.
    ATOM atom = GlobalAddAtomA(("-loopexit " + pictures).c_str());
    ASSERT_NE(atom, 0);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(hidden, 1027, 0, atom, SMTO_ABORTIFHUNG, 5000, &answer);
    GlobalDeleteAtom(atom);
    EXPECT_EQ(answer, 65536u);

    one.close();
    EXPECT_EQ(one.waitExit(), 0);
    std::string saved = savedSettings();
    EXPECT_EQ(settingValue(saved, "[Folder]", "folder"), pictures);
    EXPECT_EQ(settingValue(saved, "[Slideshow]", "loop"), "2");
}

}  // namespace
