// What colour management adds to a decode, each figure beside its floor in the same run (medians):
//   a 6000 x 4000 q90 JPEG carrying an Adobe RGB profile, decoded full size with the conversion
//   against the same decode with it off (target: at most 1.15x); the same at the drawn size
//   (1280 x 853: the DCT scale covering it, the conversion after it); a CMYK JPEG with its
//   profile against the plain ink arithmetic; and the price of making a transform, which the
//   cache pays once per camera.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_kit.h"
#include "image/colour.h"
#include "image/decode.h"
#include "image/downscale.h"
#include "image/fixtures.h"
#include "support/colour_profiles.h"

namespace {

double decodeMs(const std::vector<uint8_t>& file, bool manage, int32_t atLeast = 0) {
    const double start = bench::nowMs();
    DecodeRequest request;
    request.atLeastWidth = request.atLeastHeight = atLeast;
    request.colour.manage = manage;
    DecodedImage out;
    if (decodeImage(file.data(), file.size(), request, out) != DecodeStatus::Ok) return -1;
    return bench::nowMs() - start;
}

using bench::timed;

void pair(const char* name, const bench::Summary& managed, const bench::Summary& plain, const char* target) {
    std::printf("%-44s %8.1f ms  (min %.1f, max %.1f, %zu runs)\n", name, managed.median, managed.min, managed.max,
                managed.runs);
    std::printf("  floor: the same decode, management off %8.1f ms  (min %.1f)\n", plain.median, plain.min);
    std::printf("  ratio %.2fx%s, %.1f ms added\n", managed.median / plain.median, target, managed.median - plain.median);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    fixtures::JpegSpec spec;
    spec.width = 6000;
    spec.height = 4000;
    spec.quality = 90;
    spec.samples = fixtures::photoSamples(spec.width, spec.height, 3);
    spec.icc = profiles::adobeRgb();
    // Smooth shapes alone make an unusually small file that decodes fast: the hardest case for
    // the ratio. With a camera's sensor noise on top it is the size and speed of a real photo.
    const std::vector<uint8_t> smooth = fixtures::jpegBytes(spec);
    uint32_t seed = 1;
    for (uint8_t& v : spec.samples) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(std::min(255, std::max(0, int(v) + int(seed >> 24) % 61 - 30)));
    }
    const std::vector<uint8_t> photo = fixtures::jpegBytes(spec);
    spec.space = fixtures::JpegSpace::Cmyk;
    spec.samples = fixtures::photoSamples(spec.width, spec.height, 4);
    spec.icc = profiles::cmyk();
    const std::vector<uint8_t> cmyk = fixtures::jpegBytes(spec);
    std::printf("JPEG 6000 x 4000 q90 with Adobe RGB: %zu bytes (smooth: %zu); CMYK with its profile: %zu bytes\n",
                photo.size(), smooth.size(), cmyk.size());

    decodeMs(photo, true);  // the transform made once, as the first photo of a camera makes it
    const bench::Summary full = timed(runs, [&] { return decodeMs(photo, true); });
    const bench::Summary fullPlain = timed(runs, [&] { return decodeMs(photo, false); });
    pair("full-size decode, Adobe RGB to sRGB", full, fullPlain, " (target at most 1.15x)");
    const bench::Summary fullSmooth = timed(runs, [&] { return decodeMs(smooth, true); });
    const bench::Summary fullSmoothPlain = timed(runs, [&] { return decodeMs(smooth, false); });
    pair("the same, smooth picture (a fast decode)", fullSmooth, fullSmoothPlain, " (target at most 1.15x)");

    const bench::Summary drawn = timed(runs, [&] { return decodeMs(photo, true, 853); });
    const bench::Summary drawnPlain = timed(runs, [&] { return decodeMs(photo, false, 853); });
    pair("drawn-size decode (1500 x 1000 for 1280 x 853)", drawn, drawnPlain, "");

    decodeMs(cmyk, true);
    const bench::Summary inks = timed(runs, [&] { return decodeMs(cmyk, true); });
    const bench::Summary inksPlain = timed(runs, [&] { return decodeMs(cmyk, false); });
    pair("CMYK full-size decode through its profile", inks, inksPlain, "");

    // The conversion alone on 24 MP already decoded: on the decoder's thread, and spread.
    {
        DecodeRequest request;
        request.colour.manage = false;
        DecodedImage out;
        if (decodeImage(photo.data(), photo.size(), request, out) != DecodeStatus::Ok) return 1;
        ColourInfo colour;
        colour.icc = profiles::adobeRgb();
        const ColourConversion conversion(colour, ColourTarget(), false);
        const Pixels pixels{out.pixels.get(), out.width, out.height, ptrdiff_t(out.width) * 4};
        for (bool threaded : {false, true}) {
            const bench::Summary alone = timed(runs, [&] {
                const double start = bench::nowMs();
                conversion.convert(pixels, threaded);
                return bench::nowMs() - start;
            });
            std::printf("%-44s %8.1f ms  (min %.1f)\n", threaded ? "the conversion alone, threaded" : "the conversion alone, one thread",
                        alone.median, alone.min);
        }
    }

    // A transform made from nothing: a profile the cache has not seen, on one pixel.
    int made = 0;
    const bench::Summary making = timed(runs, [&] {
        const std::vector<uint8_t> icc = profiles::adobeRgbWithGamma(2.0 + 0.01 * ++made);
        ColourInfo colour;
        colour.icc = icc;
        uint8_t pixel[4] = {50, 150, 100, 255};
        const double start = bench::nowMs();
        convertFrameColour(colour, ColourTarget(), Pixels{pixel, 1, 1, 4}, true);
        return bench::nowMs() - start;
    });
    std::printf("%-44s %8.2f ms  (min %.2f, max %.2f): paid once per profile and monitor\n",
                "a new transform, made and used on one pixel", making.median, making.min, making.max);
    return 0;
}
