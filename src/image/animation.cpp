// The frame composer: GIF frames drawn by hand on a canvas of our own from giflib's rows, WebP frames
// composed by libwebp's animation decoder on its own canvas; either canvas then copied or reduced to
// the size asked for.
#include "image/animation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/downscale.h"
#include "image/gif_blocks.h"
#include "image/image_check.h"

#if VIMORA_HAVE_CODECS
#include <gif_lib.h>
#include <webp/demux.h>
#endif

uint32_t shownFrameDelay(uint32_t statedMs) { return statedMs <= kTinyFrameDelay ? kTinyDelayShownAs : statedMs; }

uint32_t framesAheadFor(uint64_t budget, uint64_t composerBytes, uint64_t frameBytes) {
    if (budget == 0 || frameBytes == 0) return kFramesAhead;
    if (budget < composerBytes || budget - composerBytes < frameBytes) return 0;
    const uint64_t ready = (budget - composerBytes - frameBytes) / frameBytes;
    return uint32_t(ready < kFramesAhead ? ready : kFramesAhead);
}

namespace {

bool allOpaque(const uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}

// The canvas given out at `width` x `height`: a copy at its own size, our reduction below it.
DecodeStatus giveCanvas(const uint8_t* canvas, int32_t cw, int32_t ch, int32_t width, int32_t height,
                        AnimationFrame& out) {
    if (width <= 0 || height <= 0 || width > cw || height > ch) {
        width = cw;
        height = ch;
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // The frame's own memory is written again when it has the size.
    std::unique_ptr<uint8_t[]> pixels;
    if (out.pixels && out.width == width && out.height == height) pixels = std::move(out.pixels);
    out.pixels.reset();
    if (!pixels) pixels.reset(new (std::nothrow) uint8_t[bytes]);
    if (!pixels) return DecodeStatus::OutOfMemory;
    if (width == cw && height == ch) {
        std::memcpy(pixels.get(), canvas, bytes);
    } else {
        const ConstPixels from{canvas, cw, ch, ptrdiff_t(cw) * 4, PixelLayout::Pbgra32};
        const Pixels to{pixels.get(), width, height, ptrdiff_t(width) * 4};
        if (!downscaleLanczos3(from, to, scaleThreadsFor(uint64_t(cw) * uint64_t(ch)))) return DecodeStatus::Failed;
    }
    out.width = width;
    out.height = height;
    out.opaque = allOpaque(pixels.get(), size_t(width) * size_t(height));
    out.pixels = std::move(pixels);
    return DecodeStatus::Ok;
}

#if VIMORA_HAVE_CODECS

// A frame's rectangle on the canvas, clipped to it (empty when the frame lies wholly outside).
struct Clip {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

#endif  // VIMORA_HAVE_CODECS

}  // namespace

#if VIMORA_HAVE_CODECS

struct AnimationComposer::Gif {
    GifSource source{nullptr, 0, 0};
    GifFileType* file = nullptr;
    std::unique_ptr<uint8_t[]> canvas;  // premultiplied BGRA, every pixel opaque or transparent black
    // What the frame drawn last leaves behind it: its disposal and clipped rectangle, and for a
    // "restore previous" the canvas under that rectangle as it was before.
    int disposal = 0;
    Clip last;
    std::unique_ptr<uint8_t[]> saved;
    size_t savedBytes = 0;
    std::unique_ptr<GifPixelType[]> line;
    int32_t lineWidth = 0;

    ~Gif() { close(); }
    void close() {
        int error = 0;
        if (file) DGifCloseFile(file, &error);
        file = nullptr;
    }
    bool open(const uint8_t* data, size_t size) {
        close();
        source = GifSource{data, size, 0};
        int error = 0;
        file = DGifOpen(&source, readGifSource, &error);
        return file != nullptr;
    }
};

struct AnimationComposer::Webp {
    WebPAnimDecoder* decoder = nullptr;
    int timestamp = 0;  // the end of the frame given last, in ms from the start of the play
    ~Webp() {
        if (decoder) WebPAnimDecoderDelete(decoder);
    }
    // The library's decoder, composing premultiplied BGRA on its own canvas.
    DecodeStatus start(const uint8_t* data, size_t size) {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return DecodeStatus::Failed;
        options.color_mode = MODE_bgrA;
        options.use_threads = 1;
        const WebPData input{data, size};
        decoder = WebPAnimDecoderNew(&input, &options);
        return decoder ? DecodeStatus::Ok : DecodeStatus::Failed;
    }
};

#else

struct AnimationComposer::Gif {};
struct AnimationComposer::Webp {};

#endif

AnimationComposer::AnimationComposer() = default;
AnimationComposer::~AnimationComposer() = default;

uint64_t AnimationComposer::heldBytes() const {
    // The canvas counts from the start, though it is made with the first frame: what a play will hold.
    const uint64_t canvas = uint64_t(info_.width) * uint64_t(info_.height) * 4;
#if VIMORA_HAVE_CODECS
    if (gif_) return canvas + gif_->savedBytes + uint64_t(gif_->lineWidth);
    // The library keeps the canvas and the one before it.
    if (webp_) return canvas * 2;
#endif
    return 0;
}

DecodeStatus AnimationComposer::open(const uint8_t* data, size_t size) {
    info_ = AnimationInfo{};
    gif_.reset();
    webp_.reset();
    icc_.clear();
    position_ = 0;
    broken_ = false;
    if (!data || size == 0) return DecodeStatus::Failed;
    const ImageKind kind = imageKindOf(data, size);
    if (kind != ImageKind::Gif && kind != ImageKind::Webp) return DecodeStatus::NotOurs;
#if !VIMORA_HAVE_CODECS
    return DecodeStatus::NotOurs;
#else
    const ImageCheck check = checkImage(data, size);
    if (!check.ok()) return DecodeStatus::Refused;
    data_ = data;
    size_ = size;
    if (kind == ImageKind::Gif) {
        const GifBlocks walk = walkGifBlocks(data, size);
        if (walk.frames < 2) return DecodeStatus::NotOurs;
        std::unique_ptr<Gif> gif(new (std::nothrow) Gif);
        if (!gif) return DecodeStatus::OutOfMemory;
        if (!gif->open(data, size)) return DecodeStatus::Failed;
        const int32_t w = gif->file->SWidth, h = gif->file->SHeight;
        if (w <= 0 || h <= 0) return DecodeStatus::Failed;
        if (uint64_t(w) * uint64_t(h) > kMaxPicturePixels) return DecodeStatus::Refused;
        info_.kind = kind;
        info_.width = w;
        info_.height = h;
        info_.frames = std::min(walk.frames, kMaxAnimationFrames);
        // Without the block a GIF plays once; with it, once and then `count` times more.
        info_.plays = !walk.looped ? 1 : walk.loopCount == 0 ? 0 : walk.loopCount + 1;
        gif_ = std::move(gif);
        return DecodeStatus::Ok;
    }
    // WebP: only a file with the animation flag in its VP8X chunk (first, the check saw to it).
    if (size < 21 || std::memcmp(data + 12, "VP8X", 4) != 0 || (data[20] & 0x02) == 0) return DecodeStatus::NotOurs;
    // The demuxer alone for now: the library's decoder, and its two canvases, come with the first
    // frame, once the caller knows the animation fits its memory.
    const WebPData input{data, size};
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&input), WebPDemuxDelete);
    if (!demux) return DecodeStatus::Failed;
    const int32_t w = int32_t(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int32_t h = int32_t(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    const uint32_t frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    if (w <= 0 || h <= 0) return DecodeStatus::Failed;
    if (uint64_t(w) * uint64_t(h) > kMaxPicturePixels) return DecodeStatus::Refused;
    if (frames < 2) return DecodeStatus::NotOurs;
    std::unique_ptr<Webp> webp(new (std::nothrow) Webp);
    if (!webp) return DecodeStatus::OutOfMemory;
    info_.kind = kind;
    info_.width = w;
    info_.height = h;
    info_.frames = std::min(frames, kMaxAnimationFrames);
    info_.plays = WebPDemuxGetI(demux.get(), WEBP_FF_LOOP_COUNT);  // the plays in all; 0 for ever
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        icc_.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    webp_ = std::move(webp);
    return DecodeStatus::Ok;
#endif
}

DecodeStatus AnimationComposer::rewind() {
    position_ = 0;
#if VIMORA_HAVE_CODECS
    if (gif_) {
        if (!gif_->open(data_, size_)) return DecodeStatus::Failed;
        if (gif_->canvas) std::memset(gif_->canvas.get(), 0, size_t(info_.width) * size_t(info_.height) * 4);
        gif_->disposal = 0;
        gif_->last = Clip{};
        return DecodeStatus::Ok;
    }
    if (webp_) {
        if (webp_->decoder) WebPAnimDecoderReset(webp_->decoder);
        webp_->timestamp = 0;
        return DecodeStatus::Ok;
    }
#endif
    return DecodeStatus::Failed;
}

#if VIMORA_HAVE_CODECS

DecodeStatus AnimationComposer::composeGif(const std::atomic<bool>* cancel, uint32_t& delay) {
    Gif& g = *gif_;
    GifFileType* gif = g.file;
    const int32_t cw = info_.width, ch = info_.height;
    if (!g.canvas) {
        g.canvas.reset(new (std::nothrow) uint8_t[size_t(cw) * size_t(ch) * 4]);
        if (!g.canvas) return DecodeStatus::OutOfMemory;
        std::memset(g.canvas.get(), 0, size_t(cw) * size_t(ch) * 4);
    }
    uint8_t* canvas = g.canvas.get();
    const size_t stride = size_t(cw) * 4;

    // What the frame before leaves: its area cleared to transparent (the background, as browsers
    // show it, whatever the background index says), or put back as it was before it.
    if (!g.last.empty()) {
        const size_t rowBytes = size_t(g.last.x1 - g.last.x0) * 4;
        for (int32_t y = g.last.y0; y < g.last.y1; ++y) {
            uint8_t* row = canvas + size_t(y) * stride + size_t(g.last.x0) * 4;
            if (g.disposal == 2) std::memset(row, 0, rowBytes);
            else if (g.disposal == 3 && g.saved) std::memcpy(row, g.saved.get() + size_t(y - g.last.y0) * rowBytes, rowBytes);
        }
    }
    g.last = Clip{};
    g.disposal = 0;

    int transparent = -1, disposal = 0;
    uint32_t centiseconds = 0;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return DecodeStatus::Failed;
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) return DecodeStatus::Failed;  // the trailer before the frame counted
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return DecodeStatus::Failed;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                transparent = gcb.TransparentColor;
                disposal = gcb.DisposalMode;
                centiseconds = uint32_t(gcb.DelayTime < 0 ? 0 : gcb.DelayTime);
            }
        }
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return DecodeStatus::Failed;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return DecodeStatus::Failed;
    // The library keeps a record of every frame it has read (and a copy of its palette): let go of
    // them as we go, or 100,000 frames would grow that list without end.
    GifFreeSavedImages(gif);
    gif->ImageCount = 0;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width <= 0 || desc.Height <= 0) return DecodeStatus::Failed;
    const int32_t left = desc.Left, top = desc.Top, fw = desc.Width, fh = desc.Height;
    Clip clip;
    clip.x0 = std::min(left, cw);
    clip.y0 = std::min(top, ch);
    clip.x1 = int32_t(std::min<int64_t>(int64_t(left) + fw, cw));
    clip.y1 = int32_t(std::min<int64_t>(int64_t(top) + fh, ch));
    delay = shownFrameDelay(centiseconds * 10);

    if (clip.empty()) {
        // Wholly outside the canvas: its data is passed over undecoded; it still takes its time.
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return DecodeStatus::Failed;
        while (block)
            if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return DecodeStatus::Failed;
        return DecodeStatus::Ok;
    }

    if (disposal == 3) {
        const size_t rowBytes = size_t(clip.x1 - clip.x0) * 4;
        const size_t bytes = rowBytes * size_t(clip.y1 - clip.y0);
        if (g.savedBytes < bytes) {
            g.saved.reset(new (std::nothrow) uint8_t[bytes]);
            g.savedBytes = g.saved ? bytes : 0;
            if (!g.saved) return DecodeStatus::OutOfMemory;
        }
        for (int32_t y = clip.y0; y < clip.y1; ++y)
            std::memcpy(g.saved.get() + size_t(y - clip.y0) * rowBytes, canvas + size_t(y) * stride + size_t(clip.x0) * 4,
                        rowBytes);
    }
    if (g.lineWidth < fw) {
        g.line.reset(new (std::nothrow) GifPixelType[size_t(fw)]);
        g.lineWidth = g.line ? fw : 0;
        if (!g.line) return DecodeStatus::OutOfMemory;
    }
    // Rows in the order they come: an interlaced frame in its four passes, each row drawn straight
    // onto the canvas where it belongs.
    static const int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    int32_t done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const int32_t start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
        for (int32_t r = start; r < fh; r += step, ++done) {
            if ((done & 63) == 0 && cancel && cancel->load(std::memory_order_relaxed)) return DecodeStatus::Cancelled;
            if (DGifGetLine(gif, g.line.get(), fw) == GIF_ERROR) return DecodeStatus::Failed;
            const int64_t y = int64_t(top) + r;
            if (y < clip.y0 || y >= clip.y1) continue;
            uint8_t* p = canvas + size_t(y) * stride + size_t(clip.x0) * 4;
            const GifPixelType* in = g.line.get() + (clip.x0 - left);
            for (int32_t x = clip.x0; x < clip.x1; ++x, p += 4, ++in) {
                const int i = *in;
                if (i == transparent) continue;
                const GifColorType c = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
                p[0] = c.Blue;
                p[1] = c.Green;
                p[2] = c.Red;
                p[3] = 255;
            }
        }
    }
    g.last = clip;
    g.disposal = disposal;
    return DecodeStatus::Ok;
}

#endif

DecodeStatus AnimationComposer::next(AnimationFrame& out, int32_t width, int32_t height,
                                     const std::atomic<bool>* cancel) {
#if !VIMORA_HAVE_CODECS
    (void)out, (void)width, (void)height, (void)cancel;
    return DecodeStatus::NotOurs;
#else
    if ((!gif_ && !webp_) || broken_) return DecodeStatus::Failed;
    DecodeStatus s = DecodeStatus::Ok;
    if (position_ >= info_.frames) s = rewind();
    uint32_t delay = 0;
    const uint8_t* canvas = nullptr;
    if (s == DecodeStatus::Ok && gif_) {
        s = composeGif(cancel, delay);
        canvas = gif_->canvas.get();
    } else if (s == DecodeStatus::Ok) {
        if (!webp_->decoder) s = webp_->start(data_, size_);
        uint8_t* frame = nullptr;
        int timestamp = 0;
        if (s == DecodeStatus::Ok && cancel && cancel->load(std::memory_order_relaxed)) s = DecodeStatus::Cancelled;
        if (s == DecodeStatus::Ok && (!WebPAnimDecoderGetNext(webp_->decoder, &frame, &timestamp) || !frame))
            s = DecodeStatus::Failed;
        if (s == DecodeStatus::Ok) {
            const int stated = timestamp - webp_->timestamp;
            webp_->timestamp = timestamp;
            delay = shownFrameDelay(uint32_t(stated < 0 ? 0 : stated));
            canvas = frame;
        }
    }
    if (s == DecodeStatus::Ok) s = giveCanvas(canvas, info_.width, info_.height, width, height, out);
    if (s != DecodeStatus::Ok) {
        broken_ = true;
        return s;
    }
    const uint32_t index = position_++;
    out.index = index;
    out.delay = delay;
    return DecodeStatus::Ok;
#endif
}
