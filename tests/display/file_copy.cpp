// A file seen in place for one decode: the bytes cannot change under the decoder while the view is
// there, the file is free again once the view lets its bytes go, and reading it again gives the same
// bytes only while the file is still the one it was. A picture decoded from such a view decodes
// again for more pixels from its file.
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

TEST(FileView, HoldsTheFileAgainstWritesOnlyUntilItLetsGo) {
    test::TempDir dir("file_view");
    const std::string path = dir.path("a.bin");
    const std::vector<uint8_t> contents{1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(test::writeFile(path, contents));
    const FileStamp stamp = readFileStamp(path.c_str());

    ComPtr<FileCopy> view(viewWholeFile(path.c_str(), 1 << 20, stamp));
    ASSERT_TRUE(view);
    EXPECT_EQ(contents, bytesOf(*view.get()));
    EXPECT_FALSE(openableForWriting(path));
    EXPECT_FALSE(view->bytesLetGo());
    EXPECT_EQ(nullptr, view->readAgain());  // it still has its bytes

    view->keepOnlyThePath();
    EXPECT_TRUE(view->bytesLetGo());
    EXPECT_EQ(0u, view->size());
    EXPECT_TRUE(openableForWriting(path));
    ComPtr<FileCopy> again(view->readAgain());
    ASSERT_TRUE(again);
    EXPECT_EQ(contents, bytesOf(*again.get()));
    EXPECT_FALSE(again->bytesLetGo());
}

TEST(FileView, AChangedFileIsNeitherSeenNorReadAgain) {
    test::TempDir dir("file_view_changed");
    const std::string path = dir.path("a.bin");
    ASSERT_TRUE(test::writeFile(path, std::vector<uint8_t>(100, 7)));
    const FileStamp stamp = readFileStamp(path.c_str());
    // Other contents of another size since the stamp was taken.
    ASSERT_TRUE(test::writeFile(path, std::vector<uint8_t>(120, 8)));
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 1 << 20, stamp)));
    // The limits of a copy hold for a view too.
    const FileStamp now = readFileStamp(path.c_str());
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(path.c_str(), 119, now)));
    EXPECT_FALSE(ComPtr<FileCopy>(viewWholeFile(dir.path("missing.bin").c_str(), 1 << 20, now)));

    ComPtr<FileCopy> view(viewWholeFile(path.c_str(), 1 << 20, now));
    ASSERT_TRUE(view);
    view->keepOnlyThePath();
    ASSERT_TRUE(test::writeFile(path, std::vector<uint8_t>(90, 9)));
    EXPECT_EQ(nullptr, view->readAgain());
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_EQ(nullptr, view->readAgain());
}

// The picture keeps the view that let go of its bytes, holding nothing of the file; more pixels
// come from the file read again, and not from a file changed since.
TEST(FileView, APictureDecodedFromAViewDecodesAgainFromItsFile) {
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
    if (picture.image) GTEST_SKIP() << "our decoders do not take JPEG in this build";
    view->keepOnlyThePath();
    EXPECT_EQ(picture.own.bytes(), heldBytes(picture));
    ASSERT_NE((Size{}), morePixelsWanted(picture, Size{1600, 1200}));

    ComPtr<FileCopy> bytes(picture.source->readAgain());
    ASSERT_TRUE(bytes);
    Picture fresh;
    PictureRequest whole;
    ASSERT_EQ(LoadOutcome::Ok, loadPictureFromCopy(fresh, bytes, whole));
    EXPECT_EQ((Size{1600, 1200}), fresh.own.size);
    releasePicture(fresh);

    ASSERT_TRUE(test::writeImage(path, ImageFormat::Jpeg, 800, 600, Pattern::solid(0x3060A0)));
    EXPECT_EQ(nullptr, picture.source->readAgain());
    releasePicture(picture);
}

}  // namespace
