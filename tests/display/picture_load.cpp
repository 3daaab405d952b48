// Loading, releasing and the facts of the picture, over fixtures in every format and broken files.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>

#include "core/viewer.h"
#include "display/picture.h"
#include "support/harness.h"
#include "picture_testkit.h"

namespace {

using test::ImageFormat;
using test::Pattern;

// Shared fixture: a test body writes its files into the temporary folder, loads them into the one
// picture and checks facts or drawn pixels. GDI+ is set up before the body, since the decoding
// rests on it. The release sits in the teardown, which gtest runs even when a failed ASSERT has
// left the body early, so a test needs its own release only where that is the thing tested.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }
    test::TempDir dir{"picture"};
    Picture picture;
};

using testkit::Canvas;

// Colours every format keeps (GIF's palette included): red, blue, green, white quadrants.
const Pattern kQuadrants = Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF);

struct FormatCase {
    ImageFormat format;
    // Passed to sameColour for each sampled pixel: 0 asks for the exact colour, while JPEG gets 24
    // because its compression is lossy.
    int tolerance;
};

class EveryFormat : public PictureTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(EveryFormat, DecodesToItsSizeAndDrawsItsPixels) {
    const FormatCase c = GetParam();
    const bool icon = c.format == ImageFormat::Ico;
    // Sides of 40 and 30 differ, so a loader that swapped width and height would fail; the icon is
    // square and can't show that.
    const int w = icon ? 32 : 40, h = icon ? 32 : 30;
    std::string path = dir.path(std::string("image") + test::extensionOf(c.format));
    ASSERT_TRUE(test::writeImage(path, c.format, w, h, kQuadrants)) << test::nameOf(c.format);

    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture)) << test::nameOf(c.format);
    NaturalSize n = naturalSize(picture);
    if (c.format == ImageFormat::Emf) {
        // A metafile's pixel size goes through its recorded resolution; allow a pixel either way.
        EXPECT_NEAR(w, int(n.width), 1);
        EXPECT_NEAR(h, int(n.height), 1);
    } else {
        EXPECT_EQ(uint32_t(w), n.width);
        EXPECT_EQ(uint32_t(h), n.height);
    }

    Canvas canvas(w * 2, h * 2);
    // The fill matches none of the four quadrant colours, so a drawing call that does nothing
    // fails the samples below.
    canvas.fill(0x123456);
    drawPicture(picture, canvas.dc(), w * 2, h * 2);
    // Sample well inside each quadrant of the doubled image.
    const int qx = w / 2, qy = h / 2;
    // For a 40 x 30 image the canvas is 80 x 60 and the samples fall at (20, 15), (60, 15), (20,
    // 45) and (60, 45), the quadrant centres, far from the seams where scaling mixes neighbouring
    // colours.
    EXPECT_TRUE(test::sameColour(0xFF0000, canvas.rgb(qx, qy), c.tolerance)) << std::hex << canvas.rgb(qx, qy);
    EXPECT_TRUE(test::sameColour(0x0000FF, canvas.rgb(w * 2 - qx, qy), c.tolerance));
    EXPECT_TRUE(test::sameColour(0x00FF00, canvas.rgb(qx, h * 2 - qy), c.tolerance));
    EXPECT_TRUE(test::sameColour(0xFFFFFF, canvas.rgb(w * 2 - qx, h * 2 - qy), c.tolerance));
}

// Drawing comes after the rename and the delete, so a decoder that went back to the file for its
// pixels would fail here too, not only one that kept the file locked.
TEST_P(EveryFormat, HoldsNoFileOpenWhileItLives) {
    const FormatCase c = GetParam();
    const int w = 32, h = 32;
    const std::string path = dir.path(std::string("open") + test::extensionOf(c.format));
    const std::string moved = dir.path(std::string("moved") + test::extensionOf(c.format));
    ASSERT_TRUE(test::writeImage(path, c.format, w, h, kQuadrants)) << test::nameOf(c.format);
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    // Decoded from a copy of the file: it can be renamed and deleted while the picture is held,
    // and the picture still draws.
    EXPECT_TRUE(MoveFileA(path.c_str(), moved.c_str())) << "rename: error " << GetLastError();
    // The rename must succeed first: the delete goes by the new name and would find nothing
    // otherwise.
    EXPECT_TRUE(DeleteFileA(moved.c_str())) << "delete: error " << GetLastError();
    Canvas canvas(w, h);
    canvas.fill(0x123456);
    drawPicture(picture, canvas.dc(), w, h);
    // The samples are (8, 8) in the red quadrant and (24, 24) in the white one, since the picture
    // is drawn unscaled at 32 x 32.
    EXPECT_TRUE(test::sameColour(0xFF0000, canvas.rgb(w / 4, h / 4), c.tolerance)) << std::hex << canvas.rgb(w / 4, h / 4);
    EXPECT_TRUE(test::sameColour(0xFFFFFF, canvas.rgb(w * 3 / 4, h * 3 / 4), c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Values(FormatCase{ImageFormat::Bmp, 0}, FormatCase{ImageFormat::Png, 0},
                                           FormatCase{ImageFormat::Jpeg, 24}, FormatCase{ImageFormat::Gif, 0},
                                           FormatCase{ImageFormat::Tiff, 0}, FormatCase{ImageFormat::Ico, 0},
                                           FormatCase{ImageFormat::Emf, 0}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // gtest takes only letters, digits and underscores in these names and
                             // wants them unique, so nameOf has to return such a name for each
                             // format in the list.
                             return std::string(test::nameOf(info.param.format));
                         });

TEST_F(PictureTest, MultiFrameImagesShowTheirFirstFrame) {
    for (ImageFormat f : {ImageFormat::Gif, ImageFormat::Tiff}) {
        std::string path = dir.path(std::string("frames") + test::extensionOf(f));
        ASSERT_TRUE(test::writeMultiFrame(path, f, 16, 12, {0x00FF00, 0xFF0000, 0x0000FF})) << test::nameOf(f);
        // A separate decode proves that the file really has three frames; with a single frame the
        // colour check below would pass without testing anything.
        ASSERT_EQ(3u, test::decodeImage(path).frames) << test::nameOf(f);
        loadPicture(picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(picture)) << test::nameOf(f);
        Canvas canvas(16, 12);
        canvas.fill(0);
        drawPicture(picture, canvas.dc(), 16, 12);
        // The frames are solid green, red and blue in that order, so one pixel at the centre tells
        // which of them was drawn.
        EXPECT_EQ(0x00FF00u, canvas.rgb(8, 6)) << test::nameOf(f);
    }
}

TEST_F(PictureTest, BrokenFilesLoadAsEmptyAndDropTheOldImage) {
    std::string good = dir.path("good.png");
    ASSERT_TRUE(test::writeImage(good, ImageFormat::Png, 64, 48, kQuadrants));
    std::string goodJpeg = dir.path("good.jpg");
    ASSERT_TRUE(test::writeImage(goodJpeg, ImageFormat::Jpeg, 64, 48, kQuadrants));

    // The flag keeps whether the fixture could be written, so that a failed setup isn't taken for
    // a refused picture.
    struct Broken { const char* name; bool made; };
    // The files are written while this array is initialised, row by row. The row for missing.jpg
    // writes nothing and is true at once, and the last row makes a directory, a path that exists
    // but is no file.
    const Broken broken[] = {
        {"zero.png", test::writeZeroSize(dir.path("zero.png"))},
        {"half.png", test::writeTruncatedCopy(good, dir.path("half.png"), 0.5)},
        {"header.jpg", test::writeTruncatedCopy(goodJpeg, dir.path("header.jpg"), 0.05)},
        {"noise.gif", test::writeRandomBytes(dir.path("noise.gif"), 5000)},
        {"nothing.bmp", test::writeZeroDimensionImage(dir.path("nothing.bmp"), ImageFormat::Bmp)},
        {"nothing.png", test::writeZeroDimensionImage(dir.path("nothing.png"), ImageFormat::Png)},
        {"missing.jpg", true},
        {"folder", test::makeFolders(dir.path("folder"))},
    };
    for (const Broken& b : broken) {
        ASSERT_TRUE(b.made) << b.name;
        // The good picture is loaded anew for each row; otherwise the picture would still be empty
        // from the row before, and the check couldn't tell a dropped image from one never
        // replaced.
        loadPicture(picture, good.c_str());
        ASSERT_FALSE(pictureEmpty(picture));
        loadPicture(picture, dir.path(b.name).c_str());
        EXPECT_TRUE(pictureEmpty(picture)) << b.name;
        EXPECT_EQ(0, bitsPerPixel(picture)) << b.name;
    }

    // Paths that can't be widened or are not there at all.
    std::string tooLong = dir.path(std::string(300, 'a') + ".png");
    // The cast gives all three elements one type, without which the list's type can't be deduced
    // from a bare nullptr. The long name has 300 letters before its extension, more than the 260
    // characters of MAX_PATH.
    for (const char* path : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) {
        loadPicture(picture, good.c_str());
        loadPicture(picture, path);
        EXPECT_TRUE(pictureEmpty(picture));
    }
}

TEST_F(PictureTest, AfterReleaseTheFileCanBeRenamedAndDeleted) {
    std::string path = dir.path("held.jpg");
    std::string moved = dir.path("moved.jpg");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Jpeg, 200, 150, kQuadrants));
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    releasePicture(picture);
    EXPECT_TRUE(pictureEmpty(picture));
    EXPECT_TRUE(MoveFileA(path.c_str(), moved.c_str())) << GetLastError();
    EXPECT_TRUE(DeleteFileA(moved.c_str())) << GetLastError();
    // DeleteFileA can report success while another handle still keeps the name alive, so the
    // absence of the file is checked separately.
    EXPECT_FALSE(test::fileExists(moved));

    // Loading another file lets go of the previous one as well.
    std::string first = dir.path("first.png"), second = dir.path("second.png");
    ASSERT_TRUE(test::writeImage(first, ImageFormat::Png, 20, 20));
    ASSERT_TRUE(test::writeImage(second, ImageFormat::Png, 20, 20));
    loadPicture(picture, first.c_str());
    loadPicture(picture, second.c_str());
    // Only the second load has happened since the first file was opened, with no release between
    // them, so this delete depends on the load itself letting go.
    EXPECT_TRUE(DeleteFileA(first.c_str())) << GetLastError();
    releasePicture(picture);
    releasePicture(picture);  // twice is harmless
    EXPECT_TRUE(DeleteFileA(second.c_str())) << GetLastError();
}

TEST_F(PictureTest, OpensNamesOutsideAsciiThatTheScanWouldProduce) {
    // The scan hands over ANSI names; one with a character whose code-page byte differs from its
    // code point (the euro sign, 0x80 in Windows-1252) must open too.
    const wchar_t wideName[] = L"\x20AC-caf\x00E9.png";
    char ansiName[64] = {};
    BOOL lossy = FALSE;
    // The length of -1 converts the terminator as well, so n counts it: ten characters give 11 in
    // a single-byte code page. The lossy flag is set when a character had to be replaced by a
    // default, and the name then no longer stands for the same file.
    int n = WideCharToMultiByte(CP_ACP, 0, wideName, -1, ansiName, sizeof ansiName, nullptr, &lossy);
    if (n <= 0 || lossy) GTEST_SKIP() << "the ANSI code page " << GetACP() << " can't name the file";
    std::string path = dir.path(ansiName);
    // The image is written under a plain name and then renamed, so the image writer never has to
    // deal with the unusual name.
    ASSERT_TRUE(test::writeImage(dir.path("plain.png"), ImageFormat::Png, 24, 18));
    ASSERT_TRUE(MoveFileA(dir.path("plain.png").c_str(), path.c_str()));
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    EXPECT_EQ(24u, naturalSize(picture).width);
}

TEST_F(PictureTest, RotationTurnsTheImageAndReloadUndoesIt) {
    std::string path = dir.path("turn.bmp");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Bmp, 40, 20, kQuadrants));
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));

    // Each row gives the state after all turns so far, not after its own turn alone.
    struct Turn { int turn; uint32_t w, h; uint32_t topLeft, topRight; };
    // Quadrants: red top-left, blue top-right, green bottom-left, white bottom-right.
    const Turn turns[] = {
        {1, 20, 40, 0x00FF00, 0xFF0000},  // a quarter turn clockwise brings the bottom-left to the top-left
        {3, 40, 20, 0xFF0000, 0x0000FF},  // and back
        {2, 40, 20, 0xFFFFFF, 0x00FF00},
        {2, 40, 20, 0xFF0000, 0x0000FF},
        {3, 20, 40, 0x0000FF, 0xFFFFFF},
        {1, 40, 20, 0xFF0000, 0x0000FF},
        {0, 40, 20, 0xFF0000, 0x0000FF},  // not a turn
        {4, 40, 20, 0xFF0000, 0x0000FF},
    };
    // The turns add up modulo four: 1, then 1 + 3 = 4 or upright, then 2, upright, 3 and upright
    // again. The rows 0 and 4 must leave that upright picture as it is. Reordering or removing a
    // row changes what the later ones should expect.
    for (const Turn& t : turns) {
        rotatePicture(picture, t.turn);
        NaturalSize n = naturalSize(picture);
        EXPECT_EQ(t.w, n.width) << "turn " << t.turn;
        EXPECT_EQ(t.h, n.height) << "turn " << t.turn;
        Canvas canvas(int(n.width), int(n.height));
        drawPicture(picture, canvas.dc(), int(n.width), int(n.height));
        // Two pixels in from the corners is inside a quadrant in either orientation, as the
        // narrowest quadrant is 10 pixels wide.
        EXPECT_EQ(t.topLeft, canvas.rgb(2, 2)) << "turn " << t.turn;
        EXPECT_EQ(t.topRight, canvas.rgb(int(n.width) - 3, 2)) << "turn " << t.turn;
    }

    // The picture is left on its side, 20 x 40, so the 40 x 20 expected after the reload can't be
    // left over from the turns.
    rotatePicture(picture, 1);
    loadPicture(picture, path.c_str());
    EXPECT_EQ(40u, naturalSize(picture).width);
    EXPECT_EQ(20u, naturalSize(picture).height);
}

TEST(BitsPerPixel, ThePixelFormatTable) {
    // The second byte of a GDI+ format holds its bits per pixel, so this value, 0x200F, carries 32
    // there and the table still expects 0.
    const Gdiplus::PixelFormat cmyk = 15 | (32 << 8);  // PixelFormat32bppCMYK, missing from these headers
    struct Row { Gdiplus::PixelFormat format; int bits; };
    const Row rows[] = {
        {PixelFormat1bppIndexed, 1},     {PixelFormat4bppIndexed, 4},     {PixelFormat8bppIndexed, 8},
        {PixelFormat16bppGrayScale, 16}, {PixelFormat16bppRGB555, 16},    {PixelFormat16bppRGB565, 16},
        {PixelFormat16bppARGB1555, 16},  {PixelFormat24bppRGB, 24},       {PixelFormat32bppRGB, 32},
        {PixelFormat32bppARGB, 32},      {PixelFormat32bppPARGB, 32},     {PixelFormat48bppRGB, 48},
        {PixelFormat64bppARGB, 64},      {PixelFormat64bppPARGB, 64},     {cmyk, 0},
        {PixelFormatUndefined, 0},       {PixelFormat16bppGrayScale | 1, 0},
    };
    // The last row keeps the 16 in its size byte but is no listed format, and 0 is expected.
    // Reading the size byte alone would therefore fail this test; the function has to tell formats
    // apart by their whole value.
    for (const Row& r : rows) EXPECT_EQ(r.bits, bitsPerPixelForFormat(int32_t(r.format))) << std::hex << r.format;
}

// A 1-bit monochrome BMP written by hand: 8 x 2, black and white stripes.
std::vector<uint8_t> monochromeBmp() {
    // The 62 bytes are the file header of 14, the info header of 40 and two palette entries of 4.
    // The 8 bytes of pixels are two rows: eight 1-bit pixels fit in one byte, and BMP pads each
    // row to four.
    std::vector<uint8_t> b(62 + 8, 0);
    // BMP fields are little-endian: put32(10, 62) stores 3E 00 00 00.
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
    b[0] = 'B'; b[1] = 'M';
    put32(2, uint32_t(b.size()));
    // Where the pixels start, right behind the palette; it must agree with the size of the headers
    // above.
    put32(10, 62);
    put32(14, 40);
    put32(18, 8);
    // A positive height means the rows are stored from the bottom up, so the row at byte 62 is the
    // lower one and the row at 66 the upper.
    put32(22, 2);
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero from the initial
    // fill, as does the compression field, which means uncompressed.
    b[26] = 1;   // planes
    b[28] = 1;   // bits per pixel
    put32(46, 2);  // colours used
    put32(54, 0x000000);
    put32(58, 0xFFFFFF);
    // The highest bit is the leftmost pixel: 0xAA is 10101010, white first and then black in turn,
    // and 0x55 is its reverse.
    b[62] = 0xAA;
    b[66] = 0x55;
    return b;
}

TEST_F(PictureTest, BitsPerPixelOfDecodedImages) {
    std::string mono = dir.path("mono.bmp"), colour = dir.path("colour.bmp"), gif = dir.path("palette.gif");
    ASSERT_TRUE(test::writeFile(mono, monochromeBmp()));
    ASSERT_TRUE(test::writeImage(colour, ImageFormat::Bmp, 10, 10));
    ASSERT_TRUE(test::writeImage(gif, ImageFormat::Gif, 10, 10));
    // Holds a reference, so the path strings have to outlive the rows.
    struct Row { const std::string& path; int bits; };
    const Row rows[] = {{mono, 1}, {colour, 24}, {gif, 8}};
    for (const Row& r : rows) {
        loadPicture(picture, r.path.c_str());
        ASSERT_FALSE(pictureEmpty(picture)) << r.path;
        EXPECT_EQ(r.bits, bitsPerPixel(picture)) << r.path;
    }
    // After a release the facts must fall back to 0, not keep those of the GIF loaded last.
    releasePicture(picture);
    EXPECT_EQ(0, bitsPerPixel(picture));
    EXPECT_EQ(0u, naturalSize(picture).width);
}

TEST_F(PictureTest, DrawingAnEmptyPictureLeavesTheSurfaceAlone) {
    Canvas canvas(8, 8);
    canvas.fill(0x445566);
    drawPicture(picture, canvas.dc(), 8, 8);
    drawPictureAt(picture, canvas.dc(), 1, 1, 4, 4);
    // The point (2, 2) lies in both target areas, the whole canvas and the 4 x 4 square at (1, 1),
    // so either call painting anything there would show.
    EXPECT_EQ(0x445566u, canvas.rgb(2, 2));
}

TEST_F(PictureTest, DrawAtPlacesTheScaledImageInItsRectangleOnly) {
    std::string path = dir.path("red.png");
    ASSERT_TRUE(test::writeImage(path, ImageFormat::Png, 10, 10, Pattern::solid(0xFF0000)));
    loadPicture(picture, path.c_str());
    Canvas canvas(60, 60);
    canvas.fill(0x000000);
    // The rectangle covers x from 20 to 49 and y from 10 to 49, which stretches the square source
    // unevenly.
    drawPictureAt(picture, canvas.dc(), 20, 10, 30, 40);
    EXPECT_EQ(0xFF0000u, canvas.rgb(35, 30));
    // This point and (45, 45) lie four pixels inside opposite corners, so an image drawn too small
    // or in its own proportions would miss one of them.
    EXPECT_EQ(0xFF0000u, canvas.rgb(24, 14));
    EXPECT_EQ(0xFF0000u, canvas.rgb(45, 45));
    // The four outer points stand two pixels beyond the left, right, top and bottom edges, for
    // example 52 against a last column of 49 on the right.
    EXPECT_EQ(0u, canvas.rgb(18, 30));
    EXPECT_EQ(0u, canvas.rgb(52, 30));
    EXPECT_EQ(0u, canvas.rgb(35, 8));
    EXPECT_EQ(0u, canvas.rgb(35, 52));
}

}  // namespace
