// ICC profiles for the colour fixtures, made with lcms2 from the published primaries and curves:
// Adobe RGB (1998), Display P3, a gray of gamma 1.8 and a CMYK printer profile of our own. And
// lcms2 on one pixel, directly: the reference the decoders' conversions are checked against.
// Window-free, so the native build shares it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace profiles {

using Bytes = std::vector<uint8_t>;

const Bytes& adobeRgb();
const Bytes& displayP3();
const Bytes& gray18();
// Its A2B0 table takes the inks to Lab through the naive formula, then a curve of 1.6 on the
// result, so a picture through it looks unlike the naive conversion.
const Bytes& cmyk();
// An RGB profile at D65 from primaries (x, y of red, green, blue) and a curve.
struct Primaries {
    double rx, ry, gx, gy, bx, by;
};
enum class Curve { Power, Srgb, Bt709Inverse };  // Power: of `gamma`
Bytes rgb(const Primaries& primaries, Curve curve, double gamma = 1);
// Adobe RGB's primaries with another gamma: a profile no cache has seen.
Bytes adobeRgbWithGamma(double gamma);

// An APP2 segment holding piece `seq` of `count` of a profile ("ICC_PROFILE\0", seq, count, bytes).
Bytes app2Segment(uint8_t seq, uint8_t count, const uint8_t* piece, size_t size);
// The JPEG with `profile` put in APP2 segments of at most 65,519 bytes after its APP0.
Bytes withProfile(const Bytes& jpeg, const Bytes& profile);

struct Rgb {
    int r, g, b;
};
// One pixel through lcms2, perceptual: `in` in `format` (an lcms2 TYPE_..._8) of `source`, to
// 8-bit RGB of `target` (empty: sRGB).
Rgb throughLcms(const Bytes& source, uint32_t format, const uint8_t* in, const Bytes& target = {});
// The bytes of lcms2's own sRGB profile.
const Bytes& srgb();

}  // namespace profiles
