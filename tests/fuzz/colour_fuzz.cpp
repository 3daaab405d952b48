// Colour management on arbitrary bytes: the input is a picture's embedded profile (and then the
// monitor's), converting a few pixels of every kind the decoders hand over (opaque, premultiplied,
// gray, CMYK inks); and the same bytes after a JPEG, PNG and WebP signature for the readers that
// pull a profile out of a file. Premultiplied pixels must stay within their alpha; the sanitizers
// catch the rest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "image/colour.h"

#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {

// A few pixels across the range, translucent ones premultiplied.
std::vector<uint8_t> somePixels(bool premultiplied) {
    std::vector<uint8_t> p;
    for (int i = 0; i < 16; ++i) {
        const uint8_t a = premultiplied ? uint8_t(i * 17) : 255;
        for (int k = 0; k < 3; ++k) p.push_back(uint8_t((i * (53 + 40 * k)) % 256 * a / 255));
        p.push_back(a);
    }
    return p;
}

void convertAll(const ColourInfo& base, const ColourTarget& target) {
    for (ColourSpace space : {ColourSpace::Rgb, ColourSpace::Gray, ColourSpace::Cmyk}) {
        for (bool premultiplied : {false, true}) {
            if (space == ColourSpace::Cmyk && premultiplied) continue;
            ColourInfo colour = base;
            colour.space = space;
            std::vector<uint8_t> pixels = somePixels(premultiplied);
            convertFrameColour(colour, target, Pixels{pixels.data(), 4, 4, 16}, !premultiplied);
            for (size_t i = 0; i < pixels.size(); i += 4) {
                if (premultiplied) REQUIRE(pixels[i] <= pixels[i + 3] && pixels[i + 1] <= pixels[i + 3] && pixels[i + 2] <= pixels[i + 3]);
                if (!premultiplied) REQUIRE(pixels[i + 3] == 255);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (size_t(1) << 20)) return 0;
    ColourInfo colour;
    colour.icc.assign(data, data + size);
    convertAll(colour, ColourTarget());

    // The bytes as the monitor's profile, from a picture in Display P3.
    ColourInfo p3;
    p3.hasCicp = true;
    p3.primaries = 12;
    if (size >= 2) p3.transfer = data[0] % 20;
    convertAll(p3, ColourTarget{true, std::make_shared<const std::vector<uint8_t>>(data, data + size)});

    // The readers of a file's profile.
    static const char* const kSignatures[] = {"\xFF\xD8", "\x89PNG\r\n\x1a\n", "RIFF\xFF\xFF\xFF\x0FWEBP"};
    static const size_t kSizes[] = {2, 8, 12};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> file(kSignatures[i], kSignatures[i] + kSizes[i]);
        file.insert(file.end(), data, data + size);
        ColourInfo read;
        if (readEmbeddedColour(file.data(), file.size(), read)) {
            REQUIRE(!read.icc.empty() && read.icc.size() <= kMaxProfileBytes);
        } else {
            REQUIRE(read.icc.empty());
        }
    }
    return 0;
}
