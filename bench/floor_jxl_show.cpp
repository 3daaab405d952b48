// The floor of the JPEG XL first-pixels figure: a bare program that reads the file, decodes it with
// libjxl and its thread runner (to RGBA, then swapped to BGRA) and draws it fitted in one window
// (floor_window.h).
//   floor_jxl_show.exe PICTURE CLIENT_WIDTH CLIENT_HEIGHT
#include <windows.h>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include "floor_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    floor_window::Arguments a;
    if (!floor_window::readArguments(a)) return 2;
    JxlDecoder* dec = JxlDecoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    JxlDecoderSetParallelRunner(dec, JxlThreadParallelRunner, runner);
    JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(dec, a.data, a.size);
    JxlDecoderCloseInput(dec);
    JxlBasicInfo info = {};
    const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    uint8_t* pixels = nullptr;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
        if (status == JXL_DEC_BASIC_INFO) {
            JxlDecoderGetBasicInfo(dec, &info);
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            const size_t bytes = size_t(info.xsize) * info.ysize * 4;
            pixels = new uint8_t[bytes];
            JxlDecoderSetImageOutBuffer(dec, &format, pixels, bytes);
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break;
        } else {
            return 2;
        }
    }
    JxlThreadParallelRunnerDestroy(runner);
    JxlDecoderDestroy(dec);
    for (size_t i = 0, n = size_t(info.xsize) * info.ysize; i < n; ++i) {
        const uint8_t r = pixels[i * 4];
        pixels[i * 4] = pixels[i * 4 + 2];
        pixels[i * 4 + 2] = r;
    }
    return floor_window::showPixels(instance, pixels, int(info.xsize), int(info.ysize), a.clientWidth, a.clientHeight);
}
