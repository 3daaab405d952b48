// Colour management through the decoders' front: pictures carrying Adobe RGB, Display P3, gray and
// CMYK profiles (built here with lcms2 from their published primaries and curves) against the same
// pixels put through lcms2 directly, the monitor's profile as the target, H.273 code points, and
// the broken and hostile profiles and APP2 segments that must leave a picture as it is. Window-free:
// the native build runs it under the sanitizers.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/colour.h"
#include "image/decode.h"
#include "image/fixtures.h"
#include "support/colour_profiles.h"
#include "support/image_bytes.h"

namespace {

using fixtures::Bytes;

using profiles::Rgb;
using profiles::adobeRgb;
using profiles::displayP3;
using profiles::gray18;
using profiles::throughLcms;
const Bytes& cmykProfile() { return profiles::cmyk(); }

// The status comes back unchanged, and `out` holds the picture when it is Ok. Callers assert the
// status before they read any pixel, because a failed decode leaves nothing to compare.
DecodeStatus decode(const Bytes& file, DecodedImage& out, const DecodeRequest& request) {
    return decodeImage(file.data(), file.size(), request, out);
}

// With managing off the decoder hands out the file's own colour values. The tests use such a
// decode as the input for lcms2, so that JPEG rounding lands on both sides of the comparison, and
// as the baseline for pictures that must not change.
DecodeRequest unmanaged() {
    DecodeRequest r;
    r.colour.manage = false;
    return r;
}

// The pixel at (x, y) as straight RGB.
Rgb pixelAt(const DecodedImage& image, int32_t x, int32_t y) {
    // Rows are packed with no padding, four bytes a pixel in blue, green, red, alpha order, so red
    // is p[2]. Alpha is not divided out: for a translucent pixel these are the premultiplied
    // values, which is what the translucent test compares. x and y must lie inside the picture.
    const uint8_t* p = image.pixels.get() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return Rgb{p[2], p[1], p[0]};
}

::testing::AssertionResult closeTo(Rgb want, Rgb got, int within = 2) {
    // Each channel is judged by itself and the limit is inclusive: with the default of 2, a wanted
    // red of 65 accepts 63 to 67. Tests also negate this with a larger limit to prove that a
    // colour did move, and then one channel beyond the limit is enough.
    if (std::abs(want.r - got.r) <= within && std::abs(want.g - got.g) <= within && std::abs(want.b - got.b) <= within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "want (" << want.r << "," << want.g << "," << want.b << ") got (" << got.r
                                         << "," << got.g << "," << got.b << ")";
}

// The length of `sample` sets the channel count, so it has to match the colour space the fixture
// is told: one value for gray, three for RGB, four for CMYK. A 32 x 32 RGB picture gives 3072
// values.
std::vector<uint8_t> flat(uint32_t w, uint32_t h, std::initializer_list<uint8_t> sample) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), sample);
    return out;
}

// Quality 100 without chroma subsampling keeps the decoded colour near `sample`, though not always
// equal to it. An empty `icc` stands for a picture without a profile.
Bytes jpegWith(const Bytes& icc, fixtures::JpegSpace space, std::initializer_list<uint8_t> sample, uint32_t size = 32) {
    fixtures::JpegSpec s;
    s.width = s.height = size;
    s.space = space;
    s.quality = 100;
    s.subsample = false;
    s.samples = flat(size, size, sample);
    s.icc = icc;
    return fixtures::jpegBytes(s);
}

// `sample` must have as many values as `colorType` has channels: one for type 0, three for type 2,
// four for type 6. It is repeated for all 64 pixels of the 8 x 8 picture.
Bytes pngWith(const Bytes& icc, int colorType, std::initializer_list<uint8_t> sample) {
    fixtures::PngSpec s;
    s.width = s.height = 8;
    s.colorType = colorType;
    for (int i = 0; i < 64; ++i) s.samples.insert(s.samples.end(), sample.begin(), sample.end());
    s.icc = icc;
    return fixtures::pngBytes(s);
}

// A lossless WebP of one opaque colour (every prefix code a single symbol, so the pixels take no
// bits), in an extended file with an ICCP chunk when `icc` is not empty.
Bytes webpWith(const Bytes& icc, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t w = 8, h = 8;
    Bytes bits;
    uint32_t used = 0;
    // Appends the low `count` bits of `value`, lowest bit first, filling each byte from bit 0 as
    // the lossless WebP stream is read. A new byte starts whenever `used` reaches a multiple of 8,
    // so fields may straddle bytes: after the 8-bit signature, the 14-bit width 7 fills one byte
    // with 0x07 and takes six bits of the next.
    auto put = [&](uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0) bits.push_back(0);
            if (value >> i & 1) bits.back() |= uint8_t(1u << (used % 8));
        }
    };
    // The signature byte of a lossless WebP stream, which must come before the sizes.
    put(0x2F, 8);
    // Width and height are stored less one in 14 bits each, so 8 is written as 7.
    put(w - 1, 14);
    put(h - 1, 14);
    put(0, 1);  // no alpha used
    // The three version bits, which the format requires to be zero.
    put(0, 3);
    put(0, 3);  // no transform, no colour cache, no meta codes
    // The format fixes the order of the prefix codes as green, red, blue, alpha, so swapping two
    // of them would swap the channels of the picture. Alpha is the constant 255.
    for (uint8_t symbol : {g, r, b, uint8_t(255)}) {
        put(1, 1), put(0, 1), put(1, 1), put(symbol, 8);  // simple, one symbol, 8 bits
    }
    // The distance code must be present even though no pixel here is a back reference; without it
    // the decoder would run out of header bits.
    put(1, 1), put(0, 1), put(0, 1), put(0, 1);  // distance: simple, one 1-bit symbol 0
    // Writes one RIFF chunk: the four-letter type, the length of the body, then the body. An odd
    // body is followed by a zero byte so that the next chunk starts on an even offset, and the
    // length written does not count that byte.
    auto chunk = [](Bytes& out, const char* type, const Bytes& body) {
        out.insert(out.end(), type, type + 4);
        bytes::put32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        if (body.size() & 1) out.push_back(0);
    };
    Bytes body;
    if (!icc.empty()) {
        // Flag 0x20 announces an ICC profile, and three reserved bytes follow. The canvas size
        // comes next, again less one, as two 24-bit little-endian numbers: 8 x 8 becomes 07 00 00
        // 07 00 00.
        Bytes vp8x = {0x20, 0, 0, 0};
        for (uint32_t v : {w - 1, h - 1}) vp8x.insert(vp8x.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
        chunk(body, "VP8X", vp8x);
        // The profile has to stand between VP8X and the image data in an extended file.
        chunk(body, "ICCP", icc);
    }
    chunk(body, "VP8L", bits);
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF length counts what follows it: the four letters WEBP and the chunks, hence the 4,
    // but not the eight bytes of "RIFF" and the length itself.
    bytes::put32(out, uint32_t(body.size() + 4));
    out.insert(out.end(), {'W', 'E', 'B', 'P'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// ---- embedded profiles to sRGB ----

TEST(ColourManagement, EmbeddedProfilesConvertLikeLcmsItself) {
    struct Case {
        const char* name;
        Bytes file;
        Bytes profile;
        cmsUInt32Number format;  // the format of the unmanaged decode's pixel for the reference
        bool gray;
    };
    const Case cases[] = {
        {"jpeg adobe rgb", jpegWith(adobeRgb(), fixtures::JpegSpace::YCbCr, {100, 150, 50}), adobeRgb(), TYPE_RGB_8, false},
        {"jpeg rgb-coded adobe rgb", jpegWith(adobeRgb(), fixtures::JpegSpace::Rgb, {200, 40, 220}), adobeRgb(), TYPE_RGB_8, false},
        {"jpeg gray 1.8", jpegWith(gray18(), fixtures::JpegSpace::Gray, {90}), gray18(), TYPE_GRAY_8, true},
        {"png display p3", pngWith(displayP3(), 2, {250, 30, 40}), displayP3(), TYPE_RGB_8, false},
        {"png gray 1.8", pngWith(gray18(), 0, {64}), gray18(), TYPE_GRAY_8, true},
        {"webp display p3", webpWith(displayP3(), 20, 220, 90), displayP3(), TYPE_RGB_8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage plain, managed;
        ASSERT_EQ(DecodeStatus::Ok, decode(c.file, plain, unmanaged()));
        ASSERT_EQ(DecodeStatus::Ok, decode(c.file, managed, DecodeRequest()));
        // The profile read from the file stays in the decoded image's colour info byte for byte,
        // even though the pixels have already been converted out of it.
        EXPECT_EQ(c.profile, managed.colour.icc);
        const Rgb source = pixelAt(plain, 3, 3);
        // For a gray picture the three channels are equal and TYPE_GRAY_8 reads just in[0], so the
        // same array serves both formats.
        const uint8_t in[3] = {uint8_t(source.r), uint8_t(source.g), uint8_t(source.b)};
        const Rgb want = throughLcms(c.profile, c.format, in);
        EXPECT_TRUE(closeTo(want, pixelAt(managed, 3, 3)));
        // Guards the test itself: if source and wanted colour lay within 4 levels in every
        // channel, a decoder that ignored the profile could nearly pass.
        EXPECT_FALSE(closeTo(source, want, 4)) << "a fixture whose colour the profile hardly moves shows nothing";
    }
}

TEST(ColourManagement, EveryColourOfTheCubeConvertsLikeLcmsItself) {
    // Between matrix profiles the conversion takes a route of its own: every colour of a 18^3 grid
    // (each step 15 levels, both ends included) against lcms2's transform of the same pixels.
    struct Case {
        const char* name;
        Bytes source, target;
    };
    const Case cases[] = {
        {"adobe rgb to sRGB", adobeRgb(), {}},
        {"display p3 to sRGB", displayP3(), {}},
        {"adobe rgb to a display p3 monitor", adobeRgb(), displayP3()},
        {"sRGB to a display p3 monitor", profiles::srgb(), displayP3()},
    };
    std::vector<uint8_t> grid;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) grid.insert(grid.end(), {uint8_t(b), uint8_t(g), uint8_t(r), 255});
    const uint32_t n = uint32_t(grid.size() / 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion works in place, so `ours` starts as a copy and `grid` stays intact as the
        // input for lcms2.
        std::vector<uint8_t> ours = grid, theirs(grid.size());
        ColourInfo colour;
        colour.icc = c.source;
        ColourTarget target;
        // An empty target leaves `target.icc` null, which asks for sRGB; the lcms2 side below then
        // opens the sRGB profile explicitly to match.
        if (!c.target.empty()) target.icc = std::make_shared<const std::vector<uint8_t>>(c.target);
        // The 18 x 18 x 18 = 5832 colours are passed as a picture one row high, with a stride of
        // 23328 bytes.
        ASSERT_TRUE(convertFrameColour(colour, target, Pixels{ours.data(), int32_t(n), 1, ptrdiff_t(n) * 4}, true));
        const Bytes& to = c.target.empty() ? profiles::srgb() : c.target;
        cmsHPROFILE from = cmsOpenProfileFromMem(c.source.data(), cmsUInt32Number(c.source.size()));
        cmsHPROFILE into = cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size()));
        // Without cmsFLAGS_COPY_ALPHA lcms2 would leave the alpha bytes of `theirs` at the zeros
        // they were created with, and the comparison below, which includes alpha, would report a
        // difference of 255.
        cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_BGRA_8, into, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
        ASSERT_NE(t, nullptr);
        cmsDoTransform(t, grid.data(), theirs.data(), n);
        cmsDeleteTransform(t);
        cmsCloseProfile(from);
        cmsCloseProfile(into);
        // The largest difference over all bytes is what counts, so a single colour off by two
        // levels fails the case; an average would hide it.
        int worst = 0;
        for (size_t i = 0; i < grid.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
        EXPECT_LE(worst, 1);
    }
}

TEST(ColourManagement, AdobeRgbPhotoShowsItsTrueColourAtEverySize) {
    // The figure users see: (100,150,50) in Adobe RGB is about (65,152,33) in sRGB, whether the
    // picture is decoded whole, at a DCT scale, reduced band by band over the budget, or in part.
    const Bytes file = jpegWith(adobeRgb(), fixtures::JpegSpace::YCbCr, {100, 150, 50}, 256);
    DecodeRequest whole, scaled, banded, region;
    // Asking for at least 60 of 256 pixels leaves room for a DCT scale: 2/8 gives 64, while 1/8
    // would give 32 and fall short.
    scaled.atLeastWidth = scaled.atLeastHeight = 60;
    // The full picture takes 256 x 256 x 4 = 262144 bytes, far over this budget, while the 20 x 20
    // result needs 1600 and fits.
    banded.budgetBytes = 4096;
    banded.reduceToWidth = banded.reduceToHeight = 20;
    region.regionX = region.regionY = 100;
    region.regionWidth = 40;
    region.regionHeight = 30;
    for (const DecodeRequest* r : {&whole, &scaled, &banded, &region}) {
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, out, *r));
        // The picture is one flat colour, so its middle pixel stands for the whole at each size.
        // The width is printed to tell which request failed.
        EXPECT_TRUE(closeTo(Rgb{65, 152, 33}, pixelAt(out, out.width / 2, out.height / 2))) << out.width;
    }
}

TEST(ColourManagement, TranslucentPixelsAreConvertedUnpremultiplied) {
    // Straight (250, 30, 40) at alpha 128 in P3: the colour converted as if opaque, then multiplied.
    const Bytes file = pngWith(displayP3(), 6, {250, 30, 40, 128});
    DecodedImage out;
    ASSERT_EQ(DecodeStatus::Ok, decode(file, out, DecodeRequest()));
    const uint8_t in[3] = {250, 30, 40};
    const Rgb opaque = throughLcms(displayP3(), TYPE_RGB_8, in);
    // Multiplies by alpha 128 with rounding, after the conversion: 250 becomes (32000 + 127) / 255
    // = 125. The order matters because the profile's curve is not linear, so converting the
    // already multiplied 125 would give another colour.
    const auto times = [](int c) { return (c * 128 + 127) / 255; };
    // The conversion must carry alpha through unchanged; pixels[3] is the alpha of the first
    // pixel.
    EXPECT_EQ(128, out.pixels[3]);
    EXPECT_TRUE(closeTo(Rgb{times(opaque.r), times(opaque.g), times(opaque.b)}, pixelAt(out, 0, 0)));
}

TEST(ColourManagement, CmykJpegGoesThroughItsProfile) {
    for (fixtures::JpegSpace space : {fixtures::JpegSpace::Cmyk, fixtures::JpegSpace::Ycck}) {
        SCOPED_TRACE(int(space));
        // libjpeg marks the file as Adobe's, whose inks are stored inverted.
        const Bytes file = jpegWith(cmykProfile(), space, {40, 200, 120, 230});
        DecodedImage naive, managed, banded;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, naive, unmanaged()));
        ASSERT_EQ(DecodeStatus::Ok, decode(file, managed, DecodeRequest()));
        DecodeRequest small;
        // The full picture needs 32 x 32 x 4 = 4096 bytes against a budget of 1024, and the
        // reduced 8 x 8 one needs 256. The whole, reduced and partial decodes must all end at the
        // same colour.
        small.budgetBytes = 1024;
        small.reduceToWidth = small.reduceToHeight = 8;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, banded, small));
        DecodeRequest part;
        part.regionX = part.regionY = 4;
        part.regionWidth = part.regionHeight = 8;
        DecodedImage region;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, region, part));
        const uint8_t inks[4] = {40, 200, 120, 230};
        // TYPE_CMYK_8_REV reads 255 as no ink, in step with the inverted samples: a stored 40
        // means 215 of 255 parts of cyan.
        const Rgb want = throughLcms(cmykProfile(), TYPE_CMYK_8_REV, inks);
        EXPECT_TRUE(closeTo(want, pixelAt(managed, 5, 5), 3));
        EXPECT_TRUE(closeTo(want, pixelAt(banded, 4, 4), 3));
        EXPECT_TRUE(closeTo(want, pixelAt(region, 2, 2), 3));
        // The decode without the profile has to differ by more than 8 levels somewhere, otherwise
        // the checks above would also pass with the profile ignored.
        EXPECT_FALSE(closeTo(pixelAt(naive, 5, 5), want, 8));
        // CMYK has four channels and so has the output, but the fourth ink (230 here) must not end
        // up as alpha.
        EXPECT_TRUE(managed.opaque);
        EXPECT_EQ(255, managed.pixels[3]);
    }
}

// ---- the target ----

TEST(ColourManagement, TheMonitorsProfileIsTheTarget) {
    const Bytes file = jpegWith(adobeRgb(), fixtures::JpegSpace::YCbCr, {100, 150, 50});
    DecodedImage plain;
    ASSERT_EQ(DecodeStatus::Ok, decode(file, plain, unmanaged()));
    // The colour as decoded, not the (100, 150, 50) that was encoded, is the input for lcms2, so
    // JPEG loss does not count against the conversion.
    const Rgb source = pixelAt(plain, 1, 1);
    const uint8_t in[3] = {uint8_t(source.r), uint8_t(source.g), uint8_t(source.b)};
    struct Case {
        const char* name;
        Bytes target;
        Bytes expectedTarget;  // empty: sRGB
    };
    Bytes cut = displayP3();
    // Half a profile keeps its header but not all the data the header promises, which makes it
    // unusable as a target.
    cut.resize(cut.size() / 2);
    const Case cases[] = {
        {"display p3 monitor", displayP3(), displayP3()},
        {"a broken monitor profile means sRGB", cut, {}},
        {"a gray monitor profile means sRGB", gray18(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRequest r;
        r.colour.icc = std::make_shared<const std::vector<uint8_t>>(c.target);
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, out, r));
        // Each case converts the same source colour and changes nothing but the target, so a
        // fallback shows as the sRGB result and not as unconverted pixels.
        EXPECT_TRUE(closeTo(throughLcms(adobeRgb(), TYPE_RGB_8, in, c.expectedTarget), pixelAt(out, 1, 1)));
    }
    // A picture without a profile is taken as sRGB and left as it is, on any monitor.
    const Bytes bare = jpegWith({}, fixtures::JpegSpace::YCbCr, {100, 150, 50});
    DecodedImage asStored, onP3;
    DecodeRequest p3;
    p3.colour.icc = std::make_shared<const std::vector<uint8_t>>(displayP3());
    ASSERT_EQ(DecodeStatus::Ok, decode(bare, asStored, unmanaged()));
    ASSERT_EQ(DecodeStatus::Ok, decode(bare, onP3, p3));
    // Compared byte for byte with no tolerance: even a conversion that rounds a single value
    // differently would fail.
    EXPECT_EQ(0, std::memcmp(asStored.pixels.get(), onP3.pixels.get(), size_t(asStored.width) * asStored.height * 4));
}

// ---- nothing to do, or nothing to trust ----

// A copy of `profile` with the 32-bit big-endian word at `at` set to `value`.
Bytes patched(Bytes profile, size_t at, uint32_t value) {
    // The highest byte goes first, as ICC numbers are stored: 0x10000000 at offset 128 writes 10
    // 00 00 00. `at` + 3 must lie inside the profile. The argument is taken by value, so the
    // shared fixture is not altered.
    for (int i = 0; i < 4; ++i) profile[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    return profile;
}

TEST(ColourManagement, BrokenOrForeignProfilesLeaveThePictureAsSrgb) {
    Bytes cut = adobeRgb();
    // The header still claims the full size, which is now 40 bytes more than there are.
    cut.resize(cut.size() - 40);
    Bytes garbage(600, 0x5A);
    Bytes offsetsPast = adobeRgb();
    // The tag count is the big-endian word right after the 128-byte ICC header, and the tag table
    // starts at 132.
    const uint32_t tags = uint32_t(offsetsPast[128]) << 24 | uint32_t(offsetsPast[129]) << 16 |
                          uint32_t(offsetsPast[130]) << 8 | offsetsPast[131];
    // A table entry is 12 bytes: signature, offset, size. The + 4 therefore hits the offset: for i
    // = 2, byte 160 receives 0x7FFFFFE8. Signatures and sizes stay valid, so the offsets alone are
    // at fault.
    for (uint32_t i = 0; i < tags; ++i)
        offsetsPast = patched(offsetsPast, 132 + 12 * i + 4, 0x7FFFFFF0 - i * 4);
    const struct {
        const char* name;
        Bytes profile;
    } cases[] = {
        {"cut short", cut},
        {"tag offsets past the end", offsetsPast},
        {"a claimed size of 4 GiB", patched(adobeRgb(), 0, 0xFFFFFFFF)},
        {"a tag count past the end", patched(adobeRgb(), 128, 0x10000000)},
        {"a CMYK profile on RGB pixels", cmykProfile()},
        {"a gray profile on RGB pixels", gray18()},
        {"not a profile", garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each profile goes through the JPEG, PNG and WebP paths, as each format carries it in its
        // own container. All three files hold RGB pixels, which is what makes the CMYK and gray
        // profiles foreign although they are well formed.
        for (const Bytes& file : {jpegWith(c.profile, fixtures::JpegSpace::YCbCr, {100, 150, 50}),
                                  pngWith(c.profile, 2, {100, 150, 50}), webpWith(c.profile, 100, 150, 50)}) {
            DecodedImage plain, managed;
            ASSERT_EQ(DecodeStatus::Ok, decode(file, plain, unmanaged()));
            ASSERT_EQ(DecodeStatus::Ok, decode(file, managed, DecodeRequest()));
            EXPECT_EQ(0, std::memcmp(plain.pixels.get(), managed.pixels.get(), size_t(plain.width) * plain.height * 4));
        }
    }
}

using profiles::app2Segment;

TEST(ColourManagement, ProfileSegmentsAreJoinedOnlyWhenWhole) {
    const Bytes& p = adobeRgb();
    const size_t half = p.size() / 2;
    // The arguments are sequence number, count, data and length. The second piece takes whatever
    // the first left, so a profile of odd length loses no byte.
    const Bytes first = app2Segment(1, 2, p.data(), half), second = app2Segment(2, 2, p.data() + half, p.size() - half);
    const Bytes bare = jpegWith({}, fixtures::JpegSpace::YCbCr, {100, 150, 50});
    const struct {
        const char* name;
        std::vector<Bytes> segments;
        bool taken;
    } cases[] = {
        {"in order", {first, second}, true},
        {"out of order", {second, first}, true},
        {"a piece missing", {first}, false},
        {"a piece twice", {first, first, second}, false},
        {"counts that differ", {first, app2Segment(2, 3, p.data() + half, p.size() - half)}, false},
        {"sequence number 0", {app2Segment(0, 2, p.data(), half), second}, false},
        {"sequence past the count", {first, app2Segment(3, 2, p.data() + half, p.size() - half)}, false},
    };
    DecodedImage plain;
    ASSERT_EQ(DecodeStatus::Ok, decode(bare, plain, DecodeRequest()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = bare;
        // Each segment is inserted straight after APP0 and pushes the earlier ones back, so the
        // list is walked from its end to make the file order match the listed order. Walked
        // forwards, "in order" and "out of order" would trade places.
        for (auto s = c.segments.rbegin(); s != c.segments.rend(); ++s) file = bytes::withSegmentAfterApp0(file, *s);
        ColourInfo colour;
        EXPECT_EQ(c.taken, readEmbeddedColour(file.data(), file.size(), colour));
        // A set of segments that is refused must leave `icc` empty, not partly filled.
        EXPECT_EQ(c.taken ? p : Bytes(), colour.icc);
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, out, DecodeRequest()));
        // When the profile is taken, red falls from about 100 to about 65, well past the limit of
        // 4; when it is refused the picture must stay close to the one without segments.
        EXPECT_EQ(c.taken, !closeTo(pixelAt(plain, 2, 2), pixelAt(out, 2, 2), 4));
    }
}

TEST(ColourManagement, OffOrSrgbMeansUntouched) {
    // No profile, sRGB code points, or managing off: the pixels are the decoder's own.
    const Bytes file = jpegWith({}, fixtures::JpegSpace::YCbCr, {100, 150, 50});
    DecodedImage plain;
    ASSERT_EQ(DecodeStatus::Ok, decode(file, plain, unmanaged()));
    // A copy for the conversion to work on, so that `plain` remains as the reference for the final
    // comparison.
    std::vector<uint8_t> pixels(plain.pixels.get(), plain.pixels.get() + size_t(plain.width) * plain.height * 4);
    const Pixels view{pixels.data(), plain.width, plain.height, ptrdiff_t(plain.width) * 4};
    ColourInfo none, srgbCicp, p3Cicp;
    // Just the flag is set here; the code points stay at the defaults of ColourInfo, which have to
    // count as sRGB.
    srgbCicp.hasCicp = true;
    p3Cicp.hasCicp = true;
    p3Cicp.primaries = 12;
    ColourTarget off;
    off.manage = false;
    EXPECT_FALSE(convertFrameColour(none, ColourTarget(), view, true));
    EXPECT_FALSE(convertFrameColour(srgbCicp, ColourTarget(), view, true));
    // The P3 code points would be converted with managing on, so the false here comes from
    // `manage` alone.
    EXPECT_FALSE(convertFrameColour(p3Cicp, off, view, true));
    EXPECT_EQ(0, std::memcmp(plain.pixels.get(), pixels.data(), pixels.size()));
}

// ---- H.273 code points ----

TEST(ColourManagement, CodePointsDescribeTheirColours) {
    struct Case {
        const char* name;
        uint16_t primaries, transfer;
        Bytes equivalent;  // a profile lcms2 converts the same way
    };
    const Case cases[] = {
        {"P3 with the sRGB curve", 12, 13, displayP3()},
        {"BT.709 primaries with gamma 2.2", 1, 4,
         profiles::rgb({0.64, 0.33, 0.30, 0.60, 0.15, 0.06}, profiles::Curve::Power, 2.2)},
        {"BT.2020 with its camera curve", 9, 14,
         profiles::rgb({0.708, 0.292, 0.170, 0.797, 0.131, 0.046}, profiles::Curve::Bt709Inverse)},
    };
    const uint8_t in[3] = {230, 40, 160};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `in` is in RGB order for lcms2 while the frame is BGRA, hence the reversed indexes here
        // and again where the result is read back.
        uint8_t bgra[4] = {in[2], in[1], in[0], 255};
        ColourInfo colour;
        // No ICC profile is set, so the code points are the sole description of the colour.
        colour.hasCicp = true;
        colour.primaries = c.primaries;
        colour.transfer = c.transfer;
        EXPECT_TRUE(convertFrameColour(colour, ColourTarget(), Pixels{bgra, 1, 1, 4}, true));
        EXPECT_TRUE(closeTo(throughLcms(c.equivalent, TYPE_RGB_8, in), Rgb{bgra[2], bgra[1], bgra[0]}));
    }
    // PQ: the code value of 203 cd/m2 (0.58) is the SDR white, not a mid gray.
    uint8_t white[4] = {148, 148, 148, 255};
    ColourInfo pq;
    pq.hasCicp = true;
    pq.primaries = 9;
    pq.transfer = 16;
    EXPECT_TRUE(convertFrameColour(pq, ColourTarget(), Pixels{white, 1, 1, 4}, true));
    EXPECT_GE(white[0], 240);
    // white[0] is blue, the channel checked above. Comparing the others with it shows that the
    // gray stayed neutral, since BT.2020 and sRGB share the same white point.
    EXPECT_TRUE(closeTo(Rgb{white[0], white[0], white[0]}, Rgb{white[2], white[1], white[0]}, 2));
}

}  // namespace
