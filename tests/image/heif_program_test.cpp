// The whole program on a folder of an AVIF and a HEIC file: with the two HEIC DLLs beside it both
// are shown; without them (a fresh copy of the program alone) the HEIC file is a failed load,
// logged in errors.log, and the program goes on showing the rest and exits 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

#include "resources/ids.h"
#include "support/harness.h"

namespace {

std::string fixture(const char* name) {
    const char* dir = std::getenv("VIMORA_HEIF_FIXTURES");
    return dir ? std::string("Z:") + dir + "/" + name : std::string();
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Runs the program over the folder (every picture shown in turn) and gives the captions it showed
// and the errors.log it left.
void runOver(const test::TempDir& dir, const std::string& pics, std::set<std::string>& captions, std::string& log) {
    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    ASSERT_TRUE(vimora.start("-noslide -notransitions -nopeek " + pics, true, 20000));
    captions.insert(test::windowText(vimora.mainWindow()));
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(vimora.sendCommand(CMD_NEXT, 30000));
        ASSERT_TRUE(vimora.running());
        captions.insert(test::windowText(vimora.mainWindow()));
    }
    ASSERT_TRUE(vimora.close());
    EXPECT_EQ(vimora.waitExit(20000), 0);
    log = test::readText(dir.path("errors.log"));
}

bool shown(const std::set<std::string>& captions, const std::string& stem) {
    for (const std::string& c : captions)
        if (c.rfind(stem + " - ", 0) == 0) return true;
    return false;
}

TEST(HeifProgram, WithoutTheDllsHeicIsAFailedLoadAndTheRestIsShown) {
    ASSERT_FALSE(fixture("h8.heic").empty()) << "VIMORA_HEIF_FIXTURES is not set";
    for (bool withDlls : {false, true}) {
        SCOPED_TRACE(withDlls ? "with the DLLs" : "without the DLLs");
        test::TempDir dir("heifprog");
        const std::string pics = dir.path("pics");
        ASSERT_TRUE(test::makeFolders(pics));
        ASSERT_TRUE(CopyFileA(fixture("a420.avif").c_str(), test::joinPath(pics, "a.avif").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(fixture("h8.heic").c_str(), test::joinPath(pics, "b.heic").c_str(), FALSE));
        if (withDlls) {
            const std::string beside = folderOf(test::programUnderTest());
            for (const char* dll : {"libheif.dll", "libde265.dll"})
                ASSERT_TRUE(CopyFileA(test::joinPath(beside, dll).c_str(), dir.path(dll).c_str(), FALSE)) << dll;
        }
        std::set<std::string> captions;
        std::string log;
        runOver(dir, pics, captions, log);
        EXPECT_TRUE(shown(captions, "a"));
        EXPECT_EQ(shown(captions, "b"), withDlls);
        const bool logged = log.find(test::joinPath(pics, "b.heic")) != std::string::npos;
        EXPECT_EQ(logged, !withDlls) << log;
        EXPECT_EQ(log.find("a.avif"), std::string::npos) << log;
    }
}

}  // namespace
