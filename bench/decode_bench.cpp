// The decoders in process, each figure beside its floor in the same run (medians):
//   a 6000 x 4000 q90 JPEG to 1280 x 853: our scaled decode + reduction against a full-size
//   libjpeg-turbo decode + the same reduction (target: at most 0.6x), and GDI+'s full decode;
//   a 4000 x 3000 PNG: our decode against GDI+'s;
//   the 6000 x 4000 WebP and JPEG XL of tools/kind_fixtures.sh (VIMORA_KIND_FIXTURES, when set): our
//   decode against the bare library's (threads on), and libwebp's own scaled decode to a quarter
//   against its full one.
// The pictures are written by the platform's encoders from photo-like pixels (smooth shapes and
// strong sensor noise): the JPEG is about 10 MB at q90, the PNG about 35 MB.
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <webp/decode.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_kit.h"
#include "image/decode.h"
#include "image/downscale.h"
#include "support/files.h"
#include "support/images.h"

namespace {

std::vector<uint8_t> encodedPhoto(int w, int h, test::ImageFormat format) {
    test::ensureGdiplus();
    Gdiplus::Bitmap bitmap(w, h, PixelFormat24bppRGB);
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData d;
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &d) != Gdiplus::Ok) return {};
    uint32_t seed = 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(d.Scan0) + ptrdiff_t(y) * d.Stride;
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1664525u + 1013904223u;
                const double u = double(x) / w, v = double(y) / h;
                const double base = 128 + 80 * std::sin(9 * u + 2 * k) * std::cos(7 * v - k) + 30 * std::sin(60 * u * v);
                row[x * 3 + k] = uint8_t(std::min(255.0, std::max(0.0, base + double(int(seed >> 24) % 145 - 72))));
            }
    }
    bitmap.UnlockBits(&d);
    test::TempDir folder("decode-bench");
    const std::string path = folder.path(format == test::ImageFormat::Jpeg ? "photo.jpg" : "photo.png");
    if (!test::saveBitmap(bitmap, path, format, 90)) return {};
    return test::readFile(path);
}

double gdiplusDecode(const std::vector<uint8_t>& file) {
    const double start = bench::nowMs();
    IStream* stream = SHCreateMemStream(file.data(), UINT(file.size()));
    {
        Gdiplus::Bitmap bitmap(stream);
        Gdiplus::Rect all(0, 0, int(bitmap.GetWidth()), int(bitmap.GetHeight()));
        Gdiplus::BitmapData d;
        if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &d) == Gdiplus::Ok) bitmap.UnlockBits(&d);
    }
    stream->Release();
    return bench::nowMs() - start;
}

// Decoded band by band over a budget, reduced as the rows come to `drawn`.
double bandDecode(const std::vector<uint8_t>& file, Size drawn, uint64_t budget) {
    const double start = bench::nowMs();
    DecodeRequest request;
    request.budgetBytes = budget;
    request.reduceToWidth = drawn.width;
    request.reduceToHeight = drawn.height;
    DecodedImage out;
    if (decodeImage(file.data(), file.size(), request, out) != DecodeStatus::Ok) return -1;
    return bench::nowMs() - start;
}

// Decode (at least `atLeast`), then our Lanczos to `drawn` where the decode is larger.
double ourDecode(const std::vector<uint8_t>& file, Size atLeast, Size drawn, Size* decoded = nullptr) {
    const double start = bench::nowMs();
    DecodeRequest request;
    request.atLeastWidth = atLeast.width;
    request.atLeastHeight = atLeast.height;
    DecodedImage out;
    if (decodeImage(file.data(), file.size(), request, out) != DecodeStatus::Ok) return -1;
    if (decoded) *decoded = Size{out.width, out.height};
    if (drawn.width > 0 && (out.width > drawn.width || out.height > drawn.height)) {
        std::unique_ptr<uint8_t[]> reduced(new uint8_t[size_t(drawn.width) * drawn.height * 4]);
        downscaleLanczos3(ConstPixels{out.pixels.get(), out.width, out.height, ptrdiff_t(out.width) * 4, PixelLayout::Pbgra32},
                          Pixels{reduced.get(), drawn.width, drawn.height, ptrdiff_t(drawn.width) * 4},
                          scaleThreadsFor(uint64_t(out.width) * out.height));
    }
    return bench::nowMs() - start;
}

using bench::timed;

void print(const char* name, const bench::Summary& s) {
    std::printf("%-46s %8.1f ms  (min %.1f, max %.1f, %zu runs)\n", name, s.median, s.min, s.max, s.runs);
}

// libwebp alone, threads on, to BGRA: whole, or scaled by its own decoder to `scaled`.
double bareWebp(const std::vector<uint8_t>& file, Size scaled) {
    const double start = bench::nowMs();
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return -1;
    config.options.use_threads = 1;
    if (scaled.width > 0) {
        config.options.use_scaling = 1;
        config.options.scaled_width = scaled.width;
        config.options.scaled_height = scaled.height;
    }
    config.output.colorspace = MODE_BGRA;
    const VP8StatusCode code = WebPDecode(file.data(), file.size(), &config);
    WebPFreeDecBuffer(&config.output);
    return code == VP8_STATUS_OK ? bench::nowMs() - start : -1;
}

// libjxl alone with a thread runner made for the call, to RGBA in one buffer.
double bareJxl(const std::vector<uint8_t>& file) {
    const double start = bench::nowMs();
    JxlDecoder* dec = JxlDecoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    JxlDecoderSetParallelRunner(dec, JxlThreadParallelRunner, runner);
    JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(dec, file.data(), file.size());
    JxlDecoderCloseInput(dec);
    JxlBasicInfo info = {};
    const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<uint8_t> pixels;
    bool ok = false;
    for (bool more = true; more;) {
        switch (JxlDecoderProcessInput(dec)) {
        case JXL_DEC_BASIC_INFO: JxlDecoderGetBasicInfo(dec, &info); break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            pixels.resize(size_t(info.xsize) * info.ysize * 4);
            JxlDecoderSetImageOutBuffer(dec, &format, pixels.data(), pixels.size());
            break;
        case JXL_DEC_FULL_IMAGE: ok = true; more = false; break;
        default: more = false; break;
        }
    }
    JxlThreadParallelRunnerDestroy(runner);
    JxlDecoderDestroy(dec);
    return ok ? bench::nowMs() - start : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    const std::vector<uint8_t> jpeg = encodedPhoto(6000, 4000, test::ImageFormat::Jpeg);
    const std::vector<uint8_t> png = encodedPhoto(4000, 3000, test::ImageFormat::Png);
    if (jpeg.empty() || png.empty()) {
        std::printf("decode bench: the fixtures could not be written\n");
        return 1;
    }
    std::printf("JPEG 6000 x 4000 q90: %zu bytes; PNG 4000 x 3000: %zu bytes\n", jpeg.size(), png.size());
    const Size drawn{1280, 853};
    Size decoded{};
    ourDecode(jpeg, drawn, drawn, &decoded);
    const bench::Summary scaled = timed(runs, [&] { return ourDecode(jpeg, drawn, drawn); });
    const bench::Summary full = timed(runs, [&] { return ourDecode(jpeg, Size{0, 0}, drawn); });
    const bench::Summary fullOnly = timed(runs, [&] { return ourDecode(jpeg, Size{0, 0}, Size{0, 0}); });
    const bench::Summary platform = timed(runs, [&] { return gdiplusDecode(jpeg); });
    char line[96];
    std::snprintf(line, sizeof line, "JPEG to 1280 x 853, scaled decode (%d x %d) + ours", decoded.width, decoded.height);
    print(line, scaled);
    print("  floor: full-size libjpeg-turbo + ours", full);
    std::printf("  ratio %.2fx (target at most 0.6x)\n", scaled.median / full.median);
    print("JPEG full-size decode, libjpeg-turbo", fullOnly);
    print("  of which the structure check", timed(runs, [&] {
              const double start = bench::nowMs();
              checkImage(jpeg.data(), jpeg.size());
              return bench::nowMs() - start;
          }));
    print("  GDI+ full-size decode", platform);
    const bench::Summary pngOurs = timed(runs, [&] { return ourDecode(png, Size{0, 0}, Size{0, 0}); });
    const bench::Summary pngPlatform = timed(runs, [&] { return gdiplusDecode(png); });
    print("PNG 4000 x 3000 decode, libpng", pngOurs);
    const bench::Summary pngCheck = timed(runs, [&] {
        const double start = bench::nowMs();
        checkImage(png.data(), png.size());
        return bench::nowMs() - start;
    });
    print("  of which the structure check", pngCheck);
    print("  GDI+ decode", pngPlatform);
    std::printf("  ratio %.2fx\n", pngOurs.median / pngPlatform.median);
    // Over a 16 MiB budget: the picture is never held whole (46 MiB), only its reduction.
    const bench::Summary pngBand = timed(runs, [&] { return bandDecode(png, Size{1280, 960}, 16u << 20); });
    const bench::Summary pngWhole = timed(runs, [&] { return ourDecode(png, Size{0, 0}, Size{1280, 960}); });
    print("PNG 4000 x 3000 band by band to 1280 x 960", pngBand);
    print("  floor: whole decode + ours", pngWhole);

    char kinds[1024] = {};
    const DWORD n = GetEnvironmentVariableA("VIMORA_KIND_FIXTURES", kinds, sizeof kinds);
    if (n == 0 || n >= sizeof kinds) {
        std::printf("WebP and JPEG XL: skipped, no VIMORA_KIND_FIXTURES (tools/bench.sh makes them)\n");
        return 0;
    }
    const std::vector<uint8_t> webp = test::readFile(test::joinPath(kinds, "photo.webp"));
    const std::vector<uint8_t> jxl = test::readFile(test::joinPath(kinds, "photo.jxl"));
    if (webp.empty() || jxl.empty()) {
        std::printf("WebP and JPEG XL: the fixtures could not be read from %s\n", kinds);
        return 1;
    }
    print("WebP 6000 x 4000 full decode, ours", timed(runs, [&] { return ourDecode(webp, Size{0, 0}, Size{0, 0}); }));
    print("  floor: libwebp alone", timed(runs, [&] { return bareWebp(webp, Size{0, 0}); }));
    print("  libwebp's own scaled decode to 1500 x 1000", timed(runs, [&] { return bareWebp(webp, Size{1500, 1000}); }));
    // The first decode starts the kept runner's threads; the figure is of the pictures after it.
    ourDecode(jxl, Size{0, 0}, Size{0, 0});
    print("JPEG XL 6000 x 4000 full decode, ours", timed(runs, [&] { return ourDecode(jxl, Size{0, 0}, Size{0, 0}); }));
    print("  floor: libjxl alone, a runner per call", timed(runs, [&] { return bareJxl(jxl); }));
    return 0;
}
