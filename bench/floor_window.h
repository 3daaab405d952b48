// The window of the floors (floor_show.cpp, floor_webp_show.cpp, floor_jxl_show.cpp): one window
// of the given client size, on black, the picture drawn fitted (never enlarged, centred). The
// library floors draw the pixels they decoded by one StretchDIBits in HALFTONE mode, the least a
// bare program does to show a picture it decoded itself.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace floor_window {

// Draws the client area, cw x ch.
using Paint = void (*)(HDC dc, int cw, int ch);
inline Paint paintWith = nullptr;

inline LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        paintWith(dc, client.right, client.bottom);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// One window of the class the benchmarks look for, painted by `paint`, until it is closed.
inline int run(HINSTANCE instance, int clientWidth, int clientHeight, Paint paint) {
    paintWith = paint;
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
    return 0;
}

// The picture fitted into cw x ch: never enlarged, centred.
inline RECT fitted(double iw, double ih, int cw, int ch) {
    double scale = 1.0;
    if (iw > cw || ih > ch) scale = (cw / iw < ch / ih) ? cw / iw : ch / ih;
    const int w = int(iw * scale + 0.5), h = int(ih * scale + 0.5);
    const int x = (cw - w) / 2, y = (ch - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// Decoded pixels, 32-bit BGRA top row first, drawn by one StretchDIBits in HALFTONE mode.
struct Shown {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
};
inline Shown shown;

inline void paintPixels(HDC dc, int cw, int ch) {
    const RECT at = fitted(shown.width, shown.height, cw, ch);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shown.width;
    info.bmiHeader.biHeight = -shown.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, 0, 0, shown.width, shown.height,
                  shown.pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

inline int showPixels(HINSTANCE instance, const uint8_t* pixels, int width, int height, int clientWidth, int clientHeight) {
    shown = Shown{pixels, width, height};
    return run(instance, clientWidth, clientHeight, paintPixels);
}

// The command line of a library floor, PICTURE CLIENT_WIDTH CLIENT_HEIGHT, with the picture file
// read whole.
struct Arguments {
    uint8_t* data = nullptr;
    size_t size = 0;
    int clientWidth = 0, clientHeight = 0;
};

inline bool readArguments(Arguments& out) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return false;
    out.clientWidth = _wtoi(argv[2]);
    out.clientHeight = _wtoi(argv[3]);
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    bool ok = GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart < (LONGLONG(1) << 31);
    DWORD got = 0;
    if (ok) {
        out.size = size_t(length.QuadPart);
        out.data = new uint8_t[out.size];
        ok = ReadFile(file, out.data, DWORD(out.size), &got, nullptr) && got == out.size;
    }
    CloseHandle(file);
    return ok;
}

}  // namespace floor_window
