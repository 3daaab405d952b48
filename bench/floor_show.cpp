// The floor of the whole-process start-up figures: a bare program that starts GDI+, loads one
// picture, opens one window and draws the picture fitted into it (never enlarged, centred, on
// black), the least any viewer has to do to put that picture on screen. Built like Vimora.exe
// (static, windows subsystem) and linked only to the system's libraries.
//
//   floor_show.exe PICTURE CLIENT_WIDTH CLIENT_HEIGHT
//
// It runs until its window is closed. Exit code 0, or 2 when the picture did not load.
#include <windows.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>

#include "floor_window.h"

namespace {

Gdiplus::Image* picture = nullptr;

void paint(HDC dc, int cw, int ch) {
    const RECT at = floor_window::fitted(picture->GetWidth(), picture->GetHeight(), cw, ch);
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(picture, int(at.left), int(at.top), int(at.right - at.left), int(at.bottom - at.top));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 1;
    const int clientWidth = _wtoi(argv[2]), clientHeight = _wtoi(argv[3]);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
    picture = new Gdiplus::Image(argv[1]);
    if (picture->GetLastStatus() != Gdiplus::Ok) return 2;
    const int rc = floor_window::run(instance, clientWidth, clientHeight, paint);
    delete picture;
    Gdiplus::GdiplusShutdown(token);
    LocalFree(argv);
    return rc;
}
