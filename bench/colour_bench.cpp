// What colour management adds to a decode, each figure beside its floor in the same run (medians):
//   a 6000 x 4000 q90 JPEG carrying an Adobe RGB profile, decoded full size with the conversion
//   against the same decode with it off (target: at most 1.15x); the same at the drawn size
//   (1280 x 853: the DCT scale covering it, the conversion after it); a CMYK JPEG with its
//   profile against the plain ink arithmetic; and the price of making a transform, which the
//   cache pays once per camera.
#include <windows.h>

#include <lcms2.h>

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

namespace {

std::vector<uint8_t> savedProfile(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    std::vector<uint8_t> out(n);
    cmsSaveProfileToMem(p, out.data(), &n);
    cmsCloseProfile(p);
    return out;
}

// Adobe RGB (1998) from its primaries; another `gamma` makes another profile (a cold cache).
std::vector<uint8_t> adobeRgb(double gamma = 563.0 / 256) {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    std::vector<uint8_t> out = savedProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return out;
}

// A CMYK profile whose A2B0 table takes the inks to Lab through the naive formula.
int sampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = (1 - in[i] / 65535.0) * (1 - k);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}
std::vector<uint8_t> cmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampleInks, toLab, 0);
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(a2b, cmsAT_END, clut);
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    cmsPipelineFree(a2b);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return savedProfile(p);
}

double decodeMs(const std::vector<uint8_t>& file, bool manage, int32_t atLeast = 0) {
    const double start = bench::nowMs();
    DecodeRequest request;
    request.atLeastWidth = request.atLeastHeight = atLeast;
    request.colour.manage = manage;
    DecodedImage out;
    if (decodeImage(file.data(), file.size(), request, out) != DecodeStatus::Ok) return -1;
    return bench::nowMs() - start;
}

template <typename F>
bench::Summary timed(int runs, F f) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) samples.push_back(f());
    return bench::summarise(samples);
}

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
    spec.icc = adobeRgb();
    const std::vector<uint8_t> photo = fixtures::jpegBytes(spec);
    spec.space = fixtures::JpegSpace::Cmyk;
    spec.samples = fixtures::photoSamples(spec.width, spec.height, 4);
    spec.icc = cmykProfile();
    const std::vector<uint8_t> cmyk = fixtures::jpegBytes(spec);
    std::printf("JPEG 6000 x 4000 q90 with Adobe RGB: %zu bytes; CMYK with its profile: %zu bytes; %u threads\n",
                photo.size(), cmyk.size(), scaleThreadsFor(uint64_t(spec.width) * spec.height));

    decodeMs(photo, true);  // the transform made once, as the first photo of a camera makes it
    const bench::Summary full = timed(runs, [&] { return decodeMs(photo, true); });
    const bench::Summary fullPlain = timed(runs, [&] { return decodeMs(photo, false); });
    pair("full-size decode, Adobe RGB to sRGB", full, fullPlain, " (target at most 1.15x)");

    const bench::Summary drawn = timed(runs, [&] { return decodeMs(photo, true, 853); });
    const bench::Summary drawnPlain = timed(runs, [&] { return decodeMs(photo, false, 853); });
    pair("drawn-size decode (1500 x 1000 for 1280 x 853)", drawn, drawnPlain, "");

    decodeMs(cmyk, true);
    const bench::Summary inks = timed(runs, [&] { return decodeMs(cmyk, true); });
    const bench::Summary inksPlain = timed(runs, [&] { return decodeMs(cmyk, false); });
    pair("CMYK full-size decode through its profile", inks, inksPlain, "");

    // A transform made from nothing: a profile the cache has not seen, on one pixel.
    int made = 0;
    const bench::Summary making = timed(runs, [&] {
        const std::vector<uint8_t> icc = adobeRgb(2.0 + 0.01 * ++made);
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
