// The floor of the AVIF first-pixels figure: a bare program that decodes one AV1 still with dav1d
// (the picture's coded bytes alone, taken out of the AVIF beforehand, so no container is read),
// turns its YUV into 32-bit pixels, opens one window and draws the picture fitted into it (never
// enlarged, centred, on black) with GDI's own reduction: the least any viewer of AVIF has to do.
// Built like Vimora.exe (static, windows subsystem), linked to dav1d and the system's libraries.
//
//   floor_avif.exe OBU_FILE CLIENT_WIDTH CLIENT_HEIGHT
//
// It runs until its window is closed. Exit code 0, or 2 when the picture did not decode.
#include <windows.h>
#include <shellapi.h>

#include <dav1d/dav1d.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "floor_window.h"

namespace {

int pictureWidth = 0, pictureHeight = 0;
std::vector<uint8_t> pixels;  // BGRA, top row first

void keep(const uint8_t*, void*) {}

uint8_t clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// dav1d with the threads and frame delay a still wants, then BT.601 full range, 8-bit samples, chroma
// taken as it lies (one sample for each 2 x 2 or 2 x 1 block).
bool decode(const std::vector<uint8_t>& obus) {
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = 4;
    settings.max_frame_delay = 1;
    Dav1dContext* context = nullptr;
    if (dav1d_open(&context, &settings) < 0) return false;
    Dav1dData data{};
    if (dav1d_data_wrap(&data, obus.data(), obus.size(), keep, nullptr) < 0) return false;
    Dav1dPicture picture{};
    bool got = false;
    for (int i = 0; i < 1000 && !got; ++i) {
        if (data.sz > 0) {
            const int sent = dav1d_send_data(context, &data);
            if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) break;
        }
        const int r = dav1d_get_picture(context, &picture);
        if (r == 0) got = true;
        else if (r != DAV1D_ERR(EAGAIN)) break;
    }
    if (!got || picture.p.bpc != 8) return false;
    pictureWidth = picture.p.w;
    pictureHeight = picture.p.h;
    pixels.resize(size_t(pictureWidth) * size_t(pictureHeight) * 4);
    const int sx = picture.p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
    const int sy = picture.p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
    const bool grey = picture.p.layout == DAV1D_PIXEL_LAYOUT_I400;
    for (int y = 0; y < pictureHeight; ++y) {
        const uint8_t* Y = static_cast<const uint8_t*>(picture.data[0]) + y * picture.stride[0];
        const uint8_t* U = grey ? nullptr : static_cast<const uint8_t*>(picture.data[1]) + (y >> sy) * picture.stride[1];
        const uint8_t* V = grey ? nullptr : static_cast<const uint8_t*>(picture.data[2]) + (y >> sy) * picture.stride[1];
        uint8_t* out = pixels.data() + size_t(y) * size_t(pictureWidth) * 4;
        for (int x = 0; x < pictureWidth; ++x, out += 4) {
            const int l = Y[x] << 10, u = grey ? 0 : U[x >> sx] - 128, v = grey ? 0 : V[x >> sx] - 128;
            out[0] = clamp((l + 1815 * u + 512) >> 10);
            out[1] = clamp((l - 352 * u - 731 * v + 512) >> 10);
            out[2] = clamp((l + 1436 * v + 512) >> 10);
            out[3] = 255;
        }
    }
    dav1d_picture_unref(&picture);
    dav1d_close(&context);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 1;
    const int clientWidth = _wtoi(argv[2]), clientHeight = _wtoi(argv[3]);
    FILE* f = _wfopen(argv[1], L"rb");
    if (!f) return 2;
    std::vector<uint8_t> obus;
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) obus.insert(obus.end(), buffer, buffer + n);
    std::fclose(f);
    if (!decode(obus)) return 2;

    const int rc = floor_window::showPixels(instance, pixels.data(), pictureWidth, pictureHeight, clientWidth, clientHeight);
    LocalFree(argv);
    return rc;
}
