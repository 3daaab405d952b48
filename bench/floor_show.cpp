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

namespace {

Gdiplus::Image* picture = nullptr;

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    const int cw = client.right, ch = client.bottom;
    const double iw = picture->GetWidth(), ih = picture->GetHeight();
    double scale = 1.0;
    if (iw > cw || ih > ch) scale = (cw / iw < ch / ih) ? cw / iw : ch / ih;
    const int w = int(iw * scale + 0.5), h = int(ih * scale + 0.5);
    const int x = (cw - w) / 2, y = (ch - h) / 2;
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(picture, x, y, w, h);
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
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

    WNDCLASSW wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VimoraFloor";
    RegisterClassW(&wc);
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT r = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&r, style, FALSE);
    HWND window = CreateWindowW(L"VimoraFloor", L"floor", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                                nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    delete picture;
    Gdiplus::GdiplusShutdown(token);
    LocalFree(argv);
    return 0;
}
