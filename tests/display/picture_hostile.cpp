// The loader against hostile files: hand-built files of every kind still load and draw (so the
// structure check refuses nothing real), hostile metafiles and hidden claims are refused before
// any decoder sees them, and no load, failed or not, leaves its file open.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/picture.h"
#include "image/platform_process.h"
#include "picture_testkit.h"
#include "support/harness.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;
using testkit::Canvas;

class PictureHostile : public ::testing::Test {
public:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }
    std::string write(const std::string& name, const Bytes& b) {
        std::string path = dir.path(name);
        EXPECT_TRUE(test::writeFile(path, b)) << name;
        return path;
    }
    test::TempDir dir{"hostilepic"};
    Picture picture;
};

SIZE_T committedBytes() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c.PagefileUsage;
}

SIZE_T peakCommittedBytes() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c.PeakPagefileUsage;
}

// Every kind, loaded and drawn, here or (with `worker`) by the platform's decoders in their worker
// process, where the picture comes back as our own pixels.
void loadAndDrawEveryKind(PictureHostile& t, bool worker);

TEST_F(PictureHostile, HandBuiltFilesOfEveryKindLoadAndDraw) { loadAndDrawEveryKind(*this, false); }

TEST_F(PictureHostile, HandBuiltFilesOfEveryKindLoadAndDrawThroughTheWorker) {
    const char* program = std::getenv("VIMORA_EXE");
    if (!program || !*program) GTEST_SKIP() << "VIMORA_EXE names no program";
    setPlatformWorkerProgram(program);
    loadAndDrawEveryKind(*this, true);
    setPlatformWorkerProgram(nullptr);
}

void loadAndDrawEveryKind(PictureHostile& t, bool worker) {
    Picture& picture = t.picture;
    auto write = [&](const std::string& name, const Bytes& b) { return t.write(name, b); };
    struct Case { const char* name; Bytes file; uint32_t w, h, colour; };
    const Case cases[] = {
        {"a.bmp", bytes::bmpFile(20, 10, 0x3366CC), 20, 10, 0x3366CC},
        {"a.png", bytes::pngFile(21, 11, 0xCC3366), 21, 11, 0xCC3366},
        {"a.gif", bytes::gifFile(22, 12, 0x33CC66), 22, 12, 0x33CC66},
        {"a.tif", bytes::tiffFile(23, 13, 0x6633CC), 23, 13, 0x6633CC},
        {"b.tif", bytes::tiffFile(9, 7, 0x66CC33, true), 9, 7, 0x66CC33},
        {"a.ico", bytes::icoFile(32, 0xCC6633), 32, 32, 0xCC6633},
        {"b.ico", bytes::icoWithPng(48, 0x3399FF), 48, 48, 0x3399FF},
        {"a.emf", bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0x0066FF).finish(), 40, 30, 0x0066FF},
        {"b.emf", bytes::Emf(40, 30).stretchDibits(0, 0, 40, 30, 0xFF6600).finish(), 40, 30, 0xFF6600},
    };
    for (const Case& c : cases) {
        loadPicture(picture, write(c.name, c.file).c_str());
        ASSERT_FALSE(pictureEmpty(picture)) << c.name;
        const NaturalSize n = naturalSize(picture);
        EXPECT_NEAR(int(n.width), int(c.w), 1) << c.name;
        EXPECT_NEAR(int(n.height), int(c.h), 1) << c.name;
        Canvas canvas(int(c.w), int(c.h));
        canvas.fill(0x010203);
        drawPicture(picture, canvas.dc(), int(c.w), int(c.h));
        EXPECT_TRUE(test::sameColour(c.colour, canvas.rgb(int(c.w) / 2, int(c.h) / 2), 2))
            << c.name << std::hex << " " << canvas.rgb(int(c.w) / 2, int(c.h) / 2);
        if (worker) {
            EXPECT_EQ(picture.image, nullptr) << c.name << ": decoded in this process";
        }
    }
}

// Each of these hung the window, corrupted the heap or took gigabytes when played; now each is a
// failed load that takes no time, and the good picture before it is gone.
TEST_F(PictureHostile, HostileMetafilesAreRefusedBeforeTheyArePlayed) {
    const std::string good = write("good.emf", bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0x0066FF).finish());
    for (const bytes::NamedFile& f : bytes::hostileMetafiles()) {
        loadPicture(picture, good.c_str());
        ASSERT_FALSE(pictureEmpty(picture));
        const SIZE_T before = peakCommittedBytes();
        const DWORD start = GetTickCount();
        loadPicture(picture, write(std::string(f.name) + ".emf", f.bytes).c_str());
        EXPECT_TRUE(pictureEmpty(picture)) << f.name;
        EXPECT_LT(GetTickCount() - start, 1000u) << f.name;
        EXPECT_LT(peakCommittedBytes(), before + (SIZE_T(16) << 20)) << f.name;
    }
}

// A real JPEG with 320 KiB of metadata before its frame header: it loads as it is, and once the
// header claims 20000 x 20000 it is refused at once, with no decoder allocating for it.
TEST_F(PictureHostile, AFrameHeaderBehindLongMetadataIsStillChecked) {
    const std::string source = dir.path("source.jpg");
    ASSERT_TRUE(test::writeImage(source, test::ImageFormat::Jpeg, 64, 48, test::Pattern::solid(0x808080)));
    Bytes jpeg = bytes::withAppSegments(test::readFile(source), 320 * 1024);
    loadPicture(picture, write("long.jpg", jpeg).c_str());
    ASSERT_FALSE(pictureEmpty(picture)) << "the metadata alone must not refuse a picture";
    EXPECT_EQ(naturalSize(picture).width, 64u);
    releasePicture(picture);

    const size_t frame = bytes::frameHeaderAt(jpeg);
    ASSERT_GT(frame, 320u * 1024);
    for (size_t i = 5; i < 9; ++i) jpeg[frame + i] = i % 2 ? 0x4E : 0x20;  // 20000 = 0x4E20, both ways
    const SIZE_T before = peakCommittedBytes();
    const DWORD start = GetTickCount();
    loadPicture(picture, write("bomb.jpg", jpeg).c_str());
    EXPECT_TRUE(pictureEmpty(picture));
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_LT(peakCommittedBytes(), before + (SIZE_T(32) << 20));
}

// The file is read, closed, and decoded from the copy: while a picture is shown its file can be
// renamed and deleted, and the picture still draws.
TEST_F(PictureHostile, AShownPictureDoesNotHoldItsFile) {
    const test::ImageFormat formats[] = {test::ImageFormat::Bmp, test::ImageFormat::Png, test::ImageFormat::Jpeg,
                                         test::ImageFormat::Gif, test::ImageFormat::Tiff, test::ImageFormat::Ico,
                                         test::ImageFormat::Emf};
    for (test::ImageFormat f : formats) {
        const std::string path = dir.path(std::string("held") + test::extensionOf(f));
        const std::string moved = dir.path(std::string("moved") + test::extensionOf(f));
        ASSERT_TRUE(test::writeImage(path, f, 32, 32, test::Pattern::solid(0xFF0000)));
        loadPicture(picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(picture)) << test::nameOf(f);
        EXPECT_TRUE(MoveFileA(path.c_str(), moved.c_str())) << test::nameOf(f) << " " << GetLastError();
        EXPECT_TRUE(DeleteFileA(moved.c_str())) << test::nameOf(f) << " " << GetLastError();
        rotatePicture(picture, 1);  // decoding work after the file is gone
        Canvas canvas(32, 32);
        canvas.fill(0);
        drawPicture(picture, canvas.dc(), 32, 32);
        EXPECT_TRUE(test::sameColour(0xFF0000, canvas.rgb(16, 16), 24)) << test::nameOf(f);
        releasePicture(picture);
    }
}

// Cut and damaged files of the kinds the platform's decoder keeps after failing (bitmaps), or
// leaks memory on (GIFs, TIFFs, icons): loaded again and again, they leave no handle open and
// the committed memory flat.
TEST_F(PictureHostile, RepeatedFailedLoadsLeaveNoHandleAndNoMemory) {
    std::vector<std::string> paths;
    const std::pair<test::ImageFormat, const char*> kinds[] = {
        {test::ImageFormat::Bmp, "bmp"}, {test::ImageFormat::Gif, "gif"}, {test::ImageFormat::Tiff, "tif"},
        {test::ImageFormat::Png, "png"}, {test::ImageFormat::Ico, "ico"}};
    for (const auto& k : kinds) {
        const std::string good = dir.path(std::string("whole.") + k.second);
        ASSERT_TRUE(test::writeImage(good, k.first, 200, 150, test::Pattern::checker(0xFF0000, 0x0000FF, 10)));
        for (double fraction : {0.05, 0.3, 0.6, 0.99}) {
            const std::string cut = dir.path("cut" + std::to_string(int(fraction * 100)) + "." + k.second);
            ASSERT_TRUE(test::writeTruncatedCopy(good, cut, fraction));
            paths.push_back(cut);
        }
    }
    // Bit flips that made the platform's TIFF decoder fail and keep memory: a strip moved outside
    // the file, a count made huge, a tag given twice.
    const Bytes tif = bytes::tiffFile(40, 30, 0x00FF00);
    const size_t entries = bytes::get32(tif, 4) + 2;
    Bytes strip = tif, count = tif, twice = tif;
    bytes::set32(strip, entries + 5 * 12 + 8, bytes::get32(tif, entries + 5 * 12 + 8) ^ 0x02000000);
    bytes::set32(count, entries + 3 * 12 + 4, 0x10000001);
    bytes::set16(twice, entries + 2 * 12, 259);
    paths.push_back(write("strip.tif", strip));
    paths.push_back(write("count.tif", count));
    paths.push_back(write("twice.tif", twice));
    // An icon entry whose byte count reaches past the end.
    Bytes icon = test::readFile(dir.path("whole.ico"));
    icon[6 + 8 + 3] ^= 0x80;
    paths.push_back(write("entry.ico", icon));

    auto lap = [&] {
        for (const std::string& p : paths) {
            loadPicture(picture, p.c_str());
            EXPECT_TRUE(pictureEmpty(picture)) << p;
        }
    };
    lap();  // the first lap warms the decoders up
    const DWORD handles = test::openHandleCount();
    const SIZE_T memory = committedBytes();
    for (int i = 0; i < 25; ++i) lap();
    const DWORD handlesAfter = test::openHandleCount();
    const SIZE_T memoryAfter = committedBytes();
    std::printf("[ failures ] %zu files x 25: handles %lu -> %lu, committed %zu -> %zu KiB\n", paths.size(), handles,
                handlesAfter, memory / 1024, memoryAfter / 1024);
    ASSERT_GT(handles, 0u);
    EXPECT_LE(handlesAfter, handles + 2);
    // Before, one lap of these kept about 4 MiB.
    EXPECT_LT(memoryAfter, memory + (SIZE_T(4) << 20));
    for (const std::string& p : paths) EXPECT_TRUE(DeleteFileA(p.c_str())) << p << " " << GetLastError();
}

TEST(HandleCount, SeesFilesOpenedAndClosed) {
    test::TempDir dir("handles");
    const std::string path = dir.path("f.txt");
    ASSERT_TRUE(test::writeText(path, "x"));
    const DWORD before = test::openHandleCount();
    ASSERT_GT(before, 0u);
    std::vector<HANDLE> open;
    for (int i = 0; i < 10; ++i)
        open.push_back(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(test::openHandleCount(), before + 10);
    for (HANDLE h : open) CloseHandle(h);
    EXPECT_EQ(test::openHandleCount(), before);
}

}  // namespace
