// The scaled 32-bit BMP that the wallpaper is made of.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "core/viewer.h"
#include "display/picture.h"
#include "support/harness.h"

namespace {

using test::ImageFormat;

// Checks the file that savePictureAsBitmap leaves on disk, first by its raw headers and then by
// letting the platform decode it. The tests load a small image into the fixture's Picture, save it
// at a target size into the fixture's temporary folder and compare what was written.
// readBmpHeaders collects the header values in a BmpFacts, whose fields mean something only once
// ok is true, so the tests assert ok before looking at them.
struct BmpFacts {
    bool ok = false;
    int width = 0, height = 0, bits = 0;
    uint32_t compression = 0, offset = 0;
    size_t size = 0;
};

BmpFacts readBmpHeaders(const std::string& path) {
    BmpFacts f;
    std::vector<uint8_t> b = test::readFile(path);
    f.size = b.size();
    // The length test comes first, so the signature bytes and both copies below stay inside the
    // buffer: 14 + 40 = 54 bytes is the least that passes. A shorter file returns with only size
    // filled in.
    if (b.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || b[0] != 'B' || b[1] != 'M') return f;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    // Copied rather than cast, because the info header starts at byte 14, which is not aligned for
    // its 32-bit fields.
    std::memcpy(&file, b.data(), sizeof file);
    std::memcpy(&info, b.data() + sizeof file, sizeof info);
    f.ok = true;
    f.width = info.biWidth;
    f.height = info.biHeight;
    f.bits = info.biBitCount;
    f.compression = info.biCompression;
    f.offset = file.bfOffBits;
    return f;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    // Runs even when an ASSERT has ended the test body early, so a loaded picture is still
    // released.
    void TearDown() override { releasePicture(picture); }
    test::TempDir dir{"save"};
    Picture picture;
};

TEST_F(SaveTest, EmptyPictureWritesNothing) {
    std::string out = dir.path("wallpaper.bmp");
    savePictureAsBitmap(picture, out.c_str(), 640, 480);
    EXPECT_FALSE(test::fileExists(out));
}

TEST_F(SaveTest, WritesATrue32BitBitmapOfTheTargetSizeWhateverTheNaturalSize) {
    std::string source = dir.path("small.png");
    ASSERT_TRUE(test::writeImage(source, ImageFormat::Png, 64, 40,
                                 test::Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)));
    loadPicture(picture, source.c_str());
    ASSERT_FALSE(pictureEmpty(picture));

    struct Target { int w, h; };
    // All rounds write the same path, so a smaller result replaces a larger one and leftover bytes
    // would fail the size check.
    for (Target t : {Target{640, 480}, Target{33, 17}, Target{1, 1}}) {
        std::string out = dir.path("wallpaper.bmp");
        savePictureAsBitmap(picture, out.c_str(), t.w, t.h);
        BmpFacts f = readBmpHeaders(out);
        ASSERT_TRUE(f.ok) << t.w << "x" << t.h;
        EXPECT_EQ(32, f.bits);
        EXPECT_EQ(t.w, f.width);
        // A BMP may store its rows top-down, shown by a negative height; either order is accepted.
        EXPECT_EQ(t.h, std::abs(f.height));
        EXPECT_EQ(uint32_t(BI_RGB), f.compression);
        // Four-byte pixels need no row padding, so 33 x 17 gives exactly 2244 bytes after the
        // offset.
        EXPECT_EQ(size_t(f.offset) + size_t(t.w) * t.h * 4, f.size);
    }

    // The platform decodes it back to the scaled picture.
    std::string out = dir.path("wallpaper.bmp");
    savePictureAsBitmap(picture, out.c_str(), 640, 480);
    test::DecodedImage d = test::decodeImage(out);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(640, d.width);
    ASSERT_EQ(480, d.height);
    // The source grows 10 times across and 12 times down, which puts the colour seams at x = 320
    // and y = 240. The sampled points lie far from them, where no blending reaches.
    EXPECT_EQ(0xFF0000u, d.rgb(100, 100));
    EXPECT_EQ(0x0000FFu, d.rgb(540, 100));
    EXPECT_EQ(0x00FF00u, d.rgb(100, 380));
    EXPECT_EQ(0xFFFFFFu, d.rgb(540, 380));
    EXPECT_EQ(0xFFu, d.pixel(320, 240) >> 24);  // opaque
}

TEST_F(SaveTest, OverwritesAnExistingFileAndFollowsRotation) {
    std::string source = dir.path("wide.bmp");
    ASSERT_TRUE(test::writeImage(source, ImageFormat::Bmp, 80, 40, test::Pattern::solid(0x00FF00)));
    std::string out = dir.path("wallpaper.bmp");
    // Longer than the new bitmap, whose pixels take 12800 bytes, so a file that was not cut short
    // fails the size check.
    ASSERT_TRUE(test::writeText(out, std::string(100000, 'x')));
    loadPicture(picture, source.c_str());
    rotatePicture(picture, 1);
    // Read after the turn, since the quarter turn makes 80 x 40 into 40 x 80.
    NaturalSize n = naturalSize(picture);
    savePictureAsBitmap(picture, out.c_str(), int(n.width), int(n.height));
    BmpFacts f = readBmpHeaders(out);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(40, f.width);
    EXPECT_EQ(80, std::abs(f.height));
    EXPECT_EQ(size_t(f.offset) + 40 * 80 * 4, f.size);
}

TEST_F(SaveTest, ImpossibleTargetsWriteNothing) {
    std::string source = dir.path("tiny.png");
    ASSERT_TRUE(test::writeImage(source, ImageFormat::Png, 4, 4));
    loadPicture(picture, source.c_str());
    struct Target { int w, h; };
    for (Target t : {Target{0, 480}, Target{640, 0}, Target{-5, 10}}) {
        std::string out = dir.path("none.bmp");
        savePictureAsBitmap(picture, out.c_str(), t.w, t.h);
        EXPECT_FALSE(test::fileExists(out)) << t.w << "x" << t.h;
    }
    savePictureAsBitmap(picture, dir.path("no-such-folder\\w.bmp").c_str(), 10, 10);
    EXPECT_FALSE(test::fileExists(dir.path("no-such-folder\\w.bmp")));
}

}  // namespace
