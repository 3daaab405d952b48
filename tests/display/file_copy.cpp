// A file seen in place for one decode: the bytes cannot change under the decoder while the view is
// there, the file is free again once it goes, and only the file its stamp names is seen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/file_copy.h"
#include "display/picture.h"
#include "display/picture_stamp.h"
#include "support/harness.h"

namespace {

using test::ImageFormat;
using test::Pattern;

std::vector<uint8_t> bytesOf(const FileCopy& copy) {
    return std::vector<uint8_t>(copy.data(), copy.data() + copy.size());
}

bool openableForWriting(const std::string& path) {
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    return file.valid();
}

TEST(FileView, HoldsTheFileAgainstWritesOnlyWhileItLives) {
    test::TempDir dir("file_view");
    const std::string path = dir.path("a.bin");
    const std::vector<uint8_t> contents{1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(test::writeFile(path, contents));

    ComPtr<FileCopy> view(viewWholeFile(path.c_str(), 1 << 20, readFileStamp(path.c_str())));
    ASSERT_TRUE(view);
    EXPECT_EQ(contents, bytesOf(*view.get()));
    EXPECT_FALSE(openableForWriting(path));
    // A stream clone shares the view: the file stays held until the last one goes.
    ComPtr<IStream> clone;
    ASSERT_EQ(S_OK, view->Clone(clone.receive()));
    view.reset();
    EXPECT_FALSE(openableForWriting(path));
    clone.reset();
    EXPECT_TRUE(openableForWriting(path));
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(FileView, OnlyTheFileItsStampNamesIsSeen) {
    test::TempDir dir("file_view_changed");
    const std::string path = dir.path("a.bin");
    ASSERT_TRUE(test::writeFile(path, std::vector<uint8_t>(100, 7)));
    const FileStamp before = readFileStamp(path.c_str());
    // Other contents of another size since the stamp was taken.
    ASSERT_TRUE(test::writeFile(path, std::vector<uint8_t>(120, 8)));
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 1 << 20, before)));
    // The limits of a copy hold for a view too.
    const FileStamp now = readFileStamp(path.c_str());
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 119, now)));
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(dir.path("missing.bin").c_str(), 1 << 20, now)));
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 1 << 20, FileStamp{})));
    ASSERT_TRUE(test::writeFile(dir.path("empty.bin"), "", 0));
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(dir.path("empty.bin").c_str(), 1 << 20, readFileStamp(dir.path("empty.bin").c_str()))));
    // Open for writing elsewhere: no view (the caller copies the file instead).
    {
        ScopedHandle writer(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(writer.valid());
        EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 1 << 20, now)));
    }
    EXPECT_TRUE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 1 << 20, now)));
}

// A picture decodes from a view as from a copy, and once it lets the view go nothing holds the file.
TEST(FileView, APictureDecodedFromAViewLeavesTheFileFree) {
    test::ensureGdiplus();
    test::TempDir dir("file_view_picture");
    const std::string path = dir.path("large.jpg");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Jpeg, 1600, 1200, Pattern::solid(0x3060A0)));
    ComPtr<FileCopy> view(viewWholeFile(path.c_str(), kMaxPictureFileBytes, readFileStamp(path.c_str())));
    ASSERT_TRUE(view);

    Picture picture;
    PictureRequest request;
    request.drawn = Size{400, 300};
    ASSERT_EQ(LoadOutcome::Ok, loadPictureFromCopy(picture, view, request));
    EXPECT_EQ(1600u, naturalSize(picture).width);
    EXPECT_FALSE(openableForWriting(path));
    picture.source.reset();
    view.reset();
    EXPECT_TRUE(openableForWriting(path));
    EXPECT_EQ(picture.own.bytes(), heldBytes(picture));
    releasePicture(picture);
}

}  // namespace
