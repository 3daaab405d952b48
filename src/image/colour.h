// Colour management: what a file says of its colours, and the conversion of its decoded pixels to
// the colours of the screen they are shown on (through lcms2). Window-free: no <windows.h>;
// compiled natively for the fuzzers too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/pixels.h"

// How the decoder's four bytes per pixel are to be read.
enum class ColourSpace : uint8_t {
    Rgb,   // blue, green, red, alpha
    Gray,  // gray in blue, green and red alike (a gray profile applies; an RGB one too)
    Cmyk,  // the inks as the JPEG holds them, a CMYK profile's input (set only by the JPEG decoder,
           // and only when it has such a profile): the conversion makes them opaque BGRA
};

// What a file says of its colours. Filled by each decoder that finds it; empty = sRGB.
struct ColourInfo {
    std::vector<uint8_t> icc;      // the embedded ICC profile's bytes, joined and bounded
    bool hasCicp = false;          // colr 'nclx' (HEIF/AVIF) or JPEG XL's encoded colour
    uint16_t primaries = 1, transfer = 13, matrix = 1;  // ITU-T H.273 code points
    bool fullRange = true;
    ColourSpace space = ColourSpace::Rgb;
    bool cmykInverted = false;     // Cmyk: stored as 255 - ink (Adobe's files)

    bool empty() const { return icc.empty() && !hasCicp; }
};

// Where the converted colours go and whether to convert at all, handed to the decoder with each
// request. The monitor's profile is shared (one copy for every request of a window).
struct ColourTarget {
    bool manage = true;                                   // [Image] colormanage
    std::shared_ptr<const std::vector<uint8_t>> icc;      // the monitor's profile; none: sRGB
};

// Whether two targets convert alike: both off, or both on with the same profile (or none).
bool sameColourTarget(const ColourTarget& a, const ColourTarget& b);

// The largest embedded or monitor profile taken. Real ones are a few KiB (matrix profiles) to a
// few hundred KiB (printer and camera look-up tables); above this a profile is ignored.
constexpr size_t kMaxProfileBytes = size_t(4) << 20;

// A conversion made ready for one picture's colours and a target. The transform comes from a cache
// of the last few (by the profiles' hashes and the target), so the frames of an animation and a
// slideshow of one camera's photos make it once. A profile lcms2 refuses, one of the wrong colour
// space or one over the size limit is ignored: the conversion is then inactive (sRGB as it is).
struct ColourTransform;
class ColourConversion {
public:
    ColourConversion() = default;  // converts nothing
    // `premultiplied`: the pixels' colours are multiplied by their alpha (not needed when every
    // alpha is 255, which converts faster).
    ColourConversion(const ColourInfo& colour, const ColourTarget& target, bool premultiplied);
    // False when there is nothing to do: managing off, a picture in sRGB, or its profile ignored.
    bool active() const { return transform_ != nullptr; }
    // Converts in place, on a few threads for a large picture when `threaded`.
    void convert(const Pixels& pixels, bool threaded = true) const;

private:
    std::shared_ptr<const ColourTransform> transform_;
    bool premultiplied_ = false;
};

// The rows of one opaque picture converted as a decoder writes them: each batch handed over goes to
// a helper thread while the decoder goes on with the next, so a large photo costs little more than
// its decode. A small picture is converted at once on the caller's thread.
class ColourRows {
public:
    ColourRows(const ColourConversion& conversion, const Pixels& picture);
    ~ColourRows();  // finish()
    ColourRows(const ColourRows&) = delete;
    ColourRows& operator=(const ColourRows&) = delete;
    // Rows [first, first + count) are written and will not change.
    void add(int32_t first, int32_t count);
    // Returns once every row handed over is converted.
    void finish();

    struct Shared;  // what the helper threads share with it

private:
    void post(int32_t rows = -1);  // the rows gathered (at most `rows`) to a helper

    const ColourConversion& conversion_;
    Pixels picture_;
    std::unique_ptr<Shared> shared_;
    int32_t gathered_ = 0, gatheredCount_ = 0;  // rows added and not yet handed over
};

// Converts premultiplied BGRA pixels in place from the picture's colours to the target's, as above
// (`opaque`: every alpha is 255). Nothing is done, at no cost, when managing is off or the picture
// says nothing of its colours (sRGB). True when the pixels were converted.
bool convertFrameColour(const ColourInfo& colour, const ColourTarget& target, const Pixels& pixels, bool opaque);

// The profile a JPEG (APP2 segments, joined), PNG (iCCP, inflated) or WebP (ICCP) file carries, into
// colour.icc; false, with colour.icc empty, when there is none or it is cut, duplicated or too large.
bool readEmbeddedColour(const uint8_t* data, size_t size, ColourInfo& colour);

// The colour space an ICC profile's header names ("RGB ", "GRAY", "CMYK", ...), or 0 when the bytes
// are too short to have one.
uint32_t profileColourSpace(const std::vector<uint8_t>& icc);
