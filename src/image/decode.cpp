// The decoders' front: the structure check first, then the library for the kind, each writing rows
// into a sink that keeps the whole picture or reduces it as it comes.
#include "image/decode.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/bmp_decode.h"
#include "image/downscale.h"
#include "image/exif.h"
#include "image/heif_container.h"
#include "image/gif_blocks.h"
#include "image/jxl_decode.h"

#if VIMORA_HAVE_CODECS
#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "image/avif_decode.h"
#include "image/codec_glue.h"
#include "image/heic_decode.h"
#endif

namespace {

// ---- limits ----

// JPEG: the library's own memory, in practice the coefficient buffer of a progressive or multi-scan
// file (two bytes per sample, before chroma subsampling). 1 GiB is what the largest picture we
// allow takes at 32 bits, and it takes a progressive 4:2:0 file of that size (768 MiB); only a
// 4:4:4 progressive file near the pixel limit passes it.
constexpr uint64_t kJpegMaxMemory = uint64_t(1) << 30;
// JPEG: progressive scans. Encoders write about ten (libjpeg's script, 10; mozjpeg's searched
// scripts, under 70 even with every component split); each scan is a pass over the whole
// coefficient buffer, so a file of thousands of tiny scans takes minutes. 256 is far beyond any
// encoder and bounds that to a few hundred passes.
constexpr int32_t kJpegMaxScans = 256;
// PNG: the widest and tallest picture libpng takes (its own default): a row of 16-bit RGBA is then
// at most 8 MB. The pixel limit still applies to the product.
constexpr uint32_t kPngMaxExtent = 1000000;
// PNG: ancillary chunks kept (text, sPLT); nothing here reads them. A real file has a handful.
constexpr uint32_t kPngMaxChunks = 64;
// PNG: the memory for one chunk, a compressed text or colour profile expanded included. Real ICC
// profiles are well under 1 MiB; 4 MiB stops a decompression bomb in a zTXt or iCCP chunk.
constexpr uint64_t kPngMaxChunkBytes = uint64_t(4) << 20;
// GIF: only the first frame is decoded, so the frames after it are never read. The probe counts
// frames only as far as two: whether the file is animated (which changes the depth the platform
// reports), not how long.
constexpr int kGifFramesCounted = 2;

uint8_t premultiply(uint32_t c, uint32_t a) { return uint8_t((c * a + 127) / 255); }

// Premultiplies `count` straight BGRA pixels in place; false when one of them is not opaque.
bool premultiplyRow(uint8_t* p, size_t count) {
    uint32_t all = 255;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint32_t a = p[3];
        all &= a;
        if (a == 255) continue;
        p[0] = premultiply(p[0], a);
        p[1] = premultiply(p[1], a);
        p[2] = premultiply(p[2], a);
    }
    return all == 255;
}

// Where the decoder's rows go: the whole picture, or a reduction made as they come when the whole
// picture would pass the budget.
class Sink {
public:
    // `alwaysReduce`: the rows are a stand-in for a picture over the budget (an interlaced PNG's last
    // pass), reduced whatever their own size.
    // `streams`: the decoder writes its rows in order, a few at a time, so a part of the picture
    // (DecodeRequest's region) can be kept as they pass.
    Sink(const DecodeRequest& request, bool straightAlpha, bool alwaysReduce = false, bool streams = false)
        : request_(request), straight_(straightAlpha), alwaysReduce_(alwaysReduce), streams_(streams) {}

    // Whether a picture of this size is reduced as it comes rather than held whole.
    static bool overBudget(const DecodeRequest& request, int32_t width, int32_t height) {
        return request.budgetBytes != 0 && uint64_t(width) * uint64_t(height) * 4 > request.budgetBytes;
    }

    DecodeStatus begin(int32_t width, int32_t height) {
        if (width <= 0 || height <= 0) return DecodeStatus::Failed;
        const uint64_t pixels = uint64_t(width) * uint64_t(height);
        if (pixels > kMaxPicturePixels) return DecodeStatus::Refused;
        width_ = width;
        height_ = height;
        if (request_.regionWidth > 0 || request_.regionHeight > 0) return beginRegion();
        if (!alwaysReduce_ && !overBudget(request_, width, height)) {
            whole_.reset(new (std::nothrow) uint8_t[pixels * 4]);
            if (!whole_) return DecodeStatus::OutOfMemory;
            if (request_.rowColour && request_.rowColour->active()) {
                colourRows_.reset(new (std::nothrow) ColourRows(*request_.rowColour, Pixels{whole_.get(), width, height, ptrdiff_t(width) * 4}));
                if (!colourRows_) return DecodeStatus::OutOfMemory;
            }
            return DecodeStatus::Ok;
        }
        // Over the budget: reduced as it comes, to exactly the size asked for.
        const int32_t tw = request_.reduceToWidth, th = request_.reduceToHeight;
        if (tw <= 0 || th <= 0 || tw > width || th > height) return DecodeStatus::Refused;
        band_ = true;
        outWidth_ = tw;
        outHeight_ = th;
        whole_.reset(new (std::nothrow) uint8_t[size_t(tw) * size_t(th) * 4]);
        if (!whole_) return DecodeStatus::OutOfMemory;
        // Straight alpha is premultiplied by the reduction, on its own thread with the rest of it.
        reducer_.reset(new (std::nothrow) BandReducer(width, height, straight_ ? PixelLayout::Bgra32 : PixelLayout::Pbgra32,
                                                      Pixels{whole_.get(), tw, th, ptrdiff_t(tw) * 4}));
        return reducer_ && reducer_->ready() ? DecodeStatus::Ok : DecodeStatus::OutOfMemory;
    }

    // Row y of the picture: in the whole picture, or in the band the reduction takes next.
    uint8_t* row(int32_t y) {
        if (y < 0 || y >= height_) return nullptr;
        if (region_) return passing_.get() + size_t(y % kPassingRows) * size_t(width_) * 4;
        if (!band_) return whole_.get() + size_t(y) * size_t(width_) * 4;
        return reducer_->row(y);
    }

    DecodeStatus rowsDone(int32_t first, int32_t count) {
        if (first < 0 || count < 0 || count > height_ - first) return DecodeStatus::Failed;
        if (region_) {
            keepRegionRows(first, count);
        } else if (band_) {
            if (!reducer_->rowsDone(first, count)) return DecodeStatus::Failed;
        } else {
            if (colourRows_) colourRows_->add(first, count);
            if (straight_)
                for (int32_t y = first; y < first + count; ++y)
                    if (!premultiplyRow(row(y), size_t(width_))) opaque_ = false;
        }
        done_ = std::max(done_, first + count);
        return DecodeStatus::Ok;
    }

    bool cancelled() const { return request_.cancel && request_.cancel->load(std::memory_order_relaxed); }

    DecodeStatus finish(DecodedImage& out, int32_t fullWidth, int32_t fullHeight) {
        if (colourRows_) colourRows_->finish();
        if (done_ != height_ || (band_ && (!reducer_->finish() || reducer_->rowsMade() != outHeight_)))
            return DecodeStatus::Failed;
        out.width = band_ || region_ ? outWidth_ : width_;
        out.height = band_ || region_ ? outHeight_ : height_;
        out.fullWidth = fullWidth;
        out.fullHeight = fullHeight;
        out.opaque = opaque_;
        out.reducedWhileDecoding = band_;
        if (band_ && straight_) {
            // The reduction of a translucent picture may still be opaque; it is what is held.
            const uint8_t* p = whole_.get();
            bool all = true;
            for (size_t i = 0, n = size_t(out.width) * size_t(out.height); i < n && all; ++i) all = p[i * 4 + 3] == 255;
            out.opaque = all;
        }
        out.pixels = std::move(whole_);
        return DecodeStatus::Ok;
    }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool convertsRows() const { return colourRows_ != nullptr; }  // request.rowColour in force

private:
    // Rows of the decoder's own in passing, for a region: more than its largest batch.
    static constexpr int32_t kPassingRows = 32;

    DecodeStatus beginRegion() {
        const DecodeRequest& r = request_;
        if (!streams_ || alwaysReduce_) return DecodeStatus::Refused;
        if (r.regionX < 0 || r.regionY < 0 || r.regionWidth <= 0 || r.regionHeight <= 0 ||
            r.regionWidth > width_ - r.regionX || r.regionHeight > height_ - r.regionY)
            return DecodeStatus::Refused;
        const uint64_t bytes = uint64_t(r.regionWidth) * uint64_t(r.regionHeight) * 4;
        if (r.budgetBytes && bytes > r.budgetBytes) return DecodeStatus::Refused;
        region_ = true;
        outWidth_ = r.regionWidth;
        outHeight_ = r.regionHeight;
        whole_.reset(new (std::nothrow) uint8_t[bytes]);
        passing_.reset(new (std::nothrow) uint8_t[size_t(width_) * 4 * kPassingRows]);
        return whole_ && passing_ ? DecodeStatus::Ok : DecodeStatus::OutOfMemory;
    }

    // The region's columns of the rows that lie inside it, kept.
    void keepRegionRows(int32_t first, int32_t count) {
        const DecodeRequest& r = request_;
        for (int32_t y = std::max(first, r.regionY); y < std::min(first + count, r.regionY + r.regionHeight); ++y) {
            uint8_t* to = whole_.get() + size_t(y - r.regionY) * size_t(outWidth_) * 4;
            std::memcpy(to, row(y) + size_t(r.regionX) * 4, size_t(outWidth_) * 4);
            if (straight_ && !premultiplyRow(to, size_t(outWidth_))) opaque_ = false;
        }
    }

    const DecodeRequest& request_;
    bool straight_, alwaysReduce_, streams_;
    bool band_ = false, region_ = false, opaque_ = true;
    int32_t width_ = 0, height_ = 0, outWidth_ = 0, outHeight_ = 0, done_ = 0;
    std::unique_ptr<uint8_t[]> whole_, passing_;
    std::unique_ptr<BandReducer> reducer_;  // after whole_, its target: stopped before it goes
    std::unique_ptr<ColourRows> colourRows_;  // after whole_ too: its helpers end before it goes
};

DecodeStatus statusOfCheck(const ImageCheck& check) { return check.ok() ? DecodeStatus::Ok : DecodeStatus::Refused; }

// ---- BMP (our own reader) ----

DecodeStatus decodeBmp(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    BmpLayout layout;
    if (!readBmpLayout(data, size, layout)) return DecodeStatus::NotOurs;
    Sink sink(request, false, false, true);
    DecodeStatus s = sink.begin(layout.width, layout.height);
    if (s != DecodeStatus::Ok) return s;
    for (int32_t y = 0; y < layout.height; ++y) {
        if ((y & 255) == 0 && sink.cancelled()) return DecodeStatus::Cancelled;
        bmpRow(data, layout, y, sink.row(y));
        s = sink.rowsDone(y, 1);
        if (s != DecodeStatus::Ok) return s;
    }
    return sink.finish(out, layout.width, layout.height);
}

#if VIMORA_HAVE_CODECS

DecodeStatus statusOf(int glue) {
    switch (glue) {
    case GLUE_OK: return DecodeStatus::Ok;
    case GLUE_NOT_OURS: return DecodeStatus::NotOurs;
    case GLUE_REFUSED: return DecodeStatus::Refused;
    case GLUE_CANCELLED: return DecodeStatus::Cancelled;
    case GLUE_NO_MEMORY: return DecodeStatus::OutOfMemory;
    default: return DecodeStatus::Failed;
    }
}

int glueOf(DecodeStatus s) {
    switch (s) {
    case DecodeStatus::Ok: return GLUE_OK;
    case DecodeStatus::NotOurs: return GLUE_NOT_OURS;
    case DecodeStatus::Refused: return GLUE_REFUSED;
    case DecodeStatus::Cancelled: return GLUE_CANCELLED;
    case DecodeStatus::OutOfMemory: return GLUE_NO_MEMORY;
    default: return GLUE_FAILED;
    }
}

// The sink seen from the C glue: plain functions that return, never throw.
GlueRows glueRows(Sink& sink) {
    GlueRows r{};
    r.context = &sink;
    r.begin = [](void* c, int32_t w, int32_t h) noexcept { return glueOf(static_cast<Sink*>(c)->begin(w, h)); };
    r.row = [](void* c, int32_t y) noexcept { return static_cast<Sink*>(c)->row(y); };
    r.rows_done = [](void* c, int32_t first, int32_t count) noexcept {
        return glueOf(static_cast<Sink*>(c)->rowsDone(first, count));
    };
    r.cancelled = [](void* c) noexcept { return static_cast<Sink*>(c)->cancelled() ? 1 : 0; };
    return r;
}

const GlueJpegLimits kJpegLimits{kJpegMaxMemory, kJpegMaxScans, 0};

// The rows of a CMYK JPEG on their way to the sink, converted from the inks by their profile.
struct JpegInks {
    Sink* sink;
    const ColourConversion* conversion;
};
const GluePngLimits kPngLimits{kPngMaxExtent, kPngMaxExtent, kPngMaxChunks, kPngMaxChunkBytes};

DecodeStatus decodeJpeg(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    GlueJpegHeader header{};
    DecodeStatus s = statusOf(glue_jpeg_header(data, size, &header));
    if (s != DecodeStatus::Ok) return s;
    // CMYK with its own profile: the inks go through it before any reduction, as the rows come
    // (on the helpers beside the decoder when the picture is held whole).
    ColourInfo colour;
    ColourConversion inkConversion;
    if (header.components == 4 && request.colour.manage) {
        // Only a CMYK profile fits the inks; any other is ignored.
        if (readEmbeddedColour(data, size, colour) && profileColourSpace(colour.icc) == 0x434D594B) {  // CMYK
            colour.space = ColourSpace::Cmyk;
            colour.cmykInverted = header.inverted_cmyk != 0;
            inkConversion = ColourConversion(colour, request.colour, false);
        }
        colour.space = ColourSpace::Cmyk;
    }
    DecodeRequest inkRequest = request;
    if (inkConversion.active()) inkRequest.rowColour = &inkConversion;
    Sink sink(inkRequest, false, false, true);
    GlueRows rows = glueRows(sink);
    JpegInks inks{&sink, &inkConversion};
    GlueJpegLimits limits = kJpegLimits;
    if (inkConversion.active()) {
        limits.raw_cmyk = 1;
        rows.context = &inks;
        rows.rows_done = [](void* c, int32_t first, int32_t count) noexcept -> int {
            JpegInks& k = *static_cast<JpegInks*>(c);
            for (int32_t y = first; !k.sink->convertsRows() && y < first + count; ++y) {
                uint8_t* r = k.sink->row(y);
                if (!r) return int(GLUE_FAILED);
                k.conversion->convert(Pixels{r, k.sink->width(), 1, ptrdiff_t(k.sink->width()) * 4}, false);
            }
            return glueOf(k.sink->rowsDone(first, count));
        };
        rows.begin = [](void* c, int32_t w, int32_t h) noexcept { return glueOf(static_cast<JpegInks*>(c)->sink->begin(w, h)); };
        rows.row = [](void* c, int32_t y) noexcept { return static_cast<JpegInks*>(c)->sink->row(y); };
        rows.cancelled = [](void* c) noexcept { return static_cast<JpegInks*>(c)->sink->cancelled() ? 1 : 0; };
    }
    // A region is taken from the full-size rows.
    const bool region = request.regionWidth > 0 || request.regionHeight > 0;
    s = statusOf(glue_jpeg_decode(data, size, region ? 0 : request.atLeastWidth, region ? 0 : request.atLeastHeight,
                                  &limits, &rows));
    if (s != DecodeStatus::Ok) return s;
    s = sink.finish(out, header.width, header.height);
    if (colour.space == ColourSpace::Cmyk) out.colour = std::move(colour);  // converted already, or ignored
    return s;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The header of a PNG read by hand, without libpng: it allocates a chunk's claimed length before it
// reads it, and a probe runs before the structure check has measured the chunks. The chunks before
// the image data are walked for tRNS, each inside the file.
bool pngHeaderOf(const uint8_t* data, size_t size, GluePngHeader& h) {
    if (size < 33 || be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = be32(data + 16), ht = be32(data + 20);
    if (w == 0 || ht == 0 || w > kPngMaxExtent || ht > kPngMaxExtent) return false;
    h.width = int32_t(w);
    h.height = int32_t(ht);
    h.bit_depth = data[24];
    h.color_type = data[25];
    h.interlaced = data[28] != 0;
    const int d = h.bit_depth;
    const bool valid = (h.color_type == 0 && (d == 1 || d == 2 || d == 4 || d == 8 || d == 16)) ||
                       (h.color_type == 3 && (d == 1 || d == 2 || d == 4 || d == 8)) ||
                       ((h.color_type == 2 || h.color_type == 4 || h.color_type == 6) && (d == 8 || d == 16));
    if (!valid || data[28] > 1) return false;
    for (size_t at = 33; size - at >= 12;) {
        const uint32_t length = be32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) break;
        if (std::memcmp(data + at + 4, "tRNS", 4) == 0) h.has_trns = 1;
        if (length > size - at - 12) break;
        at += size_t(length) + 12;
    }
    return true;
}

// The bytes of all IDAT chunks (the structure check has walked the chunks already).
uint64_t pngDataBytes(const uint8_t* data, size_t size) {
    uint64_t total = 0;
    for (size_t at = 8; size - at >= 12;) {
        const uint64_t length = be32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) total += length;
        if (length > size - at - 12) break;
        at += size_t(length) + 12;
    }
    return total;
}

// Deflate makes at most 1032 bytes of one (a run of 258 from each 2-bit code, 8 per byte, less
// the block overhead): a file whose data cannot hold the rows it claims is cut short, and fails at
// its end after the whole picture was allocated. It fails here instead, before.
bool pngDataCanHold(const GluePngHeader& h, uint64_t dataBytes) {
    const int channels = h.color_type == 2 ? 3 : h.color_type == 4 ? 2 : h.color_type == 6 ? 4 : 1;
    const uint64_t samples = uint64_t(h.width) * uint64_t(h.height) * uint64_t(channels);
    return samples / 8 * uint64_t(h.bit_depth) <= dataBytes * 1032 + 65536;
}

DecodeStatus decodePng(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    GluePngHeader header{};
    if (!pngHeaderOf(data, size, header)) return DecodeStatus::Failed;
    if (!pngDataCanHold(header, pngDataBytes(data, size))) return DecodeStatus::Failed;
    // An interlaced file fills every row in each of its seven passes, so decoding it whole needs the
    // whole picture at once. Over the budget only its last pass is kept: every odd row at full width,
    // half the picture's rows, in order, so it is reduced as it comes like any other picture.
    const bool lastPass = header.interlaced && Sink::overBudget(request, header.width, header.height);
    if (lastPass && header.height < 2) return DecodeStatus::Refused;
    // Without alpha or tRNS every pixel comes out opaque: nothing to premultiply.
    const bool straight = (header.color_type & 4) != 0 || header.has_trns;
    Sink sink(request, straight, lastPass, !header.interlaced);
    const GlueRows rows = glueRows(sink);
    const DecodeStatus s = statusOf(lastPass ? glue_png_decode_last_pass(data, size, &kPngLimits, &rows)
                                             : glue_png_decode(data, size, &kPngLimits, &rows));
    if (s != DecodeStatus::Ok) return s;
    return sink.finish(out, header.width, header.height);
}

// ---- GIF (giflib reports errors by return value: no jumps) ----

// Owns the open file: DGifCloseFile on every path.
struct GifFile {
    GifFileType* gif = nullptr;
    ~GifFile() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

// The first frame, at its own size, as the platform shows a GIF: the frame's pixels through its
// own colour table (else the global one), the transparent index of the graphic control extension
// before it as alpha 0, interlaced rows put back in order.
DecodeStatus decodeGif(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    GifSource source{data, size, 0};
    GifFile file;
    int error = 0;
    file.gif = DGifOpen(&source, readGifSource, &error);
    if (!file.gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? DecodeStatus::OutOfMemory : DecodeStatus::Failed;
    GifFileType* gif = file.gif;
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return DecodeStatus::Failed;
        if (type == TERMINATE_RECORD_TYPE) return DecodeStatus::Failed;  // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return DecodeStatus::Failed;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return DecodeStatus::Failed;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return DecodeStatus::Failed;
        break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return DecodeStatus::Failed;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width <= 0 || desc.Height <= 0) return DecodeStatus::Failed;
    const int32_t width = desc.Width, height = desc.Height;
    if (uint64_t(width) * uint64_t(height) > kMaxPicturePixels) return DecodeStatus::Refused;

    // Interlaced rows arrive in four passes, so the whole frame's indices are held for them; a
    // plain frame needs one row. Over the budget an interlaced frame is read from its last pass
    // alone, the odd rows in order, as an interlaced PNG is.
    const bool interlaced = desc.Interlace;
    const bool lastPass = interlaced && Sink::overBudget(request, width, height);
    if (lastPass && height < 2) return DecodeStatus::Refused;
    const bool held = interlaced && !lastPass;
    std::unique_ptr<GifPixelType[]> indices(new (std::nothrow) GifPixelType[held ? size_t(width) * size_t(height) : size_t(width)]);
    if (!indices) return DecodeStatus::OutOfMemory;
    static const int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; interlaced && pass < (lastPass ? 3 : 4); ++pass)
        for (int32_t y = kStart[pass]; y < height; y += kStep[pass])
            if (DGifGetLine(gif, indices.get() + (held ? size_t(y) * size_t(width) : 0), width) == GIF_ERROR)
                return DecodeStatus::Failed;

    Sink sink(request, true, lastPass, true);
    const int32_t rows = lastPass ? height / 2 : height;
    DecodeStatus s = sink.begin(width, rows);
    if (s != DecodeStatus::Ok) return s;
    for (int32_t y = 0; y < rows; ++y) {
        if ((y & 63) == 0 && sink.cancelled()) return DecodeStatus::Cancelled;
        GifPixelType* line = held ? indices.get() + size_t(y) * size_t(width) : indices.get();
        if (!held && DGifGetLine(gif, line, width) == GIF_ERROR) return DecodeStatus::Failed;
        uint8_t* p = sink.row(y);
        for (int32_t x = 0; x < width; ++x, p += 4) {
            const int i = line[x];
            if (i == transparent) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            const GifColorType c = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
            p[3] = 255;
        }
        s = sink.rowsDone(y, 1);
        if (s != DecodeStatus::Ok) return s;
    }
    return sink.finish(out, width, height);
}

// The first frame's size as the file states it.
bool gifFrameSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
    GifSource source{data, size, 0};
    GifFile file;
    int error = 0;
    file.gif = DGifOpen(&source, readGifSource, &error);
    if (!file.gif) return false;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(file.gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(file.gif, &code, &block) == GIF_ERROR) return false;
        while (block)
            if (DGifGetExtensionNext(file.gif, &block) == GIF_ERROR) return false;
    }
    if (DGifGetImageDesc(file.gif) == GIF_ERROR) return false;
    width = file.gif->Image.Width;
    height = file.gif->Image.Height;
    return width > 0 && height > 0;
}

// The depth the platform reports for a PNG: its indexed formats where they hold the file exactly
// (1-bit gray, 1-, 4- and 8-bit palettes without tRNS), 24 bits for plain 8-bit RGB, 32 for the rest.
int32_t pngBits(const GluePngHeader& h) {
    if (h.has_trns) return 32;
    switch (h.color_type) {
    case 0: return h.bit_depth == 1 ? 1 : 32;
    case 2: return h.bit_depth == 8 ? 24 : 32;
    case 3: return h.bit_depth == 2 ? 32 : h.bit_depth;
    default: return 32;
    }
}

// ---- WebP ----

// WebP: frames of an animation the demuxer is asked to index. Only the first is shown for now.
constexpr uint32_t kWebpMaxFrames = 100000;

bool webpAnimated(const uint8_t* data, size_t size) {
    // The VP8X chunk comes first (the structure check saw to it); its flags' bit 1 is animation.
    return size >= 21 && std::memcmp(data + 12, "VP8X", 4) == 0 && (data[20] & 0x02) != 0;
}

// Every alpha 255 in premultiplied BGRA.
bool allOpaque(const uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}

// A whole picture in premultiplied BGRA handed to the sink row by row (it keeps it or reduces it).
DecodeStatus sinkWhole(Sink& sink, const uint8_t* pixels, int32_t width, int32_t height) {
    DecodeStatus s = sink.begin(width, height);
    if (s != DecodeStatus::Ok) return s;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = sink.row(y);
        if (!row) return DecodeStatus::Failed;
        if (row != pixels + size_t(y) * size_t(width) * 4) std::memcpy(row, pixels + size_t(y) * size_t(width) * 4, size_t(width) * 4);
        s = sink.rowsDone(y, 1);
        if (s != DecodeStatus::Ok) return s;
    }
    return DecodeStatus::Ok;
}

DecodeStatus decodeWebpStill(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return DecodeStatus::Failed;
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return DecodeStatus::Failed;
    const int32_t width = config.input.width, height = config.input.height;
    if (width <= 0 || height <= 0) return DecodeStatus::Failed;
    if (uint64_t(width) * uint64_t(height) > kMaxPicturePixels) return DecodeStatus::Refused;
    // A smaller size asked for is made by the library's own scaling (much cheaper than a full
    // decode); a region is taken from the full-size pixels.
    const bool region = request.regionWidth > 0 || request.regionHeight > 0;
    const WebpScale scaled = region ? WebpScale{width, height} : webpScaleFor(width, height, request.atLeastWidth, request.atLeastHeight);
    const int32_t decodedWidth = scaled.width, decodedHeight = scaled.height;
    if (decodedWidth != width || decodedHeight != height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = decodedWidth;
        config.options.scaled_height = decodedHeight;
    }
    Sink sink(request, false);
    // Within the budget the library writes straight into the picture kept; over it, into a
    // buffer the sink then reduces.
    std::unique_ptr<uint8_t[]> scratch;
    uint8_t* target = nullptr;
    if (!Sink::overBudget(request, decodedWidth, decodedHeight)) {
        const DecodeStatus s = sink.begin(decodedWidth, decodedHeight);
        if (s != DecodeStatus::Ok) return s;
        target = sink.row(0);
    } else {
        scratch.reset(new (std::nothrow) uint8_t[size_t(decodedWidth) * size_t(decodedHeight) * 4]);
        if (!scratch) return DecodeStatus::OutOfMemory;
        target = scratch.get();
    }
    config.options.use_threads = 1;
    config.output.colorspace = MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target;
    config.output.u.RGBA.stride = decodedWidth * 4;
    config.output.u.RGBA.size = size_t(decodedWidth) * size_t(decodedHeight) * 4;
    const VP8StatusCode code = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (code == VP8_STATUS_OUT_OF_MEMORY) return DecodeStatus::OutOfMemory;
    if (code != VP8_STATUS_OK) return DecodeStatus::Failed;
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) return DecodeStatus::Cancelled;
    DecodeStatus s = DecodeStatus::Ok;
    if (scratch) {
        s = sinkWhole(sink, target, decodedWidth, decodedHeight);
    } else {
        s = sink.rowsDone(0, decodedHeight);
    }
    if (s != DecodeStatus::Ok) return s;
    s = sink.finish(out, width, height);
    if (s == DecodeStatus::Ok) out.opaque = allOpaque(out.pixels.get(), size_t(out.width) * size_t(out.height));
    return s;
}

// An animation's first frame, composed on its canvas by the library.
DecodeStatus decodeWebpFirstFrame(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return DecodeStatus::Failed;
    options.color_mode = MODE_bgrA;
    options.use_threads = 1;
    const WebPData input{data, size};
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&input, &options),
                                                                         WebPAnimDecoderDelete);
    if (!decoder) return DecodeStatus::Failed;
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return DecodeStatus::Failed;
    if (info.frame_count == 0 || info.frame_count > kWebpMaxFrames) return DecodeStatus::Refused;
    const int32_t width = int32_t(info.canvas_width), height = int32_t(info.canvas_height);
    if (width <= 0 || height <= 0) return DecodeStatus::Failed;
    if (uint64_t(width) * uint64_t(height) > kMaxPicturePixels) return DecodeStatus::Refused;
    uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame) return DecodeStatus::Failed;
    Sink sink(request, false);
    DecodeStatus s = sinkWhole(sink, frame, width, height);
    if (s != DecodeStatus::Ok) return s;
    s = sink.finish(out, width, height);
    if (s == DecodeStatus::Ok) out.opaque = allOpaque(out.pixels.get(), size_t(out.width) * size_t(out.height));
    return s;
}

DecodeStatus decodeWebp(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    return webpAnimated(data, size) ? decodeWebpFirstFrame(data, size, request, out)
                                    : decodeWebpStill(data, size, request, out);
}

// ---- AVIF and HEIC: our container reader, then dav1d (AV1) or libheif (HEVC) ----

// The bits a pixel of the primary picture: its channels at its depth, the alpha's added.
int32_t heifBits(const HeifPicture& p) {
    const int32_t colour = int32_t(p.colour.depth) * (p.colour.monochrome ? 1 : 3);
    return colour + (p.hasAlpha ? int32_t(p.alpha.depth) : 0);
}

DecodeStatus decodeHeif(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    HeifFile file;
    HeifPicture picture;
    if (readHeifFile(data, size, file) != HeifFault::None || describeHeifPicture(file, picture) != HeifFault::None)
        return DecodeStatus::Refused;
    // Neither codec decodes at a smaller scale: the whole picture is decoded and the sink reduces it
    // as it comes when it is over the budget.
    Sink sink(request, false, false, true);  // the rows go to it in order
    const GlueRows rows = glueRows(sink);
    const DecodeStatus s = statusOf(picture.codec == HeifCodec::Av1 ? decodeAv1Picture(file, picture, rows)
                                                                    : decodeHevcPicture(data, size, picture, rows));
    if (s != DecodeStatus::Ok) return s;
    const DecodeStatus f = sink.finish(out, sink.width(), sink.height());
    if (f != DecodeStatus::Ok) return f;
    out.opaque = allOpaque(out.pixels.get(), size_t(out.width) * size_t(out.height));
    // colr: an ICC profile (prof, rICC) and code points (nclx), each kept when given.
    const HeifColour& stated = picture.stated;
    if (stated.icc && stated.iccSize <= kMaxProfileBytes) out.colour.icc.assign(stated.icc, stated.icc + stated.iccSize);
    if (stated.hasNclx) {
        out.colour.hasCicp = true;
        out.colour.primaries = stated.primaries;
        out.colour.transfer = stated.transfer;
        out.colour.matrix = stated.matrix;
        out.colour.fullRange = stated.fullRange;
    }
    return f;
}

// ---- JPEG XL ----

// The library gives the whole first frame (it decodes no part alone); over the budget it is reduced
// like the others, and a part asked for is cut from it.
DecodeStatus decodeJxl(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    JxlPicture picture;
    DecodeStatus s = decodeJxlPicture(data, size, request.cancel, picture);
    if (s != DecodeStatus::Ok) return s;
    const int32_t width = picture.header.width, height = picture.header.height;
    out.colour = std::move(picture.colour);
    const bool part = request.regionWidth > 0 || request.regionHeight > 0;
    if (!part && !Sink::overBudget(request, width, height)) {
        out.width = out.fullWidth = width;
        out.height = out.fullHeight = height;
        out.opaque = picture.opaque;
        out.pixels = std::move(picture.pixels);
        return DecodeStatus::Ok;
    }
    Sink sink(request, false, false, true);  // the rows go to it in order
    s = sinkWhole(sink, picture.pixels.get(), width, height);
    if (s != DecodeStatus::Ok) return s;
    picture.pixels.reset();
    s = sink.finish(out, width, height);
    // The reduction or the part of a translucent picture may still be opaque; it is what is held.
    if (s == DecodeStatus::Ok) out.opaque = picture.opaque || allOpaque(out.pixels.get(), size_t(out.width) * size_t(out.height));
    return s;
}

#endif  // VIMORA_HAVE_CODECS

// The colours of the kinds whose profile we read from the file ourselves (the other decoders fill
// out.colour): the profile, and whether the pixels are gray. `rowsFit`: the picture is opaque and
// not CMYK, so its rows can be converted as the decoder writes them.
bool readOwnColour(ImageKind kind, const uint8_t* data, size_t size, ColourInfo& colour, bool& rowsFit) {
    rowsFit = false;
#if VIMORA_HAVE_CODECS
    if (kind != ImageKind::Jpeg && kind != ImageKind::Png && kind != ImageKind::Webp) return false;
    if (!readEmbeddedColour(data, size, colour)) return false;
    GlueJpegHeader jpeg{};
    GluePngHeader png{};
    if (kind == ImageKind::Jpeg && glue_jpeg_header(data, size, &jpeg) == GLUE_OK) {
        if (jpeg.components == 1) colour.space = ColourSpace::Gray;
        rowsFit = jpeg.components != 4;
    } else if (kind == ImageKind::Png && pngHeaderOf(data, size, png)) {
        if (png.color_type == 0 || png.color_type == 4) colour.space = ColourSpace::Gray;
        rowsFit = (png.color_type == 0 || png.color_type == 2) && !png.has_trns;
    }
    return true;
#else
    (void)kind;
    (void)data;
    (void)size;
    (void)colour;
    return false;
#endif
}

}  // namespace

ImageKind imageKindOf(const uint8_t* data, size_t size) {
    if (!data) return ImageKind::Unknown;
    auto starts = [&](const char* text, size_t length) { return size >= length && std::memcmp(data, text, length) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageKind::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageKind::Gif;
    if (starts("BM", 2)) return ImageKind::Bmp;
    if (starts("\xFF\xD8", 2)) return ImageKind::Jpeg;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageKind::Tiff;
    if (starts("\0\0\1\0", 4)) return ImageKind::Ico;
    if (starts("\1\0\0\0", 4)) return ImageKind::Emf;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return ImageKind::Webp;
    if (starts("\xFF\x0A", 2) || starts("\0\0\0\x0CJXL \r\n\x87\n", 12)) return ImageKind::Jxl;
    bool avif = false;
    if (isHeifFile(data, size, avif)) return avif ? ImageKind::Avif : ImageKind::Heic;
    return ImageKind::Unknown;
}

DecodeStatus probeImage(const uint8_t* data, size_t size, ImageInfo& info) {
    info = ImageInfo{};
    info.kind = imageKindOf(data, size);
    if (!data || size == 0) return DecodeStatus::Failed;
    switch (info.kind) {
    case ImageKind::Bmp: {
        BmpLayout layout;
        if (!readBmpLayout(data, size, layout)) return DecodeStatus::NotOurs;
        info.width = layout.width;
        info.height = layout.height;
        info.bitsPerPixel = layout.reportedBits;
        return DecodeStatus::Ok;
    }
#if VIMORA_HAVE_CODECS
    case ImageKind::Jpeg: {
        GlueJpegHeader h{};
        const DecodeStatus s = statusOf(glue_jpeg_header(data, size, &h));
        if (s != DecodeStatus::Ok) return s;
        info.width = h.width;
        info.height = h.height;
        info.bitsPerPixel = h.components == 1 ? 8 : h.components == 4 ? 32 : 24;
        info.orientation = exifOrientation(data, size);
        info.scalable = true;
        return DecodeStatus::Ok;
    }
    case ImageKind::Png: {
        GluePngHeader h{};
        if (!pngHeaderOf(data, size, h)) return DecodeStatus::Failed;
        info.width = h.width;
        info.height = h.height;
        info.bitsPerPixel = pngBits(h);
        return DecodeStatus::Ok;
    }
    case ImageKind::Gif:
        if (!gifFrameSize(data, size, info.width, info.height)) return DecodeStatus::Failed;
        // One frame is an indexed bitmap; an animation is handed out as 32-bit ARGB.
        info.bitsPerPixel = walkGifBlocks(data, size, kGifFramesCounted).frames > 1 ? 32 : 8;
        return DecodeStatus::Ok;
    case ImageKind::Webp: {
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return DecodeStatus::Failed;
        uint32_t w = uint32_t(features.width), h = uint32_t(features.height);
        if (features.has_animation) {
            // The canvas: what the picture is shown at (the first frame may be smaller).
            if (size < 30) return DecodeStatus::Failed;
            w = (uint32_t(data[24]) | uint32_t(data[25]) << 8 | uint32_t(data[26]) << 16) + 1;
            h = (uint32_t(data[27]) | uint32_t(data[28]) << 8 | uint32_t(data[29]) << 16) + 1;
        }
        info.width = int32_t(w);
        info.height = int32_t(h);
        info.bitsPerPixel = features.has_alpha ? 32 : 24;
        info.scalable = !features.has_animation;
        return DecodeStatus::Ok;
    }
    case ImageKind::Jxl: {
        const DecodeStatus checked = statusOfCheck(checkImage(data, size));
        if (checked != DecodeStatus::Ok) return checked;
        JxlHeader h;
        const DecodeStatus s = readJxlHeader(data, size, h);
        if (s != DecodeStatus::Ok) return s;
        info.width = h.width;
        info.height = h.height;
        info.orientation = h.orientation;  // the codestream's; an Exif box in the file is not read again
        info.bitsPerPixel = h.alpha ? 32 : h.gray ? 8 : 24;
        return DecodeStatus::Ok;
    }
    case ImageKind::Avif:
    case ImageKind::Heic: {
        // The upright size: irot and imir are applied by the decoder, and the EXIF orientation these
        // files may carry is never applied on top (orientation stays 0).
        HeifFile file;
        HeifPicture picture;
        if (readHeifFile(data, size, file) != HeifFault::None || describeHeifPicture(file, picture) != HeifFault::None)
            return DecodeStatus::Refused;
        info.width = int32_t(picture.width);
        info.height = int32_t(picture.height);
        info.bitsPerPixel = heifBits(picture);
        return DecodeStatus::Ok;
    }
#endif
    default: return DecodeStatus::NotOurs;
    }
}

DecodeStatus decodeImage(const uint8_t* data, size_t size, const DecodeRequest& request, DecodedImage& out) {
    out = DecodedImage{};
    if (!data || size == 0) return DecodeStatus::Failed;
    const ImageKind kind = imageKindOf(data, size);
    if (kind != ImageKind::Bmp && kind != ImageKind::Jpeg && kind != ImageKind::Png && kind != ImageKind::Gif &&
        kind != ImageKind::Webp && kind != ImageKind::Jxl && kind != ImageKind::Avif && kind != ImageKind::Heic)
        return DecodeStatus::NotOurs;
#if !VIMORA_HAVE_CODECS
    if (kind != ImageKind::Bmp) return DecodeStatus::NotOurs;
#endif
    const DecodeStatus checked = statusOfCheck(checkImage(data, size));
    if (checked != DecodeStatus::Ok) return checked;
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) return DecodeStatus::Cancelled;
    // A profile of the file converts its pixels: an opaque picture's rows as the decoder writes
    // them, the rest (and a picture reduced as it came) once decoded, on a few threads.
    ColourInfo colour;
    bool rowsFit = false;
    const bool coloured = request.colour.manage && readOwnColour(kind, data, size, colour, rowsFit);
    ColourConversion rowColour;
    DecodeRequest withRows;
    const DecodeRequest* ask = &request;
    if (coloured && rowsFit) {
        rowColour = ColourConversion(colour, request.colour, false);
        withRows = request;
        withRows.rowColour = &rowColour;
        ask = &withRows;
    }
    DecodeStatus s = DecodeStatus::NotOurs;
    switch (kind) {
    case ImageKind::Bmp: s = decodeBmp(data, size, *ask, out); break;
#if VIMORA_HAVE_CODECS
    case ImageKind::Jpeg: s = decodeJpeg(data, size, *ask, out); break;
    case ImageKind::Png: s = decodePng(data, size, *ask, out); break;
    case ImageKind::Gif: s = decodeGif(data, size, *ask, out); break;
    case ImageKind::Webp: s = decodeWebp(data, size, *ask, out); break;
    case ImageKind::Jxl: s = decodeJxl(data, size, *ask, out); break;
    case ImageKind::Avif:
    case ImageKind::Heic: s = decodeHeif(data, size, *ask, out); break;
#endif
    default: break;
    }
    if (s == DecodeStatus::Ok && request.colour.manage && out.colour.space != ColourSpace::Cmyk) {
        if (coloured) out.colour = std::move(colour);
        // Held whole, the rows were converted as they came; reduced or cut to a region, not.
        const bool region = request.regionWidth > 0 || request.regionHeight > 0;
        const bool converted = rowColour.active() && !out.reducedWhileDecoding && !region;
        if (!converted)
            convertFrameColour(out.colour, request.colour,
                               Pixels{out.pixels.get(), out.width, out.height, ptrdiff_t(out.width) * 4}, out.opaque);
    }
    if (s != DecodeStatus::Ok) out = DecodedImage{};
    return s;
}

// ---- a BMP read in parts ----

namespace {

// The layout of a BMP from its head, which holds every header, mask and colour table
// (kFileHeadBytes); the file's length bounds where its rows may lie.
bool bmpLayoutOfHead(const uint8_t* head, size_t headSize, uint64_t fileSize, BmpLayout& layout) {
    const uint64_t needed = fileSize < kFileHeadBytes ? fileSize : kFileHeadBytes;
    if (!head || headSize < needed || fileSize > SIZE_MAX) return false;
    return imageKindOf(head, headSize) == ImageKind::Bmp && readBmpLayout(head, size_t(fileSize), layout);
}

// The rows of the file in a window of whole rows, read again further on as the decode passes: a
// bottom-up file is read from its end, so the window then ends at the row asked for.
constexpr uint64_t kRowWindowBytes = uint64_t(4) << 20;

}  // namespace

DecodeStatus probeImageInParts(const uint8_t* head, size_t headSize, uint64_t fileSize, ImageInfo& info) {
    info = ImageInfo{};
    BmpLayout layout;
    if (!bmpLayoutOfHead(head, headSize, fileSize, layout)) return DecodeStatus::NotOurs;
    info.kind = ImageKind::Bmp;
    info.width = layout.width;
    info.height = layout.height;
    info.bitsPerPixel = layout.reportedBits;
    return DecodeStatus::Ok;
}

DecodeStatus decodeImageInParts(const uint8_t* head, size_t headSize, uint64_t fileSize, FileParts& parts,
                                const DecodeRequest& request, DecodedImage& out) {
    out = DecodedImage{};
    BmpLayout layout;
    if (!bmpLayoutOfHead(head, headSize, fileSize, layout)) return DecodeStatus::NotOurs;
    const DecodeStatus checked = statusOfCheck(checkImageHead(head, headSize, fileSize));
    if (checked != DecodeStatus::Ok) return checked;
    const uint64_t stride = layout.stride;
    const uint64_t perWindow = std::max<uint64_t>(1, std::min<uint64_t>(kRowWindowBytes / stride, uint64_t(layout.height)));
    std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[size_t(perWindow * stride)]);
    if (!window) return DecodeStatus::OutOfMemory;
    Sink sink(request, false, false, true);
    DecodeStatus s = sink.begin(layout.width, layout.height);
    if (s != DecodeStatus::Ok) return s;
    const uint8_t* palette = head + layout.paletteAt;
    int64_t first = -1, count = 0;
    for (int32_t y = 0; y < layout.height; ++y) {
        if ((y & 255) == 0 && sink.cancelled()) return DecodeStatus::Cancelled;
        const int64_t fileRow = layout.bottomUp ? int64_t(layout.height) - 1 - y : y;
        if (fileRow < first || fileRow >= first + count) {
            first = layout.bottomUp ? std::max<int64_t>(0, fileRow - int64_t(perWindow) + 1) : fileRow;
            count = std::min<int64_t>(int64_t(perWindow), int64_t(layout.height) - first);
            if (!parts.read(layout.pixelsAt + uint64_t(first) * stride, size_t(uint64_t(count) * stride), window.get()))
                return DecodeStatus::Failed;
        }
        bmpRowFrom(window.get() + uint64_t(fileRow - first) * stride, palette, layout, sink.row(y));
        s = sink.rowsDone(y, 1);
        if (s != DecodeStatus::Ok) return s;
    }
    s = sink.finish(out, layout.width, layout.height);
    if (s != DecodeStatus::Ok) out = DecodedImage{};
    return s;
}

// The smallest size of the same shape as width x height that covers at least x at least on both
// axes (0: either), never more than full size.
WebpScale webpScaleFor(int32_t width, int32_t height, int32_t atLeastWidth, int32_t atLeastHeight) {
    const int64_t w = width, h = height, aw = std::max(atLeastWidth, 0), ah = std::max(atLeastHeight, 0);
    if (width <= 0 || height <= 0 || (aw == 0 && ah == 0) || aw >= w || ah >= h) return WebpScale{width, height};
    int64_t sw, sh;
    if (aw * h >= ah * w) {  // the width is the tighter need
        sw = aw;
        sh = (aw * h + w - 1) / w;
    } else {
        sh = ah;
        sw = (ah * w + h - 1) / h;
    }
    return WebpScale{int32_t(std::clamp<int64_t>(sw, 1, w)), int32_t(std::clamp<int64_t>(sh, 1, h))};
}
