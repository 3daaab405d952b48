// Colour management through lcms2: the embedded profiles read out of the files (bounded), the
// profile a picture's H.273 code points describe, transforms kept for the next picture of the same
// camera, and the conversion itself, spread over a few threads for large pictures.
#include "image/colour.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "image/downscale.h"  // scaleThreadsFor

#if VIMORA_HAVE_CODECS
#include <lcms2.h>
#include <zlib.h>
#endif

#if VIMORA_HAVE_CODECS
enum class ColourRoute { Rgb, Gray, Cmyk, CmykInverted };

// Between two matrix profiles (the usual case: a camera's or an editor's RGB to a monitor's): each
// channel's curve to light, the 3 x 3 matrix from one set of primaries to the other, and the
// target's curves back, as tables. Three look-ups, a matrix and three more per pixel, where
// lcms2's general loop costs several times that.
struct MatrixShaper {
    static constexpr int kOutSteps = 16384;  // the light axis of the curves back
    float toLight[3][256];                   // red, green, blue: 0..kOutSteps
    float matrix[9];                         // rows: red, green, blue out
    uint8_t fromLight[3][kOutSteps + 1];
};

// One prepared conversion: an lcms2 transform, the matrix route beside it, or for a gray profile
// the 256 grays it gives.
struct ColourTransform {
    ColourRoute route = ColourRoute::Rgb;
    cmsHTRANSFORM transform = nullptr;
    std::unique_ptr<MatrixShaper> shaper;  // when both profiles are matrix profiles
    uint8_t gray[256][3] = {};  // blue, green, red of each gray level
    bool grayTable = false;
    ColourTransform() = default;
    ColourTransform(const ColourTransform&) = delete;
    ColourTransform& operator=(const ColourTransform&) = delete;
    ~ColourTransform() {
        if (transform) cmsDeleteTransform(transform);
    }
};

#endif

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// ---- reading the profile out of a file ----

// JPEG: the profile is cut into APP2 segments of at most 65,519 bytes, each "ICC_PROFILE\0", its
// sequence number (from 1) and the count. All of them must be there, once each, with one count.
bool jpegProfile(const uint8_t* data, size_t size, std::vector<uint8_t>& icc) {
    static const char kTag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    struct Piece {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
    };
    Piece pieces[256];
    int count = 0;
    size_t total = 0;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;  // not a marker where one must be: give up on the profile
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the image data: every APPn is before it
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2) return false;
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2;
        if (marker == 0xE2 && bodySize >= 14 && std::memcmp(body, kTag, 12) == 0) {
            const int seq = body[12], n = body[13];
            if (n == 0 || seq == 0 || seq > n || (count && n != count)) return false;
            count = n;
            if (pieces[seq].bytes) return false;  // the same piece twice: which one is right?
            pieces[seq] = Piece{body + 14, bodySize - 14};
            total += bodySize - 14;
            if (total > kMaxProfileBytes) return false;
        }
        at += 2 + length;
    }
    if (count == 0) return false;
    for (int i = 1; i <= count; ++i)
        if (!pieces[i].bytes) return false;
    icc.clear();
    icc.reserve(total);
    for (int i = 1; i <= count; ++i) icc.insert(icc.end(), pieces[i].bytes, pieces[i].bytes + pieces[i].size);
    return !icc.empty();
}

#if VIMORA_HAVE_CODECS
// PNG: the iCCP chunk before the image data: a name of 1 to 79 bytes, a zero, the compression method
// (0, deflate) and the zlib stream. Inflated to at most the profile limit.
bool pngProfile(const uint8_t* data, size_t size, std::vector<uint8_t>& icc) {
    for (size_t at = 8; size >= at + 12;) {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return false;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        if (std::memcmp(type, "iCCP", 4) != 0) {
            at += size_t(length) + 12;
            continue;
        }
        const uint8_t* body = data + at + 8;
        const size_t name = size_t(std::find(body, body + std::min<size_t>(length, 80), uint8_t(0)) - body);
        if (name == 0 || name >= 80 || name + 2 > length || body[name + 1] != 0) return false;
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return false;
        z.next_in = const_cast<Bytef*>(body + name + 2);
        z.avail_in = uInt(length - name - 2);
        icc.assign(std::min<size_t>(kMaxProfileBytes, size_t(length) * 8 + 4096), 0);
        int result = Z_OK;
        for (;;) {
            z.next_out = icc.data() + z.total_out;
            z.avail_out = uInt(icc.size() - z.total_out);
            result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK || z.avail_out != 0) break;
            if (icc.size() >= kMaxProfileBytes) {  // full at the limit, more to come: too large
                result = Z_BUF_ERROR;
                break;
            }
            icc.resize(std::min(kMaxProfileBytes, icc.size() * 2));
        }
        const size_t made = z.total_out;
        inflateEnd(&z);
        if (result != Z_STREAM_END) {
            icc.clear();
            return false;
        }
        icc.resize(made);
        return !icc.empty();
    }
    return false;
}
#endif

// WebP: the ICCP chunk, present when the VP8X chunk (first) says so.
bool webpProfile(const uint8_t* data, size_t size, std::vector<uint8_t>& icc) {
    if (size < 30 || std::memcmp(data + 12, "VP8X", 4) != 0 || !(data[20] & 0x20)) return false;
    const size_t riff = std::min<size_t>(size, size_t(le32(data + 4)) + 8);
    for (size_t at = 12; riff >= at + 8;) {
        const size_t length = le32(data + at + 4);
        if (length > riff - at - 8) return false;
        if (std::memcmp(data + at, "ICCP", 4) == 0) {
            if (length == 0 || length > kMaxProfileBytes) return false;
            icc.assign(data + at + 8, data + at + 8 + length);
            return true;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

#if VIMORA_HAVE_CODECS

// ---- profiles and transforms ----

// What is checked before lcms2 sees the bytes: the header's size, signature and tag count within
// what is there. lcms2 checks each tag itself as it reads it.
bool profileSound(const std::vector<uint8_t>& icc) {
    if (icc.size() < 132 || icc.size() > kMaxProfileBytes) return false;
    const uint32_t declared = be32(icc.data());
    if (declared < 132 || declared > icc.size()) return false;  // cut short
    if (std::memcmp(icc.data() + 36, "acsp", 4) != 0) return false;
    const uint32_t tags = be32(icc.data() + 128);
    return tags >= 1 && tags <= (declared - 132) / 12;
}

uint64_t hashBytes(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

cmsContext lcmsContext() {
    // lcms2 reports a broken profile through its log; we only want the failure it returns.
    static cmsContext context = [] {
        cmsContext c = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(c, [](cmsContext, cmsUInt32Number, const char*) {});
        return c;
    }();
    return context;
}

struct ProfileHandle {
    cmsHPROFILE p = nullptr;
    explicit ProfileHandle(cmsHPROFILE profile) : p(profile) {}
    ProfileHandle(const ProfileHandle&) = delete;
    ProfileHandle& operator=(const ProfileHandle&) = delete;
    ~ProfileHandle() {
        if (p) cmsCloseProfile(p);
    }
};

struct Chromaticity {
    double rx, ry, gx, gy, bx, by, wx, wy;
};

// The primaries and white of an H.273 code point; false for one we do not know.
bool primariesOf(uint16_t code, Chromaticity& c) {
    switch (code) {
    case 1: case 2: c = {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290}; return true;
    case 4: c = {0.670, 0.330, 0.210, 0.710, 0.140, 0.080, 0.310, 0.316}; return true;
    case 5: c = {0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 0.3127, 0.3290}; return true;
    case 6: case 7: c = {0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290}; return true;
    case 8: c = {0.681, 0.319, 0.243, 0.692, 0.145, 0.049, 0.310, 0.316}; return true;
    case 9: c = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}; return true;
    case 11: c = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351}; return true;
    case 12: c = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}; return true;
    case 22: c = {0.630, 0.340, 0.295, 0.605, 0.155, 0.077, 0.3127, 0.3290}; return true;
    default: return false;
    }
}

// Light (0..1, the reference white at 1) from the coded value, for the transfers given as formulas.
double pqToLight(double v) {
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(std::max(v, 0.0), 1 / m2);
    const double nits = 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
    return std::min(1.0, nits / 203);  // SDR white at 203 cd/m2; brighter is clipped
}

double hlgToLight(double v) {
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    const double scene = v <= 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12;
    return std::min(1.0, std::pow(scene, 1.2) * 1000 / 203);  // a 1,000 cd/m2 display
}

cmsToneCurve* transferCurve(uint16_t code) {
    const cmsContext ctx = lcmsContext();
    switch (code) {
    case 1: case 6: case 14: case 15: {  // the BT.709 camera curve, inverted
        const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return cmsBuildParametricToneCurve(ctx, 4, p);
    }
    case 7: {
        const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913};
        return cmsBuildParametricToneCurve(ctx, 4, p);
    }
    case 4: return cmsBuildGamma(ctx, 2.2);
    case 5: return cmsBuildGamma(ctx, 2.8);
    case 8: return cmsBuildGamma(ctx, 1.0);
    case 16: case 18: {
        static constexpr int kSteps = 4096;
        std::vector<cmsFloat32Number> table(kSteps);
        for (int i = 0; i < kSteps; ++i) {
            const double v = double(i) / (kSteps - 1);
            table[i] = cmsFloat32Number(code == 16 ? pqToLight(v) : hlgToLight(v));
        }
        return cmsBuildTabulatedToneCurveFloat(ctx, kSteps, table.data());
    }
    default: {  // sRGB, and what is unspecified or unknown
        const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return cmsBuildParametricToneCurve(ctx, 4, p);
    }
    }
}

// Whether code points describe sRGB itself (nothing to convert from).
bool cicpIsSrgb(const ColourInfo& c) {
    return (c.primaries == 1 || c.primaries == 2) && (c.transfer == 13 || c.transfer == 2);
}

cmsHPROFILE cicpProfile(const ColourInfo& c) {
    Chromaticity k{};
    if (!primariesOf(c.primaries, k)) primariesOf(1, k);
    const cmsCIExyY white{k.wx, k.wy, 1.0};
    const cmsCIExyYTRIPLE primaries{{k.rx, k.ry, 1.0}, {k.gx, k.gy, 1.0}, {k.bx, k.by, 1.0}};
    cmsToneCurve* curve = transferCurve(c.transfer);
    if (!curve) return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfileTHR(lcmsContext(), &white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return p;
}

struct CacheKey {
    uint64_t source = 0, target = 0;
    size_t sourceSize = 0, targetSize = 0;
    ColourRoute route = ColourRoute::Rgb;
    bool operator==(const CacheKey& o) const {
        return source == o.source && target == o.target && sourceSize == o.sourceSize && targetSize == o.targetSize &&
               route == o.route;
    }
};

// The transforms made lately, the newest first: a slideshow of one camera's photos makes one. A
// failed one is kept too (null), so a broken profile is not parsed again for every frame.
class ConversionCache {
public:
    std::shared_ptr<const ColourTransform> find(const CacheKey& key, bool& found) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!(entries_[i].key == key)) continue;
            std::rotate(entries_.begin(), entries_.begin() + ptrdiff_t(i), entries_.begin() + ptrdiff_t(i) + 1);
            found = true;
            return entries_.front().conversion;
        }
        found = false;
        return nullptr;
    }
    void add(const CacheKey& key, std::shared_ptr<const ColourTransform> conversion) {
        std::lock_guard<std::mutex> hold(mutex_);
        entries_.insert(entries_.begin(), Entry{key, std::move(conversion)});
        if (entries_.size() > kEntries) entries_.pop_back();
    }

private:
    static constexpr size_t kEntries = 8;
    struct Entry {
        CacheKey key;
        std::shared_ptr<const ColourTransform> conversion;
    };
    std::mutex mutex_;  // guards entries_ (the decoder thread and the animation's frames share it)
    std::vector<Entry> entries_;
};

ConversionCache& cache() {
    static ConversionCache* c = new ConversionCache;  // never freed: no order-of-exit trouble
    return *c;
}

cmsHPROFILE openTarget(const ColourTarget& target) {
    if (target.icc && profileSound(*target.icc)) {
        cmsHPROFILE p = cmsOpenProfileFromMemTHR(lcmsContext(), target.icc->data(), cmsUInt32Number(target.icc->size()));
        if (p && cmsGetColorSpace(p) == cmsSigRgbData) return p;
        if (p) cmsCloseProfile(p);
    }
    return cmsCreate_sRGBProfileTHR(lcmsContext());
}

// The source's colorants (columns: red, green, blue; XYZ) and its three curves, when the profile is
// a matrix profile and lcms2 would use the matrix for `intent` in that direction.
bool matrixOf(cmsHPROFILE p, cmsUInt32Number intent, cmsUInt32Number direction, double m[9], cmsToneCurve* curves[3]) {
    if (!cmsIsMatrixShaper(p) || cmsIsCLUT(p, intent, direction)) return false;
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const cmsCIEXYZ* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, colorants[c]));
        curves[c] = static_cast<cmsToneCurve*>(cmsReadTag(p, trcs[c]));
        if (!xyz || !curves[c]) return false;
        m[0 + c] = xyz->X;
        m[3 + c] = xyz->Y;
        m[6 + c] = xyz->Z;
    }
    return true;
}

bool invert3(const double m[9], double out[9]) {
    const double a = m[4] * m[8] - m[5] * m[7], b = m[5] * m[6] - m[3] * m[8], c = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * a + m[1] * b + m[2] * c;
    if (!(std::fabs(det) > 1e-9)) return false;
    out[0] = a / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = b / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = c / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

std::unique_ptr<MatrixShaper> matrixShaperOf(cmsHPROFILE source, cmsHPROFILE target, cmsUInt32Number intent) {
    double from[9], to[9], back[9];
    cmsToneCurve *in[3], *out[3];
    if (!matrixOf(source, intent, LCMS_USED_AS_INPUT, from, in) || !matrixOf(target, intent, LCMS_USED_AS_OUTPUT, to, out) ||
        !invert3(to, back))
        return nullptr;
    std::unique_ptr<MatrixShaper> m(new (std::nothrow) MatrixShaper);
    if (!m) return nullptr;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double v = back[r * 3] * from[c] + back[r * 3 + 1] * from[3 + c] + back[r * 3 + 2] * from[6 + c];
            if (!(std::fabs(v) < 16)) return nullptr;  // no real pair of primaries is this far apart
            m->matrix[r * 3 + c] = float(v);
        }
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            const double light = std::min(1.0, std::max(0.0, double(cmsEvalToneCurveFloat(in[c], cmsFloat32Number(v / 255.0)))));
            m->toLight[c][v] = float(light * MatrixShaper::kOutSteps);
        }
        cmsToneCurve* reverse = cmsReverseToneCurve(out[c]);
        if (!reverse) return nullptr;
        for (int i = 0; i <= MatrixShaper::kOutSteps; ++i) {
            const double v = cmsEvalToneCurveFloat(reverse, cmsFloat32Number(double(i) / MatrixShaper::kOutSteps));
            m->fromLight[c][i] = uint8_t(std::lround(std::min(1.0, std::max(0.0, v)) * 255));
        }
        cmsFreeToneCurve(reverse);
    }
    return m;
}

// One row of BGRA through the matrix route, alpha left as it is.
void shapeRow(const MatrixShaper& m, uint8_t* p, int32_t width) {
    const float top = float(MatrixShaper::kOutSteps);
    const float* const lr = m.toLight[0];
    const float* const lg = m.toLight[1];
    const float* const lb = m.toLight[2];
    const float m0 = m.matrix[0], m1 = m.matrix[1], m2 = m.matrix[2], m3 = m.matrix[3], m4 = m.matrix[4],
                m5 = m.matrix[5], m6 = m.matrix[6], m7 = m.matrix[7], m8 = m.matrix[8];
    const auto step = [top](float v) { return int32_t(std::min(top, std::max(0.0f, v)) + 0.5f); };
    for (int32_t x = 0; x < width; ++x, p += 4) {
        const float r = lr[p[2]], g = lg[p[1]], b = lb[p[0]];
        const int32_t ro = step(m0 * r + m1 * g + m2 * b), go = step(m3 * r + m4 * g + m5 * b),
                      bo = step(m6 * r + m7 * g + m8 * b);
        p[2] = m.fromLight[0][ro];
        p[1] = m.fromLight[1][go];
        p[0] = m.fromLight[2][bo];
    }
}

std::shared_ptr<const ColourTransform> makeConversion(const ColourInfo& colour, const ColourTarget& target, ColourRoute route) {
    const cmsContext ctx = lcmsContext();
    ProfileHandle source(nullptr);
    if (!colour.icc.empty()) {
        if (!profileSound(colour.icc)) return nullptr;
        source.p = cmsOpenProfileFromMemTHR(ctx, colour.icc.data(), cmsUInt32Number(colour.icc.size()));
    } else {
        source.p = cicpProfile(colour);
    }
    if (!source.p) return nullptr;
    const cmsColorSpaceSignature space = cmsGetColorSpace(source.p);
    const bool cmyk = route == ColourRoute::Cmyk || route == ColourRoute::CmykInverted;
    if (cmyk ? space != cmsSigCmykData : route == ColourRoute::Gray ? space != cmsSigGrayData : space != cmsSigRgbData)
        return nullptr;
    ProfileHandle screen(openTarget(target));
    if (!screen.p) return nullptr;
    auto conversion = std::make_shared<ColourTransform>();
    const cmsUInt32Number intent = INTENT_PERCEPTUAL;
    if (route == ColourRoute::Gray) {
        cmsHTRANSFORM t = cmsCreateTransformTHR(ctx, source.p, TYPE_GRAY_8, screen.p, TYPE_BGR_8, intent, cmsFLAGS_NOCACHE);
        if (!t) return nullptr;
        uint8_t levels[256];
        for (int i = 0; i < 256; ++i) levels[i] = uint8_t(i);
        cmsDoTransform(t, levels, conversion->gray, 256);
        cmsDeleteTransform(t);
        conversion->grayTable = true;
        conversion->route = route;
        return conversion;
    }
    // Premultiplied pixels are divided by their alpha around the transform here: lcms2 2.14's own
    // premultiplied formats, tried in place, gave wrong colours for translucent pixels.
    const cmsUInt32Number in = route == ColourRoute::Cmyk           ? TYPE_CMYK_8
                               : route == ColourRoute::CmykInverted ? TYPE_CMYK_8_REV
                                                                    : TYPE_BGRA_8;
    const cmsUInt32Number out = TYPE_BGRA_8;
    // The transform is shared by the threads of one conversion: no one-pixel cache.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (cmyk ? 0 : cmsFLAGS_COPY_ALPHA);
    conversion->transform = cmsCreateTransformTHR(ctx, source.p, in, screen.p, out, intent, flags);
    if (!conversion->transform) return nullptr;
    conversion->route = route;
    if (route == ColourRoute::Rgb) conversion->shaper = matrixShaperOf(source.p, screen.p, intent);
    return conversion;
}

uint8_t premultiply(uint32_t c, uint32_t a) { return uint8_t((c * a + 127) / 255); }

void convertRows(const ColourTransform& conversion, bool premultiplied, const Pixels& pixels, int32_t first, int32_t last) {
    const ColourRoute route = conversion.route;
    for (int32_t y = first; y < last; ++y) {
        uint8_t* row = pixels.row(y);
        if (conversion.grayTable) {
            for (int32_t x = 0; x < pixels.width; ++x, row += 4) {
                const uint32_t a = row[3];
                if (a == 0) continue;
                uint32_t g = row[0];
                if (premultiplied && a != 255) g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                const uint8_t* c = conversion.gray[g];
                row[0] = premultiplied ? premultiply(c[0], a) : c[0];
                row[1] = premultiplied ? premultiply(c[1], a) : c[1];
                row[2] = premultiplied ? premultiply(c[2], a) : c[2];
            }
            continue;
        }
        if (premultiplied) {
            for (int32_t x = 0; x < pixels.width; ++x) {
                uint8_t* p = row + x * 4;
                const uint32_t a = p[3];
                if (a == 255 || a == 0) continue;
                for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::min<uint32_t>(255, (p[k] * 255u + a / 2) / a));
            }
        }
        if (conversion.shaper)
            shapeRow(*conversion.shaper, row, pixels.width);
        else
            cmsDoTransform(conversion.transform, row, row, cmsUInt32Number(pixels.width));
        if (premultiplied) {
            for (int32_t x = 0; x < pixels.width; ++x) {
                uint8_t* p = row + x * 4;
                const uint32_t a = p[3];
                if (a == 255) continue;
                for (int k = 0; k < 3; ++k) p[k] = premultiply(p[k], a);
            }
        }
        if (route == ColourRoute::Cmyk || route == ColourRoute::CmykInverted)
            for (int32_t x = 0; x < pixels.width; ++x) row[x * 4 + 3] = 255;
    }
}

#endif  // VIMORA_HAVE_CODECS

}  // namespace

bool readEmbeddedColour(const uint8_t* data, size_t size, ColourInfo& colour) {
    colour = ColourInfo{};
    if (!data || size < 12) return false;
    bool found = false;
    if (data[0] == 0xFF && data[1] == 0xD8) {
        found = jpegProfile(data, size, colour.icc);
#if VIMORA_HAVE_CODECS
    } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        found = pngProfile(data, size, colour.icc);
#endif
    } else if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        found = webpProfile(data, size, colour.icc);
    }
    if (!found) colour.icc.clear();
    return found;
}

bool sameColourTarget(const ColourTarget& a, const ColourTarget& b) {
    if (a.manage != b.manage) return false;
    if (!a.manage) return true;
    const bool aNone = !a.icc || a.icc->empty(), bNone = !b.icc || b.icc->empty();
    if (aNone || bNone) return aNone == bNone;
    return *a.icc == *b.icc;
}

uint32_t profileColourSpace(const std::vector<uint8_t>& icc) { return icc.size() >= 20 ? be32(icc.data() + 16) : 0; }

#if VIMORA_HAVE_CODECS

ColourConversion::ColourConversion(const ColourInfo& colour, const ColourTarget& target, bool premultiplied)
    : premultiplied_(premultiplied) {
    if (!target.manage) return;
    const bool cmyk = colour.space == ColourSpace::Cmyk;
    if (colour.icc.empty() && (cmyk || !colour.hasCicp || cicpIsSrgb(colour))) return;
    const bool grayProfile = colour.space == ColourSpace::Gray && profileColourSpace(colour.icc) == 0x47524159;  // GRAY
    const ColourRoute route = cmyk          ? (colour.cmykInverted ? ColourRoute::CmykInverted : ColourRoute::Cmyk)
                        : grayProfile ? ColourRoute::Gray
                                      : ColourRoute::Rgb;
    CacheKey key;
    key.route = route;
    if (!colour.icc.empty()) {
        key.source = hashBytes(colour.icc.data(), colour.icc.size());
        key.sourceSize = colour.icc.size();
    } else {
        const uint8_t points[4] = {uint8_t(colour.primaries), uint8_t(colour.primaries >> 8), uint8_t(colour.transfer),
                                   uint8_t(colour.transfer >> 8)};
        key.source = hashBytes(points, 4, 7);  // a size of 0 keeps these apart from any profile
    }
    if (target.icc) {
        key.target = hashBytes(target.icc->data(), target.icc->size());
        key.targetSize = target.icc->size();
    }
    bool found = false;
    transform_ = cache().find(key, found);
    if (!found) {
        transform_ = makeConversion(colour, target, route);
        cache().add(key, transform_);
    }
}

void ColourConversion::convert(const Pixels& pixels, bool threaded) const {
    if (!transform_ || !pixels.bits || pixels.width <= 0 || pixels.height <= 0) return;
    const ColourTransform& t = *transform_;
    const unsigned threads =
        threaded ? std::min<unsigned>(scaleThreadsFor(uint64_t(pixels.width) * uint64_t(pixels.height)), unsigned(pixels.height))
                 : 1;
    if (threads <= 1) {
        convertRows(t, premultiplied_, pixels, 0, pixels.height);
        return;
    }
    std::vector<std::thread> helpers;
    const int32_t step = (pixels.height + int32_t(threads) - 1) / int32_t(threads);
    for (unsigned i = 1; i < threads; ++i) {
        const int32_t first = int32_t(i) * step, last = std::min(pixels.height, first + step);
        if (first >= last) break;
        try {
            helpers.emplace_back(convertRows, std::cref(t), premultiplied_, std::cref(pixels), first, last);
        } catch (...) {  // no thread to be had: this one does those rows too
            convertRows(t, premultiplied_, pixels, first, last);
        }
    }
    convertRows(t, premultiplied_, pixels, 0, std::min(pixels.height, step));
    for (std::thread& helper : helpers) helper.join();
}

#else

ColourConversion::ColourConversion(const ColourInfo&, const ColourTarget&, bool) {}
void ColourConversion::convert(const Pixels&, bool) const {}

#endif

// One picture's batches on their way: `lock` guards `pending` (batches handed to the helpers and
// not yet converted).
struct ColourRows::Shared {
    std::mutex lock;
    std::condition_variable idle;
    size_t pending = 0;
};

namespace {

// Helpers beside the decoder: three keep up with libjpeg on one thread with room to spare.
constexpr unsigned kColourHelpers = 3;
// Below this many pixels the rows are converted as they come, on the decoder's thread.
constexpr uint64_t kColourHelperPixels = uint64_t(1) << 20;
// Rows handed to a helper at a time: a few milliseconds of work, so the hand-overs (each a wake of
// a sleeping thread) cost next to nothing.
constexpr int32_t kColourBandRows = 128;

// The helper threads, started by the first large picture and kept until the process ends (a start
// costs about as much as a small picture's conversion); `lock` guards `jobs` and `started`.
class ColourHelpers {
public:
    struct Job {
        const ColourConversion* conversion;
        Pixels rows;
        ColourRows::Shared* owner;
    };
    static ColourHelpers& instance() {
        static ColourHelpers* helpers = new ColourHelpers;  // never freed: its threads outlive main
        return *helpers;
    }
    // False when no helper could be started: the caller converts on its own thread.
    bool ready() {
        std::lock_guard<std::mutex> hold(lock_);
        for (; started_ < kColourHelpers; ++started_) {
            try {
                std::thread(&ColourHelpers::run, this).detach();
            } catch (...) {
                break;
            }
        }
        return started_ > 0;
    }
    void post(const Job& job) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            jobs_.push_back(job);
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return !jobs_.empty(); });
            const Job job = jobs_.front();
            jobs_.pop_front();
            hold.unlock();
            job.conversion->convert(job.rows, false);
            {
                // The owner may be gone the moment its count reaches 0 and the lock is let go.
                std::lock_guard<std::mutex> done(job.owner->lock);
                if (--job.owner->pending == 0) job.owner->idle.notify_all();
            }
            hold.lock();
        }
    }
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    unsigned started_ = 0;
};

}  // namespace

ColourRows::ColourRows(const ColourConversion& conversion, const Pixels& picture)
    : conversion_(conversion), picture_(picture) {
    if (!conversion_.active() || uint64_t(picture.width) * uint64_t(std::max(0, picture.height)) < kColourHelperPixels) return;
    if (!ColourHelpers::instance().ready()) return;
    shared_.reset(new (std::nothrow) Shared);
}

ColourRows::~ColourRows() { finish(); }

void ColourRows::add(int32_t first, int32_t count) {
    if (!conversion_.active() || count <= 0 || first < 0 || count > picture_.height - first) return;
    if (!shared_) {
        conversion_.convert(Pixels{picture_.row(first), picture_.width, count, picture_.stride}, false);
        return;
    }
    // Rows come in order; they are gathered into bands, and a whole picture at once (an interlaced
    // file's last pass) is shared out in bands too.
    if (first != gathered_ + gatheredCount_) post();
    if (gatheredCount_ == 0) gathered_ = first;
    gatheredCount_ += count;
    while (gatheredCount_ >= kColourBandRows) post(kColourBandRows);
}

void ColourRows::post(int32_t rows) {
    const int32_t n = rows < 0 ? gatheredCount_ : std::min(rows, gatheredCount_);
    if (n <= 0) return;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        ++shared_->pending;
    }
    ColourHelpers::instance().post({&conversion_, Pixels{picture_.row(gathered_), picture_.width, n, picture_.stride}, shared_.get()});
    gathered_ += n;
    gatheredCount_ -= n;
}

void ColourRows::finish() {
    if (!shared_) return;
    // The last rows here, while the helpers end theirs: this thread would only wait.
    if (gatheredCount_ > 0)
        conversion_.convert(Pixels{picture_.row(gathered_), picture_.width, gatheredCount_, picture_.stride}, false);
    gathered_ += gatheredCount_;
    gatheredCount_ = 0;
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->idle.wait(hold, [this] { return shared_->pending == 0; });
}

bool convertFrameColour(const ColourInfo& colour, const ColourTarget& target, const Pixels& pixels, bool opaque) {
    const ColourConversion conversion(colour, target, !opaque);
    if (!conversion.active()) return false;
    conversion.convert(pixels);
    return true;
}
