// A part of a picture decoded alone: its pixels are exactly those of the full-size decode at its
// place, for every decoder that gives its rows in order; a part outside the picture, over the
// budget, or of a decoder that cannot give it is refused and nothing is held. Window-free.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/decode.h"
#include "image/fixtures.h"

namespace {

using fixtures::Bytes;

// Gives 0x00RRGGBB values row by row. Each channel mixes x and y differently, so a part read from
// the wrong row or column shows up as different bytes: x = 1, y = 2 gives red 37 + 22 = 59, green
// 1 ^ 2 = 3 and blue 10, which is 0x3B030A.
std::vector<uint32_t> rgbValues(uint32_t w, uint32_t h) {
    std::vector<uint32_t> v;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) v.push_back(((x * 37 + y * 11) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 | (y * 5 & 0xFF));
    return v;
}

// Alpha is 0 along the top row and left column and at most 250 elsewhere, so no pixel is opaque
// and premultiplying touches them all.
fixtures::PngSpec rgbaPng(uint32_t w, uint32_t h, bool interlaced) {
    fixtures::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = 6;
    spec.interlaced = interlaced;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            spec.samples.push_back((x * 9) & 0xFF);
            spec.samples.push_back((y * 7) & 0xFF);
            spec.samples.push_back((x + y) & 0xFF);
            spec.samples.push_back((x * y) % 251);
        }
    return spec;
}

struct RegionCase {
    const char* what;
    Bytes file;
};

std::vector<RegionCase> regionCases() {
    // Neither side is a multiple of 8, so the JPEGs end in partial blocks, and a 24-bit BMP row of
    // 519 bytes needs a padding byte.
    const uint32_t w = 173, h = 131;
    fixtures::JpegSpec jpeg;
    jpeg.width = w;
    jpeg.height = h;
    jpeg.samples = fixtures::photoSamples(w, h, 3);
    fixtures::JpegSpec progressive = jpeg;
    progressive.progressive = true;
    return {
        {"BMP bottom-up", fixtures::bmpBytes(w, h, 24, rgbValues(w, h))},
        {"BMP top-down", fixtures::bmpBytes(w, h, 32, rgbValues(w, h), {}, true)},
        {"PNG with alpha", fixtures::pngBytes(rgbaPng(w, h, false))},
        {"JPEG", fixtures::jpegBytes(jpeg)},
        {"progressive JPEG", fixtures::jpegBytes(progressive)},
    };
}

TEST(DecodeRegion, APartHasTheFullDecodesPixelsAtItsPlace) {
    for (const RegionCase& c : regionCases()) {
        DecodedImage whole;
        // The reference is the decoder's own full-size output, not the source samples, so even
        // lossy JPEG can be compared byte for byte.
        ASSERT_EQ(DecodeStatus::Ok, decodeImage(c.file.data(), c.file.size(), DecodeRequest(), whole)) << c.what;
        struct Part {
            int32_t x, y, w, h;
        };
        // The parts are the top left corner, an inner part, the bottom right corner and the whole
        // picture. The inner one starts at 61, 45, five pixels into an 8 x 8 block on both axes.
        for (const Part part : {Part{0, 0, 40, 30}, Part{61, 45, 57, 33}, Part{whole.width - 19, whole.height - 17, 19, 17},
                                Part{0, 0, whole.width, whole.height}}) {
            DecodeRequest request;
            request.atLeastWidth = 20;  // a smaller scale asked for is not taken for a part
            request.atLeastHeight = 20;
            request.regionX = part.x;
            request.regionY = part.y;
            request.regionWidth = part.w;
            request.regionHeight = part.h;
            DecodedImage out;
            ASSERT_EQ(DecodeStatus::Ok, decodeImage(c.file.data(), c.file.size(), request, out)) << c.what;
            // The size must match before the rows are compared, since memcmp reads part.w * part.h
            // pixels from the output.
            ASSERT_EQ(part.w, out.width) << c.what;
            ASSERT_EQ(part.h, out.height) << c.what;
            EXPECT_EQ(whole.fullWidth, out.fullWidth) << c.what;
            // Differing rows are counted, so a bad part gives one message instead of one per row.
            // For the part at 61, 45 the first row is compared from byte (45 * 173 + 61) * 4 =
            // 31384 of the whole.
            int wrong = 0;
            for (int32_t y = 0; y < part.h; ++y)
                wrong += std::memcmp(out.pixels.get() + size_t(y) * part.w * 4,
                                     whole.pixels.get() + (size_t(part.y + y) * whole.width + part.x) * 4,
                                     size_t(part.w) * 4) != 0;
            EXPECT_EQ(0, wrong) << c.what << ": rows that differ in the part at " << part.x << "," << part.y;
        }
    }
}

TEST(DecodeRegion, APartThatCannotBeGivenIsRefusedAndNothingIsHeld) {
    const Bytes bmp = fixtures::bmpBytes(64, 48, 24, rgbValues(64, 48));
    const Bytes interlaced = fixtures::pngBytes(rgbaPng(64, 48, true));
    struct Case {
        const char* what;
        const Bytes* file;
        int32_t x, y, w, h;
        uint64_t budget;
    };
    // The edge cases miss by the least possible: 40 + 25 is one column past 64, 40 + 9 one row
    // past 48, and the budget is one byte short of 32 x 32 pixels of four bytes.
    const Case cases[] = {
        {"past the right edge", &bmp, 40, 0, 25, 10, 0},
        {"past the bottom", &bmp, 0, 40, 10, 9, 0},
        {"before the start", &bmp, -1, 0, 10, 10, 0},
        {"over the budget", &bmp, 0, 0, 32, 32, 32 * 32 * 4 - 1},
        {"an interlaced PNG", &interlaced, 0, 0, 16, 16, 0},
    };
    for (const Case& c : cases) {
        DecodeRequest request;
        request.regionX = c.x;
        request.regionY = c.y;
        request.regionWidth = c.w;
        request.regionHeight = c.h;
        request.budgetBytes = c.budget;
        DecodedImage out;
        EXPECT_EQ(DecodeStatus::Refused, decodeImage(c.file->data(), c.file->size(), request, out)) << c.what;
        EXPECT_EQ(nullptr, out.pixels) << c.what;
    }
}

}  // namespace
