// Small fixtures shared by the picture, geometry and status tests: a readable memory surface and a
// plain framed window with a Viewer on it (no main dialog, so these tests need no other module).
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "core/app.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "support/images.h"

namespace testkit {

// A 32-bpp top-down memory surface to draw on and read back.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    void fill(uint32_t rgb) {
        GdiFlush();
        for (int i = 0; i < w_ * h_; ++i) bits_[i] = rgb;
    }
    uint32_t rgb(int x, int y) const {
        GdiFlush();
        return bits_[y * w_ + x] & 0xFFFFFF;
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

inline LRESULT CALLBACK plainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A visible framed top-level window and a Viewer on it, as the geometry and status code see them.
class ViewerWindow {
public:
    explicit ViewerWindow(DWORD style = WS_OVERLAPPEDWINDOW) {
        test::ensureGdiplus();
        Application& a = app();
        HINSTANCE instance = GetModuleHandleA(nullptr);
        if (!a.instance) a.instance = instance;
        if (!a.resourceModule) a.resourceModule = instance;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = plainWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = "VimoraDisplayTestWindow";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);  // a second registration fails harmlessly
        window_ = CreateWindowExA(0, wc.lpszClassName, "test", style, 100, 80, 500, 400, nullptr, nullptr, instance,
                                  nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        viewer_ = std::make_unique<Viewer>();
        viewer_->window = window_;
        RECT r;
        GetWindowRect(window_, &r);
        viewer_->settings.windowRect = fromRECT(r);
    }
    ~ViewerWindow() {
        releasePicture(viewer_->picture);
        if (viewer_->statusBarWindow) DestroyWindow(viewer_->statusBarWindow);
        DestroyWindow(window_);
    }
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    HWND window() const { return window_; }
    Viewer& viewer() { return *viewer_; }
    RECT rect() const {
        RECT r;
        GetWindowRect(window_, &r);
        return r;
    }
    RECT client() const {
        RECT r;
        GetClientRect(window_, &r);
        return r;
    }

private:
    HWND window_ = nullptr;
    std::unique_ptr<Viewer> viewer_;
};

}  // namespace testkit
