// The older two-step reduction the benchmarks keep as a floor, built of today's pieces: our box
// reduction by a whole factor to lanczosPrefilterSize (2x to 4x the target), held whole, then the
// Lanczos3 reduction of that. The old one made the box rows a few at a time; the pixels are the same
// to a level.
#pragma once
#include <cstdint>
#include <vector>

#include "image/downscale.h"

namespace bench {

inline bool twoStepReduction(const ConstPixels& source, const Pixels& target, unsigned threads,
                             AlphaOutput alpha = AlphaOutput::Premultiplied, ScaleKernel kernel = ScaleKernel::Fastest) {
    const Size middle = lanczosPrefilterSize(source.width, source.height, target.width, target.height);
    if (middle.width == source.width && middle.height == source.height)
        return downscaleLanczos3(source, target, threads, alpha, kernel);
    std::vector<uint8_t> mid(size_t(middle.width) * size_t(middle.height) * 4);
    if (!downscaleBox(source, Pixels{mid.data(), middle.width, middle.height, ptrdiff_t(middle.width) * 4}, threads,
                      AlphaOutput::Premultiplied, kernel))
        return false;
    return downscaleLanczos3(ConstPixels{mid.data(), middle.width, middle.height, ptrdiff_t(middle.width) * 4,
                                         PixelLayout::Pbgra32},
                             target, threads, alpha, kernel);
}

}  // namespace bench
