// The box reduction. Each axis is measured in units in which a source pixel is `unitSource` wide and
// a target pixel `unitTarget` wide (the two extents divided by their common divisor), so the share of
// every source pixel in every target pixel is a whole number and the sums are exact.
//
// Vertical first: the source rows a target row covers are added, each by its weight, into one row of
// accumulators the source's width (a plain multiply-add over contiguous bytes the compiler vectorises);
// then that row is reduced across by the column weights into the target row. Target rows are split
// into bands, one thread each, and every band computes its rows exactly as a single thread would.
#include "display/downscale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kMaxReductionPixels = uint64_t(1) << 48;
constexpr uint64_t kThreadedPixels = uint64_t(1) << 20;

uint64_t commonDivisor(uint64_t a, uint64_t b) {
    while (b) {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The source pixels one target pixel covers: first..last, the first and last cut to their share, the
// ones between whole (unitSource each).
struct Span {
    int32_t first = 0, last = 0;
    uint64_t firstWeight = 0, lastWeight = 0;
};

struct Axis {
    uint64_t unitSource = 1, unitTarget = 1;
    Axis(int32_t sourceExtent, int32_t targetExtent) {
        const uint64_t g = commonDivisor(uint64_t(sourceExtent), uint64_t(targetExtent));
        unitSource = uint64_t(targetExtent) / g;
        unitTarget = uint64_t(sourceExtent) / g;
    }
    Span span(int32_t i) const {
        const uint64_t start = uint64_t(i) * unitTarget, end = start + unitTarget;
        Span s;
        s.first = int32_t(start / unitSource);
        s.last = int32_t((end - 1) / unitSource);
        if (s.first == s.last) {
            s.firstWeight = s.lastWeight = end - start;
        } else {
            s.firstWeight = uint64_t(s.first + 1) * unitSource - start;
            s.lastWeight = end - uint64_t(s.last) * unitSource;
        }
        return s;
    }
};

// Exact floor(n / d) for the n and d of the reduction (n < 2^58), by a reciprocal and a correction,
// which is much cheaper than a 64-bit division per channel.
struct Divider {
    uint64_t d;
    double reciprocal;
    explicit Divider(uint64_t divisor) : d(divisor), reciprocal(1.0 / double(divisor)) {}
    uint64_t operator()(uint64_t n) const {
        uint64_t q = uint64_t(double(n) * reciprocal);
        while (q > 0 && q * d > n) --q;
        while ((q + 1) * d <= n) ++q;
        return q;
    }
};

// round(c x a / 255), exactly, for c and a in 0..255.
inline uint8_t premultiply(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

struct Job {
    ConstPixels source;
    Pixels target;
    AlphaOutput alpha;
    Axis across, down;
    std::vector<Span> columns;
    Job(const ConstPixels& s, const Pixels& t, AlphaOutput a)
        : source(s), target(t), alpha(a), across(s.width, t.width), down(s.height, t.height) {
        columns.resize(size_t(t.width));
        for (int32_t j = 0; j < t.width; ++j) columns[size_t(j)] = across.span(j);
    }
};

// One band's rows of accumulators and its converted-row buffer.
template <typename Acc>
class Band {
public:
    explicit Band(const Job& job)
        : job_(job), width_(size_t(job.source.width)), sums_(width_ * 4), converted_(width_ * 4) {}

    void run(int32_t rowBegin, int32_t rowEnd) {
        const uint64_t total = job_.across.unitTarget * job_.down.unitTarget;
        const Divider rounded(2 * total);
        for (int32_t i = rowBegin; i < rowEnd; ++i) {
            std::fill(sums_.begin(), sums_.end(), Acc(0));
            const Span rows = job_.down.span(i);
            for (int32_t y = rows.first; y <= rows.last; ++y) {
                const uint64_t w = y == rows.first ? rows.firstWeight
                                   : y == rows.last ? rows.lastWeight
                                                    : job_.down.unitSource;
                accumulate(premultipliedRow(y), Acc(w));
            }
            writeRow(job_.target.row(i), total, rounded);
        }
    }

private:
    // Source row y as blue, green, red, alpha bytes in premultiplied alpha: the row itself where it
    // already is one, else converted once into the band's buffer (a boundary row serves two target rows).
    const uint8_t* premultipliedRow(int32_t y) {
        const uint8_t* row = job_.source.row(y);
        switch (job_.source.layout) {
        case PixelLayout::Pbgra32:
        case PixelLayout::Bgrx32: return row;  // the fourth byte of Bgrx32 is never used
        case PixelLayout::Bgra32: {
            if (y == convertedRow_) return converted_.data();
            uint8_t opaque = 0xFF;
            for (size_t x = 0; x < width_; ++x) opaque &= row[x * 4 + 3];
            if (opaque == 0xFF) return row;  // premultiplying by 255 changes nothing
            uint8_t* out = converted_.data();
            for (size_t x = 0; x < width_; ++x) {
                const uint8_t* p = row + x * 4;
                const uint32_t a = p[3];
                out[x * 4 + 0] = premultiply(p[0], a);
                out[x * 4 + 1] = premultiply(p[1], a);
                out[x * 4 + 2] = premultiply(p[2], a);
                out[x * 4 + 3] = uint8_t(a);
            }
            convertedRow_ = y;
            return out;
        }
        case PixelLayout::Bgr24: {
            if (y == convertedRow_) return converted_.data();
            uint8_t* out = converted_.data();
            for (size_t x = 0; x < width_; ++x) {
                out[x * 4 + 0] = row[x * 3 + 0];
                out[x * 4 + 1] = row[x * 3 + 1];
                out[x * 4 + 2] = row[x * 3 + 2];
                out[x * 4 + 3] = 0xFF;
            }
            convertedRow_ = y;
            return out;
        }
        }
        return row;
    }

    void accumulate(const uint8_t* row, Acc weight) {
        Acc* sums = sums_.data();
        const size_t n = width_ * 4;
        for (size_t k = 0; k < n; ++k) sums[k] += weight * Acc(row[k]);
    }

    void writeRow(uint8_t* out, uint64_t total, const Divider& rounded) const {
        const bool opaqueLayout =
            job_.source.layout == PixelLayout::Bgrx32 || job_.source.layout == PixelLayout::Bgr24;
        const bool straight = job_.alpha == AlphaOutput::Straight;
        const uint64_t unit = job_.across.unitSource;
        const uint64_t full = 255 * total;
        const Acc* sums = sums_.data();
        for (size_t j = 0; j < job_.columns.size(); ++j) {
            const Span& c = job_.columns[j];
            const Acc* q = sums + size_t(c.first) * 4;
            uint64_t s[4];
            for (int k = 0; k < 4; ++k) s[k] = c.firstWeight * uint64_t(q[k]);
            if (c.last > c.first) {
                uint64_t inner[4] = {0, 0, 0, 0};
                for (int32_t x = c.first + 1; x < c.last; ++x) {
                    const Acc* p = sums + size_t(x) * 4;
                    for (int k = 0; k < 4; ++k) inner[k] += uint64_t(p[k]);
                }
                const Acc* l = sums + size_t(c.last) * 4;
                for (int k = 0; k < 4; ++k) s[k] += inner[k] * unit + c.lastWeight * uint64_t(l[k]);
            }
            uint8_t* px = out + j * 4;
            if (opaqueLayout) s[3] = full;
            const uint64_t a = rounded(2 * s[3] + total);
            px[3] = uint8_t(a);
            for (int k = 0; k < 3; ++k) {
                uint64_t v;
                if (!straight || s[3] == full) {
                    v = rounded(2 * s[k] + total);
                    if (v > a) v = a;  // a colour above its alpha is no premultiplied colour
                } else if (s[3] == 0) {
                    v = 0;
                } else {
                    v = uint64_t(double(s[k]) * 255.0 / double(s[3]) + 0.5);
                    if (v > 255) v = 255;
                }
                px[k] = uint8_t(v);
            }
        }
    }

    const Job& job_;
    size_t width_;
    std::vector<Acc> sums_;
    std::vector<uint8_t> converted_;
    int32_t convertedRow_ = -1;
};

template <typename Acc>
void runBand(const Job& job, int32_t rowBegin, int32_t rowEnd) {
    Band<Acc> band(job);
    band.run(rowBegin, rowEnd);
}

void reduceRows(const Job& job, int32_t rowBegin, int32_t rowEnd) {
    // A row of sums holds at most 255 x unitTarget per byte: 32 bits unless the source is millions of
    // rows tall.
    if (255 * job.down.unitTarget <= std::numeric_limits<uint32_t>::max())
        runBand<uint32_t>(job, rowBegin, rowEnd);
    else
        runBand<uint64_t>(job, rowBegin, rowEnd);
}

ptrdiff_t magnitude(ptrdiff_t v) { return v < 0 ? -v : v; }

bool layoutKnown(PixelLayout l) {
    return l == PixelLayout::Bgra32 || l == PixelLayout::Pbgra32 || l == PixelLayout::Bgrx32 ||
           l == PixelLayout::Bgr24;
}

}  // namespace

bool downscaleBox(const ConstPixels& source, const Pixels& target, unsigned threads, AlphaOutput alpha) {
    if (!source.bits || !target.bits || !layoutKnown(source.layout)) return false;
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return false;
    if (target.width > source.width || target.height > source.height) return false;
    if (uint64_t(source.width) * uint64_t(source.height) > kMaxReductionPixels) return false;
    if (magnitude(source.stride) < ptrdiff_t(source.width) * bytesPerPixel(source.layout)) return false;
    if (magnitude(target.stride) < ptrdiff_t(target.width) * 4) return false;

    const Job job(source, target, alpha);
    const unsigned bands = std::max(1u, std::min(threads, unsigned(target.height)));
    if (bands == 1) {
        reduceRows(job, 0, target.height);
        return true;
    }
    auto bandStart = [&](unsigned b) { return int32_t(uint64_t(target.height) * b / bands); };
    std::vector<std::thread> helpers;
    helpers.reserve(bands - 1);
    for (unsigned b = 1; b < bands; ++b) {
        try {
            helpers.emplace_back(reduceRows, std::cref(job), bandStart(b), bandStart(b + 1));
        } catch (const std::system_error&) {
            reduceRows(job, bandStart(b), bandStart(b + 1));  // no thread to be had: do it here
        }
    }
    reduceRows(job, 0, bandStart(1));
    for (std::thread& t : helpers) t.join();
    return true;
}

unsigned scaleThreadsFor(uint64_t sourcePixels) {
    if (sourcePixels < kThreadedPixels) return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::max(1u, std::min(cores, kMaxScaleThreads));
}

Size reductionSize(NaturalSize natural, Size drawn, ReductionMode mode) {
    if (natural.width == 0 || natural.height == 0 || drawn.width <= 0 || drawn.height <= 0) return {};
    const int64_t nw = std::min<int64_t>(natural.width, kMaxExtent), nh = std::min<int64_t>(natural.height, kMaxExtent);
    if (2 * int64_t(drawn.width) >= nw && 2 * int64_t(drawn.height) >= nh) return {};
    if (mode == ReductionMode::Exact)
        return Size{int32_t(std::min<int64_t>(drawn.width, nw)), int32_t(std::min<int64_t>(drawn.height, nh))};
    const int64_t kx = std::max<int64_t>(1, nw / drawn.width), ky = std::max<int64_t>(1, nh / drawn.height);
    return Size{int32_t(nw / kx), int32_t(nh / ky)};
}

double psnr(const ConstPixels& a, const ConstPixels& b) {
    if (!a.bits || !b.bits || a.width <= 0 || a.height <= 0) return -1;
    if (a.width != b.width || a.height != b.height) return -1;
    const int pa = bytesPerPixel(a.layout), pb = bytesPerPixel(b.layout);
    uint64_t squares = 0;
    for (int32_t y = 0; y < a.height; ++y) {
        const uint8_t* ra = a.row(y);
        const uint8_t* rb = b.row(y);
        for (int32_t x = 0; x < a.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                const int d = int(ra[x * pa + k]) - int(rb[x * pb + k]);
                squares += uint64_t(d * d);
            }
        }
    }
    if (squares == 0) return std::numeric_limits<double>::infinity();
    const double mse = double(squares) / (3.0 * double(a.width) * double(a.height));
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}
