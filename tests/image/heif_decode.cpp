// AVIF (our container reader + dav1d + our YUV conversion) and HEIC (libheif from beside the
// program) against the host decoders' own pixels, on files the host encoders made at build time
// (tools/heif_fixtures.sh): every layout, range, matrix and depth of AV1 we convert, alpha, the
// turn and the mirror, and grids; and the same files decoded over the budget, reduced as they come.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/decode.h"
#include "image/downscale.h"
#include "image/heic_decode.h"
#include "support/heif_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string fixtureDir() {
    const char* dir = std::getenv("VIMORA_HEIF_FIXTURES");
    return dir ? std::string("Z:") + dir : std::string();
}

Bytes readFixture(const std::string& name) {
    Bytes b;
    const std::string path = fixtureDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) b.insert(b.end(), buffer, buffer + n);
    std::fclose(f);
    return b;
}

struct Case {
    const char* file;       // the encoded picture
    const char* reference;  // the host decoder's PNG of it
    int32_t width, height;  // upright
    int32_t bits;           // the depth the probe reports
    bool opaque;
};

const Case kCases[] = {
    {"a420.avif", "a420.png", 64, 48, 24, true},
    {"a422.avif", "a422.png", 64, 48, 24, true},
    {"a444.avif", "a444.png", 64, 48, 24, true},
    {"a400.avif", "a400.png", 64, 48, 8, true},
    {"alimited.avif", "alimited.png", 64, 48, 24, true},
    {"a709.avif", "a709.png", 64, 48, 24, true},
    {"a2020.avif", "a2020.png", 64, 48, 24, true},
    {"aidentity.avif", "aidentity.png", 64, 48, 24, true},
    {"a10.avif", "a10.png", 64, 48, 30, true},
    {"a12.avif", "a12.png", 64, 48, 36, true},
    {"aalpha.avif", "aalpha.png", 64, 48, 32, false},
    {"agrid.avif", "agrid.png", 128, 128, 24, true},
    {"aturn.avif", "aturn.png", 48, 64, 24, true},
    {"amirror.avif", "amirror.png", 64, 48, 24, true},
    {"h8.heic", "h8.png", 64, 48, 24, true},
    {"h10.heic", "h10.png", 64, 48, 30, true},
    {"halpha.heic", "halpha.png", 64, 48, 32, false},
    {"hgrid.heic", "hgrid.png", 120, 100, 24, true},
    {"hturn.heic", "hturn.png", 64, 64, 24, true},
    {"hmirror.heic", "hmirror.png", 64, 64, 24, true},
};

// The largest difference between two premultiplied pictures of one size, in levels.
int largestDifference(const DecodedImage& a, const DecodedImage& b, int32_t& atX, int32_t& atY) {
    int worst = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4 + size_t(c);
                const int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
                if (d > worst) {
                    worst = d;
                    atX = x;
                    atY = y;
                }
            }
    return worst;
}

class HeifFixture : public ::testing::TestWithParam<Case> {};

TEST_P(HeifFixture, MatchesTheHostDecoderWithinTwoLevels) {
    const Case& c = GetParam();
    ASSERT_FALSE(fixtureDir().empty()) << "VIMORA_HEIF_FIXTURES is not set";
    const Bytes file = readFixture(c.file), png = readFixture(c.reference);
    ASSERT_FALSE(file.empty()) << c.file;
    ASSERT_FALSE(png.empty()) << c.reference;

    ImageInfo info;
    ASSERT_EQ(probeImage(file.data(), file.size(), info), DecodeStatus::Ok);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    EXPECT_EQ(info.orientation, 0);  // irot and imir are applied by the decoder, EXIF never

    // The host decoders leave colours as the file holds them: so do we here.
    DecodeRequest asStored;
    asStored.colour.manage = false;
    DecodedImage ours, theirs;
    ASSERT_EQ(decodeImage(file.data(), file.size(), asStored, ours), DecodeStatus::Ok);
    ASSERT_EQ(decodeImage(png.data(), png.size(), asStored, theirs), DecodeStatus::Ok);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.fullWidth, c.width);
    EXPECT_EQ(ours.fullHeight, c.height);
    EXPECT_EQ(ours.opaque, c.opaque);
    int32_t x = 0, y = 0;
    EXPECT_LE(largestDifference(ours, theirs, x, y), 2) << "at " << x << "," << y;
}

// Over the budget the rows are reduced as they come (the turned ones too): the same bytes as our
// reduction of the whole decode.
TEST_P(HeifFixture, OverTheBudgetGivesTheReductionOfTheWholePicture) {
    const Case& c = GetParam();
    const Bytes file = readFixture(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    DecodeRequest asStored;
    asStored.colour.manage = false;
    DecodedImage whole;
    ASSERT_EQ(decodeImage(file.data(), file.size(), asStored, whole), DecodeStatus::Ok);
    DecodeRequest banded = asStored;
    banded.budgetBytes = 64;
    banded.reduceToWidth = whole.width / 3;
    banded.reduceToHeight = whole.height / 3;
    DecodedImage reduced;
    ASSERT_EQ(decodeImage(file.data(), file.size(), banded, reduced), DecodeStatus::Ok);
    ASSERT_EQ(reduced.width, banded.reduceToWidth);
    ASSERT_EQ(reduced.height, banded.reduceToHeight);
    EXPECT_EQ(reduced.fullWidth, c.width);
    std::vector<uint8_t> expected(size_t(reduced.width) * size_t(reduced.height) * 4);
    ASSERT_TRUE(downscaleLanczos3(ConstPixels{whole.pixels.get(), whole.width, whole.height, ptrdiff_t(whole.width) * 4,
                                              PixelLayout::Pbgra32},
                                  Pixels{expected.data(), reduced.width, reduced.height, ptrdiff_t(reduced.width) * 4}, 1));
    EXPECT_EQ(0, std::memcmp(expected.data(), reduced.pixels.get(), expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Files, HeifFixture, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case>& i) {
    std::string name = i.param.file;
    for (char& ch : name)
        if (ch == '.') ch = '_';
    return name;
});

// What colr says reaches the colour conversion: code points as given (BT.2020 with PQ here), and
// the default sRGB ones avifenc writes.
TEST(HeifColour, TheColrCodePointsAreHandedOn) {
    DecodeRequest asStored;
    asStored.colour.manage = false;
    struct Want {
        const char* file;
        uint16_t primaries, transfer, matrix;
    };
    for (const Want& w : {Want{"a2020.avif", 9, 16, 9}, Want{"a709.avif", 1, 13, 1}, Want{"aidentity.avif", 1, 13, 0}}) {
        const Bytes file = readFixture(w.file);
        DecodedImage out;
        ASSERT_EQ(decodeImage(file.data(), file.size(), asStored, out), DecodeStatus::Ok) << w.file;
        EXPECT_TRUE(out.colour.hasCicp) << w.file;
        EXPECT_EQ(out.colour.primaries, w.primaries) << w.file;
        EXPECT_EQ(out.colour.transfer, w.transfer) << w.file;
        EXPECT_EQ(out.colour.matrix, w.matrix) << w.file;
        EXPECT_TRUE(out.colour.fullRange) << w.file;
        EXPECT_TRUE(out.colour.icc.empty()) << w.file;
    }
}

// An ICC profile in colr (prof) reaches it as its bytes, beside the code points the file also gives.
TEST(HeifColour, TheColrProfileIsHandedOnWhole) {
    const Bytes avif = readFixture("a420.avif");
    Bytes profile{'p', 'r', 'o', 'f'};
    for (int i = 0; i < 300; ++i) profile.push_back(uint8_t(i * 7));
    Bytes withProfile;
    ASSERT_TRUE(bytes::heifWithProperties(avif, {bytes::box("colr", profile)}, withProfile));
    DecodeRequest asStored;
    asStored.colour.manage = false;
    DecodedImage out;
    ASSERT_EQ(decodeImage(withProfile.data(), withProfile.size(), asStored, out), DecodeStatus::Ok);
    EXPECT_EQ(out.colour.icc, Bytes(profile.begin() + 4, profile.end()));
    EXPECT_TRUE(out.colour.hasCicp);
}

TEST(HeicLibrary, LoadsFromBesideTheProgram) { EXPECT_TRUE(heicLibraryLoaded()); }

}  // namespace
