// The floor of the WebP first-pixels figure: a bare program that reads the file, decodes it with
// libwebp (threads on, to BGRA) and draws it fitted in one window (floor_window.h).
//   floor_webp_show.exe PICTURE CLIENT_WIDTH CLIENT_HEIGHT
#include <windows.h>

#include <webp/decode.h>

#include "floor_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    floor_window::Arguments a;
    if (!floor_window::readArguments(a)) return 2;
    const uint8_t* data = a.data;
    const size_t size = a.size;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return 2;
    config.options.use_threads = 1;
    config.output.colorspace = MODE_BGRA;
    if (WebPDecode(data, size, &config) != VP8_STATUS_OK) return 2;
    return floor_window::showPixels(instance, config.output.u.RGBA.rgba, config.output.width, config.output.height,
                                    a.clientWidth, a.clientHeight);
}
