// JPEG XL through libjxl: one decoder a picture, the thread runner kept for the process, rows
// converted to premultiplied BGRA by the library's own threads as they come out.
#include "image/jxl_decode.h"

#if VIMORA_HAVE_JXL

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// libjxl 0.7 sends only its own small records through a memory manager (a few kilobytes for a
// 3-megapixel picture, measured); its image buffers bypass it. So its memory is bounded by the
// size the structure check holds to the pixel limit, not by one.
struct Decoder {
    JxlDecoder* dec = JxlDecoderCreate(nullptr);
    ~Decoder() {
        if (dec) JxlDecoderDestroy(dec);
    }
};

// ---- threads ----

// The runner's threads start once and serve every picture after; starting fifteen threads for each
// picture costs more than a small one takes to decode. One decode at a time uses it (the decoder
// thread, mostly); a second at the same moment gets a runner of its own for that call.
class KeptRunner {
public:
    static KeptRunner& instance() {
        static KeptRunner* kept = new KeptRunner;  // kept to the end of the process
        return *kept;
    }
    // The runner for one decode, or nullptr when it is taken (the caller makes its own).
    void* take() {
        if (!busy_.try_lock()) return nullptr;
        if (!runner_) runner_ = JxlThreadParallelRunnerCreate(nullptr, threads());
        if (!runner_) busy_.unlock();
        return runner_;
    }
    void give() { busy_.unlock(); }
    static size_t threads() { return std::min<size_t>(16, std::max<size_t>(1, JxlThreadParallelRunnerDefaultNumWorkerThreads())); }

private:
    std::mutex busy_;  // held by the decode that uses runner_
    void* runner_ = nullptr;
};

class RunnerLease {
public:
    RunnerLease() {
        runner_ = KeptRunner::instance().take();
        if (runner_) {
            kept_ = true;
        } else {
            runner_ = JxlThreadParallelRunnerCreate(nullptr, KeptRunner::threads());
        }
    }
    ~RunnerLease() {
        if (kept_) KeptRunner::instance().give();
        else if (runner_) JxlThreadParallelRunnerDestroy(runner_);
    }
    void* runner() const { return runner_; }

private:
    void* runner_ = nullptr;
    bool kept_ = false;
};

// The library's parallel steps go through here, so a cancelled decode stops at the next one.
struct CancellableRun {
    void* runner;
    const std::atomic<bool>* cancel;
};

JxlParallelRetCode cancellableRunner(void* opaque, void* jpegxlOpaque, JxlParallelRunInit init,
                                     JxlParallelRunFunction func, uint32_t start, uint32_t end) {
    const CancellableRun& run = *static_cast<const CancellableRun*>(opaque);
    if (run.cancel && run.cancel->load(std::memory_order_relaxed)) return JXL_PARALLEL_RET_RUNNER_ERROR;
    return JxlThreadParallelRunner(run.runner, jpegxlOpaque, init, func, start, end);
}

// ---- header ----

void headerOf(const JxlBasicInfo& info, JxlHeader& header) {
    header.width = int32_t(info.xsize);
    header.height = int32_t(info.ysize);
    header.orientation = info.orientation >= 1 && info.orientation <= 8 ? int32_t(info.orientation) : 1;
    header.alpha = info.alpha_bits != 0;
    header.gray = info.num_color_channels == 1;
    header.animated = info.have_animation != 0;
    header.bitsPerSample = info.bits_per_sample;
}

// The size the library read, held to the pixel limit and to the size our own check read.
DecodeStatus checkedBasicInfo(JxlDecoder* dec, const uint8_t* data, size_t size, JxlBasicInfo& info) {
    if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
    if (info.xsize == 0 || info.ysize == 0) return DecodeStatus::Failed;
    if (uint64_t(info.xsize) * info.ysize > kMaxPicturePixels) return DecodeStatus::Refused;
    const ImageCheck check = checkImage(data, size);
    if (!check.ok() || !check.sized || check.width != info.xsize || check.height != info.ysize) return DecodeStatus::Refused;
    return DecodeStatus::Ok;
}

// ---- colour ----

bool isSrgb(const JxlColorEncoding& e) {
    return e.white_point == JXL_WHITE_POINT_D65 && e.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
           (e.color_space == JXL_COLOR_SPACE_GRAY || e.primaries == JXL_PRIMARIES_SRGB);
}

// The encoded colour as H.273 code points, where it has them and the conversion knows them: the
// library's enums are those code points, but for P3, whose code depends on the white point (11 with
// DCI's, 12 with D65's). The pixels are RGB: the identity matrix.
bool cicpOf(const JxlColorEncoding& e, ColourInfo& colour) {
    if (e.color_space != JXL_COLOR_SPACE_RGB) return false;
    uint16_t primaries = 0;
    if (e.primaries == JXL_PRIMARIES_SRGB && e.white_point == JXL_WHITE_POINT_D65) primaries = 1;
    else if (e.primaries == JXL_PRIMARIES_2100 && e.white_point == JXL_WHITE_POINT_D65) primaries = 9;
    else if (e.primaries == JXL_PRIMARIES_P3 && e.white_point == JXL_WHITE_POINT_DCI) primaries = 11;
    else if (e.primaries == JXL_PRIMARIES_P3 && e.white_point == JXL_WHITE_POINT_D65) primaries = 12;
    switch (e.transfer_function) {
    case JXL_TRANSFER_FUNCTION_709:
    case JXL_TRANSFER_FUNCTION_LINEAR:
    case JXL_TRANSFER_FUNCTION_SRGB:
    case JXL_TRANSFER_FUNCTION_PQ:
    case JXL_TRANSFER_FUNCTION_HLG: break;
    default: return false;
    }
    if (primaries == 0) return false;
    colour.hasCicp = true;
    colour.primaries = primaries;
    colour.transfer = uint16_t(e.transfer_function);
    colour.matrix = 0;
    return true;
}

// At the colour event: a picture stored in the library's own colour space whose original colours
// are an ICC profile would come out as linear sRGB, which eight bits band: ask for sRGB. Then what
// the pixels handed out are in.
void takeColour(JxlDecoder* dec, const JxlBasicInfo& info, ColourInfo& colour) {
    JxlColorEncoding original;
    const bool encoded = JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &original) ==
                         JXL_DEC_SUCCESS;
    if (!info.uses_original_profile && !encoded && info.num_color_channels == 3) {
        JxlColorEncoding srgb{};
        srgb.color_space = JXL_COLOR_SPACE_RGB;
        srgb.white_point = JXL_WHITE_POINT_D65;
        srgb.primaries = JXL_PRIMARIES_SRGB;
        srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
        srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
        JxlDecoderSetPreferredColorProfile(dec, &srgb);
    }
    if (info.num_color_channels == 1) colour.space = ColourSpace::Gray;
    JxlColorEncoding data;
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &data) == JXL_DEC_SUCCESS) {
        if (isSrgb(data) || cicpOf(data, colour)) return;
    }
    size_t bytes = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &bytes) != JXL_DEC_SUCCESS) return;
    if (bytes == 0 || bytes > kMaxProfileBytes) return;
    colour.icc.resize(bytes);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, colour.icc.data(), bytes) !=
        JXL_DEC_SUCCESS)
        colour.icc.clear();
}

// ---- pixels ----

// Where the library's rows go: converted at once, on the thread that made them.
struct RowTarget {
    uint8_t* pixels = nullptr;
    size_t width = 0, height = 0;
    bool gray = false, associated = false;
    std::atomic<bool> translucent{false};
};

inline uint8_t premultiply(uint32_t c, uint32_t a) { return uint8_t((c * a + 127) / 255); }

void takeRow(void* opaque, size_t x, size_t y, size_t count, const void* rowPixels) {
    RowTarget& t = *static_cast<RowTarget*>(opaque);
    if (y >= t.height || x >= t.width || count > t.width - x) return;
    const uint8_t* s = static_cast<const uint8_t*>(rowPixels);
    uint8_t* d = t.pixels + (y * t.width + x) * 4;
    uint32_t all = 255;
    for (size_t i = 0; i < count; ++i, d += 4) {
        uint32_t r, g, b, a;
        if (t.gray) {
            r = g = b = s[0];
            a = s[1];
            s += 2;
        } else {
            r = s[0];
            g = s[1];
            b = s[2];
            a = s[3];
            s += 4;
        }
        all &= a;
        if (a != 255) {
            if (t.associated) {
                // Stored premultiplied already; a lossy colour may stray above its alpha.
                r = std::min(r, a);
                g = std::min(g, a);
                b = std::min(b, a);
            } else {
                r = premultiply(r, a);
                g = premultiply(g, a);
                b = premultiply(b, a);
            }
        }
        d[0] = uint8_t(b);
        d[1] = uint8_t(g);
        d[2] = uint8_t(r);
        d[3] = uint8_t(a);
    }
    if (all != 255) t.translucent.store(true, std::memory_order_relaxed);
}

DecodeStatus statusOfError(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed) ? DecodeStatus::Cancelled : DecodeStatus::Failed;
}

}  // namespace

DecodeStatus readJxlHeader(const uint8_t* data, size_t size, JxlHeader& header) {
    header = JxlHeader{};
    Decoder d;
    if (!d.dec) return DecodeStatus::OutOfMemory;
    if (JxlDecoderSubscribeEvents(d.dec, JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
    // The size as stored: otherwise the library gives it turned.
    if (JxlDecoderSetKeepOrientation(d.dec, JXL_TRUE) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
    if (JxlDecoderSetInput(d.dec, data, size) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
    JxlDecoderCloseInput(d.dec);
    if (JxlDecoderProcessInput(d.dec) != JXL_DEC_BASIC_INFO) return DecodeStatus::Failed;
    JxlBasicInfo info;
    const DecodeStatus s = checkedBasicInfo(d.dec, data, size, info);
    if (s != DecodeStatus::Ok) return s;
    headerOf(info, header);
    return DecodeStatus::Ok;
}

namespace {

DecodeStatus decodeFirstFrame(const uint8_t* data, size_t size, const std::atomic<bool>* cancel, JxlPicture& out) {
    Decoder d;
    if (!d.dec) return DecodeStatus::OutOfMemory;
    RunnerLease lease;
    CancellableRun run{lease.runner(), cancel};
    if (lease.runner() && JxlDecoderSetParallelRunner(d.dec, cancellableRunner, &run) != JXL_DEC_SUCCESS)
        return DecodeStatus::Failed;
    if (JxlDecoderSubscribeEvents(d.dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
        JXL_DEC_SUCCESS)
        return DecodeStatus::Failed;
    // The viewer turns the picture by the orientation, as it does a JPEG's (or not, when told not to).
    if (JxlDecoderSetKeepOrientation(d.dec, JXL_TRUE) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
    if (JxlDecoderSetInput(d.dec, data, size) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
    JxlDecoderCloseInput(d.dec);

    JxlBasicInfo info{};
    RowTarget target;
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(d.dec);
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            const DecodeStatus s = checkedBasicInfo(d.dec, data, size, info);
            if (s != DecodeStatus::Ok) return s;
            headerOf(info, out.header);
            target.gray = out.header.gray;
            target.associated = out.header.alpha && info.alpha_premultiplied;
            format.num_channels = target.gray ? 2 : 4;
            break;
        }
        case JXL_DEC_COLOR_ENCODING: takeColour(d.dec, info, out.colour); break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            if (out.pixels) return DecodeStatus::Failed;
            target.width = info.xsize;
            target.height = info.ysize;
            out.pixels.reset(new (std::nothrow) uint8_t[target.width * target.height * 4]);
            if (!out.pixels) return DecodeStatus::OutOfMemory;
            target.pixels = out.pixels.get();
            if (JxlDecoderSetImageOutCallback(d.dec, &format, takeRow, &target) != JXL_DEC_SUCCESS) return DecodeStatus::Failed;
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            // The first frame is what is shown; an animation's others are not read.
            if (!out.pixels) return DecodeStatus::Failed;
            out.opaque = !target.translucent.load(std::memory_order_relaxed);
            return DecodeStatus::Ok;
        case JXL_DEC_NEED_MORE_INPUT: return DecodeStatus::Failed;  // the file ends early
        case JXL_DEC_SUCCESS: return DecodeStatus::Failed;          // no frame
        case JXL_DEC_ERROR: return statusOfError(cancel);
        default: return DecodeStatus::Failed;
        }
    }
}

}  // namespace

DecodeStatus decodeJxlPicture(const uint8_t* data, size_t size, const std::atomic<bool>* cancel, JxlPicture& out) {
    out = JxlPicture{};
    const DecodeStatus s = decodeFirstFrame(data, size, cancel, out);
    if (s != DecodeStatus::Ok) out = JxlPicture{};
    return s;
}

#else

DecodeStatus readJxlHeader(const uint8_t*, size_t, JxlHeader& header) {
    header = JxlHeader{};
    return DecodeStatus::NotOurs;
}
DecodeStatus decodeJxlPicture(const uint8_t*, size_t, const std::atomic<bool>*, JxlPicture& out) {
    out = JxlPicture{};
    return DecodeStatus::NotOurs;
}

#endif
