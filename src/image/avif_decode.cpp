/*
 * Decodes an AV1-coded HEIF picture and hands it out as upright, premultiplied BGRA rows. Every
 * tile of the colour picture, and of the alpha picture if there is one, goes through a single
 * dav1d decoder and stays in memory. Only then does the caller's `begin` run, so a tile that fails
 * to decode ends the job before any row is asked for. Each output row is then traced back to a
 * straight run of stored pixels, split at tile edges and converted through integer tables built
 * once for the picture. Alpha is written into the same row afterwards and the colours are
 * multiplied by it, or capped to it, before `rows_done`.
 */
#include "image/avif_decode.h"

#include <dav1d/dav1d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "image/image_check.h"  // kMaxPicturePixels

namespace {

// Owns a dav1d decoder.
struct Av1Decoder {
    Dav1dContext* context = nullptr;
    ~Av1Decoder() {
        if (context) dav1d_close(&context);
    }
};

// Owns one decoded picture.
struct Av1Picture {
    Dav1dPicture p{};
    // Set only once dav1d has filled `p`, so the destructor gives back nothing that was not
    // received. Copying is off because two owners would release the same picture twice.
    bool held = false;
    Av1Picture() = default;
    Av1Picture(const Av1Picture&) = delete;
    Av1Picture& operator=(const Av1Picture&) = delete;
    ~Av1Picture() {
        if (held) dav1d_picture_unref(&p);
    }
};

void keepData(const uint8_t*, void*) {}  // the file's bytes outlive the decode

// One item's OBUs through the decoder, one picture out.
int decodeItem(Av1Decoder& decoder, const uint8_t* bytes, size_t size, Av1Picture& out) {
    Dav1dData data{};
    if (dav1d_data_wrap(&data, bytes, size, keepData, nullptr) < 0) return GLUE_NO_MEMORY;
    int result = 0;
    bool got = false;
    for (int rounds = 0; !got; ++rounds) {
        // Sending and fetching alternate: EAGAIN from the send means the decoder takes no more
        // until a picture is fetched, so the unsent rest stays in `data` for the next round.
        if (data.sz > 0) {
            result = dav1d_send_data(decoder.context, &data);
            if (result < 0 && result != DAV1D_ERR(EAGAIN)) break;
        }
        result = dav1d_get_picture(decoder.context, &out.p);
        if (result == 0) {
            got = true;
            out.held = true;
        } else if (result != DAV1D_ERR(EAGAIN) || (data.sz == 0 && rounds > 64)) {
            break;
        }
    }
    // A picture can come out before all the bytes were taken, and a failed send leaves them too;
    // the wrapper still holds its reference then.
    if (data.sz > 0) dav1d_data_unref(&data);
    // Nothing more of this item may come out with the next one.
    dav1d_flush(decoder.context);
    if (!got) return result == DAV1D_ERR(ENOMEM) ? GLUE_NO_MEMORY : GLUE_FAILED;
    return GLUE_OK;
}

// A coded picture's tiles, decoded and held, each at least its ispe and all of one layout.
struct Canvas {
    const HeifImage* image = nullptr;
    // In row-major order, as walkRow indexes them. Held by pointer because Av1Picture can be
    // neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<Av1Picture>> tiles;
    std::vector<std::vector<uint8_t>> joined;  // items of several extents, kept while dav1d reads them
    int32_t depth = 8;
    Dav1dPixelLayout layout = DAV1D_PIXEL_LAYOUT_I420;
    int ssx = 1, ssy = 1;
};

// Fills `canvas` tile by tile; it keeps a pointer to `image`, which must outlive it. Cancellation
// is looked at between tiles, so a tile already being decoded is finished first.
int decodeCanvas(Av1Decoder& decoder, const HeifFile& file, const HeifImage& image, const GlueRows& rows, Canvas& canvas) {
    canvas.image = &image;
    canvas.tiles.reserve(image.tiles.size());
    for (size_t i = 0; i < image.tiles.size(); ++i) {
        if (rows.cancelled && rows.cancelled(rows.context)) return GLUE_CANCELLED;
        canvas.joined.emplace_back();
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        if (!heifItemBytes(file, image.tiles[i], canvas.joined.back(), bytes, size)) return GLUE_REFUSED;
        std::unique_ptr<Av1Picture> tile(new (std::nothrow) Av1Picture);
        if (!tile) return GLUE_NO_MEMORY;
        const int status = decodeItem(decoder, bytes, size, *tile);
        if (status != GLUE_OK) return status;
        const Dav1dPictureParameters& p = tile->p.p;
        // A larger tile is fine, as walkRow reads only the tileWidth x tileHeight part; a smaller
        // one would be read past its end.
        if (p.w < int(image.tileWidth) || p.h < int(image.tileHeight)) return GLUE_FAILED;
        if (i == 0) {
            canvas.depth = p.bpc;
            canvas.layout = p.layout;
            // Shifts from a luma position to its chroma sample: 4:2:0 halves both axes, 4:2:2 only
            // the horizontal one, 4:4:4 neither.
            canvas.ssx = p.layout == DAV1D_PIXEL_LAYOUT_I420 || p.layout == DAV1D_PIXEL_LAYOUT_I422;
            canvas.ssy = p.layout == DAV1D_PIXEL_LAYOUT_I420;
        } else if (p.bpc != canvas.depth || p.layout != canvas.layout) {
            return GLUE_FAILED;
        }
        if (canvas.depth != 8 && canvas.depth != 10 && canvas.depth != 12) return GLUE_FAILED;
        canvas.tiles.push_back(std::move(tile));
    }
    return GLUE_OK;
}

inline uint8_t clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Table values are colour levels with 14 fractional bits: 255 is stored as 255 * 16384 = 4177920.
// Adding kHalf before the shift rounds to nearest, and the sums stay far inside 32 bits.
constexpr int kShift = 14;
constexpr int32_t kHalf = 1 << (kShift - 1);

// One pixel from its Y, U, V samples into b, g, r.
inline void pixel(const YuvTables& t, uint32_t y, uint32_t u, uint32_t v, uint8_t* out) {
    const int32_t l = t.y[y];
    out[0] = clamp8((l + t.cbB[u] + kHalf) >> kShift);
    out[1] = clamp8((l + t.cbG[u] + t.crG[v] + kHalf) >> kShift);
    out[2] = clamp8((l + t.crR[v] + kHalf) >> kShift);
}

// A run of `n` pixels of one tile starting at (x, y) and stepping (dx, dy), one of the four unit
// steps, into `out` (4 bytes a pixel; alpha left alone).
template <typename T>
void colourRun(const Dav1dPicture& p, const Canvas& c, const YuvTables& t, int32_t x, int32_t y, int dx, int dy,
               int32_t n, uint8_t* out) {
    // dav1d states strides in bytes; the planes are indexed in samples, which take two bytes above
    // 8 bits.
    const ptrdiff_t ls = p.stride[0] / ptrdiff_t(sizeof(T)), cs = p.stride[1] / ptrdiff_t(sizeof(T));
    const T* Y = static_cast<const T*>(p.data[0]);
    const T* U = static_cast<const T*>(p.data[1]);
    const T* V = static_cast<const T*>(p.data[2]);
    const uint32_t mask = (1u << c.depth) - 1;  // samples are in range; a masked read stays in the tables
    // Comes before the identity case because there are no chroma planes to read. The middle value
    // (128 at 8 bits, 512 at 10) has a chroma of zero in either range, so b, g and r all equal the
    // luma.
    if (c.layout == DAV1D_PIXEL_LAYOUT_I400) {
        const int32_t grey = int32_t(1) << (c.depth - 1);
        for (int32_t i = 0; i < n; ++i, x += dx, y += dy, out += 4)
            pixel(t, Y[y * ls + x] & mask, uint32_t(grey), uint32_t(grey), out);
        return;
    }
    if (t.identity) {
        // Green, blue and red stored as they are, each through the luma's range.
        for (int32_t i = 0; i < n; ++i, x += dx, y += dy, out += 4) {
            const ptrdiff_t ci = (y >> c.ssy) * cs + (x >> c.ssx);
            out[0] = clamp8((t.y[U[ci] & mask] + kHalf) >> kShift);
            out[1] = clamp8((t.y[Y[y * ls + x] & mask] + kHalf) >> kShift);
            out[2] = clamp8((t.y[V[ci] & mask] + kHalf) >> kShift);
        }
        return;
    }
    if (dy == 0) {
        const T* yr = Y + y * ls;
        const T* ur = U + (y >> c.ssy) * cs;
        const T* vr = V + (y >> c.ssy) * cs;
        if (dx == 1) {
            const int sx = c.ssx;
            for (int32_t i = 0; i < n; ++i, ++x, out += 4)
                pixel(t, yr[x] & mask, ur[x >> sx] & mask, vr[x >> sx] & mask, out);
        } else {
            for (int32_t i = 0; i < n; ++i, x += dx, out += 4)
                pixel(t, yr[x] & mask, ur[x >> c.ssx] & mask, vr[x >> c.ssx] & mask, out);
        }
        return;
    }
    // A vertical run, met when the picture is turned by a quarter: the steps are unit steps, so
    // `x` stays put and only the row changes.
    for (int32_t i = 0; i < n; ++i, y += dy, out += 4) {
        const ptrdiff_t ci = (y >> c.ssy) * cs + (x >> c.ssx);
        pixel(t, Y[y * ls + x] & mask, U[ci] & mask, V[ci] & mask, out);
    }
}

// Writes only byte 3 of each pixel, from the alpha picture's luma; `table` must have an entry for
// every value the mask lets through.
template <typename T>
void alphaRun(const Dav1dPicture& p, const Canvas& c, const int32_t* table, int32_t x, int32_t y, int dx, int dy,
              int32_t n, uint8_t* out) {
    const ptrdiff_t ls = p.stride[0] / ptrdiff_t(sizeof(T));
    const T* Y = static_cast<const T*>(p.data[0]);
    const uint32_t mask = (1u << c.depth) - 1;
    for (int32_t i = 0; i < n; ++i, x += dx, y += dy, out += 4) out[3] = uint8_t(table[Y[y * ls + x] & mask]);
}

// Walks an upright row's stored pixels tile by tile: `run(tile, x, y, n, out)` for each stretch
// inside one tile.
template <typename Run>
void walkRow(const Canvas& c, int32_t sx, int32_t sy, int dx, int dy, int32_t n, uint8_t* out, Run run) {
    const HeifImage& im = *c.image;
    const int32_t tw = int32_t(im.tileWidth), th = int32_t(im.tileHeight);
    while (n > 0) {
        const int32_t col = sx / tw, row = sy / th;
        const int32_t tx = sx - col * tw, ty = sy - row * th;
        // Pixels left in this tile in the direction of travel. With tiles 512 wide and a row of
        // 1000, going right gives 512 then 488; going left from 999 starts at 487 within the
        // second tile, giving 488 then 512.
        int32_t span = dx > 0 ? tw - tx : dx < 0 ? tx + 1 : dy > 0 ? th - ty : ty + 1;
        span = std::min(span, n);
        run(c.tiles[size_t(row) * im.columns + size_t(col)]->p, tx, ty, span, out);
        sx += dx * span;
        sy += dy * span;
        out += size_t(span) * 4;
        n -= span;
    }
}

// The range stated in the file's nclx wins over the one in the AV1 sequence header; with neither,
// full range is taken.
int32_t rangeOf(const Canvas& c, const HeifColour& stated) {
    if (stated.hasNclx) return stated.fullRange;
    return c.tiles[0]->p.seq_hdr ? c.tiles[0]->p.seq_hdr->color_range : 1;
}

}  // namespace

// Fills all 4096 entries whatever the depth; those above the depth's largest sample repeat its
// value.
void makeYuvTables(YuvTables& t, int depth, int matrix, bool fullRange) {
    depth = std::min(std::max(depth, 8), 12);
    t.depth = depth;
    t.identity = matrix == 0;
    double kr = 0.299, kb = 0.114;  // BT.601, also for unspecified and unknown matrices
    switch (matrix) {
    case 1: kr = 0.2126; kb = 0.0722; break;
    case 4: kr = 0.30; kb = 0.11; break;
    case 7: kr = 0.212; kb = 0.087; break;
    case 9:
    case 10: kr = 0.2627; kb = 0.0593; break;
    default: break;
    }
    const double kg = 1.0 - kr - kb;
    const int n = 1 << depth;
    const double max = double(n - 1), scale = 255.0 * double(1 << kShift);
    // Scales the 8-bit limits to the depth: at 10 bits k is 4, so limited-range black is 64 and
    // white 940.
    const double k = double(1 << (depth - 8));
    for (int v = 0; v < 4096; ++v) {
        const int s = std::min(v, n - 1);
        double luma, chroma;
        if (fullRange) {
            luma = s / max;
            chroma = (s - double(n / 2)) / max;
        } else {
            luma = (s - 16.0 * k) / (219.0 * k);
            chroma = (s - 128.0 * k) / (224.0 * k);
        }
        t.y[v] = int32_t(std::lround(luma * scale));
        // Red and blue are luma plus 2(1 - kr) or 2(1 - kb) times their chroma; green follows from
        // luma = kr R + kg G + kb B. For BT.601 the red factor is 1.402 and the blue one 1.772.
        t.crR[v] = int32_t(std::lround(2.0 * (1.0 - kr) * chroma * scale));
        t.cbB[v] = int32_t(std::lround(2.0 * (1.0 - kb) * chroma * scale));
        t.cbG[v] = int32_t(std::lround(-2.0 * kb * (1.0 - kb) / kg * chroma * scale));
        t.crG[v] = int32_t(std::lround(-2.0 * kr * (1.0 - kr) / kg * chroma * scale));
    }
}

int decodeAv1Picture(const HeifFile& file, const HeifPicture& picture, const GlueRows& rows) {
    if (picture.codec != HeifCodec::Av1 || picture.width == 0 || picture.height == 0) return GLUE_FAILED;
    if (uint64_t(picture.width) * picture.height > kMaxPicturePixels) return GLUE_REFUSED;
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = kAv1Threads;
    // With a frame delay of one, a picture comes out without waiting for later frames, which a
    // still does not have.
    settings.max_frame_delay = 1;
    settings.all_layers = 0;
    // The size in the AV1 data may differ from the container's, checked above, so dav1d is given
    // the same limit.
    settings.frame_size_limit = unsigned(kMaxPicturePixels);
    Av1Decoder decoder;
    if (dav1d_open(&decoder.context, &settings) < 0) return GLUE_NO_MEMORY;

    // Declared after the decoder, so the pictures are released before it is closed.
    Canvas colour, alpha;
    int status = decodeCanvas(decoder, file, picture.colour, rows, colour);
    if (status != GLUE_OK) return status;
    if (picture.hasAlpha) {
        status = decodeCanvas(decoder, file, picture.alpha, rows, alpha);
        if (status != GLUE_OK) return status;
    }
    std::unique_ptr<YuvTables> tables(new (std::nothrow) YuvTables);
    std::unique_ptr<int32_t[]> alphaTable(new (std::nothrow) int32_t[4096]);
    if (!tables || !alphaTable) return GLUE_NO_MEMORY;
    const Dav1dSequenceHeader* seq = colour.tiles[0]->p.seq_hdr;
    // The nclx comes first, then the sequence header; 2 means unspecified and gets the BT.601
    // weights.
    const int matrix = picture.stated.hasNclx ? picture.stated.matrix : seq ? int(seq->mtrx) : 2;
    makeYuvTables(*tables, colour.depth, matrix, rangeOf(colour, picture.stated) != 0);
    if (picture.hasAlpha) {
        // Alpha goes by its own sequence header, as the stated colour describes the colour
        // picture.
        const bool full = alpha.tiles[0]->p.seq_hdr ? alpha.tiles[0]->p.seq_hdr->color_range != 0 : true;
        const int n = 1 << alpha.depth;
        const double k = double(1 << (alpha.depth - 8));
        for (int v = 0; v < 4096; ++v) {
            const int s = std::min(v, n - 1);
            // Limited-range samples can lie outside black and white, so the result is clamped: at
            // 8 bits 16 gives 0, 235 gives 255 and 240 gives 255 too.
            const double a = full ? s / double(n - 1) : (s - 16.0 * k) / (219.0 * k);
            alphaTable[v] = int32_t(std::lround(std::min(1.0, std::max(0.0, a)) * 255.0));
        }
    }

    const int32_t width = int32_t(picture.width), height = int32_t(picture.height);
    status = rows.begin(rows.context, width, height);
    if (status != GLUE_OK) return status;
    // Maps an upright output pixel back to where it is stored, so rows can be produced top to
    // bottom without a turned copy of the picture.
    const OrientationTransform back = inverseTransform(picture.transform);
    const bool wide = colour.depth > 8, alphaWide = alpha.depth > 8;
    const YuvTables& t = *tables;
    for (int32_t oy = 0; oy < height; ++oy) {
        if ((oy & 63) == 0 && rows.cancelled && rows.cancelled(rows.context)) return GLUE_CANCELLED;
        uint8_t* out = rows.row(rows.context, oy);
        if (!out) return GLUE_FAILED;
        const Point p0 = orientedPoint(0, oy, width, height, back);
        int dx = 1, dy = 0;
        // Two neighbouring pixels give the step for the whole row. A row of one pixel has no
        // neighbour, and the default step is never used to reach a second pixel.
        if (width > 1) {
            const Point p1 = orientedPoint(1, oy, width, height, back);
            dx = p1.x - p0.x;
            dy = p1.y - p0.y;
        }
        walkRow(colour, p0.x, p0.y, dx, dy, width, out, [&](const Dav1dPicture& p, int32_t x, int32_t y, int32_t n, uint8_t* o) {
            if (wide) colourRun<uint16_t>(p, colour, t, x, y, dx, dy, n, o);
            else colourRun<uint8_t>(p, colour, t, x, y, dx, dy, n, o);
        });
        if (picture.hasAlpha) {
            walkRow(alpha, p0.x, p0.y, dx, dy, width, out, [&](const Dav1dPicture& p, int32_t x, int32_t y, int32_t n, uint8_t* o) {
                if (alphaWide) alphaRun<uint16_t>(p, alpha, alphaTable.get(), x, y, dx, dy, n, o);
                else alphaRun<uint8_t>(p, alpha, alphaTable.get(), x, y, dx, dy, n, o);
            });
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* q = out + size_t(x) * 4;
                const uint32_t a = q[3];
                if (a == 255) continue;
                if (picture.alphaPremultiplied) {
                    // Colour and alpha are coded separately, so a colour may end up above its
                    // alpha; premultiplied pixels must not.
                    q[0] = uint8_t(std::min<uint32_t>(q[0], a));
                    q[1] = uint8_t(std::min<uint32_t>(q[1], a));
                    q[2] = uint8_t(std::min<uint32_t>(q[2], a));
                } else {
                    // Adding 127 rounds to nearest: 201 at alpha 128 is 25728 / 255 = 100.9, which
                    // gives 101 rather than 100.
                    q[0] = uint8_t((q[0] * a + 127) / 255);
                    q[1] = uint8_t((q[1] * a + 127) / 255);
                    q[2] = uint8_t((q[2] * a + 127) / 255);
                }
            }
        } else {
            // colourRun leaves the alpha byte unwritten, so it must be filled here.
            for (int32_t x = 0; x < width; ++x) out[size_t(x) * 4 + 3] = 255;
        }
        status = rows.rows_done(rows.context, oy, 1);
        if (status != GLUE_OK) return status;
    }
    return GLUE_OK;
}
