// The decoders on files built here: every PNG colour type, depth, tRNS and interlacing and every
// GIF and BMP form against what the file says its pixels are, JPEG of every colour space and coding
// against its source, the DCT scale chosen for a size, decoding band by band, and the refusals and
// failures. Window-free: the native build runs it under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "image/decode.h"
#include "image/downscale.h"
#include "image/fixtures.h"
#include "support/image_bytes.h"

namespace {

using fixtures::Bytes;

uint8_t premultiplied(uint32_t c, uint32_t a) { return uint8_t((c * a + 127) / 255); }

// Straight 0xAARRGGBB pixels to the premultiplied BGRA bytes a decoder gives.
std::vector<uint8_t> premultipliedBgra(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> out;
    for (uint32_t p : argb) {
        const uint32_t a = p >> 24;
        out.push_back(premultiplied(p & 0xFF, a));
        out.push_back(premultiplied(p >> 8 & 0xFF, a));
        out.push_back(premultiplied(p >> 16 & 0xFF, a));
        out.push_back(uint8_t(a));
    }
    return out;
}

DecodeStatus decode(const Bytes& file, DecodedImage& out, const DecodeRequest& request = DecodeRequest()) {
    return decodeImage(file.data(), file.size(), request, out);
}

std::vector<uint8_t> pixelsOf(const DecodedImage& image) {
    return std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + size_t(image.width) * image.height * 4);
}

double psnrOf(const uint8_t* a, const uint8_t* b, int32_t w, int32_t h) {
    return psnr(ConstPixels{a, w, h, ptrdiff_t(w) * 4, PixelLayout::Pbgra32},
                ConstPixels{b, w, h, ptrdiff_t(w) * 4, PixelLayout::Pbgra32});
}

uint32_t lcg(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// ---- BMP (our own reader) ----

TEST(DecodeBmp, EveryDepthGivesTheStoredColours) {
    const uint32_t w = 7, h = 5;
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i) palette.push_back((i * 0x10307u) & 0xFFFFFF);
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
            uint32_t seed = uint32_t(bits);
            std::vector<uint32_t> values, argb;
            const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
            std::vector<uint32_t> used(palette.begin(), palette.begin() + colours);
            for (uint32_t i = 0; i < w * h; ++i) {
                const uint32_t v = bits <= 8 ? lcg(seed) % colours : lcg(seed) & 0xFFFFFF;
                values.push_back(v);
                uint32_t rgb = bits <= 8 ? used[v] : v;
                if (bits == 16) {  // five bits a channel, the top bits repeated below
                    auto five = [](uint32_t c) { return ((c >> 3) << 3) | (c >> 5); };
                    rgb = five(rgb >> 16 & 0xFF) << 16 | five(rgb >> 8 & 0xFF) << 8 | five(rgb & 0xFF);
                }
                argb.push_back(0xFF000000u | rgb);
            }
            const Bytes file = fixtures::bmpBytes(w, h, bits, values, used, topDown);
            ImageInfo info;
            ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
            EXPECT_EQ(int32_t(w), info.width);
            EXPECT_EQ(int32_t(h), info.height);
            EXPECT_EQ(bits, info.bitsPerPixel);
            DecodedImage out;
            ASSERT_EQ(DecodeStatus::Ok, decode(file, out));
            EXPECT_TRUE(out.opaque);
            EXPECT_EQ(premultipliedBgra(argb), pixelsOf(out));
        }
}

TEST(DecodeBmp, CompressedFilesGoToThePlatform) {
    Bytes file = fixtures::bmpBytes(4, 4, 8, std::vector<uint32_t>(16, 1), {0, 0xFFFFFF});
    file[14 + 16] = 1;  // BI_RLE8
    DecodedImage out;
    EXPECT_EQ(DecodeStatus::NotOurs, decode(file, out));
    EXPECT_EQ(nullptr, out.pixels);
}

// ---- PNG ----

// What a PNG's pixel is, straight: low depths scaled to eight bits, 16-bit samples by their high
// byte, palettes through PLTE and tRNS, a gray or RGB tRNS colour transparent.
uint32_t pngPixel(const fixtures::PngSpec& s, size_t i) {
    const int ch = fixtures::pngChannels(s.colorType);
    const uint32_t* v = &s.samples[i * ch];
    const uint32_t max = (1u << s.depth) - 1;
    auto eight = [&](uint32_t x) { return s.depth == 16 ? x >> 8 : x * 255 / max; };
    uint32_t r = 0, g = 0, b = 0, a = 255;
    switch (s.colorType) {
    case 0:
        r = g = b = eight(v[0]);
        if (s.trns.size() == 2 && v[0] == (uint32_t(s.trns[0]) << 8 | s.trns[1])) a = 0;
        break;
    case 2:
        r = eight(v[0]);
        g = eight(v[1]);
        b = eight(v[2]);
        if (s.trns.size() == 6 && v[0] == (uint32_t(s.trns[0]) << 8 | s.trns[1]) &&
            v[1] == (uint32_t(s.trns[2]) << 8 | s.trns[3]) && v[2] == (uint32_t(s.trns[4]) << 8 | s.trns[5]))
            a = 0;
        break;
    case 3:
        r = s.palette[v[0] * 3];
        g = s.palette[v[0] * 3 + 1];
        b = s.palette[v[0] * 3 + 2];
        if (v[0] < s.trns.size()) a = s.trns[v[0]];
        break;
    case 4:
        r = g = b = eight(v[0]);
        a = eight(v[1]);
        break;
    default:
        r = eight(v[0]);
        g = eight(v[1]);
        b = eight(v[2]);
        a = eight(v[3]);
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// A PNG of random samples; with `withTrns` its tRNS makes the first pixel's value transparent (gray,
// RGB) or gives the first few palette entries alpha.
fixtures::PngSpec randomPng(int colorType, int depth, bool interlaced, bool withTrns, uint32_t w, uint32_t h) {
    fixtures::PngSpec s;
    s.width = w;
    s.height = h;
    s.colorType = colorType;
    s.depth = depth;
    s.interlaced = interlaced;
    uint32_t seed = uint32_t(colorType * 100 + depth + (interlaced ? 7 : 0));
    const uint32_t max = (1u << depth) - 1;
    const int ch = fixtures::pngChannels(colorType);
    for (size_t i = 0; i < size_t(w) * h * ch; ++i) s.samples.push_back(lcg(seed) % (max + 1));
    if (colorType == 3)
        for (uint32_t i = 0; i < 3 * (max + 1); ++i) s.palette.push_back(uint8_t(lcg(seed)));
    if (withTrns) {
        if (colorType == 3) {
            for (uint32_t i = 0; i < std::min(max + 1, 5u); ++i) s.trns.push_back(uint8_t(lcg(seed)));
        } else {
            for (int c = 0; c < ch; ++c) {
                s.trns.push_back(uint8_t(s.samples[c] >> 8));
                s.trns.push_back(uint8_t(s.samples[c]));
            }
        }
    }
    return s;
}

TEST(DecodePng, EveryColourTypeDepthTrnsAndInterlacingGivesItsPixels) {
    const struct {
        int colorType;
        std::vector<int> depths;
        bool trns;
    } kinds[] = {{0, {1, 2, 4, 8, 16}, true}, {2, {8, 16}, true}, {3, {1, 2, 4, 8}, true},
                 {4, {8, 16}, false},         {6, {8, 16}, false}};
    for (const auto& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true})
                for (bool trns : {false, true}) {
                    if (trns && !kind.trns) continue;
                    SCOPED_TRACE("type " + std::to_string(kind.colorType) + " depth " + std::to_string(depth) +
                                 (interlaced ? " interlaced" : "") + (trns ? " tRNS" : ""));
                    const fixtures::PngSpec spec = randomPng(kind.colorType, depth, interlaced, trns, 13, 11);
                    std::vector<uint32_t> argb;
                    bool opaque = true;
                    for (size_t i = 0; i < size_t(spec.width) * spec.height; ++i) {
                        argb.push_back(pngPixel(spec, i));
                        opaque = opaque && argb.back() >> 24 == 255;
                    }
                    const Bytes file = fixtures::pngBytes(spec);
                    DecodedImage out;
                    ASSERT_EQ(DecodeStatus::Ok, decode(file, out));
                    EXPECT_EQ(13, out.width);
                    EXPECT_EQ(11, out.height);
                    EXPECT_EQ(opaque, out.opaque);
                    EXPECT_EQ(premultipliedBgra(argb), pixelsOf(out));
                }
}

// The depth the platform reports for each PNG form (measured: indexed formats where they hold the
// file exactly, 24-bit for plain 8-bit RGB, 32-bit ARGB for everything else).
TEST(ProbePng, DepthAsThePlatformReportsIt) {
    const struct {
        int colorType, depth;
        bool trns;
        int bits;
    } rows[] = {{0, 1, false, 1},  {0, 2, false, 32}, {0, 4, false, 32}, {0, 8, false, 32}, {0, 16, false, 32},
                {0, 1, true, 32},  {2, 8, false, 24}, {2, 16, false, 32}, {2, 8, true, 32},  {3, 1, false, 1},
                {3, 2, false, 32}, {3, 4, false, 4},  {3, 8, false, 8},  {3, 8, true, 32},  {4, 8, false, 32},
                {4, 16, false, 32}, {6, 8, false, 32}, {6, 16, false, 32}};
    for (const auto& r : rows) {
        SCOPED_TRACE("type " + std::to_string(r.colorType) + " depth " + std::to_string(r.depth));
        const Bytes file = fixtures::pngBytes(randomPng(r.colorType, r.depth, false, r.trns, 5, 3));
        ImageInfo info;
        ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
        EXPECT_EQ(ImageKind::Png, info.kind);
        EXPECT_EQ(5, info.width);
        EXPECT_EQ(3, info.height);
        EXPECT_EQ(r.bits, info.bitsPerPixel);
        EXPECT_FALSE(info.scalable);
    }
}

// ---- GIF ----

fixtures::GifSpec gifOf(uint16_t screenW, uint16_t screenH, fixtures::GifFrame frame) {
    fixtures::GifSpec s;
    s.width = screenW;
    s.height = screenH;
    s.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    s.frames.push_back(frame);
    return s;
}

fixtures::GifFrame frameOf(uint16_t left, uint16_t top, uint16_t w, uint16_t h, uint32_t seed) {
    fixtures::GifFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    for (int i = 0; i < w * h; ++i) f.indices.push_back(uint8_t(lcg(seed) % 4));
    return f;
}

// The platform shows a GIF's first frame at the frame's own size, wherever it lies on the screen.
TEST(DecodeGif, TheFirstFrameAtItsOwnSizeWithItsTransparency) {
    const uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const struct {
        const char* name;
        uint16_t screenW, screenH, left, top, w, h;
        bool interlaced;
        int transparent;
    } rows[] = {{"whole screen", 9, 7, 0, 0, 9, 7, false, -1},
                {"smaller, offset", 20, 16, 3, 5, 9, 7, false, -1},
                {"transparent index", 20, 16, 3, 5, 9, 7, false, 2},
                {"interlaced", 9, 19, 0, 0, 9, 19, true, 1},
                {"past the screen", 6, 6, 3, 3, 9, 7, false, -1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fixtures::GifFrame f = frameOf(r.left, r.top, r.w, r.h, 5);
        f.interlaced = r.interlaced;
        f.transparent = r.transparent;
        fixtures::GifSpec spec = gifOf(r.screenW, r.screenH, f);
        spec.frames.push_back(frameOf(0, 0, r.screenW, r.screenH, 9));  // never shown
        std::vector<uint32_t> argb;
        for (uint8_t i : f.indices) argb.push_back(int(i) == r.transparent ? palette[i] : 0xFF000000u | palette[i]);
        const Bytes file = fixtures::gifBytes(spec);
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, out));
        EXPECT_EQ(r.w, out.width);
        EXPECT_EQ(r.h, out.height);
        EXPECT_EQ(r.transparent < 0, out.opaque);
        EXPECT_EQ(premultipliedBgra(argb), pixelsOf(out));
        ImageInfo info;
        ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
        EXPECT_EQ(r.w, info.width);
        EXPECT_EQ(32, info.bitsPerPixel);  // two frames: handed out as ARGB
        spec.frames.pop_back();
        const Bytes single = fixtures::gifBytes(spec);
        ASSERT_EQ(DecodeStatus::Ok, probeImage(single.data(), single.size(), info));
        EXPECT_EQ(8, info.bitsPerPixel);
    }
}

// Damaged LZW data and impossible code sizes fail cleanly (the sanitizers see any leak or overrun).
TEST(DecodeGif, DamagedDataFails) {
    for (int codeSize : {0, 12, 255}) {
        SCOPED_TRACE("code size " + std::to_string(codeSize));
        fixtures::GifFrame f = frameOf(0, 0, 8, 8, 3);
        Bytes file = fixtures::gifBytes(gifOf(8, 8, f));
        file[13 + 12 + 10] = uint8_t(codeSize);  // after the header, the table and the descriptor
        DecodedImage out;
        EXPECT_NE(DecodeStatus::Ok, decode(file, out));
        EXPECT_EQ(nullptr, out.pixels);
    }
    fixtures::GifFrame f = frameOf(0, 0, 16, 16, 3);
    Bytes file = fixtures::gifBytes(gifOf(16, 16, f));
    for (size_t i = 13 + 12 + 12; i + 2 < file.size(); i += 3) file[i] = 0xFF;  // codes past the table
    DecodedImage out;
    const DecodeStatus s = decode(file, out);
    EXPECT_TRUE(s == DecodeStatus::Ok || s == DecodeStatus::Failed || s == DecodeStatus::Refused);
}

// ---- JPEG ----

std::vector<uint8_t> sourceAsBgra(const fixtures::JpegSpec& spec) {
    std::vector<uint8_t> out;
    const int ch = spec.space == fixtures::JpegSpace::Gray ? 1
                   : (spec.space == fixtures::JpegSpace::Cmyk || spec.space == fixtures::JpegSpace::Ycck) ? 4 : 3;
    for (size_t i = 0; i < size_t(spec.width) * spec.height; ++i) {
        const uint8_t* p = &spec.samples[i * ch];
        if (ch == 1) {
            out.insert(out.end(), {p[0], p[0], p[0], 255});
        } else if (ch == 3) {
            out.insert(out.end(), {p[2], p[1], p[0], 255});
        } else {  // Adobe's inverted inks, as libjpeg writes them: the samples are 255 - ink
            out.insert(out.end(), {premultiplied(p[2], p[3]), premultiplied(p[1], p[3]), premultiplied(p[0], p[3]), 255});
        }
    }
    return out;
}

TEST(DecodeJpeg, EveryColourSpaceAndCodingMatchesItsSource) {
    using fixtures::JpegSpace;
    const struct {
        const char* name;
        JpegSpace space;
        bool progressive, arithmetic;
        int restart;
        int bits;
    } rows[] = {{"gray", JpegSpace::Gray, false, false, 0, 8},
                {"colour", JpegSpace::YCbCr, false, false, 0, 24},
                {"progressive", JpegSpace::YCbCr, true, false, 0, 24},
                {"progressive gray", JpegSpace::Gray, true, false, 0, 8},
                {"arithmetic", JpegSpace::YCbCr, false, true, 0, 24},
                {"progressive arithmetic", JpegSpace::YCbCr, true, true, 0, 24},
                {"restart markers", JpegSpace::YCbCr, false, false, 1, 24},
                {"RGB stored", JpegSpace::Rgb, false, false, 0, 24},
                {"CMYK", JpegSpace::Cmyk, false, false, 0, 32},
                {"YCCK", JpegSpace::Ycck, false, false, 0, 32}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fixtures::JpegSpec spec;
        spec.width = 67;
        spec.height = 45;
        spec.space = r.space;
        spec.progressive = r.progressive;
        spec.arithmetic = r.arithmetic;
        spec.restartRows = r.restart;
        const int ch = r.space == JpegSpace::Gray ? 1 : (r.space == JpegSpace::Cmyk || r.space == JpegSpace::Ycck) ? 4 : 3;
        spec.samples = fixtures::photoSamples(spec.width, spec.height, ch);
        const Bytes file = fixtures::jpegBytes(spec);
        ImageInfo info;
        ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
        EXPECT_EQ(67, info.width);
        EXPECT_EQ(45, info.height);
        EXPECT_EQ(r.bits, info.bitsPerPixel);
        EXPECT_TRUE(info.scalable);
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, out));
        ASSERT_EQ(67, out.width);
        ASSERT_EQ(45, out.height);
        EXPECT_TRUE(out.opaque);
        const std::vector<uint8_t> want = sourceAsBgra(spec);
        EXPECT_GT(psnrOf(out.pixels.get(), want.data(), 67, 45), 38.0);
    }
}

// The smallest n/8 whose size covers what is asked for on both axes; never more than full size.
TEST(DecodeJpeg, TheSmallestScaleThatCovers) {
    fixtures::JpegSpec spec;
    spec.width = 800;
    spec.height = 600;
    spec.samples = fixtures::photoSamples(800, 600, 3);
    const Bytes file = fixtures::jpegBytes(spec);
    const struct {
        int32_t w, h, gotW, gotH;
    } rows[] = {{0, 0, 800, 600},      {1, 1, 100, 75},     {100, 75, 100, 75},  {101, 75, 200, 150},
                {100, 76, 200, 150},   {250, 10, 300, 225}, {10, 400, 600, 450}, {700, 0, 700, 525},
                {701, 526, 800, 600}, {5000, 5000, 800, 600}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        DecodeRequest request;
        request.atLeastWidth = r.w;
        request.atLeastHeight = r.h;
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, out, request));
        EXPECT_EQ(r.gotW, out.width);
        EXPECT_EQ(r.gotH, out.height);
        EXPECT_EQ(800, out.fullWidth);
        EXPECT_EQ(600, out.fullHeight);
    }
}

// Variants the library does not decode go to the platform; a file past our scan limit is refused;
// a cancelled decode stops.
TEST(DecodeJpeg, VariantsLimitsAndCancel) {
    fixtures::JpegSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.samples = fixtures::photoSamples(32, 32, 3);
    const Bytes plain = fixtures::jpegBytes(spec);
    size_t sof = 2;
    while (sof + 4 < plain.size() && !(plain[sof] == 0xFF && plain[sof + 1] == 0xC0)) ++sof;
    ASSERT_LT(sof + 4, plain.size());

    Bytes twelve = plain;
    twelve[sof + 4] = 12;  // the sample precision
    Bytes lossless = plain;
    lossless[sof + 1] = 0xC3;
    DecodedImage out;
    EXPECT_EQ(DecodeStatus::NotOurs, decode(twelve, out));
    EXPECT_EQ(DecodeStatus::NotOurs, decode(lossless, out));
    ImageInfo info;
    EXPECT_EQ(DecodeStatus::NotOurs, probeImage(twelve.data(), twelve.size(), info));

    fixtures::JpegSpec many = spec;
    many.manyScans = true;
    const Bytes scans = fixtures::jpegBytes(many);
    EXPECT_EQ(DecodeStatus::Refused, decode(scans, out));
    EXPECT_EQ(nullptr, out.pixels);
    many.space = fixtures::JpegSpace::Gray;  // 127 scans: within the limit
    many.samples = fixtures::photoSamples(32, 32, 1);
    EXPECT_EQ(DecodeStatus::Ok, decode(fixtures::jpegBytes(many), out));

    std::atomic<bool> cancel{true};
    DecodeRequest request;
    request.cancel = &cancel;
    EXPECT_EQ(DecodeStatus::Cancelled, decode(plain, out, request));
    EXPECT_EQ(nullptr, out.pixels);
}

// ---- every kind ----

// A file the structure check refuses never reaches a library; a cut or damaged one fails cleanly.
TEST(DecodeImage, RefusedAndBrokenFiles) {
    fixtures::JpegSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.samples = fixtures::photoSamples(40, 30, 3);
    const Bytes jpeg = fixtures::jpegBytes(spec);
    const Bytes png = fixtures::pngBytes(randomPng(6, 8, false, false, 40, 30));
    const Bytes gif = fixtures::gifBytes(gifOf(40, 30, frameOf(0, 0, 40, 30, 1)));
    std::vector<uint32_t> values(40 * 30, 0x336699);
    const Bytes bmp = fixtures::bmpBytes(40, 30, 24, values);
    for (const Bytes* file : {&jpeg, &png, &gif, &bmp}) {
        SCOPED_TRACE(imageKindName(imageKindOf(file->data(), file->size())));
        DecodedImage out;
        ASSERT_EQ(DecodeStatus::Ok, decode(*file, out));
        for (size_t cut : {file->size() / 2, size_t(20), size_t(3)}) {
            const Bytes part(file->begin(), file->begin() + cut);
            const DecodeStatus s = decode(part, out);
            // Three bytes are not even a signature: the platform may try them.
            EXPECT_TRUE(s == DecodeStatus::Refused || s == DecodeStatus::Failed || (cut == 3 && s == DecodeStatus::NotOurs))
                << cut;
            EXPECT_EQ(nullptr, out.pixels);
        }
        uint32_t seed = 11;
        for (int round = 0; round < 20; ++round) {
            Bytes damaged = *file;
            for (int i = 0; i < 6; ++i) damaged[24 + lcg(seed) % (damaged.size() - 24)] ^= uint8_t(1 + lcg(seed) % 255);
            decode(damaged, out);  // any verdict, but no crash, leak or overrun
        }
    }
    // A JPEG cut inside its scan passes the structure check; it fails, as it does with the platform.
    const Bytes cutScan(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 4 / 5));
    ASSERT_TRUE(checkImage(cutScan.data(), cutScan.size()).ok());
    DecodedImage cut;
    EXPECT_EQ(DecodeStatus::Failed, decode(cutScan, cut));
    EXPECT_EQ(nullptr, cut.pixels);
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    DecodedImage out;
    EXPECT_EQ(DecodeStatus::NotOurs, decode(text, out));
    EXPECT_EQ(DecodeStatus::Failed, decodeImage(nullptr, 0, DecodeRequest(), out));
}

// A PNG whose data could not hold the rows its header claims (deflate gives at most 1032 bytes of
// one) fails before its picture is allocated; within that ratio it is left to the library.
TEST(DecodePng, ClaimsItsDataCannotHoldFail) {
    Bytes file = fixtures::pngBytes(randomPng(6, 8, false, false, 10, 10));
    const Bytes grown = [&] {
        Bytes b = file;
        bytes::set32(b, 16, 0);
        b[16] = 0;
        b[18] = 0x0F;  // 4000 x 4000
        b[19] = 0xA0;
        b[22] = 0x0F;
        b[23] = 0xA0;
        bytes::set32(b, 29, 0);
        const uint32_t crc = bytes::crc32(b.data() + 12, 17);
        b[29] = uint8_t(crc >> 24);
        b[30] = uint8_t(crc >> 16);
        b[31] = uint8_t(crc >> 8);
        b[32] = uint8_t(crc);
        return b;
    }();
    ASSERT_TRUE(checkImage(grown.data(), grown.size()).ok());
    DecodedImage out;
    EXPECT_EQ(DecodeStatus::Failed, decode(grown, out));
    EXPECT_EQ(nullptr, out.pixels);
}

// The probe reads a PNG's header itself: libpng allocates a chunk's claimed length before reading
// it, and a probe comes before the structure check has measured the chunks.
TEST(ProbePng, AChunkClaimingMoreThanTheFileIsNotAllocated) {
    Bytes file = fixtures::pngBytes(randomPng(3, 4, false, true, 13, 9));
    Bytes splt;
    bytes::put32be(splt, 0x22000030);  // 570 MB, in a file of a hundred bytes
    splt.insert(splt.end(), {'s', 'P', 'L', 'T', 'x', 0, 8, 1, 2});
    file.insert(file.begin() + 33, splt.begin(), splt.end());
    ImageInfo info;
    ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
    EXPECT_EQ(13, info.width);
    EXPECT_EQ(9, info.height);
    DecodedImage out;
    EXPECT_EQ(DecodeStatus::Refused, decode(file, out));  // the structure check measures it
}

// Over the budget, the picture is reduced as its rows come: the result has the size asked for and
// the very bytes reducing the whole decode gives.
DecodedImage reducedWhole(const DecodedImage& whole, int32_t w, int32_t h, bool oddRowsOnly = false) {
    DecodedImage out;
    out.width = w;
    out.height = h;
    out.pixels.reset(new uint8_t[size_t(w) * h * 4]);
    const ptrdiff_t stride = ptrdiff_t(whole.width) * 4;
    const ConstPixels source{whole.pixels.get() + (oddRowsOnly ? stride : 0), whole.width,
                             oddRowsOnly ? whole.height / 2 : whole.height, oddRowsOnly ? 2 * stride : stride,
                             PixelLayout::Pbgra32};
    EXPECT_TRUE(downscaleLanczos3(source, Pixels{out.pixels.get(), w, h, ptrdiff_t(w) * 4}, 1));
    return out;
}

TEST(DecodeImage, BandsOverTheBudget) {
    fixtures::JpegSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.samples = fixtures::photoSamples(640, 480, 3);
    const Bytes jpeg = fixtures::jpegBytes(spec);
    fixtures::PngSpec pngSpec = randomPng(6, 8, false, false, 300, 200);
    for (size_t i = 0; i < pngSpec.samples.size(); ++i) pngSpec.samples[i] = uint32_t(i * 7 / 13 % 256);
    const Bytes png = fixtures::pngBytes(pngSpec);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < 300 * 200; ++i) values.push_back((i % 300) * 0x010203u & 0xFFFFFF);
    const Bytes bmp = fixtures::bmpBytes(300, 200, 24, values);
    fixtures::GifFrame frame = frameOf(0, 0, 120, 90, 4);
    frame.transparent = 3;
    const Bytes gif = fixtures::gifBytes(gifOf(120, 90, frame));
    for (const Bytes* file : {&jpeg, &png, &bmp, &gif}) {
        SCOPED_TRACE(imageKindName(imageKindOf(file->data(), file->size())));
        DecodedImage whole;
        ASSERT_EQ(DecodeStatus::Ok, decode(*file, whole));
        DecodeRequest request;
        request.budgetBytes = 16 * 1024;
        request.reduceToWidth = whole.width / 3;
        request.reduceToHeight = whole.height / 4;
        DecodedImage banded;
        ASSERT_EQ(DecodeStatus::Ok, decode(*file, banded, request));
        ASSERT_EQ(request.reduceToWidth, banded.width);
        ASSERT_EQ(request.reduceToHeight, banded.height);
        EXPECT_EQ(whole.width, banded.fullWidth);
        EXPECT_EQ(whole.height, banded.fullHeight);
        EXPECT_EQ(pixelsOf(reducedWhole(whole, banded.width, banded.height)), pixelsOf(banded));
        request.reduceToWidth = 0;  // over the budget with nothing to reduce to
        EXPECT_EQ(DecodeStatus::Refused, decode(*file, banded, request));
    }
}

// An interlaced PNG or GIF fills every row in each pass; over the budget only its last pass (the odd
// rows at full width) is read, and reduced to the size asked for.
TEST(DecodeImage, InterlacedFilesOverTheBudgetFromTheirLastPass) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (int colorType : {2, 3, 6})
        files.emplace_back("PNG type " + std::to_string(colorType),
                           fixtures::pngBytes(randomPng(colorType, 8, true, colorType == 3, 203, 131)));
    fixtures::GifFrame frame = frameOf(0, 0, 203, 131, 8);
    frame.interlaced = true;
    frame.transparent = 1;
    files.emplace_back("GIF", fixtures::gifBytes(gifOf(203, 131, frame)));
    for (const auto& named : files) {
        SCOPED_TRACE(named.first);
        const Bytes& file = named.second;
        DecodedImage whole;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, whole));
        DecodeRequest request;
        request.budgetBytes = 4096;
        request.reduceToWidth = 50;
        request.reduceToHeight = 30;
        DecodedImage banded;
        ASSERT_EQ(DecodeStatus::Ok, decode(file, banded, request));
        ASSERT_EQ(50, banded.width);
        ASSERT_EQ(30, banded.height);
        EXPECT_EQ(203, banded.fullWidth);
        EXPECT_EQ(131, banded.fullHeight);
        EXPECT_EQ(pixelsOf(reducedWhole(whole, 50, 30, true)), pixelsOf(banded));
        request.reduceToHeight = 66;  // more rows than the last pass has
        EXPECT_EQ(DecodeStatus::Refused, decode(file, banded, request));
    }
}

}  // namespace
