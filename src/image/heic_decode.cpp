/*
 * Decodes an HEVC picture through libheif, bound at run time, and hands it on row by row as
 * premultiplied BGRA. decodeHevcPicture takes the function table from heifApi, which tries to load
 * the DLL once for the process, then reads the file from memory, decodes the primary image whole
 * and converts each line into the buffer that rows.row gives. Small owner structs release the
 * library's objects on each way out, and cancellation is asked for between the long steps.
 */
#include "image/heic_decode.h"

#include <windows.h>

#include <libheif/heif.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The functions we call, found in the DLL by name. Filled once; read-only afterwards.
struct HeifApi {
    HMODULE module = nullptr;
    decltype(&heif_init) init = nullptr;
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_set_maximum_image_size_limit) setSizeLimit = nullptr;
    decltype(&heif_context_set_max_decoding_threads) setThreads = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_image_handle_has_alpha_channel) hasAlpha = nullptr;
    decltype(&heif_decoding_options_alloc) optionsAlloc = nullptr;
    decltype(&heif_decoding_options_free) optionsFree = nullptr;
    decltype(&heif_decode_image) decode = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_get_bits_per_pixel_range) bitsRange = nullptr;
    decltype(&heif_image_get_plane_readonly) plane = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
};

// Written once under std::call_once, then only read.
HeifApi api;
bool apiLoaded = false;
std::once_flag apiOnce;

// A missing export gives false, so the chain in loadApi stops at the first name the DLL lacks.
template <typename F>
bool find(HMODULE module, const char* name, F& f) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return f != nullptr;
}

// libheif.dll from the program's own folder (never the search path), which brings libde265.dll
// from the same folder.
void loadApi() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that did not fit returns the buffer's own size, so only a smaller result is
        // whole. The buffer doubles, 260, 520, 1040, until one of at least 32768 characters has
        // also been too small.
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (n == 0) return;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return;
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    path.resize(slash + 1);
    path += L"libheif.dll";
    HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m) return;
    // Filled as a local copy, so the shared table is written only when each name was found and
    // heif_init succeeded. After a failure apiLoaded stays false for the life of the process,
    // since call_once does not run this again.
    HeifApi a;
    a.module = m;
    const bool all = find(m, "heif_init", a.init) && find(m, "heif_context_alloc", a.contextAlloc) &&
                     find(m, "heif_context_free", a.contextFree) &&
                     find(m, "heif_context_read_from_memory_without_copy", a.readFromMemory) &&
                     find(m, "heif_context_set_maximum_image_size_limit", a.setSizeLimit) &&
                     find(m, "heif_context_set_max_decoding_threads", a.setThreads) &&
                     find(m, "heif_context_get_primary_image_handle", a.primaryHandle) &&
                     find(m, "heif_image_handle_release", a.handleRelease) &&
                     find(m, "heif_image_handle_has_alpha_channel", a.hasAlpha) &&
                     find(m, "heif_decoding_options_alloc", a.optionsAlloc) &&
                     find(m, "heif_decoding_options_free", a.optionsFree) && find(m, "heif_decode_image", a.decode) &&
                     find(m, "heif_image_get_width", a.imageWidth) && find(m, "heif_image_get_height", a.imageHeight) &&
                     find(m, "heif_image_get_bits_per_pixel_range", a.bitsRange) &&
                     find(m, "heif_image_get_plane_readonly", a.plane) && find(m, "heif_image_release", a.imageRelease);
    if (!all) {
        FreeLibrary(m);
        return;
    }
    if (a.init(nullptr).code != heif_error_Ok) {
        FreeLibrary(m);
        return;
    }
    // The module is not freed after this, which keeps the function pointers valid.
    api = a;
    apiLoaded = true;
}

const HeifApi* heifApi() {
    // Threads that arrive during the first load wait here, so the flag and the table are read only
    // once they are settled.
    std::call_once(apiOnce, loadApi);
    return apiLoaded ? &api : nullptr;
}

// Owners of what the library hands out.
struct Context {
    const HeifApi& a;
    heif_context* c = nullptr;
    ~Context() {
        if (c) a.contextFree(c);
    }
};
struct Handle {
    const HeifApi& a;
    heif_image_handle* h = nullptr;
    ~Handle() {
        if (h) a.handleRelease(h);
    }
};
struct Image {
    const HeifApi& a;
    heif_image* i = nullptr;
    ~Image() {
        if (i) a.imageRelease(i);
    }
};
struct Options {
    const HeifApi& a;
    heif_decoding_options* o = nullptr;
    ~Options() {
        if (o) a.optionsFree(o);
    }
};

// Running out of memory is told apart; the other errors all become GLUE_FAILED.
int statusOf(const heif_error& e) {
    if (e.code == heif_error_Ok) return GLUE_OK;
    if (e.code == heif_error_Memory_allocation_error) return GLUE_NO_MEMORY;
    if (e.code == heif_error_Unsupported_feature || e.code == heif_error_Unsupported_filetype) return GLUE_FAILED;
    return GLUE_FAILED;
}

}  // namespace

bool heicLibraryLoaded() { return heifApi() != nullptr; }

int decodeHevcPicture(const uint8_t* data, size_t size, const HeifPicture& picture, const GlueRows& rows) {
    const HeifApi* a = heifApi();
    if (!a) return GLUE_FAILED;
    // Declared before the handle, options and image, so it is destroyed after them and they are
    // released while their context still exists.
    Context context{*a};
    context.c = a->contextAlloc();
    if (!context.c) return GLUE_NO_MEMORY;
    // Nothing larger than what our check found: the library's own limit is one past its longest side.
    const uint32_t side = std::max(std::max(picture.colour.width, picture.colour.height), std::max(picture.width, picture.height));
    // For a 4032 by 3024 picture the limit is 4033. The cap keeps the value within int.
    a->setSizeLimit(context.c, int(std::min<uint32_t>(side + 1, 1u << 30)));
    // hardware_concurrency may answer 0 when it does not know, so the count is held between 1 and
    // 16.
    a->setThreads(context.c, int(std::max(1u, std::min(16u, std::thread::hardware_concurrency()))));
    // The library keeps referring to the caller's bytes, so `data` must stay unchanged until the
    // context is freed on return.
    int s = statusOf(a->readFromMemory(context.c, data, size, nullptr));
    if (s != GLUE_OK) return s;
    Handle handle{*a};
    s = statusOf(a->primaryHandle(context.c, &handle.h));
    if (s != GLUE_OK) return s;
    if (rows.cancelled && rows.cancelled(rows.context)) return GLUE_CANCELLED;

    // More than eight bits come as 16-bit samples, little-endian, which we bring down to eight.
    const bool wide = picture.colour.depth > 8;
    Options options{*a};
    options.o = a->optionsAlloc();
    if (!options.o) return GLUE_NO_MEMORY;
    options.o->ignore_transformations = 0;  // irot, imir (and clap) applied by the library, once
    Image image{*a};
    s = statusOf(a->decode(handle.h, &image.i, heif_colorspace_RGB,
                           wide ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA, options.o));
    if (s != GLUE_OK) return s;
    if (rows.cancelled && rows.cancelled(rows.context)) return GLUE_CANCELLED;
    const int width = a->imageWidth(image.i, heif_channel_interleaved);
    const int height = a->imageHeight(image.i, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = a->plane(image.i, heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0 || stride <= 0) return GLUE_FAILED;
    // The decoded picture is already upright, so its sides may be swapped against the coded ones.
    // Both are therefore compared with the longest side and not each with its own.
    if (uint64_t(width) > side || uint64_t(height) > side) return GLUE_FAILED;
    const int bits = wide ? a->bitsRange(image.i, heif_channel_interleaved) : 8;
    // Samples lie in at most two bytes, and the bound also keeps the shift that makes `max` well
    // defined.
    if (bits < 8 || bits > 16) return GLUE_FAILED;
    // A row must hold four samples a pixel, of two bytes each when wide, or the loop below would
    // read past its end.
    if (size_t(stride) < size_t(width) * (wide ? 8 : 4)) return GLUE_FAILED;

    // The receiver hears of the picture only after the checks above. `cancelled` may be null, but
    // begin, row and rows_done are called without a test.
    s = rows.begin(rows.context, width, height);
    if (s != GLUE_OK) return s;
    const uint32_t max = (1u << bits) - 1;
    for (int y = 0; y < height; ++y) {
        if ((y & 63) == 0 && rows.cancelled && rows.cancelled(rows.context)) return GLUE_CANCELLED;
        uint8_t* out = rows.row(rows.context, y);
        if (!out) return GLUE_FAILED;
        const uint8_t* in = plane + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x, out += 4) {
            uint32_t r, g, b, al;
            if (wide) {
                const uint8_t* p = in + size_t(x) * 8;
                // Scales to 0..255, rounding to nearest by adding half the divisor. At 10 bits max
                // is 1023, and a sample of 512 gives (130560 + 511) / 1023 = 128.
                r = ((uint32_t(p[0] | p[1] << 8) & 0xFFFF) * 255 + max / 2) / max;
                g = ((uint32_t(p[2] | p[3] << 8) & 0xFFFF) * 255 + max / 2) / max;
                b = ((uint32_t(p[4] | p[5] << 8) & 0xFFFF) * 255 + max / 2) / max;
                al = ((uint32_t(p[6] | p[7] << 8) & 0xFFFF) * 255 + max / 2) / max;
                // A sample above `max` would leave the byte range: at 10 bits 2000 gives 499,
                // which the cast below would wrap to 243.
                r = std::min(r, 255u);
                g = std::min(g, 255u);
                b = std::min(b, 255u);
                al = std::min(al, 255u);
            } else {
                const uint8_t* p = in + size_t(x) * 4;
                r = p[0];
                g = p[1];
                b = p[2];
                al = p[3];
            }
            // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
            // alpha 255 the formula returns the value unchanged, so opaque pixels skip it.
            if (al != 255) {
                r = (r * al + 127) / 255;
                g = (g * al + 127) / 255;
                b = (b * al + 127) / 255;
            }
            // The library delivers RGBA, while the rows take blue first.
            out[0] = uint8_t(b);
            out[1] = uint8_t(g);
            out[2] = uint8_t(r);
            out[3] = uint8_t(al);
        }
        s = rows.rows_done(rows.context, y, 1);
        if (s != GLUE_OK) return s;
    }
    return GLUE_OK;
}
