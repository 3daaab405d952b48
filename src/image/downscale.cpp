// The box reduction. Each axis is measured in units in which a source pixel is `unitSource` wide and
// a target pixel `unitTarget` wide (the two extents divided by their common divisor), so the share of
// every source pixel in every target pixel is a whole number and the sums are exact.
//
// Vertical first: the source rows a target row covers are added, each by its weight, into one row of
// sums the source's width (with SSE2, 16 bytes across up to 16 rows at a time in registers); then
// that row is reduced across by the column weights into the target row. Target rows are handed out in
// chunks to the threads as they come free, and every row is computed exactly as a single thread would.
//
// The Lanczos3 reduction further down is a pass of its own at the exact ratio, across then down.
#include "image/downscale.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Exact floor(n / d) for the n and d of the reduction, where n < 256 d (a rounded mean of values up
// to 255), much cheaper than a 64-bit division per channel. For d < 2^28, n x d < 2^64, so one
// multiply by ceil(2^64 / d) and the top 64 bits of the product are exact; larger divisors take a
// reciprocal in doubles and a correction.
struct Divider {
    uint64_t d;
    uint64_t magic = 0;
    double reciprocal;
    explicit Divider(uint64_t divisor) : d(divisor), reciprocal(1.0 / double(divisor)) {
        if (divisor >= 2 && divisor < (uint64_t(1) << 28)) magic = std::numeric_limits<uint64_t>::max() / divisor + 1;
    }
    uint64_t operator()(uint64_t n) const {
        if (magic) return uint64_t((unsigned __int128)n * magic >> 64);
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

constexpr int kMaxGroupRows = 16;                         // source rows summed in one sweep
constexpr size_t kConvertedBudget = size_t(1) << 20;       // bytes of converted rows per band
constexpr size_t kWorkMemoryBudget = size_t(64) << 20;     // bytes of work memory for all bands

struct Job {
    ConstPixels source;
    Pixels target;
    AlphaOutput alpha;
    ScaleKernel kernel;
    Axis across, down;
    std::vector<Span> columns;
    int32_t widestSpan = 1;  // the most source columns one target column covers
    Job(const ConstPixels& s, const Pixels& t, AlphaOutput a, ScaleKernel k)
        : source(s), target(t), alpha(a), kernel(k), across(s.width, t.width), down(s.height, t.height) {
        columns.resize(size_t(t.width));
        for (int32_t j = 0; j < t.width; ++j) {
            columns[size_t(j)] = across.span(j);
            widestSpan = std::max(widestSpan, columns[size_t(j)].last - columns[size_t(j)].first + 1);
        }
    }
    // Straight alpha is premultiplied row by row before it is summed; the other layouts are summed as
    // they lie, three or four bytes a pixel.
    bool converts() const { return source.layout == PixelLayout::Bgra32; }
    size_t channels() const { return size_t(bytesPerPixel(source.layout)); }
    size_t convertedRows() const {
        if (!converts()) return 0;
        const size_t rowBytes = size_t(source.width) * 4;
        return std::max<size_t>(1, std::min<size_t>(kMaxGroupRows, kConvertedBudget / rowBytes));
    }
};

#if defined(__SSE2__)
// Adds w x the 16 bytes at p, widened, to the four vectors of 32-bit sums.
inline void addWeighted(__m128i sums[4], __m128i bytes, __m128i weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i halves[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
    for (int h = 0; h < 2; ++h) {
        const __m128i low = _mm_mullo_epi16(halves[h], weight), high = _mm_mulhi_epu16(halves[h], weight);
        sums[2 * h] = _mm_add_epi32(sums[2 * h], _mm_unpacklo_epi16(low, high));
        sums[2 * h + 1] = _mm_add_epi32(sums[2 * h + 1], _mm_unpackhi_epi16(low, high));
    }
}

// Adds w x two vectors of 16-bit values to the four vectors of 32-bit sums.
inline void addWeighted16(__m128i sums[4], __m128i low16, __m128i high16, __m128i weight) {
    const __m128i halves[2] = {low16, high16};
    for (int h = 0; h < 2; ++h) {
        const __m128i low = _mm_mullo_epi16(halves[h], weight), high = _mm_mulhi_epu16(halves[h], weight);
        sums[2 * h] = _mm_add_epi32(sums[2 * h], _mm_unpacklo_epi16(low, high));
        sums[2 * h + 1] = _mm_add_epi32(sums[2 * h + 1], _mm_unpackhi_epi16(low, high));
    }
}

// Premultiplies four pixels at once by the same rounding as premultiply().
inline __m128i premultiplyFour(__m128i pixels) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i out[2];
    const __m128i halves[2] = {_mm_unpacklo_epi8(pixels, zero), _mm_unpackhi_epi8(pixels, zero)};
    for (int h = 0; h < 2; ++h) {
        const __m128i alpha =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves[h], _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(halves[h], alpha), half);
        const __m128i p = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        out[h] = _mm_or_si128(_mm_andnot_si128(alphaLanes, p), _mm_and_si128(alphaLanes, halves[h]));
    }
    return _mm_packus_epi16(out[0], out[1]);
}
#endif

// How a box target pixel is made from its sums (each at most 255 x total; the alpha sum is unused
// for the opaque layouts).
struct Output {
    uint64_t total;
    Divider rounded;  // by 2 x total
    bool opaque, straight;
    void pixel(uint8_t* px, const uint64_t sums[4]) const {
        const uint64_t full = 255 * total;
        const uint64_t alphaSum = opaque ? full : sums[3];
        const uint64_t a = rounded(2 * alphaSum + total);
        uint32_t packed = uint32_t(a) << 24;  // one store: bytes stored one by one and read back whole stall
        for (int k = 0; k < 3; ++k) {
            uint64_t v;
            if (!straight || alphaSum == full) {
                v = rounded(2 * sums[k] + total);
                if (v > a) v = a;  // a colour above its alpha is no premultiplied colour
            } else if (alphaSum == 0) {
                v = 0;
            } else {
                v = uint64_t(double(sums[k]) * 255.0 / double(alphaSum) + 0.5);
                if (v > 255) v = 255;
            }
            packed |= uint32_t(v) << (8 * k);
        }
        std::memcpy(px, &packed, 4);  // blue, green, red, alpha in memory order on a little-endian machine
    }
};

// One band's row of sums and its converted rows.
template <typename Acc>
class Band {
public:
    explicit Band(const Job& job)
        : job_(job),
          width_(size_t(job.source.width)),
          channels_(job.channels()),
          sums_(width_ * channels_ + 4),  // + 4: a vector load at the last pixel of 3 reads one more
          slots_(job.convertedRows()),
          converted_(slots_ * width_ * 4),
          slotRow_(slots_, -1),
          total_(job.across.unitTarget * job.down.unitTarget),
          rounded_(2 * total_) {
#if defined(__SSE2__)
        // The vector loops multiply 16-bit weights into 32-bit sums, and add up to a span's worth of
        // 32-bit column sums without a carry out.
        const bool fastest = job.kernel == ScaleKernel::Fastest && sizeof(Acc) == 4;
        vectorDown_ = fastest && job.down.unitTarget <= 0xFFFF;
        vectorAcross_ = fastest && 255 * job.down.unitTarget * uint64_t(job.widestSpan) <=
                                       std::numeric_limits<uint32_t>::max();
        // A whole number of source columns per target column, each of weight 1, and sums small
        // enough that a rounded mean is exact in floats (2 x 255 x total + total below 2^23).
        wholeColumns_ = vectorAcross_ && job.across.unitSource == 1 &&
                        511 * job.across.unitTarget * job.down.unitTarget < (uint64_t(1) << 23);
#endif
        groupRows_ = slots_ ? int32_t(slots_) : kMaxGroupRows;
    }
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    void run(int32_t rowBegin, int32_t rowEnd) {
        for (int32_t i = rowBegin; i < rowEnd; ++i) reduceRow(i, job_.target.row(i));
    }

    // Target row i into `out` (target width x 4 bytes).
    void reduceRow(int32_t i, uint8_t* out) {
        const Span rows = job_.down.span(i);
#if defined(__SSE2__)
        if (vectorDown_)
            sumRowsVector(rows);
        else
#endif
            sumRows(rows);
        writeRow(out, total_, rounded_);
    }

private:
    uint64_t weightOf(const Span& rows, int32_t y) const {
        return y == rows.first ? rows.firstWeight : y == rows.last ? rows.lastWeight : job_.down.unitSource;
    }

    // Source row y ready to be summed: the row itself where its layout is, or a straight-alpha row
    // without a translucent pixel; else premultiplied into slot y mod slots (so a boundary row serving
    // two target rows, and every row of one sweep, keeps its own).
    const uint8_t* premultipliedRow(int32_t y) {
        const uint8_t* row = job_.source.row(y);
        if (!slots_) return row;  // Pbgra32 is premultiplied; Bgrx32 and Bgr24 are opaque
        const size_t slot = size_t(y) % slots_;
        uint8_t* out = converted_.data() + slot * width_ * 4;
        if (slotRow_[slot] == y) return out;
        uint8_t opaque = 0xFF;
        for (size_t x = 0; x < width_; ++x) opaque &= row[x * 4 + 3];
        if (opaque == 0xFF) return row;  // premultiplying by 255 changes nothing
        size_t x = 0;
#if defined(__SSE2__)
        if (job_.kernel == ScaleKernel::Fastest)
            for (; x + 4 <= width_; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                                 premultiplyFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4))));
#endif
        for (; x < width_; ++x) {
            const uint8_t* p = row + x * 4;
            const uint32_t a = p[3];
            out[x * 4 + 0] = premultiply(p[0], a);
            out[x * 4 + 1] = premultiply(p[1], a);
            out[x * 4 + 2] = premultiply(p[2], a);
            out[x * 4 + 3] = uint8_t(a);
        }
        slotRow_[slot] = y;
        return out;
    }

    // The weighted sum of the source rows one target row covers, one row at a time.
    void sumRows(const Span& rows) {
        std::fill(sums_.begin(), sums_.end(), Acc(0));
        Acc* sums = sums_.data();
        const size_t n = width_ * channels_;
        for (int32_t y = rows.first; y <= rows.last; ++y) {
            const Acc w = Acc(weightOf(rows, y));
            const uint8_t* row = premultipliedRow(y);
            for (size_t k = 0; k < n; ++k) sums[k] += w * Acc(row[k]);
        }
    }

#if defined(__SSE2__)
    // The same sum, up to 16 rows per sweep across, holding 16 bytes' sums in registers: rows of the
    // plain weight are added as 16-bit values and multiplied once, the cut rows multiplied each.
    void sumRowsVector(const Span& rows) {
        uint32_t* sums = reinterpret_cast<uint32_t*>(sums_.data());
        const size_t n = width_ * channels_, vectorBytes = n / 16 * 16;
        const uint64_t unit = job_.down.unitSource;
        const __m128i unitWeight = _mm_set1_epi16(int16_t(uint16_t(unit)));
        for (int32_t y0 = rows.first; y0 <= rows.last; y0 += groupRows_) {
            const int32_t y1 = std::min(rows.last, y0 + groupRows_ - 1);
            const uint8_t* plain[kMaxGroupRows];
            const uint8_t* cut[kMaxGroupRows];
            uint16_t cutWeight[kMaxGroupRows];
            int plainCount = 0, cutCount = 0;
            for (int32_t y = y0; y <= y1; ++y) {
                const uint64_t w = weightOf(rows, y);
                const uint8_t* row = premultipliedRow(y);
                if (w == unit) {
                    plain[plainCount++] = row;
                } else {
                    cut[cutCount] = row;
                    cutWeight[cutCount++] = uint16_t(w);
                }
            }
            const bool adding = y0 != rows.first;
            __m128i weights[kMaxGroupRows];
            for (int r = 0; r < cutCount; ++r) weights[r] = _mm_set1_epi16(int16_t(cutWeight[r]));
            for (size_t b = 0; b < vectorBytes; b += 16) {
                __m128i* at = reinterpret_cast<__m128i*>(sums + b);
                __m128i acc[4];
                for (int q = 0; q < 4; ++q) acc[q] = adding ? _mm_loadu_si128(at + q) : _mm_setzero_si128();
                for (int r = 0; r < cutCount; ++r)
                    addWeighted(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cut[r] + b)), weights[r]);
                if (plainCount) {
                    const __m128i zero = _mm_setzero_si128();
                    __m128i low = zero, high = zero;  // at most 16 x 255 each
                    for (int r = 0; r < plainCount; ++r) {
                        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plain[r] + b));
                        low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
                        high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
                    }
                    addWeighted16(acc, low, high, unitWeight);
                }
                for (int q = 0; q < 4; ++q) _mm_storeu_si128(at + q, acc[q]);
            }
            for (size_t k = vectorBytes; k < n; ++k) {
                uint32_t v = adding ? sums[k] : 0;
                for (int r = 0; r < cutCount; ++r) v += uint32_t(cutWeight[r]) * cut[r][k];
                for (int r = 0; r < plainCount; ++r) v += uint32_t(unit) * plain[r][k];
                sums[k] = v;
            }
        }
    }
#endif

    // Reduces the row of sums across into the target row. Everything the loop needs is copied into
    // locals first: the byte stores would otherwise make the compiler reload it for every pixel.
    void writeRow(uint8_t* out, uint64_t total, const Divider& divider) const {
        const Span* columns = job_.columns.data();
        const size_t count = job_.columns.size();
        const uint64_t unit = job_.across.unitSource;
        const int channels = int(channels_);
        const size_t stride = channels_;
        const Acc* sums = sums_.data();
        const Output output{total, divider, job_.source.layout == PixelLayout::Bgrx32 ||
                                                job_.source.layout == PixelLayout::Bgr24,
                            job_.alpha == AlphaOutput::Straight};
#if defined(__SSE2__)
        const bool vector = vectorAcross_;
        if (wholeColumns_) {
            writeWholeColumns(out, output);
            return;
        }
#endif
        for (size_t j = 0; j < count; ++j) {
            const Span c = columns[j];
            const Acc* q = sums + size_t(c.first) * stride;
            uint64_t s[4] = {0, 0, 0, 0};
            if (c.last == c.first) {
                for (int k = 0; k < channels; ++k) s[k] = c.firstWeight * uint64_t(q[k]);
            } else {
                uint64_t inner[4] = {0, 0, 0, 0};
#if defined(__SSE2__)
                if (vector) {
                    // Four lanes a pixel; with three channels the fourth lane is the next pixel's
                    // first (or the padding) and is left out.
                    __m128i v = _mm_setzero_si128();
                    for (int32_t x = c.first + 1; x < c.last; ++x)
                        v = _mm_add_epi32(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + size_t(x) * stride)));
                    alignas(16) uint32_t lanes[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
                    for (int k = 0; k < channels; ++k) inner[k] = lanes[k];
                } else
#endif
                {
                    for (int32_t x = c.first + 1; x < c.last; ++x) {
                        const Acc* p = sums + size_t(x) * stride;
                        for (int k = 0; k < channels; ++k) inner[k] += uint64_t(p[k]);
                    }
                }
                const Acc* l = sums + size_t(c.last) * stride;
                for (int k = 0; k < channels; ++k)
                    s[k] = c.firstWeight * uint64_t(q[k]) + inner[k] * unit + c.lastWeight * uint64_t(l[k]);
            }
            output.pixel(out + j * 4, s);
        }
    }

#if defined(__SSE2__)
    // The whole-columns case (our own box step before the Lanczos filter, among others): each target
    // pixel is the plain sum of its columns' sums, rounded in four float lanes at once. Exact: the
    // numerators are whole numbers below 2^23 and the float division is correctly rounded, so its
    // floor is the whole-number quotient. A translucent pixel wanted in straight alpha takes the
    // general path.
    void writeWholeColumns(uint8_t* out, const Output& output) const {
        const Span* columns = job_.columns.data();
        const size_t count = job_.columns.size(), stride = channels_;
        const uint32_t* sums = reinterpret_cast<const uint32_t*>(sums_.data());
        const __m128i total = _mm_set1_epi32(int32_t(output.total));
        const __m128 divisor = _mm_set1_ps(float(2 * output.total));
        const __m128i opaqueAlpha = _mm_set_epi32(255, 0, 0, 0), colourLanes = _mm_set_epi32(0, -1, -1, -1);
        const uint32_t full = uint32_t(255 * output.total);
        for (size_t j = 0; j < count; ++j) {
            const Span c = columns[j];
            __m128i v = _mm_setzero_si128();
            for (int32_t x = c.first; x <= c.last; ++x)
                v = _mm_add_epi32(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + size_t(x) * stride)));
            const __m128i n = _mm_add_epi32(_mm_add_epi32(v, v), total);
            __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), divisor));
            if (output.opaque) q = _mm_or_si128(_mm_and_si128(q, colourLanes), opaqueAlpha);
            // No premultiplied colour above its alpha: min against the alpha lane, in 16 bits.
            const __m128i alpha = _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 3, 3, 3));
            q = _mm_min_epi16(q, alpha);
            const uint32_t alphaSum = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3))));
            if (output.straight && !output.opaque && alphaSum != full) {  // not every covered pixel opaque
                alignas(16) uint32_t raw[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(raw), v);
                const uint64_t s[4] = {raw[0], raw[1], raw[2], stride == 4 ? raw[3] : 0};
                output.pixel(out + j * 4, s);
                continue;
            }
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
            const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
            std::memcpy(out + j * 4, &packed, 4);
        }
    }
#endif

    const Job& job_;
    size_t width_;
    size_t channels_;
    std::vector<Acc> sums_;
    size_t slots_;
    std::vector<uint8_t> converted_;
    std::vector<int32_t> slotRow_;
    uint64_t total_;
    Divider rounded_;
    int32_t groupRows_ = kMaxGroupRows;
    bool vectorDown_ = false, vectorAcross_ = false, wholeColumns_ = false;
};

// A row of sums holds at most 255 x unitTarget per byte: 32 bits unless the source is millions of
// rows tall.
bool narrowSums(const Job& job) { return 255 * job.down.unitTarget <= std::numeric_limits<uint32_t>::max(); }

size_t bandMemory(const Job& job) {
    return size_t(job.source.width) * job.channels() * (narrowSums(job) ? 4 : 8) +
           job.convertedRows() * size_t(job.source.width) * 4;
}

// Target rows handed out in chunks to whichever thread is free, so a thread that starts late (starting
// one is slow on some systems) only takes what is left. Every row is computed the same way whichever
// thread takes it.
struct RowQueue {
    int32_t end, chunk;
    std::atomic<int32_t> next{0};
    RowQueue(int32_t e, int32_t c) : end(e), chunk(c) {}
};
using RowWork = std::function<void(RowQueue&)>;

// Takes chunks of rows for `band` (anything with run(first, end)) until none are left.
template <typename B>
void takeRows(B& band, RowQueue& queue) {
    for (;;) {
        const int32_t first = queue.next.fetch_add(queue.chunk);
        if (first >= queue.end) return;
        band.run(first, std::min(queue.end, first + queue.chunk));
    }
}

// Starts `more` threads one after the other while working itself, then waits for them. A thread that
// cannot be had leaves its share to the others.
void startAndWork(RowQueue& queue, const RowWork& work, unsigned more) {
    std::vector<std::thread> helpers;
    helpers.reserve(more);
    for (unsigned i = 0; i < more; ++i) {
        try {
            helpers.emplace_back(work, std::ref(queue));
        } catch (const std::system_error&) {
            break;
        }
    }
    work(queue);
    for (std::thread& t : helpers) t.join();
}

// Helper threads kept for the reductions: started at the first reduction that wants them and kept
// until the process ends, each waiting for the next one. Starting a thread costs about a millisecond
// on some systems, as long as a whole reduction of a picture of a few megapixels on eight threads.
class HelperPool {
public:
    static HelperPool& instance() {
        static HelperPool pool;
        return pool;
    }
    HelperPool() = default;
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;
    ~HelperPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs `work` on the calling thread and on up to `helpers` kept threads, and returns when all of
    // them are done with it. False, having run nothing, while another reduction holds the pool.
    bool run(RowQueue& queue, const RowWork& work, unsigned helpers) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (busy_ || stopping_) return false;
            busy_ = true;
            grow(helpers);  // the ones there are take the rows, if no more can be had
            work_ = &work;
            queue_ = &queue;
            seats_ = std::min<size_t>(helpers, threads_.size());
        }
        wake_.notify_all();
        work(queue);
        std::unique_lock<std::mutex> lock(mutex_);
        seats_ = 0;  // a helper not yet awake sits this one out: the rows are gone
        idle_.wait(lock, [this] { return running_ == 0; });
        work_ = nullptr;
        queue_ = nullptr;
        busy_ = false;
        return true;
    }

    // Starts up to `helpers` threads ahead of the reduction that will want them.
    void warm(unsigned helpers) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) grow(helpers);
    }

private:
    void grow(unsigned helpers) {  // with mutex_ held
        while (threads_.size() < helpers) {
            try {
                threads_.emplace_back(&HelperPool::serve, this);
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || seats_ > 0; });
            if (stopping_) return;
            --seats_;
            ++running_;
            const RowWork* work = work_;
            RowQueue* queue = queue_;
            lock.unlock();
            (*work)(*queue);
            lock.lock();
            if (--running_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;  // guards every member below
    std::condition_variable wake_, idle_;
    std::vector<std::thread> threads_;
    const RowWork* work_ = nullptr;  // the reduction under way, while busy_
    RowQueue* queue_ = nullptr;
    size_t seats_ = 0;      // helpers that may still join it
    unsigned running_ = 0;  // helpers working on it
    bool busy_ = false, stopping_ = false;
};

// Runs `work` on `bands` threads: the calling thread and the kept helpers. While another reduction
// holds them, a starter thread starts threads of this one's own, so the wait for them overlaps the work.
void runThreaded(RowQueue& queue, const RowWork& work, unsigned bands) {
    if (bands <= 1) {
        work(queue);
        return;
    }
    if (HelperPool::instance().run(queue, work, bands - 1)) return;
    std::thread starter;
    try {
        starter = std::thread(startAndWork, std::ref(queue), std::cref(work), bands - 2);
    } catch (const std::system_error&) {
    }
    work(queue);
    if (starter.joinable()) starter.join();
}

unsigned affordableBands(unsigned threads, int32_t rows, size_t memoryPerBand) {
    const size_t affordable = std::max<size_t>(1, kWorkMemoryBudget / std::max<size_t>(1, memoryPerBand));
    return unsigned(std::max<size_t>(1, std::min<size_t>({size_t(threads), size_t(rows), affordable})));
}

ptrdiff_t magnitude(ptrdiff_t v) { return v < 0 ? -v : v; }

bool layoutKnown(PixelLayout l) {
    return l == PixelLayout::Bgra32 || l == PixelLayout::Pbgra32 || l == PixelLayout::Bgrx32 ||
           l == PixelLayout::Bgr24;
}

bool validRequest(const ConstPixels& source, const Pixels& target) {
    if (!source.bits || !target.bits || !layoutKnown(source.layout)) return false;
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return false;
    if (target.width > source.width || target.height > source.height) return false;
    if (uint64_t(source.width) * uint64_t(source.height) > kMaxReductionPixels) return false;
    if (magnitude(source.stride) < ptrdiff_t(source.width) * bytesPerPixel(source.layout)) return false;
    return magnitude(target.stride) >= ptrdiff_t(target.width) * 4;
}

// ---- Lanczos3 ----
//
// One pass at the exact ratio, across first: each source row is reduced to the target width as it
// comes (into a ring of 16-bit rows just tall enough for one target row's taps), and each target row
// is made down from the ring as soon as its last row is in. The filter's support is widened by the
// ratio (3r source pixels each side of a target pixel's centre), so it cuts off at the target's own
// Nyquist frequency and fine detail does not alias.
//
// Weights are 16-bit with a sum of exactly 2^14 for every target pixel, so a flat colour stays exactly
// itself. Across: premultiplied bytes x weights into 32-bit sums, kept as 16-bit values at 2^6 per
// level (the filter rings a little past 0..255 at sharp edges: at most about +-21000); down: those x
// weights into 32-bit sums, rounded at 2^20 per level and held to 0..255. The plain and the vector
// loops do the same whole-number arithmetic, so they give the same bytes.

constexpr int kWeightBits = 14, kMidBits = 6;
constexpr int kAcrossShift = kWeightBits - kMidBits, kDownShift = kWeightBits + kMidBits;

double lanczos3(double t) {
    t = std::fabs(t);
    if (t < 1e-12) return 1.0;
    if (t >= 3.0) return 0.0;
    const double pt = 3.14159265358979323846 * t;
    return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
}

// The source pixels one target pixel draws on and where its weights start (a multiple of four: each
// pixel's weights are padded with zeros to a multiple of four, so the vector loops take them in pairs
// and across in two pairs a step).
struct FilterTaps {
    int32_t first = 0, count = 0;
    size_t weightAt = 0;
};

struct FilterAxis {
    std::vector<FilterTaps> taps;
    std::vector<int16_t> weights;
    int32_t widest = 1;
    int32_t last(int32_t j) const { return taps[size_t(j)].first + taps[size_t(j)].count - 1; }
};

// Weights k and k + 1 of a padded run as one 32-bit lane: the low half first, as madd wants them.
inline int32_t weightPair(const int16_t* w) {
    int32_t pair;
    std::memcpy(&pair, w, 4);
    return pair;
}

// Where source pixel x lies for a filter reaching past the edges: the picture mirrored about its
// first and last pixels (..., 2, 1, 0, 1, 2, ... at the start), so a pattern runs on past the edge in
// its own phase (one-pixel stripes stay flat to the last pixel) and an edge pixel's window stays
// centred on it.
int64_t mirrored(int64_t x, int64_t extent) {
    if (extent == 1) return 0;
    const int64_t period = 2 * (extent - 1);
    x %= period;
    if (x < 0) x += period;
    return x < extent ? x : period - x;
}

// Target pixel j is centred at (j + 0.5) x r in the source (r = source / target extent, at least 1)
// and draws on the source pixels whose centres lie within 3r of it, each by Lanczos3 of its distance
// / r; a pixel past the edge gives its weight to its mirror image inside. The weights are scaled to
// add up to 2^14.
FilterAxis lanczosAxis(int32_t sourceExtent, int32_t targetExtent) {
    FilterAxis axis;
    axis.taps.resize(size_t(targetExtent));
    const double r = double(sourceExtent) / double(targetExtent), support = 3.0 * r;
    std::vector<double> w;
    for (int32_t j = 0; j < targetExtent; ++j) {
        const double centre = (double(j) + 0.5) * r;
        const int64_t from = int64_t(std::floor(centre - support + 0.5)), to = int64_t(std::floor(centre + support + 0.5));
        // The mirrored window: from the nearest to the farthest pixel it lands on.
        int64_t first = sourceExtent, last = -1;
        for (int64_t x = from; x < to; ++x) {
            const int64_t m = mirrored(x, sourceExtent);
            first = std::min(first, m);
            last = std::max(last, m);
        }
        if (last < first) first = last = std::min<int64_t>(sourceExtent - 1, int64_t(centre));  // guards only
        w.assign(size_t(last - first + 1), 0.0);
        double sum = 0;
        for (int64_t x = from; x < to; ++x) {
            const double v = lanczos3((double(x) + 0.5 - centre) / r);
            w[size_t(mirrored(x, sourceExtent) - first)] += v;
            sum += v;
        }
        FilterTaps& t = axis.taps[size_t(j)];
        t.first = int32_t(first);
        t.count = int32_t(w.size());
        t.weightAt = axis.weights.size();
        int32_t quantised = 0;
        size_t biggest = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            const int32_t q = sum > 0 ? int32_t(std::lround(w[k] / sum * (1 << kWeightBits))) : 0;
            axis.weights.push_back(int16_t(q));
            quantised += q;
            if (w[k] > w[biggest]) biggest = k;
        }
        axis.weights[t.weightAt + biggest] = int16_t(axis.weights[t.weightAt + biggest] + ((1 << kWeightBits) - quantised));
        while (axis.weights.size() % 4) axis.weights.push_back(0);
        axis.widest = std::max(axis.widest, t.count);
    }
    return axis;
}

#if defined(__SSE2__)
// A vector in a struct, so a std::vector of them keeps its alignment (and the compiler its peace).
struct Lanes {
    __m128i v;
};
#endif

// What every band of one reduction shares, read-only.
struct LanczosPlan {
    int32_t sourceWidth, sourceHeight;
    PixelLayout layout;
    Pixels target;
    AlphaOutput alpha;
    ScaleKernel kernel;
    FilterAxis across, down;
    bool opaque;
    LanczosPlan(int32_t sw, int32_t sh, PixelLayout l, const Pixels& t, AlphaOutput a, ScaleKernel k)
        : sourceWidth(sw),
          sourceHeight(sh),
          layout(l),
          target(t),
          alpha(a),
          kernel(k),
          across(lanczosAxis(sw, t.width)),
          down(lanczosAxis(sh, t.height)),
          opaque(l == PixelLayout::Bgrx32 || l == PixelLayout::Bgr24) {
#if defined(__SSE2__)
        if (vector()) {
            for (const FilterAxis* axis : {&across, &down}) {
                std::vector<Lanes>& pairs = axis == &across ? acrossPairs : downPairs;
                pairs.resize(axis->weights.size() / 2);
                for (size_t k = 0; k < pairs.size(); ++k) pairs[k].v = _mm_set1_epi32(weightPair(axis->weights.data() + 2 * k));
            }
        }
#endif
    }
#if defined(__SSE2__)
    std::vector<Lanes> acrossPairs, downPairs;  // the weights in pairs, each pair in all four lanes
#endif
    bool converts() const { return layout == PixelLayout::Bgra32 || layout == PixelLayout::Bgr24; }
    // The ring of 16-bit rows and the converted source row.
    size_t bandBytes() const {
        return size_t(down.widest) * size_t(target.width) * 8 + (converts() ? size_t(sourceWidth) * 4 : 0) +
               (vector() ? size_t(sourceWidth) * 16 : 0);
    }
    bool vector() const {
#if defined(__SSE2__)
        return kernel == ScaleKernel::Fastest;
#else
        return false;
#endif
    }
};

// Whether every pixel of a straight-alpha row is opaque.
inline bool rowOpaque(const uint8_t* row, size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    __m128i all = _mm_set1_epi8(-1);
    for (; x + 4 <= n; x += 4) all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4)));
    const __m128i alphas = _mm_cmpeq_epi8(_mm_or_si128(all, _mm_set1_epi32(0x00FFFFFF)), _mm_set1_epi8(-1));
    if (_mm_movemask_epi8(alphas) != 0xFFFF) return false;
#endif
    uint8_t opaque = 0xFF;
    for (; x < n; ++x) opaque &= row[x * 4 + 3];
    return opaque == 0xFF;
}

// Saturates a 32-bit sum to the 16 bits the vector loops pack it into.
inline int16_t saturate16(int32_t v) { return int16_t(std::min(32767, std::max(-32768, v))); }

// One band of target rows, made from the source rows they need as those are handed in one by one.
// The whole-picture reduction runs one per thread; the row-streaming reducer runs one over every row.
class LanczosRows {
public:
    explicit LanczosRows(const LanczosPlan& plan)
        : plan_(plan),
          width_(size_t(plan.target.width)),
          ring_(size_t(plan.down.widest) * width_ * 4),
          converted_(plan.converts() ? size_t(plan.sourceWidth) * 4 : 0),
          rows_(size_t(plan.down.widest) + 1),
          zeros_(plan.vector() ? width_ * 4 : 0, 0) {
#if defined(__SSE2__)
        if (plan.vector()) pairs_.resize(size_t(plan.sourceWidth) + 3, Lanes{_mm_setzero_si128()});  // + 3: the padded taps
#endif
    }
    LanczosRows(const LanczosRows&) = delete;
    LanczosRows& operator=(const LanczosRows&) = delete;

    // Makes target rows [rowBegin, rowEnd) next.
    void start(int32_t rowBegin, int32_t rowEnd) {
        next_ = rowBegin;
        end_ = rowEnd;
    }
    // The source rows [sourceBegin, sourceEnd) the band needs, to be handed in order.
    int32_t sourceBegin() const { return next_ < end_ ? plan_.down.taps[size_t(next_)].first : 0; }
    int32_t sourceEnd() const { return next_ < end_ ? plan_.down.last(end_ - 1) + 1 : 0; }
    int32_t nextRow() const { return next_; }

    // Takes source row y, the next the band needs (its pixels in the plan's layout), and writes every
    // target row it completes.
    void take(int32_t y, const uint8_t* row) {
        const uint8_t* px = premultiplied(row);
        int16_t* mid = ring_.data() + size_t(y % plan_.down.widest) * width_ * 4;
#if defined(__SSE2__)
        if (plan_.vector())
            acrossVector(px, mid);
        else
#endif
            across(px, mid);
        while (next_ < end_ && plan_.down.last(next_) <= y) {
            down(next_, plan_.target.row(next_));
            ++next_;
        }
    }

private:
    // The row as premultiplied blue, green, red, alpha bytes: the row itself where it already is
    // (Bgrx32's fourth byte is read but never written out: opaque output is alpha 255).
    const uint8_t* premultiplied(const uint8_t* row) {
        const size_t n = size_t(plan_.sourceWidth);
        uint8_t* out = converted_.data();
        if (plan_.layout == PixelLayout::Bgr24) {
            for (size_t x = 0; x < n; ++x) {
                out[x * 4 + 0] = row[x * 3 + 0];
                out[x * 4 + 1] = row[x * 3 + 1];
                out[x * 4 + 2] = row[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
            return out;
        }
        if (plan_.layout != PixelLayout::Bgra32) return row;
        if (rowOpaque(row, n)) return row;  // premultiplying by 255 changes nothing
        size_t x = 0;
#if defined(__SSE2__)
        if (plan_.vector())
            for (; x + 4 <= n; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                                 premultiplyFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4))));
#endif
        for (; x < n; ++x) {
            const uint8_t* p = row + x * 4;
            const uint32_t a = p[3];
            out[x * 4 + 0] = premultiply(p[0], a);
            out[x * 4 + 1] = premultiply(p[1], a);
            out[x * 4 + 2] = premultiply(p[2], a);
            out[x * 4 + 3] = uint8_t(a);
        }
        return out;
    }

    void across(const uint8_t* px, int16_t* mid) const {
        const FilterAxis& axis = plan_.across;
        for (size_t j = 0; j < width_; ++j) {
            const FilterTaps t = axis.taps[j];
            const int16_t* w = axis.weights.data() + t.weightAt;
            const uint8_t* p = px + size_t(t.first) * 4;
            int32_t sum[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < t.count; ++k)
                for (int c = 0; c < 4; ++c) sum[c] += int32_t(w[k]) * p[size_t(k) * 4 + size_t(c)];
            for (int c = 0; c < 4; ++c) mid[j * 4 + size_t(c)] = saturate16((sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
        }
    }

    // Target row i from its rows in the ring.
    void down(int32_t i, uint8_t* out) {
        const FilterTaps t = plan_.down.taps[size_t(i)];
        const int16_t* w = plan_.down.weights.data() + t.weightAt;
        for (int32_t k = 0; k < t.count; ++k)
            rows_[size_t(k)] = ring_.data() + size_t((t.first + k) % plan_.down.widest) * width_ * 4;
        rows_[size_t(t.count)] = zeros_.data();
        const int16_t* const* rows = rows_.data();
        const size_t n = width_ * 4;
        size_t b = 0;
#if defined(__SSE2__)
        if (plan_.vector()) b = downVector(rows, t.weightAt, t.count, out);
#endif
        for (; b < n; b += 4) {
            int32_t v[4];
            for (int c = 0; c < 4; ++c) {
                int32_t sum = 0;
                for (int32_t k = 0; k < t.count; ++k) sum += int32_t(w[k]) * rows[k][b + size_t(c)];
                v[c] = std::min(255, std::max(0, (sum + (1 << (kDownShift - 1))) >> kDownShift));
            }
            if (plan_.opaque) v[3] = 255;
            for (int c = 0; c < 3; ++c) v[c] = std::min(v[c], v[3]);  // no premultiplied colour above its alpha
            const uint32_t packed = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
            std::memcpy(out + b, &packed, 4);
        }
        if (plan_.alpha == AlphaOutput::Straight && !plan_.opaque) unpremultiply(out);
    }

    void unpremultiply(uint8_t* out) const {
        for (size_t j = 0; j < width_; ++j) {
            uint8_t* p = out + j * 4;
            const int32_t a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(a ? std::min(255, (p[c] * 255 + a / 2) / a) : 0);
        }
    }

#if defined(__SSE2__)
    // Across, one target pixel at a time, four source pixels per step. The row is first spread into
    // pairs: entry x holds pixels x and x + 1 as b0 b1 g0 g1 r0 r1 a0 a1 (the last with a zero, and
    // three zero entries after it for the padded taps), so a step is two multiplies of an entry by a
    // pair of weights.
    void acrossVector(const uint8_t* px, int16_t* mid) {
        const size_t n = size_t(plan_.sourceWidth);
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << (kAcrossShift - 1));
        Lanes* pairs = pairs_.data();
        size_t x = 0;
        for (; x + 5 <= n; x += 4) {  // pixels x .. x + 4
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x * 4));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x * 4 + 4));
            const __m128i low = _mm_unpacklo_epi8(a, b), high = _mm_unpackhi_epi8(a, b);
            pairs[x].v = _mm_unpacklo_epi8(low, zero);
            pairs[x + 1].v = _mm_unpackhi_epi8(low, zero);
            pairs[x + 2].v = _mm_unpacklo_epi8(high, zero);
            pairs[x + 3].v = _mm_unpackhi_epi8(high, zero);
        }
        for (; x < n; ++x) {
            alignas(16) int16_t v[8];
            for (int c = 0; c < 4; ++c) {
                v[2 * c] = px[x * 4 + size_t(c)];
                v[2 * c + 1] = int16_t(x + 1 < n ? px[(x + 1) * 4 + size_t(c)] : 0);
            }
            pairs[x].v = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
        }
        const FilterTaps* taps = plan_.across.taps.data();
        const Lanes* weights = plan_.acrossPairs.data();
        for (size_t j = 0; j < width_; ++j) {
            const FilterTaps t = taps[j];
            const Lanes* w = weights + t.weightAt / 2;
            const Lanes* p = pairs + t.first;
            __m128i even = zero, odd = zero;
            for (int32_t k = 0, steps = (t.count + 3) / 4; k < steps; ++k, w += 2, p += 4) {
                even = _mm_add_epi32(even, _mm_madd_epi16(w[0].v, p[0].v));
                odd = _mm_add_epi32(odd, _mm_madd_epi16(w[1].v, p[2].v));
            }
            const __m128i acc = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(even, odd), half), kAcrossShift);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(mid + j * 4), _mm_packs_epi32(acc, acc));
        }
    }

    // Down, two rows per step, interleaved as 16-bit pairs against a pair of weights; `Blocks` runs of
    // eight values (two pixels) from value b at a time, so the row pointers are loaded once for all.
    template <int Blocks>
    void downBlocks(const int16_t* const* rows, const Lanes* pairs, int32_t steps, size_t b, uint8_t* out) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i low[Blocks], high[Blocks];
        for (int q = 0; q < Blocks; ++q) low[q] = high[q] = zero;
        for (int32_t k = 0; k < steps; ++k) {
            const int16_t* ra = rows[2 * k] + b;
            const int16_t* rc = rows[2 * k + 1] + b;
            const __m128i pair = pairs[k].v;
            for (int q = 0; q < Blocks; ++q) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + 8 * q));
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rc + 8 * q));
                low[q] = _mm_add_epi32(low[q], _mm_madd_epi16(_mm_unpacklo_epi16(a, c), pair));
                high[q] = _mm_add_epi32(high[q], _mm_madd_epi16(_mm_unpackhi_epi16(a, c), pair));
            }
        }
        const __m128i half = _mm_set1_epi32(1 << (kDownShift - 1)), top = _mm_set1_epi16(255);
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        const __m128i forcedAlpha = plan_.opaque ? _mm_and_si128(alphaLanes, top) : zero;
        const __m128i kept = plan_.opaque ? _mm_andnot_si128(alphaLanes, _mm_set1_epi16(-1)) : _mm_set1_epi16(-1);
        for (int q = 0; q < Blocks; ++q) {
            const __m128i l = _mm_srai_epi32(_mm_add_epi32(low[q], half), kDownShift);
            const __m128i h = _mm_srai_epi32(_mm_add_epi32(high[q], half), kDownShift);
            __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(l, h), zero), top);
            v = _mm_or_si128(_mm_and_si128(v, kept), forcedAlpha);
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            v = _mm_min_epi16(v, alpha);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b + 8 * size_t(q)), _mm_packus_epi16(v, v));
        }
    }

    // Returns how many values (and bytes) of the row it made; an odd last row is paired with a row of
    // zeros.
    size_t downVector(const int16_t* const* rows, size_t weightAt, int32_t count, uint8_t* out) const {
        const size_t n = width_ * 4;
        const Lanes* pairs = plan_.downPairs.data() + weightAt / 2;
        const int32_t steps = (count + 1) / 2;
        size_t b = 0;
        for (; b + 32 <= n; b += 32) downBlocks<4>(rows, pairs, steps, b, out);
        for (; b + 8 <= n; b += 8) downBlocks<1>(rows, pairs, steps, b, out);
        return b;
    }
#endif

    const LanczosPlan& plan_;
    size_t width_;
    std::vector<int16_t> ring_;  // down.widest rows of the target width; source row y in slot y mod widest
    std::vector<uint8_t> converted_;
    std::vector<const int16_t*> rows_;  // one target row's rows in the ring, and the zeros after them
    std::vector<int16_t> zeros_;
#if defined(__SSE2__)
    std::vector<Lanes> pairs_;  // the row spread into pairs for the vector loop across
#endif
    int32_t next_ = 0, end_ = 0;
};

// One thread's share of a whole-picture Lanczos reduction: each chunk of target rows takes the source
// rows it needs straight from the picture (a chunk's first few overlap the last chunk's).
class LanczosBand {
public:
    LanczosBand(const LanczosPlan& plan, const ConstPixels& source) : rows_(plan), source_(source) {}
    void run(int32_t rowBegin, int32_t rowEnd) {
        rows_.start(rowBegin, rowEnd);
        for (int32_t y = rows_.sourceBegin(), end = rows_.sourceEnd(); y < end; ++y) rows_.take(y, source_.row(y));
    }

private:
    LanczosRows rows_;
    ConstPixels source_;
};

bool validShape(int32_t sourceWidth, int32_t sourceHeight, PixelLayout layout, const Pixels& target) {
    if (!target.bits || !layoutKnown(layout)) return false;
    if (sourceWidth <= 0 || sourceHeight <= 0 || target.width <= 0 || target.height <= 0) return false;
    if (target.width > sourceWidth || target.height > sourceHeight) return false;
    if (uint64_t(sourceWidth) * uint64_t(sourceHeight) > kMaxReductionPixels) return false;
    return magnitude(target.stride) >= ptrdiff_t(target.width) * 4;
}

bool validRows(const ConstPixels& rows) {
    return rows.bits && rows.width > 0 && rows.height > 0 &&
           magnitude(rows.stride) >= ptrdiff_t(rows.width) * bytesPerPixel(rows.layout);
}

}  // namespace

bool downscaleBox(const ConstPixels& source, const Pixels& target, unsigned threads, AlphaOutput alpha,
                  ScaleKernel kernel) {
    if (!validRequest(source, target)) return false;

    const Job job(source, target, alpha, kernel);
    const unsigned bands = affordableBands(threads, target.height, bandMemory(job));
    // Chunks of about an eighth of a thread's share keep the threads evenly busy to the end.
    RowQueue queue(target.height, std::max<int32_t>(1, int32_t(target.height / (int64_t(bands) * 8))));
    const RowWork work = [&job](RowQueue& q) {
        if (narrowSums(job)) {
            Band<uint32_t> band(job);
            takeRows(band, q);
        } else {
            Band<uint64_t> band(job);
            takeRows(band, q);
        }
    };
    runThreaded(queue, work, bands);
    return true;
}

Size lanczosPrefilterSize(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return {};
    const int32_t kx = std::max(1, sourceWidth / (2 * std::min(targetWidth, sourceWidth)));
    const int32_t ky = std::max(1, sourceHeight / (2 * std::min(targetHeight, sourceHeight)));
    return Size{sourceWidth / kx, sourceHeight / ky};
}

bool downscaleLanczos3(const ConstPixels& source, const Pixels& target, unsigned threads, AlphaOutput alpha,
                       ScaleKernel kernel) {
    if (!validRequest(source, target)) return false;
    const LanczosPlan plan(source.width, source.height, source.layout, target, alpha, kernel);
    const unsigned bands = affordableBands(threads, target.height, plan.bandBytes());
    // Neighbouring chunks share a few source rows, which each reduces across for itself: larger chunks
    // than the box's own keep that small.
    RowQueue queue(target.height, std::max<int32_t>(1, int32_t(target.height / (int64_t(bands) * 2))));
    const RowWork work = [&plan, &source](RowQueue& q) {
        LanczosBand band(plan, source);
        takeRows(band, q);
    };
    runThreaded(queue, work, bands);
    return true;
}

struct RowReducer::State {
    LanczosPlan plan;
    LanczosRows rows;
    int32_t taken = 0;
    State(int32_t sw, int32_t sh, PixelLayout layout, const Pixels& target, AlphaOutput alpha, ScaleKernel kernel)
        : plan(sw, sh, layout, target, alpha, kernel), rows(plan) {
        rows.start(0, target.height);
    }
};

RowReducer::RowReducer(int32_t sourceWidth, int32_t sourceHeight, PixelLayout layout, const Pixels& target,
                       AlphaOutput alpha, ScaleKernel kernel) {
    if (!validShape(sourceWidth, sourceHeight, layout, target)) return;
    try {
        state_.reset(new State(sourceWidth, sourceHeight, layout, target, alpha, kernel));
    } catch (const std::bad_alloc&) {
        state_.reset();
    }
}

RowReducer::~RowReducer() = default;

bool RowReducer::ready() const { return state_ != nullptr; }

bool RowReducer::push(const ConstPixels& rows) {
    if (!state_ || !validRows(rows)) return false;
    State& s = *state_;
    if (rows.width != s.plan.sourceWidth || rows.layout != s.plan.layout) return false;
    if (rows.height > s.plan.sourceHeight - s.taken) return false;
    for (int32_t r = 0; r < rows.height; ++r, ++s.taken) s.rows.take(s.taken, rows.row(r));
    return true;
}

int32_t RowReducer::rowsTaken() const { return state_ ? state_->taken : 0; }

int32_t RowReducer::rowsMade() const { return state_ ? state_->rows.nextRow() : 0; }

size_t RowReducer::workBytes() const {
    if (!state_) return 0;
    const LanczosPlan& p = state_->plan;
    size_t bytes = p.bandBytes() + (p.across.weights.size() + p.down.weights.size()) * sizeof(int16_t) +
                   (p.across.taps.size() + p.down.taps.size()) * sizeof(FilterTaps);
#if defined(__SSE2__)
    bytes += (p.acrossPairs.size() + p.downPairs.size()) * sizeof(Lanes);
#endif
    return bytes;
}

// The decoder's thread writes a band while the reducer's thread reduces the band before it; the
// two bands are two halves of one buffer, band b in half b mod 2.
struct BandReducer::State {
    RowReducer reducer;
    int32_t width, height;
    PixelLayout layout;
    size_t rowBytes;
    std::unique_ptr<uint8_t[]> bands;
    // Only the decoder's thread uses these two.
    int32_t reported = 0;  // rows reported done
    int32_t handed = 0;    // bands handed to the reduction
    std::thread thread;    // not joinable when the bands are reduced on the decoder's thread
    std::mutex mutex;      // guards inFlight, stopping and failed, and so which half the thread reads
    std::condition_variable wake, idle;
    int32_t inFlight = -1;  // the band the thread has to reduce or is reducing, -1 none
    bool stopping = false, failed = false;

    State(int32_t w, int32_t h, PixelLayout l, const Pixels& target)
        : reducer(w, h, l, target), width(w), height(h), layout(l), rowBytes(size_t(w) * size_t(bytesPerPixel(l))) {}

    int32_t bandEnd(int32_t band) const { return std::min(height, (band + 1) * kBandRows); }
    uint8_t* rowAt(int32_t y) const { return bands.get() + (size_t((y / kBandRows) & 1) * kBandRows + size_t(y % kBandRows)) * rowBytes; }

    bool reduce(int32_t band) {
        const int32_t first = band * kBandRows;
        const ConstPixels rows{rowAt(first), width, bandEnd(band) - first, ptrdiff_t(rowBytes), layout};
        return reducer.push(rows);
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || inFlight >= 0; });
            if (inFlight < 0) return;  // stopping, nothing left
            const int32_t band = inFlight;
            lock.unlock();
            const bool ok = reduce(band);
            lock.lock();
            if (!ok) failed = true;
            inFlight = -1;
            idle.notify_all();
        }
    }

    // Hands band b over once the thread is done with the one before.
    bool hand(int32_t band) {
        if (!thread.joinable()) {
            if (!failed && !reduce(band)) failed = true;
            return !failed;
        }
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return inFlight < 0; });
        if (failed) return false;
        inFlight = band;
        wake.notify_one();
        return true;
    }

    void waitIdle() {
        if (!thread.joinable()) return;
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return inFlight < 0; });
    }
};

BandReducer::BandReducer(int32_t sourceWidth, int32_t sourceHeight, PixelLayout layout, const Pixels& target) {
    try {
        std::unique_ptr<State> s(new State(sourceWidth, sourceHeight, layout, target));
        if (!s->reducer.ready()) return;
        s->bands.reset(new uint8_t[s->rowBytes * 2 * kBandRows]);
        // Not worth a thread for a picture of a band or two.
        if (sourceHeight > 2 * kBandRows) {
            try {
                s->thread = std::thread(&State::serve, s.get());
            } catch (const std::system_error&) {
                // reduced on the decoder's thread instead
            }
        }
        state_ = std::move(s);
    } catch (const std::bad_alloc&) {
        state_.reset();
    }
}

BandReducer::~BandReducer() {
    if (!state_ || !state_->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    state_->thread.join();
}

bool BandReducer::ready() const { return state_ != nullptr; }

uint8_t* BandReducer::row(int32_t y) {
    if (!state_ || y < 0 || y >= state_->height) return nullptr;
    State& s = *state_;
    const int32_t band = y / kBandRows;
    // Its half last held band - 2, which must have been handed over (rows come in order).
    if (band > s.handed + 1) return nullptr;
    if (band == s.handed + 1) s.waitIdle();  // band - 2 may still be read
    return s.rowAt(y);
}

bool BandReducer::rowsDone(int32_t first, int32_t count) {
    if (!state_) return false;
    State& s = *state_;
    if (first != s.reported || count < 0 || count > s.height - first) return false;
    s.reported += count;
    while (s.handed * kBandRows < s.reported && (s.bandEnd(s.handed) <= s.reported))
        if (!s.hand(s.handed++)) return false;
    return true;
}

bool BandReducer::finish() {
    if (!state_) return false;
    State& s = *state_;
    s.waitIdle();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.failed && s.reported == s.height && s.reducer.rowsTaken() == s.height;
}

int32_t BandReducer::rowsMade() {
    if (!state_) return 0;
    state_->waitIdle();
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->reducer.rowsMade();
}

void startReductionHelpers() {
    const unsigned threads = scaleThreadsFor(UINT64_MAX);
    if (threads > 1) HelperPool::instance().warm(threads - 1);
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
