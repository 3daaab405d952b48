// Which file the decoded picture came from: a picture counts as still showing a file only while
// that file is unchanged and the picture is as it was decoded.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "core/viewer.h"
#include "display/picture.h"
#include "display/picture_stamp.h"
#include "support/harness.h"

namespace {

using test::Pattern;

// Tests whether a decoded picture can still stand for a file. loadPictureNoted decodes and notes
// the source, and pictureStillOf must then say yes only while path, file and rotation all match
// that note. The fixture writes a fresh a.bmp for each test, and its members are public because
// the change functions in the case table work on it from outside. The FileStamps tests check the
// underlying size and write time comparison without any picture.
class PictureStamp : public ::testing::Test {
public:
    void SetUp() override {
        test::ensureGdiplus();
        path = dir.path("a.bmp");
        ASSERT_TRUE(test::writeImage(path, 40, 30, Pattern::solid(0xFF0000)));
    }
    void TearDown() override { releasePicture(picture); }

    // Moves the file's last write time by `seconds`.
    void shiftWriteTime(int seconds) {
        // Opens the existing file for attribute access only, so its contents and size stay as they
        // are and the time is the one thing that changes.
        ScopedHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.valid());
        FILETIME written;
        ASSERT_TRUE(GetFileTime(file.get(), nullptr, nullptr, &written));
        // The two 32-bit halves are joined so that a carry or borrow passes between them.
        ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
        // File times count 100-nanosecond steps, 10000000 to the second, so 5 seconds add
        // 50000000. The product is formed in 64 bits, and a negative one wraps in the unsigned sum
        // to a plain subtraction.
        t.QuadPart += int64_t(seconds) * 10000000;
        written = FILETIME{t.LowPart, t.HighPart};
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
    }

    test::TempDir dir{"source"};
    std::string path;
    Picture picture;
};

TEST_F(PictureStamp, AFreshDecodeStillShowsItsFile) {
    loadPictureNoted(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    EXPECT_TRUE(pictureStillOf(picture, path.c_str(), 0));
    // Four quarter turns bring the decoded picture back.
    EXPECT_TRUE(pictureStillOf(picture, path.c_str(), 360));
}

TEST_F(PictureStamp, AnyChangeMeansDecodingAgain) {
    struct Case {
        const char* what;
        std::function<void(PictureStamp&)> change;
        // Degrees handed to pictureStillOf as the present rotation. The turned cases change
        // nothing on disk, so this value alone must bring the refusal.
        int32_t rotationNow;
        std::string asked;  // empty: the same path
    };
    const Case cases[] = {
        {"rewritten with another size", [](PictureStamp& t) {
             ASSERT_TRUE(test::writeImage(t.path, 41, 30, Pattern::solid(0x0000FF)));
         }, 0, ""},
        {"deleted", [](PictureStamp& t) { ASSERT_TRUE(DeleteFileA(t.path.c_str())); }, 0, ""},
        {"touched", [](PictureStamp& t) { t.shiftWriteTime(5); }, 0, ""},
        {"touched into the past", [](PictureStamp& t) { t.shiftWriteTime(-5); }, 0, ""},
        {"turned a quarter", [](PictureStamp&) {}, 90, ""},
        {"turned half", [](PictureStamp&) {}, 180, ""},
        {"turned three quarters", [](PictureStamp&) {}, 270, ""},
        {"asked for another file", [](PictureStamp& t) {
             // Same dimensions and colour as a.bmp, so the answer cannot rest on how the picture
             // looks.
             ASSERT_TRUE(test::writeImage(t.dir.path("b.bmp"), 40, 30, Pattern::solid(0xFF0000)));
         }, 0, "b.bmp"},
    };
    for (const Case& c : cases) {
        // The previous round may have altered or deleted a.bmp, so each one starts from a new
        // file.
        ASSERT_TRUE(test::writeImage(path, 40, 30, Pattern::solid(0xFF0000)));
        loadPictureNoted(picture, path.c_str());
        // Must hold before the change; otherwise the refusal below would prove nothing about it.
        ASSERT_TRUE(pictureStillOf(picture, path.c_str(), 0)) << c.what;
        c.change(*this);
        const std::string asked = c.asked.empty() ? path : dir.path(c.asked);
        EXPECT_FALSE(pictureStillOf(picture, asked.c_str(), c.rotationNow)) << c.what;
        releasePicture(picture);
    }
}

TEST_F(PictureStamp, NothingIsNotedForAFailedOrReleasedPicture) {
    loadPictureNoted(picture, path.c_str());
    releasePicture(picture);
    // The file itself is untouched, so the refusal comes from the release alone.
    EXPECT_FALSE(pictureStillOf(picture, path.c_str(), 0));

    // A broken file in the good one's place: the failed load forgets the earlier source.
    loadPictureNoted(picture, path.c_str());
    const std::string broken = dir.path("broken.bmp");
    ASSERT_TRUE(test::writeRandomBytes(broken, 500, 9));
    // Loaded over the good picture without releasing it first, which leaves the forgetting to the
    // load itself.
    loadPictureNoted(picture, broken.c_str());
    EXPECT_TRUE(pictureEmpty(picture));
    EXPECT_FALSE(pictureStillOf(picture, broken.c_str(), 0));
    // The file a.bmp is still there unchanged, so a note left over from the earlier load would
    // wrongly answer yes here.
    EXPECT_FALSE(pictureStillOf(picture, path.c_str(), 0));
    EXPECT_FALSE(pictureStillOf(picture, "", 0));
    EXPECT_FALSE(pictureStillOf(picture, nullptr, 0));
}

TEST(FileStamps, ASizeChangeShowsEvenUnderTheSameWriteTime) {
    test::TempDir dir("stamp");
    const std::string path = dir.path("f.bin");
    ASSERT_TRUE(test::writeText(path, "0123456789"));
    const FileStamp before = readFileStamp(path.c_str());
    ASSERT_TRUE(before.known);
    EXPECT_EQ(10u, before.size);
    EXPECT_TRUE(sameFileStamp(before, readFileStamp(path.c_str())));
    ASSERT_TRUE(test::writeText(path, "01234567890"));
    {
        ScopedHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.valid());
        // Puts the first write time back on the 11-byte file, leaving size as the only difference
        // from the 10-byte stamp.
        const FILETIME written{before.written.low, before.written.high};
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
    }
    const FileStamp after = readFileStamp(path.c_str());
    // Confirms that the time was restored, so the mismatch on the next line can only come from the
    // size.
    EXPECT_EQ(before.written.value(), after.written.value());
    EXPECT_FALSE(sameFileStamp(before, after));
    EXPECT_FALSE(readFileStamp(dir.path().c_str()).known) << "a folder has no stamp";
}

TEST(FileStamps, OnlyKnownEqualStampsAreTheSame) {
    FileStamp a;
    a.size = 10;
    a.written = FileTime{1, 2};
    a.known = true;
    FileStamp b = a;
    EXPECT_TRUE(sameFileStamp(a, b));
    b.size = 11;
    EXPECT_FALSE(sameFileStamp(a, b));
    // Starting again from a copy keeps each check down to one differing field.
    b = a;
    b.written = FileTime{1, 3};
    EXPECT_FALSE(sameFileStamp(a, b));
    b = a;
    b.known = false;
    EXPECT_FALSE(sameFileStamp(a, b));
    // Two default stamps hold the same values and still do not match: a file that could not be
    // read must not pass for an unchanged one.
    EXPECT_FALSE(sameFileStamp(FileStamp{}, FileStamp{}));
    EXPECT_FALSE(readFileStamp("").known);
    EXPECT_FALSE(readFileStamp(nullptr).known);
}

}  // namespace
