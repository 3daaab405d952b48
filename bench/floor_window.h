// The window every floor program draws its picture in: one overlapped window of the given client
// size, class "VimoraFloor" (the benchmark finds it by that), black, painted by the floor's own
// function, until it is closed. Header-only: each floor stays one program of its own.
#pragma once
#include <windows.h>

using FloorPaint = void (*)(HDC dc, int clientWidth, int clientHeight);

inline FloorPaint& floorPaint() {
    static FloorPaint paint = nullptr;
    return paint;
}

inline LRESULT CALLBACK floorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        floorPaint()(dc, client.right, client.bottom);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Opens the window and answers it until it is closed; 0, or 1 when it could not be made.
inline int runFloorWindow(HINSTANCE instance, int clientWidth, int clientHeight, FloorPaint paint) {
    floorPaint() = paint;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = floorWindowProc;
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

// Where a picture of iw x ih goes, fitted into the client area: never enlarged, centred.
inline RECT floorFit(double iw, double ih, int cw, int ch) {
    double scale = 1.0;
    if (iw > cw || ih > ch) scale = (cw / iw < ch / ih) ? cw / iw : ch / ih;
    const int w = int(iw * scale + 0.5), h = int(ih * scale + 0.5);
    const int x = (cw - w) / 2, y = (ch - h) / 2;
    return RECT{x, y, x + w, y + h};
}
