// Our decoders against the platform's decode of the very same bytes: PNG and GIF pixel for pixel
// (premultiplied as the reduction premultiplies the platform's pixels), JPEG within 45 dB at full
// size and at every DCT scale, and the depth the status bar shows, as the platform reports it.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <memory>
#include <string>
#include <vector>

#include "display/picture.h"  // bitsPerPixelForFormat: the depth table the status bar used
#include "image/decode.h"
#include "image/downscale.h"
#include "image/fixtures.h"
#include "support/images.h"

namespace {

using fixtures::Bytes;

// The result of platformDecode. `pbgra` is packed with no row padding, so it can be compared
// directly with our decoder's pixels. It is filled only when `ok` is true, while the sizes and
// `bits` may already be set when locking the pixels fails.
struct Platform {
    bool ok = false;
    int32_t width = 0, height = 0, bits = 0;
    std::vector<uint8_t> pbgra;  // premultiplied by round(c x a / 255), as our reduction does
};

// Lets GDI+ decode the bytes from a memory stream, asks for straight ARGB and premultiplies here,
// so that the rounding is ours and not the platform's. Any failure returns with `ok` still false.
Platform platformDecode(const Bytes& file) {
    // GDI+ must be running before the first Bitmap is created.
    test::ensureGdiplus();
    Platform p;
    IStream* stream = SHCreateMemStream(file.data(), UINT(file.size()));
    if (!stream) return p;
    {
        // The inner block destroys the bitmap before the stream is released, because GDI+ may go
        // on reading from the stream for as long as the bitmap lives.
        Gdiplus::Bitmap bitmap(stream);
        if (bitmap.GetLastStatus() == Gdiplus::Ok) {
            p.width = int32_t(bitmap.GetWidth());
            p.height = int32_t(bitmap.GetHeight());
            // Taken from the format GDI+ reports for the bitmap, not from the 32-bit format
            // requested below, which would give 32 for each file.
            p.bits = bitsPerPixelForFormat(int32_t(bitmap.GetPixelFormat()));
            Gdiplus::Rect all(0, 0, p.width, p.height);
            Gdiplus::BitmapData d;
            if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &d) == Gdiplus::Ok) {
                for (int32_t y = 0; y < p.height; ++y) {
                    // Rows are stepped by Stride, which may exceed width x 4 and may be negative,
                    // so the product is computed as a signed ptrdiff_t.
                    const uint8_t* row = static_cast<const uint8_t*>(d.Scan0) + ptrdiff_t(y) * d.Stride;
                    for (int32_t x = 0; x < p.width * 4; x += 4) {
                        const uint32_t a = row[x + 3];
                        // Rounds c x a / 255: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                        // Alpha 255 leaves the value as it is, and alpha 0 gives 0 whatever colour
                        // is stored beneath it.
                        for (int k = 0; k < 3; ++k) p.pbgra.push_back(uint8_t((row[x + k] * a + 127) / 255));
                        p.pbgra.push_back(uint8_t(a));
                    }
                }
                bitmap.UnlockBits(&d);
                p.ok = true;
            }
        }
    }
    stream->Release();
    return p;
}

// A failed decode returns an empty vector, which cannot equal the pixels of a picture; the size
// and depth stay available in `out`.
std::vector<uint8_t> ours(const Bytes& file, const DecodeRequest& request, DecodedImage& out) {
    if (decodeImage(file.data(), file.size(), request, out) != DecodeStatus::Ok) return {};
    return std::vector<uint8_t>(out.pixels.get(), out.pixels.get() + size_t(out.width) * out.height * 4);
}

// A linear congruential generator modulo 2^32: the same seed repeats the same picture on each run.
// The low eight bits are dropped because they repeat after short periods. The 24 bits left are
// enough for 16-bit samples. From state 3 the first result is 3980069, which modulo 4 is palette
// index 1.
uint32_t lcg(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A failed ASSERT leaves just this helper, so the calling loop goes on to its next case; the
// SCOPED_TRACE of the caller names the one that failed.
void expectSameAsPlatform(const Bytes& file) {
    const Platform p = platformDecode(file);
    ASSERT_TRUE(p.ok);
    ImageInfo info;
    ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
    EXPECT_EQ(p.width, info.width);
    EXPECT_EQ(p.height, info.height);
    EXPECT_EQ(p.bits, info.bitsPerPixel);
    DecodedImage out;
    const std::vector<uint8_t> mine = ours(file, DecodeRequest(), out);
    // The sizes are checked before the bytes, as pictures of different shape could hold equally
    // many pixels.
    ASSERT_EQ(p.width, out.width);
    ASSERT_EQ(p.height, out.height);
    EXPECT_TRUE(p.pbgra == mine);
}

TEST(DecodeAgainstPlatform, PngOfEveryFormIsPixelExact) {
    const struct {
        int colorType;
        std::vector<int> depths;
    } kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true})
                for (bool trns : {false, true}) {
                    // PNG forbids a tRNS chunk for types 4 and 6, which carry their own alpha
                    // channel.
                    if (trns && (kind.colorType == 4 || kind.colorType == 6)) continue;
                    SCOPED_TRACE("type " + std::to_string(kind.colorType) + " depth " + std::to_string(depth) +
                                 (interlaced ? " interlaced" : "") + (trns ? " tRNS" : ""));
                    fixtures::PngSpec s;
                    // 19 x 13 is no multiple of 8, so rows below 8 bits end inside a byte (19 bits
                    // take 3 bytes at depth 1) and the interlace passes are cut off unevenly.
                    s.width = 19;
                    s.height = 13;
                    s.colorType = kind.colorType;
                    s.depth = depth;
                    s.interlaced = interlaced;
                    // The seed depends on type and depth alone, so the interlaced and tRNS
                    // variants of a kind hold the same samples.
                    uint32_t seed = uint32_t(kind.colorType * 31 + depth);
                    const uint32_t max = (1u << depth) - 1;
                    const int ch = fixtures::pngChannels(kind.colorType);
                    for (size_t i = 0; i < size_t(s.width) * s.height * ch; ++i) s.samples.push_back(lcg(seed) % (max + 1));
                    // The palette has an entry for each value the depth can express, 768 bytes at
                    // depth 8, so no random index can fall outside it.
                    if (kind.colorType == 3)
                        for (uint32_t i = 0; i < 3 * (max + 1); ++i) s.palette.push_back(uint8_t(lcg(seed)));
                    if (trns) {
                        if (kind.colorType == 3) {
                            // At most six alpha values are written, fewer than the palette has
                            // from depth 4 up; PNG treats the entries beyond them as opaque.
                            for (uint32_t i = 0; i < std::min(max + 1, 6u); ++i) s.trns.push_back(uint8_t(lcg(seed)));
                        } else {
                            // For gray and RGB, tRNS names one colour as a 16-bit big-endian value
                            // per channel. Taking it from the first pixel guarantees that at least
                            // one pixel turns transparent.
                            for (int c = 0; c < ch; ++c) {
                                s.trns.push_back(uint8_t(s.samples[c] >> 8));
                                s.trns.push_back(uint8_t(s.samples[c]));
                            }
                        }
                    }
                    expectSameAsPlatform(fixtures::pngBytes(s));
                }
}

TEST(DecodeAgainstPlatform, GifFirstFramesArePixelExact) {
    const struct {
        const char* name;
        // The frame can be smaller than the screen and offset within it, so the pixels around it
        // are compared as well. A `transparent` of -1 means no transparent index.
        uint16_t screenW, screenH, left, top, w, h;
        bool interlaced;
        int transparent;
        bool second;
    } rows[] = {{"whole screen", 9, 7, 0, 0, 9, 7, false, -1, false},
                {"smaller, offset", 20, 16, 3, 5, 9, 7, false, -1, false},
                {"transparent", 20, 16, 3, 5, 9, 7, false, 2, false},
                {"interlaced", 9, 19, 0, 0, 9, 19, true, -1, false},
                {"two frames", 20, 16, 3, 5, 9, 7, false, 1, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fixtures::GifSpec s;
        s.width = r.screenW;
        s.height = r.screenH;
        s.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        fixtures::GifFrame f;
        f.left = r.left;
        f.top = r.top;
        f.width = r.w;
        f.height = r.h;
        f.interlaced = r.interlaced;
        f.transparent = r.transparent;
        uint32_t seed = 3;
        for (int i = 0; i < r.w * r.h; ++i) f.indices.push_back(uint8_t(lcg(seed) % 4));
        s.frames.push_back(f);
        if (r.second) {
            // The second frame has the same place and size but each index moved on by one (3 wraps
            // to 0), and it is opaque. A decoder that returned it, or drew it over the first,
            // would differ from the platform.
            fixtures::GifFrame g = f;
            g.transparent = -1;
            for (uint8_t& i : g.indices) i = uint8_t((i + 1) % 4);
            s.frames.push_back(g);
        }
        expectSameAsPlatform(fixtures::gifBytes(s));
    }
}

double psnrOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t w, int32_t h) {
    // -1 lies below any threshold the tests ask for, so buffers of the wrong size fail the check
    // and are never read past their end.
    if (a.size() != b.size() || a.size() != size_t(w) * h * 4) return -1;
    return psnr(ConstPixels{a.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Pbgra32},
                ConstPixels{b.data(), w, h, ptrdiff_t(w) * 4, PixelLayout::Pbgra32});
}

// At full size against the platform's decode; at each smaller scale against the platform's decode
// reduced to that size by our box filter, beside our full decode reduced the same way, which is
// the most the scaled decode can be asked to match.
TEST(DecodeAgainstPlatform, JpegWithin45DecibelsAtEveryScale) {
    using fixtures::JpegSpace;
    const struct {
        const char* name;
        JpegSpace space;
        bool progressive;
    } rows[] = {{"colour", JpegSpace::YCbCr, false}, {"progressive", JpegSpace::YCbCr, true},
                {"gray", JpegSpace::Gray, false},   {"CMYK", JpegSpace::Cmyk, false},
                {"YCCK", JpegSpace::Ycck, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fixtures::JpegSpec spec;
        spec.width = 480;
        spec.height = 320;
        spec.space = r.space;
        spec.progressive = r.progressive;
        // The samples must have the channel count of the colour space: one for gray, four for CMYK
        // and YCCK, three for YCbCr.
        const int ch = r.space == JpegSpace::Gray ? 1 : (r.space == JpegSpace::Cmyk || r.space == JpegSpace::Ycck) ? 4 : 3;
        spec.samples = fixtures::photoSamples(spec.width, spec.height, ch);
        const Bytes file = fixtures::jpegBytes(spec);
        const Platform p = platformDecode(file);
        ASSERT_TRUE(p.ok);
        ImageInfo info;
        ASSERT_EQ(DecodeStatus::Ok, probeImage(file.data(), file.size(), info));
        EXPECT_EQ(p.bits, info.bitsPerPixel);
        for (int n = 8; n >= 1; --n) {
            SCOPED_TRACE(std::to_string(n) + "/8");
            DecodeRequest request;
            // 480 and 320 divide by 8, so each size is exact: n = 3 asks for 180 x 120. The size
            // checks below then pass only if the decoder returns exactly that size, not a larger
            // one that would also satisfy "at least".
            request.atLeastWidth = int32_t(spec.width) * n / 8;
            request.atLeastHeight = int32_t(spec.height) * n / 8;
            DecodedImage out;
            const std::vector<uint8_t> mine = ours(file, request, out);
            ASSERT_EQ(request.atLeastWidth, out.width);
            ASSERT_EQ(request.atLeastHeight, out.height);
            std::vector<uint8_t> reference(mine.size());
            // At 8/8 source and target have the same size; below that the platform's full picture
            // is averaged down to the size of ours.
            ASSERT_TRUE(downscaleBox(ConstPixels{p.pbgra.data(), p.width, p.height, ptrdiff_t(p.width) * 4, PixelLayout::Pbgra32},
                                     Pixels{reference.data(), out.width, out.height, ptrdiff_t(out.width) * 4}, 1));
            EXPECT_GE(psnrOf(mine, reference, out.width, out.height), 45.0);
        }
    }
}

// The depth of the files the platform's encoders write, as the platform reports it.
TEST(DecodeAgainstPlatform, BmpDepthAndPixels) {
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        std::vector<uint32_t> palette, values;
        // Multiplying by an odd number modulo 2^24 gives no two entries the same colour, so a
        // wrong index always shows. Depths 24 and 32 get no palette.
        for (uint32_t i = 0; i < (bits <= 8 ? (1u << bits) : 0u); ++i) palette.push_back((i * 0x0B0705u) & 0xFFFFFF);
        uint32_t seed = 9;
        // Up to 8 bits the values are palette indexes below 2^bits, above that 24-bit colours with
        // the top byte zero. At 11 pixels wide, the rows need padding to four bytes at each depth
        // but 32: 24-bit rows take 33 bytes and 3 more.
        for (int i = 0; i < 11 * 7; ++i) values.push_back(bits <= 8 ? lcg(seed) % (1u << bits) : lcg(seed) & 0xFFFFFF);
        expectSameAsPlatform(fixtures::bmpBytes(11, 7, bits, values, palette));
    }
}

}  // namespace
