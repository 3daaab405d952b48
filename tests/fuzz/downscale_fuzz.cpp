// Random small pictures, layouts, strides (negative too), target sizes, alpha outputs and thread counts
// through the box and Lanczos3 reductions and the row-streaming reducer (handed random bands), source
// and target in exactly sized heap blocks. Properties:
// a valid request succeeds; every box target channel lies between the smallest and largest
// premultiplied source value of the area it covers; a premultiplied colour never exceeds its alpha; opaque layouts give alpha 255;
// the padding of the target is never written; two threads, the plain loops and the streaming reducer
// give the bytes one thread of the vector loops gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "image/downscale.h"

#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {

constexpr uint8_t kPadding = 0xA5;

uint8_t premultiplied(const uint8_t* p, PixelLayout layout, int k) {
    switch (layout) {
    case PixelLayout::Bgra32: return k == 3 ? p[3] : uint8_t((p[k] * p[3] * 2 + 255) / 510);
    case PixelLayout::Pbgra32: return p[k];
    default: return k == 3 ? 255 : p[k];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t w = in.ConsumeIntegralInRange<int32_t>(1, 48), h = in.ConsumeIntegralInRange<int32_t>(1, 48);
    const int32_t tw = in.ConsumeIntegralInRange<int32_t>(1, w), th = in.ConsumeIntegralInRange<int32_t>(1, h);
    const PixelLayout layout = PixelLayout(in.ConsumeIntegralInRange<int>(0, 3));
    const int bpp = bytesPerPixel(layout);
    const ptrdiff_t sourceStride = ptrdiff_t(w) * bpp + in.ConsumeIntegralInRange<int>(0, 7);
    const ptrdiff_t targetStride = ptrdiff_t(tw) * 4 + in.ConsumeIntegralInRange<int>(0, 7);
    const bool bottomUp = in.ConsumeBool();
    const AlphaOutput alpha = in.ConsumeBool() ? AlphaOutput::Straight : AlphaOutput::Premultiplied;
    const unsigned threads = in.ConsumeIntegralInRange<unsigned>(2, 5);
    const bool lanczos = in.ConsumeBool();
    auto reduce = lanczos ? downscaleLanczos3 : downscaleBox;
    const int32_t band = in.ConsumeIntegralInRange<int32_t>(1, h);

    // The source: the stride's worth of bytes per row but the last, which ends with its last pixel.
    const size_t sourceBytes = size_t(sourceStride) * size_t(h - 1) + size_t(w) * bpp;
    std::unique_ptr<uint8_t[]> source(new uint8_t[sourceBytes]);
    const std::vector<uint8_t> fill = in.ConsumeRemainingBytes<uint8_t>();
    for (size_t i = 0; i < sourceBytes; ++i) source[i] = fill.empty() ? uint8_t(i * 37) : fill[i % fill.size()];
    if (layout == PixelLayout::Pbgra32)  // keep it a valid premultiplied picture
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = source.get() + ptrdiff_t(y) * sourceStride + ptrdiff_t(x) * 4;
                for (int k = 0; k < 3; ++k)
                    if (p[k] > p[3]) p[k] = p[3];
            }
    ConstPixels view{source.get(), w, h, sourceStride, layout};
    if (bottomUp) {
        view.bits = source.get() + ptrdiff_t(h - 1) * sourceStride;
        view.stride = -sourceStride;
    }

    const size_t targetBytes = size_t(targetStride) * size_t(th);
    std::unique_ptr<uint8_t[]> one(new uint8_t[targetBytes]), many(new uint8_t[targetBytes]);
    std::memset(one.get(), kPadding, targetBytes);
    std::memset(many.get(), kPadding, targetBytes);
    REQUIRE(reduce(view, Pixels{one.get(), tw, th, targetStride}, 1, alpha, ScaleKernel::Fastest));
    REQUIRE(reduce(view, Pixels{many.get(), tw, th, targetStride}, threads, alpha, ScaleKernel::Fastest));
    REQUIRE(std::memcmp(one.get(), many.get(), targetBytes) == 0);
    std::memset(many.get(), kPadding, targetBytes);
    REQUIRE(reduce(view, Pixels{many.get(), tw, th, targetStride}, 1, alpha, ScaleKernel::Portable));
    for (size_t i = 0; i < targetBytes; ++i)
        if (one[i] != many[i])
            std::fprintf(stderr, "%s %dx%d layout %d to %dx%d, %s alpha: byte %zu is %d, the plain loops give %d\n",
                         lanczos ? "lanczos" : "box", w, h, int(layout), tw, th,
                         alpha == AlphaOutput::Straight ? "straight" : "premultiplied", i, one[i], many[i]);
    REQUIRE(std::memcmp(one.get(), many.get(), targetBytes) == 0);
    if (lanczos) {
        std::memset(many.get(), kPadding, targetBytes);
        RowReducer reducer(w, h, layout, Pixels{many.get(), tw, th, targetStride}, alpha);
        REQUIRE(reducer.ready());
        for (int32_t y = 0; y < h; y += band) {
            ConstPixels rows = view;
            rows.bits = view.row(y);
            rows.height = band < h - y ? band : h - y;
            REQUIRE(reducer.push(rows));
        }
        REQUIRE(reducer.rowsMade() == th);
        REQUIRE(std::memcmp(one.get(), many.get(), targetBytes) == 0);
    }

    for (int32_t i = 0; i < th; ++i) {
        const uint8_t* row = one.get() + ptrdiff_t(i) * targetStride;
        for (ptrdiff_t b = ptrdiff_t(tw) * 4; b < targetStride; ++b) REQUIRE(row[b] == kPadding);
        const int32_t y0 = int32_t(int64_t(i) * h / th), y1 = int32_t((int64_t(i + 1) * h - 1) / th);
        for (int32_t j = 0; j < tw; ++j) {
            const int32_t x0 = int32_t(int64_t(j) * w / tw), x1 = int32_t((int64_t(j + 1) * w - 1) / tw);
            const uint8_t* p = row + ptrdiff_t(j) * 4;
            if (layout == PixelLayout::Bgrx32 || layout == PixelLayout::Bgr24) REQUIRE(p[3] == 255);
            if (alpha == AlphaOutput::Premultiplied)
                for (int k = 0; k < 3; ++k) REQUIRE(p[k] <= p[3]);
            for (int k = 0; k < 4 && !lanczos; ++k) {  // the Lanczos filter rings past the range
                if (alpha == AlphaOutput::Straight && k < 3) continue;  // divided by alpha: no such bound
                int lo = 255, hi = 0;
                for (int32_t y = y0; y <= y1; ++y)
                    for (int32_t x = x0; x <= x1; ++x) {
                        const int v = premultiplied(view.row(y) + ptrdiff_t(x) * bpp, layout, k);
                        lo = v < lo ? v : lo;
                        hi = v > hi ? v : hi;
                    }
                REQUIRE(p[k] >= lo && p[k] <= hi);
            }
        }
    }
    return 0;
}
