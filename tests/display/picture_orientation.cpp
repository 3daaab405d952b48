// Photos shown upright by the orientation their file records: every value in JPEG and TIFF, drawn by
// the platform and by our reduction, saved as the wallpaper bitmap, turned by the user afterwards,
// hostile Exif segments, and the setting that shows them as stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/viewer.h"
#include "display/picture.h"
#include "orientation_reference.h"
#include "picture_testkit.h"
#include "support/harness.h"
#include "support/image_bytes.h"

namespace {

namespace ref = orientation_reference;
using testkit::Canvas;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
// JPEG keeps large flat areas within a few levels; the reduction blurs only the quadrant edges.
constexpr int kTolerance = 40;

// The stored photo: red, blue / green, white quadrants, as corner colours.
ref::Grid storedCorners() { return ref::Grid{2, 2, {kRed, kBlue, kGreen, kWhite}}; }

const test::Pattern kQuadrants = test::Pattern::quadrants(kRed, kBlue, kGreen, kWhite);

// The four corner colours (top-left, top-right, bottom-left, bottom-right) of a w x h drawing,
// sampled an eighth of the way in.
template <typename ColourAt>
ref::Grid cornersOf(int w, int h, ColourAt colourAt) {
    const int dx = w / 8, dy = h / 8;
    return ref::Grid{2, 2, {colourAt(dx, dy), colourAt(w - 1 - dx, dy), colourAt(dx, h - 1 - dy),
                            colourAt(w - 1 - dx, h - 1 - dy)}};
}

std::string describeCorners(const ref::Grid& g) {
    char text[64];
    std::snprintf(text, sizeof text, "%06X %06X / %06X %06X", unsigned(g.at(0, 0)), unsigned(g.at(1, 0)),
                  unsigned(g.at(0, 1)), unsigned(g.at(1, 1)));
    return text;
}

bool sameCorners(const ref::Grid& got, const ref::Grid& want) {
    for (int i = 0; i < 4; ++i)
        if (!test::sameColour(got.cells[size_t(i)], want.cells[size_t(i)], kTolerance)) return false;
    return true;
}

ref::Grid drawnCorners(const Picture& picture, int w, int h) {
    Canvas canvas(w, h);
    canvas.fill(0x808080);
    drawPicture(picture, canvas.dc(), w, h);
    return cornersOf(w, h, [&](int x, int y) { return canvas.rgb(x, y); });
}

ref::Grid savedCorners(const Picture& picture, const std::string& path, int w, int h, int& savedW, int& savedH) {
    DeleteFileA(path.c_str());
    savePictureAsBitmap(picture, path.c_str(), w, h);
    const test::DecodedImage d = test::decodeImage(path);
    savedW = d.ok ? d.width : 0;
    savedH = d.ok ? d.height : 0;
    if (!d.ok) return ref::Grid{2, 2, {0, 0, 0, 0}};
    return cornersOf(d.width, d.height, [&](int x, int y) { return d.rgb(x, y); });
}

struct PhotoFormat {
    test::ImageFormat format;
    bool bigEndian;
    const char* name;
};
const PhotoFormat kPhotoFormats[] = {{test::ImageFormat::Jpeg, false, "JPEG, Intel order"},
                                     {test::ImageFormat::Jpeg, true, "JPEG, Motorola order"},
                                     {test::ImageFormat::Tiff, false, "TIFF, Intel order"},
                                     {test::ImageFormat::Tiff, true, "TIFF, Motorola order"}};

class PictureOrientation : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGdiplus(); }
    void TearDown() override { releasePicture(picture); }

    std::string photo(const PhotoFormat& f, int orientation, int w = 160, int h = 120) {
        const std::string path = dir.path("o" + std::to_string(orientation) + (f.bigEndian ? "m" : "i") +
                                          test::extensionOf(f.format));
        EXPECT_TRUE(test::writeTaggedPhoto(path, f.format, w, h, kQuadrants, orientation, f.bigEndian));
        return path;
    }

    // The picture's natural size, its drawing at a quarter of it (our reduction, which turns the
    // reduced pixels) and then at that size (the platform's path, which turns the decoded image), and
    // both as saved bitmaps, all against the expected corners.
    void expectShows(const ref::Grid& want, uint32_t w, uint32_t h, const std::string& what) {
        SCOPED_TRACE(what);
        const NaturalSize n = naturalSize(picture);
        ASSERT_EQ(w, n.width);
        ASSERT_EQ(h, n.height);
        const int full[2] = {int(w), int(h)}, quarter[2] = {int(w) / 4, int(h) / 4};
        for (const int* size : {quarter, full}) {
            const ref::Grid drawn = drawnCorners(picture, size[0], size[1]);
            EXPECT_TRUE(sameCorners(drawn, want))
                << "drawn " << size[0] << "x" << size[1] << ": " << describeCorners(drawn) << ", want "
                << describeCorners(want);
            int sw = 0, sh = 0;
            const ref::Grid saved = savedCorners(picture, dir.path("saved.bmp"), size[0], size[1], sw, sh);
            EXPECT_EQ(size[0], sw);
            EXPECT_EQ(size[1], sh);
            EXPECT_TRUE(sameCorners(saved, want))
                << "saved " << size[0] << "x" << size[1] << ": " << describeCorners(saved) << ", want "
                << describeCorners(want);
        }
    }

    test::TempDir dir{"orient"};
    Picture picture;
};

TEST_F(PictureOrientation, EveryValueShowsUprightWhetherDrawnOrSaved) {
    for (const PhotoFormat& f : kPhotoFormats) {
        for (int o = 0; o <= 8; ++o) {
            const std::string what = std::string(f.name) + ", orientation " + std::to_string(o);
            loadPicture(picture, photo(f, o).c_str());
            ASSERT_FALSE(pictureEmpty(picture)) << what;
            EXPECT_EQ(o, picture.orientation) << what;
            EXPECT_EQ(24, bitsPerPixel(picture)) << what;
            const bool sideways = o >= 5;
            expectShows(ref::upright(storedCorners(), o), sideways ? 120 : 160, sideways ? 160 : 120, what);
        }
    }
}

TEST_F(PictureOrientation, TheUserQuarterTurnsFollowTheUprightStep) {
    // Each step turns the picture, then both drawing paths look at it; the platform's path turns the
    // decoded image itself, so later steps start from a partly turned image.
    const int steps[] = {1, 1, 3, 2, 1, 3, 3};
    for (int o = 1; o <= 8; ++o) {
        loadPicture(picture, photo(kPhotoFormats[o % 4], o).c_str());
        ASSERT_FALSE(pictureEmpty(picture));
        int total = 0;
        for (int turn : steps) {
            rotatePicture(picture, turn);
            total += turn;
            const ref::Grid want = ref::turnedClockwise(ref::upright(storedCorners(), o), total);
            const bool sideways = (o >= 5) != (total % 2 == 1);
            expectShows(want, sideways ? 120 : 160, sideways ? 160 : 120,
                        "orientation " + std::to_string(o) + ", turns " + std::to_string(total));
        }
    }
}

TEST_F(PictureOrientation, WithoutAutorotateThePictureShowsAsStored) {
    for (int o : {3, 6, 7, 8}) {
        loadPicture(picture, photo(kPhotoFormats[o % 4], o).c_str(), false);
        ASSERT_FALSE(pictureEmpty(picture));
        EXPECT_EQ(o, picture.orientation) << "the tag is still read";
        expectShows(storedCorners(), 160, 120, "orientation " + std::to_string(o) + " left alone");
        // The user's turns still work on the stored picture.
        rotatePicture(picture, 1);
        expectShows(ref::turnedClockwise(storedCorners(), 1), 120, 160, "turned once");
    }
}

// A 1-bit BMP, 64 x 32, white in its top-left quarter and black elsewhere, written by hand.
std::vector<uint8_t> monochromeBmp() {
    const int w = 64, h = 32, rowBytes = 8;
    std::vector<uint8_t> b(62 + rowBytes * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, w);
    put32(22, h);  // bottom-up
    b[26] = 1;
    b[28] = 1;  // bits per pixel
    put32(34, uint32_t(rowBytes * h));
    put32(46, 2);
    put32(58, 0x00FFFFFF);  // palette: black, white
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* row = &b[62 + size_t(h - 1 - y) * rowBytes];
        for (int x = 0; x < w / 2; ++x) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return b;
}

TEST_F(PictureOrientation, AOneBitPictureTurnsToo) {
    const std::string path = dir.path("mono.bmp");
    ASSERT_TRUE(test::writeFile(path, monochromeBmp()));
    loadPicture(picture, path.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    ASSERT_EQ(1, bitsPerPixel(picture));
    const ref::Grid stored{2, 2, {kWhite, 0, 0, 0}};
    expectShows(stored, 64, 32, "as stored");
    for (int total = 1; total <= 4; ++total) {
        rotatePicture(picture, 1);
        const bool sideways = total % 2 == 1;
        expectShows(ref::turnedClockwise(stored, total), sideways ? 32 : 64, sideways ? 64 : 32,
                    "turned " + std::to_string(total) + " times");
    }
}

TEST_F(PictureOrientation, HostileExifSegmentsLoadThePictureAsStored) {
    using bytes::Bytes;
    // Blocks of a well-framed APP1 "Exif" segment that lie about themselves.
    auto block = [](std::initializer_list<uint8_t> b) { return Bytes(b); };
    const Bytes sideways = bytes::exifBlock(6);
    Bytes pastTheEnd = sideways;
    bytes::set32(pastTheEnd, 4, 0x7FFFFFF0);  // the first IFD far outside the segment
    Bytes hugeCount = sideways;
    bytes::set16(hugeCount, 8, 0xFFFF);  // more entries than the segment holds
    Bytes intoHeader = sideways;
    bytes::set32(intoHeader, 4, 2);  // an IFD overlapping the header
    Bytes wrongType = sideways;
    bytes::set16(wrongType, 8 + 2 + 12 + 2, 4);  // the orientation entry as a LONG
    Bytes twoValues = sideways;
    bytes::set32(twoValues, 8 + 2 + 12 + 4, 2);
    Bytes nine = bytes::exifBlock(9);
    Bytes zero = sideways;
    bytes::set16(zero, 8 + 2 + 12 + 8, 0);
    const Bytes cut(sideways.begin(), sideways.begin() + 20);  // ends inside the directory
    struct Case {
        const char* name;
        Bytes segment;
    };
    const Case cases[] = {
        {"first IFD past the end", bytes::exifSegment(pastTheEnd)},
        {"huge entry count", bytes::exifSegment(hugeCount)},
        {"IFD inside the header", bytes::exifSegment(intoHeader)},
        {"orientation as a LONG", bytes::exifSegment(wrongType)},
        {"two orientation values", bytes::exifSegment(twoValues)},
        {"orientation 9", bytes::exifSegment(nine)},
        {"orientation 0", bytes::exifSegment(zero)},
        {"directory cut short", bytes::exifSegment(cut)},
        {"no TIFF header", bytes::exifSegment(block({'J', 'U', 'N', 'K', 0, 0, 0, 0}))},
        {"empty Exif segment", bytes::exifSegment(Bytes())},
        {"Exif name without its padding", Bytes{0xFF, 0xE1, 0, 6, 'E', 'x', 'i', 'f'}},
    };
    const std::string plainPath = dir.path("plain.jpg");
    ASSERT_TRUE(test::writeImage(plainPath, test::ImageFormat::Jpeg, 160, 120, kQuadrants));
    const Bytes plain = test::readFile(plainPath);
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.path("hostile" + std::to_string(++n) + ".jpg");
        ASSERT_TRUE(test::writeFile(path, bytes::withSegmentAfterApp0(plain, c.segment)));
        loadPicture(picture, path.c_str());
        ASSERT_FALSE(pictureEmpty(picture)) << c.name;
        EXPECT_EQ(0, picture.orientation) << c.name;
        expectShows(storedCorners(), 160, 120, c.name);
    }
}

TEST_F(PictureOrientation, OtherFormatsAndMetafilesKeepTheirOwnWay) {
    // A PNG cannot carry the tag here, and a metafile is drawn by the platform at every size.
    const std::string png = dir.path("q.png"), emf = dir.path("q.emf");
    ASSERT_TRUE(test::writeImage(png, test::ImageFormat::Png, 160, 120, kQuadrants));
    ASSERT_TRUE(test::writeImage(emf, test::ImageFormat::Emf, 160, 120, kQuadrants));
    loadPicture(picture, png.c_str());
    EXPECT_EQ(0, picture.orientation);
    expectShows(storedCorners(), 160, 120, "PNG");
    loadPicture(picture, emf.c_str());
    ASSERT_FALSE(pictureEmpty(picture));
    const NaturalSize n = naturalSize(picture);
    const ref::Grid drawn = drawnCorners(picture, int(n.width) / 4, int(n.height) / 4);
    EXPECT_TRUE(sameCorners(drawn, storedCorners())) << describeCorners(drawn);
    EXPECT_FALSE(picture.reduced) << "a metafile is not reduced";
}

}  // namespace
