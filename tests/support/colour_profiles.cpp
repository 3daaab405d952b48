/*
 * Builds ICC profiles in memory with lcms2 and gives them out as bytes. Each builder hands its
 * open profile to saved(), which serialises and closes it; the fixed profiles are function-local
 * statics, made on first use and then returned by reference. app2Segment and withProfile cut such
 * bytes into JPEG segments, and throughLcms reopens them to convert one pixel.
 */
#include "support/colour_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

#include "support/image_bytes.h"

namespace profiles {

namespace {

// Takes over `p` and closes it, so a caller must not use the handle afterwards. The first save,
// with no buffer, only reports the size; the second fills the buffer.
Bytes saved(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    Bytes out(n);
    cmsSaveProfileToMem(p, out.data(), &n);
    cmsCloseProfile(p);
    return out;
}

// Called by lcms2 for each node of the ink table. An ink and black become light as (1 - ink)(1 -
// k), raised to 1.6: half an ink without black gives 0.5^1.6, about 0.33. `cargo` must be the
// transform from RGB doubles to Lab doubles that cmyk() makes; a return of 0 would stop the
// sampling.
int sampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    double rgb[3];
    const double k = in[3] / 65535.0;
    for (int i = 0; i < 3; ++i) rgb[i] = std::pow((1 - in[i] / 65535.0) * (1 - k), 1.6);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

}  // namespace

Bytes rgb(const Primaries& p, Curve kind, double gamma) {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{p.rx, p.ry, 1.0}, {p.gx, p.gy, 1.0}, {p.bx, p.by, 1.0}};
    // Type 4 parameters are g, a, b, c, d: (a*x + b)^g from d upwards and c*x below it.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const cmsFloat64Number bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    cmsToneCurve* curve = kind == Curve::Power  ? cmsBuildGamma(nullptr, gamma)
                          : kind == Curve::Srgb ? cmsBuildParametricToneCurve(nullptr, 4, srgbCurve)
                                                : cmsBuildParametricToneCurve(nullptr, 4, bt709);
    // One curve serves all three channels, so it is freed once, after the profile has been written
    // out.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Bytes out = saved(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return out;
}

Bytes adobeRgbWithGamma(double gamma) { return rgb({0.64, 0.33, 0.21, 0.71, 0.15, 0.06}, Curve::Power, gamma); }

const Bytes& adobeRgb() {
    static const Bytes p = adobeRgbWithGamma(563.0 / 256);
    return p;
}

const Bytes& displayP3() {
    static const Bytes p = rgb({0.680, 0.320, 0.265, 0.690, 0.150, 0.060}, Curve::Srgb);
    return p;
}

const Bytes& gray18() {
    static const Bytes p = [] {
        cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
        const cmsCIExyY d65{0.3127, 0.3290, 1.0};
        Bytes out = saved(cmsCreateGrayProfile(&d65, g));
        cmsFreeToneCurve(g);
        return out;
    }();
    return p;
}

const Bytes& cmyk() {
    static const Bytes p = [] {
        cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM toLab = cmsCreateTransform(srgbProfile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
        cmsHPROFILE prof = cmsCreateProfilePlaceholder(nullptr);
        // The version has to be set before the table is written: lcms2 picks the table's stored
        // form from it.
        cmsSetProfileVersion(prof, 4.3);
        cmsSetDeviceClass(prof, cmsSigOutputClass);
        cmsSetColorSpace(prof, cmsSigCmykData);
        cmsSetPCS(prof, cmsSigLabData);
        cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
        // Nine grid points for each of four inks: 9^4 = 6561 nodes of three Lab values.
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
        cmsStageSampleCLut16bit(clut, sampleInks, toLab, 0);
        // Curves around the table: the A-to-B form lcms2 writes wants them.
        cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
        // The pipeline owns its stages once they are inserted, so cmsPipelineFree releases the
        // table too.
        cmsPipelineInsertStage(a2b, cmsAT_END, clut);
        cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsWriteTag(prof, cmsSigAToB0Tag, a2b);
        cmsPipelineFree(a2b);
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", "test CMYK");
        cmsWriteTag(prof, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
        cmsDeleteTransform(toLab);
        cmsCloseProfile(srgbProfile);
        cmsCloseProfile(lab);
        return saved(prof);
    }();
    return p;
}

const Bytes& srgb() {
    static const Bytes p = saved(cmsCreate_sRGBProfile());
    return p;
}

Bytes app2Segment(uint8_t seq, uint8_t count, const uint8_t* piece, size_t size) {
    static const char kTag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    Bytes s(4 + sizeof kTag);
    s[0] = 0xFF;
    s[1] = 0xE2;
    std::copy(kTag, kTag + sizeof kTag, s.begin() + 4);
    s.push_back(seq);
    s.push_back(count);
    s.insert(s.end(), piece, piece + size);
    // The length counts itself but not the two marker bytes. A full piece of 65519 gives 2 + 12 +
    // 2 + 65519 = 65535, the most 16 bits hold.
    const size_t length = s.size() - 2;
    s[2] = uint8_t(length >> 8);
    s[3] = uint8_t(length);
    return s;
}

Bytes withProfile(const Bytes& jpeg, const Bytes& profile) {
    constexpr size_t kPiece = 65519;
    // Rounds up: 65520 bytes make two pieces, the second of one byte. An empty profile makes none
    // and the JPEG comes back unchanged.
    const size_t count = (profile.size() + kPiece - 1) / kPiece;
    Bytes out = jpeg;
    for (size_t i = count; i-- > 0;) {  // each put right after APP0, so the last one first
        const size_t at = i * kPiece, n = std::min(kPiece, profile.size() - at);
        out = bytes::withSegmentAfterApp0(out, app2Segment(uint8_t(i + 1), uint8_t(count), profile.data() + at, n));
    }
    return out;
}

// Gives 0, 0, 0 when either profile can't be opened or no transform can be made, the same as for a
// black pixel.
Rgb throughLcms(const Bytes& source, uint32_t format, const uint8_t* in, const Bytes& target) {
    cmsHPROFILE from = cmsOpenProfileFromMem(source.data(), cmsUInt32Number(source.size()));
    const Bytes& to = target.empty() ? srgb() : target;
    cmsHPROFILE into = cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size()));
    cmsHTRANSFORM t = from && into ? cmsCreateTransform(from, format, into, TYPE_RGB_8, INTENT_PERCEPTUAL, 0) : nullptr;
    uint8_t out[3] = {};
    if (t) {
        cmsDoTransform(t, in, out, 1);
        cmsDeleteTransform(t);
    }
    if (from) cmsCloseProfile(from);
    if (into) cmsCloseProfile(into);
    return Rgb{out[0], out[1], out[2]};
}

}  // namespace profiles
