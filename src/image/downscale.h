// Our own reduction of a large picture before it is drawn: an area-averaging (box) filter with exact
// fractional coverage, and a Lanczos3 filter that resizes the way photo editors do; both separable, in
// premultiplied alpha, and spread over several cores for large pictures. Window-free: they read locked
// bitmap bits in place and write only the reduced pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/geometry.h"
#include "image/pixels.h"

// What the reduction writes into its 32-bpp target.
enum class AlphaOutput {
    Premultiplied,  // colour multiplied by alpha (GDI+ 32bppPARGB, what AlphaBlend wants); the default
    Straight,       // colour divided back out of the average (GDI+ 32bppARGB)
};

// Which code does the arithmetic. Both give the same bytes.
enum class ScaleKernel {
    Fastest,   // SSE2 vector loops where the weights and sums fit them, plain loops elsewhere
    Portable,  // plain loops only: the reference the vector loops are checked against
};

// Reduces all of `source` to exactly target.width x target.height (1 <= target extent <= source extent
// on each axis). Each target pixel is the area-weighted mean of the source area it covers, with the
// source pixels cut at fractional edges by their exact share, averaged in premultiplied alpha so a
// transparent neighbour adds no colour (no dark fringe at transparent edges). Opaque layouts (Bgrx32,
// Bgr24) give alpha 255. Results are rounded to the nearest level.
//
// The source is read where it lies; the work memory is a few rows of the source width per thread
// (one row of sums, four or eight bytes per channel, and up to 16 converted rows where the layout
// needs converting). Up to `threads` threads (0 or 1: the calling thread alone; fewer where the rows
// are so wide their work memory would pass 64 MiB) take chunks of target rows as they come free; the
// output is the same for every thread count. Returns false and writes nothing when a view is
// empty, a stride is shorter than its row, the target is larger than the source on an axis, or the
// picture has more than 2^48 pixels.
bool downscaleBox(const ConstPixels& source, const Pixels& target, unsigned threads,
                  AlphaOutput alpha = AlphaOutput::Premultiplied, ScaleKernel kernel = ScaleKernel::Fastest);

// Reduces all of `source` to exactly the target size the way a photo editor's resize does: a
// separable Lanczos filter of three lobes at the exact ratio, its support widened by the ratio (three
// source pixels times the ratio on each side of a target pixel's centre), so fine detail does not
// alias; sharper than the box. Where the filter reaches past an edge, the picture is mirrored about
// its edge pixel. One pass, across then down, in fixed point with 16-bit weights and in premultiplied
// alpha; the same threads, parameters, refusals and equal output for every thread count and kernel
// as downscaleBox. The work memory per thread is a ring of 16-bit rows of the target width, as many as
// one target row's taps (6r + 1, r the ratio down), one converted source row and the row spread for
// the vector loop (16 bytes a source pixel); the weights, shared, take about 60 bytes a source pixel
// of one row and one column.
bool downscaleLanczos3(const ConstPixels& source, const Pixels& target, unsigned threads,
                       AlphaOutput alpha = AlphaOutput::Premultiplied, ScaleKernel kernel = ScaleKernel::Fastest);

// The same reduction fed a few source rows at a time, top row first, for a picture decoded band by
// band: each target row is written as soon as the last source row it needs is in, and nothing but the
// filter's window of rows (reduced across already) is held. Its bytes equal downscaleLanczos3's.
class RowReducer {
public:
    // Reduces a sourceWidth x sourceHeight picture of `layout` into `target` (which must outlive it).
    // Refuses (ready() false) what downscaleLanczos3 refuses, and when its few rows of memory cannot
    // be had.
    RowReducer(int32_t sourceWidth, int32_t sourceHeight, PixelLayout layout, const Pixels& target,
               AlphaOutput alpha = AlphaOutput::Premultiplied, ScaleKernel kernel = ScaleKernel::Fastest);
    ~RowReducer();
    RowReducer(const RowReducer&) = delete;
    RowReducer& operator=(const RowReducer&) = delete;

    bool ready() const;
    // Takes the next rows.height source rows (any count, of the picture's width and layout). False,
    // taking nothing, when not ready, the rows do not fit or would pass the picture's last row.
    bool push(const ConstPixels& rows);
    int32_t rowsTaken() const;  // source rows taken so far
    int32_t rowsMade() const;   // target rows 0 .. rowsMade() - 1 are written; all of them once every row is in
    size_t workBytes() const;   // the memory it holds besides the target

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A RowReducer on a thread of its own, fed by a decoder a band of rows at a time: the decoder
// writes each row where row() says, and the band before is reduced meanwhile, so a decode over
// the budget costs the decode's time, not the decode's and the reduction's. Two bands of
// kBandRows rows of the source width are all it holds besides the reducer. Its bytes equal
// RowReducer's (and so downscaleLanczos3's), in whichever order the two threads run. Where no
// thread can be had, the bands are reduced on the decoder's own thread.
class BandReducer {
public:
    static constexpr int32_t kBandRows = 32;  // at least the JPEG decoder's largest batch (16)

    BandReducer(int32_t sourceWidth, int32_t sourceHeight, PixelLayout layout, const Pixels& target);
    ~BandReducer();  // stops and joins the thread, whatever was handed in
    BandReducer(const BandReducer&) = delete;
    BandReducer& operator=(const BandReducer&) = delete;

    bool ready() const;
    // Where source row y goes (null past the picture): the decoder writes it, then reports it with
    // rowsDone. Waits while the thread still reads the band that memory last held.
    uint8_t* row(int32_t y);
    // Rows first .. first + count - 1 are written (rows in order, each once); each band they
    // complete goes to the thread. False once a band was refused or the rows are out of order.
    bool rowsDone(int32_t first, int32_t count);
    // Waits for every band handed in; true when all the picture's rows were taken.
    bool finish();
    int32_t rowsMade();  // target rows written so far

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The intermediate size of the older two-step reduction (our box, then Lanczos on what is left),
// kept as the floor the benchmarks compare with: source / k on each axis, k the largest whole number
// with source / k at least twice the target (1, no box step, below 4x). {0, 0} for an empty size.
Size lanczosPrefilterSize(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);

// The number of threads worth using for a reduction from `sourcePixels` pixels: 1 for small pictures
// (starting a thread costs more than it saves), else the machine's cores, at most kMaxScaleThreads.
constexpr unsigned kMaxScaleThreads = 8;
unsigned scaleThreadsFor(uint64_t sourcePixels);

// Starts the helper threads a large reduction takes, ahead of it, where one is about to come and the
// caller has nothing else to do meanwhile: starting them costs about a millisecond each here.
void startReductionHelpers();

// How a picture of `natural` size drawn at `drawn` size is reduced first.
enum class ReductionMode {
    Exact,         // our filter makes the drawn size itself; the platform then copies it 1:1
    PlatformTail,  // our filter divides by a whole factor to within 2x of the drawn size, the
                   // platform scales the rest
};

// The size to reduce to before drawing, or {0, 0} when the picture is drawn at or above half its
// size on both axes (the platform's own scaling is fine there) or a size is empty. Exact gives the
// drawn size (each extent at most the natural one); PlatformTail gives natural / k on each axis with
// the largest whole k that keeps it at least the drawn size, so it lies within 2x of it.
Size reductionSize(NaturalSize natural, Size drawn, ReductionMode mode = ReductionMode::Exact);

// The peak signal-to-noise ratio in dB of `a` against `b` over their blue, green and red channels
// (alpha ignored; 24- and 32-bpp layouts mix). Both must have the same size. Returns +infinity for
// identical pixels and a negative value when the sizes differ or a view is empty.
double psnr(const ConstPixels& a, const ConstPixels& b);
