// The real program on a folder of hostile image files: each one is either shown or skipped and
// logged in "errors.log", the program answers throughout, its memory stays bounded on a header
// that claims a huge picture, and it exits 0 when closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "reliability/reliability_kit.h"
#include "resources/ids.h"
#include "support/harness.h"

namespace {

struct HostileImage {
    const char* name;
    bool mustFail;  // no decoder can make a picture of it
};

uint16_t gradient16(uint32_t x, uint32_t y, int channel) { return uint16_t((x * 4099u + y * 257u + channel * 9000u) & 0xFFFF); }

// Writes the folder: a good first image, then the hostile ones (named to sort after it).
bool writeHostileFolder(const test::TempDir& dir, const std::string& pics, std::vector<HostileImage>& files) {
    std::string scratch = dir.path("scratch");
    bool ok = test::writeImage(test::joinPath(pics, "0good.bmp"), 64, 48, test::Pattern::solid(0x3366CC));
    // Each truncated copy has a stem of its own: the caption names the file without its extension.
    const std::pair<const char*, test::ImageFormat> whole[] = {
        {"whole_j.jpg", test::ImageFormat::Jpeg}, {"whole_p.png", test::ImageFormat::Png},
        {"whole_g.gif", test::ImageFormat::Gif},  {"whole_t.tif", test::ImageFormat::Tiff},
        {"whole_b.bmp", test::ImageFormat::Bmp}};
    for (const auto& w : whole) {
        std::string source = test::joinPath(scratch, w.first);
        ok = ok && test::writeImage(source, w.second, 200, 150, test::Pattern::checker(0xFF0000, 0x0000FF, 10));
        std::string target = test::joinPath(pics, std::string("cut_") + w.first);
        ok = ok && test::writeTruncatedCopy(source, target, 0.5);
    }
    files = {{"cut_whole_j.jpg", false}, {"cut_whole_p.png", false}, {"cut_whole_g.gif", false},
             {"cut_whole_t.tif", false}, {"cut_whole_b.bmp", false}};
    ok = ok && test::writeZeroSize(test::joinPath(pics, "empty.jpg"));
    files.push_back({"empty.jpg", true});
    ok = ok && test::writeRandomBytes(test::joinPath(pics, "noise.png"), 5000, 7);
    files.push_back({"noise.png", true});
    ok = ok && test::writeRandomBytes(test::joinPath(pics, "noise.gif"), 3000, 11);
    files.push_back({"noise.gif", true});
    ok = ok && test::writeZeroDimensionImage(test::joinPath(pics, "nothing.bmp"), test::ImageFormat::Bmp);
    files.push_back({"nothing.bmp", true});
    ok = ok && test::writeZeroDimensionImage(test::joinPath(pics, "nothing.png"), test::ImageFormat::Png);
    files.push_back({"nothing.png", true});
    ok = ok && rel::writePngClaimingSize(test::joinPath(pics, "claims.png"), 30000, 30000);
    files.push_back({"claims.png", true});
    ok = ok && rel::writePngBomb(test::joinPath(pics, "bomb.png"), 30000, 30000);
    files.push_back({"bomb.png", true});
    ok = ok && test::writeImage(test::joinPath(pics, "strip.png"), test::ImageFormat::Png, 1, 10000,
                                test::Pattern::gradient(0x000000, 0xFFFFFF, false));
    files.push_back({"strip.png", false});
    ok = ok && test::writeMultiFrame(test::joinPath(pics, "moving.gif"), test::ImageFormat::Gif, 40, 30,
                                     {0xFF0000, 0x00FF00, 0x0000FF});
    files.push_back({"moving.gif", false});
    const uint8_t inks[4] = {200, 40, 40, 10};
    ok = ok && rel::writeCmykJpeg(test::joinPath(pics, "print.jpg"), 32, 24, inks);
    files.push_back({"print.jpg", false});
    ok = ok && rel::writeRawPng(test::joinPath(pics, "deep.png"), 40, 30, 16, 2, gradient16);
    files.push_back({"deep.png", false});
    return ok;
}

// The same folder in the other ways of showing: collage tiles, the fullscreen layer, a locked
// zoom that makes the strip 50,000 pixels tall, a quarter turn. The program answers each step and
// exits 0; what is logged is the same set as in the plain run.
TEST(HostileImages, OtherShowingModesKeepRunning) {
    test::TempDir dir("hostilemodes");
    std::string pics = dir.path("pics");
    std::vector<HostileImage> files;
    ASSERT_TRUE(writeHostileFolder(dir, pics, files));
    for (const char* mode : {"-collage", "-fullscreen", "-z500", "-z2000000000", "-rotateright -nowrap", "-a999 -blend"}) {
        SCOPED_TRACE(mode);
        DWORD began = GetTickCount();
        test::Program vimora(dir.path());
        ASSERT_TRUE(vimora.start(std::string("-png -tif -noslide -nopeek -nosave -notransitions ") + mode + " " + pics, true, 20000));
        for (size_t step = 0; step < files.size() + 2; ++step) {
            ASSERT_TRUE(vimora.sendCommand(step % 4 == 3 ? CMD_PREVIOUS : CMD_NEXT, 30000)) << "step " << step;
            ASSERT_TRUE(vimora.running());
        }
        ASSERT_TRUE(vimora.close());
        EXPECT_EQ(vimora.waitExit(20000), 0);
        std::printf("[ mode     ] %-22s %lu ms\n", mode, GetTickCount() - began);
    }
    for (const std::string& line : rel::readLines(dir.path("errors.log"))) {
        bool known = false;
        for (const HostileImage& f : files) known = known || line == test::joinPath(pics, f.name);
        EXPECT_TRUE(known) << "logged: " << line;
    }
}

TEST(HostileImages, EachIsShownOrLoggedAndTheProgramKeepsRunning) {
    test::TempDir dir("hostileimg");
    std::string pics = dir.path("pics");
    std::vector<HostileImage> files;
    ASSERT_TRUE(writeHostileFolder(dir, pics, files));
    // Our own fixtures should be what they claim: the hand-made ones decode here where they can.
    test::DecodedImage deep = test::decodeImage(test::joinPath(pics, "deep.png"));
    EXPECT_TRUE(deep.ok && deep.width == 40 && deep.height == 30) << "the 16-bit PNG fixture is broken";

    test::Program vimora(dir.path());
    ASSERT_TRUE(vimora.copied());
    ASSERT_TRUE(vimora.start("-png -tif -noslide -notransitions -nopeek " + pics, true, 20000));
    const size_t count = files.size() + 1;

    std::set<std::string> captions;
    // Twice round the exhibit each way: every hostile file is met, and met again after a failure.
    for (int command : {CMD_NEXT, CMD_PREVIOUS}) {
        for (size_t step = 0; step < 2 * count; ++step) {
            ASSERT_TRUE(vimora.sendCommand(command, 30000)) << "no answer after step " << step;
            ASSERT_TRUE(vimora.running());
            captions.insert(test::windowText(vimora.mainWindow()));
        }
    }
    rel::ProcessFigures figures = rel::processFigures(vimora.process());
    ASSERT_TRUE(vimora.close());
    EXPECT_EQ(vimora.waitExit(20000), 0);

    // The peak memory of the whole run stays far below what the 30000 x 30000 header claims
    // (2.5 GiB of pixels at 24 bits); 400 MiB is generous for a viewer of small files.
    std::printf("[ figures  ] peak private %zu KiB, peak working set %zu KiB, GDI %lu, USER %lu\n",
                figures.peakPrivateBytes / 1024, figures.peakWorkingSet / 1024, figures.gdiObjects,
                figures.userObjects);
    if (figures.peakPrivateBytes != 0) {
        EXPECT_LT(figures.peakPrivateBytes, SIZE_T(400) << 20);
    }

    std::vector<std::string> logged = rel::readLines(dir.path("errors.log"));
    std::set<std::string> loggedSet(logged.begin(), logged.end());
    std::set<std::string> hostilePaths;
    for (const HostileImage& f : files) hostilePaths.insert(test::joinPath(pics, f.name));
    for (const std::string& line : loggedSet)
        EXPECT_EQ(hostilePaths.count(line), 1u) << "logged a path that is no hostile file: " << line;
    for (const HostileImage& f : files) {
        std::string path = test::joinPath(pics, f.name);
        bool wasLogged = loggedSet.count(path) != 0;
        std::string stem = std::string(f.name).substr(0, std::string(f.name).rfind('.'));
        bool wasShown = std::any_of(captions.begin(), captions.end(),
                                    [&](const std::string& c) { return c.rfind(stem + " - ", 0) == 0; });
        std::printf("[ outcome  ] %-16s %s\n", f.name, wasShown ? "shown" : wasLogged ? "logged" : "neither");
        if (f.mustFail) {
            EXPECT_TRUE(wasLogged) << f.name;
        }
        EXPECT_TRUE(wasShown != wasLogged) << f.name << ": shown " << wasShown << ", logged " << wasLogged;
    }
}

}  // namespace
