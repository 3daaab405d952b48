/*
 * Runs the message handling that the program's own loop would do, and reads back what a window
 * shows as text, sizes and pixels. Pumped messages and the strokes built by pressKey() both go
 * through handle(), so they meet the same accelerators and dialog keys. The quit flag and code are
 * shared by the whole test program and stay set until resetQuit(). captureClient() copies the
 * client area into a ClientPixels, whose queries then work without the window.
 */
#include "support/windows.h"

#include <commctrl.h>

#include "core/app.h"
#include "core/holders.h"
#include "support/files.h"

namespace test {
namespace {

bool quitSeen = false;
int quitExit = 0;

// Offers the message to the accelerators, then to the dialog keyboard handling, and dispatches it
// when neither takes it.
void handle(MSG& msg) {
    Application& a = app();
    if (a.mainWindow && a.accelerators && TranslateAcceleratorA(a.mainWindow, a.accelerators, &msg)) return;
    if (a.mainWindow && IsWindow(a.mainWindow) && IsDialogMessageA(a.mainWindow, &msg)) return;
    DispatchMessageA(&msg);
}

}  // namespace

void pumpMessages(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitSeen = true;
                quitExit = int(msg.wParam);
                continue;
            }
            handle(msg);
        }
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to 0.
        DWORD spent = GetTickCount() - start;
        if (spent >= ms) return;
        // Sleeps until a message arrives, but for at most 10 ms or the time left; with ms 50 and
        // 47 spent that is 3.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent < 10 ? ms - spent : 10, QS_ALLINPUT);
    }
}

bool quitPosted() { return quitSeen; }
int quitCode() { return quitExit; }
void resetQuit() {
    quitSeen = false;
    quitExit = 0;
}

std::string windowText(HWND window) {
    char buffer[1024] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::string className(HWND window) {
    char buffer[256] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

RECT windowRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

RECT clientRect(HWND window) {
    RECT r = {};
    GetClientRect(window, &r);
    return r;
}

std::string statusText(HWND statusBarWindow, int part) {
    if (!statusBarWindow) return std::string();
    LRESULT length = SendMessageA(statusBarWindow, SB_GETTEXTLENGTHA, WPARAM(part), 0);
    // The low word is the length and the high word the drawing type; the buffer gets one more
    // character for the terminator.
    size_t n = size_t(LOWORD(length));
    std::string text(n + 1, '\0');
    SendMessageA(statusBarWindow, SB_GETTEXTA, WPARAM(part), LPARAM(&text[0]));
    text.resize(strnlen(text.c_str(), n + 1));
    return text;
}

int statusPartCount(HWND statusBarWindow) { return statusBarWindow ? int(SendMessageA(statusBarWindow, SB_GETPARTS, 0, 0)) : 0; }

uint32_t ClientPixels::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFFu;
    return rgb_[size_t(y) * width_ + x];
}

int ClientPixels::count(uint32_t rgb, RECT area, int tolerance) const {
    int n = 0;
    for (int y = area.top < 0 ? 0 : area.top; y < area.bottom && y < height_; ++y)
        for (int x = area.left < 0 ? 0 : area.left; x < area.right && x < width_; ++x) {
            uint32_t p = rgb_[size_t(y) * width_ + x];
            bool same = true;
            // Compares blue, green and red in turn; with a tolerance of 2, 0x10 and 0x13 differ by
            // 3 and the pixel does not count.
            for (int shift = 0; shift <= 16; shift += 8) {
                int d = int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF);
                if (d < -tolerance || d > tolerance) same = false;
            }
            n += same;
        }
    return n;
}

bool ClientPixels::uniform(uint32_t rgb, RECT area, int tolerance) const {
    RECT clipped = {area.left < 0 ? 0 : area.left, area.top < 0 ? 0 : area.top,
                    area.right > width_ ? width_ : area.right, area.bottom > height_ ? height_ : area.bottom};
    int total = (clipped.right - clipped.left) * (clipped.bottom - clipped.top);
    // An area with nothing inside the capture is never uniform, even for negative extents, because
    // count() then finds 0 pixels.
    return total > 0 && count(rgb, clipped, tolerance) == total;
}

bool ClientPixels::saveBmp(const std::string& path) const {
    if (empty()) return false;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    size_t row = (size_t(width_) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> out(54 + row * size_t(height_), 0);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfSize = DWORD(out.size());
    file.bfOffBits = 54;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width_;
    info.biHeight = height_;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::memcpy(&out[0], &file, 14);
    std::memcpy(&out[14], &info, 40);
    for (int y = 0; y < height_; ++y) {
        // A positive biHeight means bottom-up storage, so row 0 of the capture goes last in the
        // file.
        uint8_t* line = &out[54 + row * size_t(height_ - 1 - y)];
        for (int x = 0; x < width_; ++x) {
            uint32_t p = rgb_[size_t(y) * width_ + x];
            line[x * 3] = uint8_t(p);
            line[x * 3 + 1] = uint8_t(p >> 8);
            line[x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    return writeFile(path, out);
}

ClientPixels captureClient(HWND window, bool usePrintWindow) {
    ClientPixels pixels;
    RECT client = clientRect(window);
    int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ScopedMemoryDC memory(CreateCompatibleDC(nullptr));
    ScopedBitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return pixels;
    // Declared after the bitmap and the DC, so it is destroyed before them; a bitmap still
    // selected into a DC cannot be deleted.
    SelectObjectScope selected(memory.get(), bitmap.get());
    bool ok;
    if (usePrintWindow) {
        ok = PrintWindow(window, memory.get(), PW_CLIENTONLY) != 0;
    } else {
        ScopedWindowDC source(window);
        ok = BitBlt(memory.get(), 0, 0, w, h, source.get(), 0, 0, SRCCOPY) != 0;
    }
    // GDI may batch drawing calls; the flush makes them finish before the bits are read directly.
    GdiFlush();
    if (ok) {
        pixels.width_ = w;
        pixels.height_ = h;
        pixels.rgb_.resize(size_t(w) * size_t(h));
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < pixels.rgb_.size(); ++i) pixels.rgb_[i] = p[i] & 0xFFFFFF;
    }
    return pixels;
}

HeldKeys::HeldKeys(std::initializer_list<int> keys) {
    if (!GetKeyboardState(previous_)) return;
    BYTE state[256];
    std::memcpy(state, previous_, sizeof state);
    for (int key : keys) {
        state[key & 0xFF] |= 0x80;
        // The generic modifier follows its left/right forms and the other way round.
        if (key == VK_LSHIFT || key == VK_RSHIFT) state[VK_SHIFT] |= 0x80;
        if (key == VK_LCONTROL || key == VK_RCONTROL) state[VK_CONTROL] |= 0x80;
        if (key == VK_LMENU || key == VK_RMENU) state[VK_MENU] |= 0x80;
    }
    // If either keyboard call fails, active_ stays false and the destructor changes nothing.
    active_ = SetKeyboardState(state) != 0;
}

HeldKeys::~HeldKeys() {
    if (active_) SetKeyboardState(previous_);
}

HeldKeys::HeldKeys(HeldKeys&& other) noexcept : active_(other.active_) {
    std::memcpy(previous_, other.previous_, sizeof previous_);
    // Leaves the restoring to the new object, so it happens once.
    other.active_ = false;
}

HeldKeys holdKeys(std::initializer_list<int> keys) { return HeldKeys(keys); }

void pressKey(HWND window, UINT virtualKey) {
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    // The low word is the repeat count 1 and the scan code starts at bit 16, so scan code 0x4B
    // gives 0x004B0001; the key-up adds bits 30 and 31, giving 0xC04B0001.
    MSG down = {window, WM_KEYDOWN, virtualKey, LPARAM(1 | (scan << 16)), GetTickCount(), {}};
    handle(down);
    MSG up = {window, WM_KEYUP, virtualKey, LPARAM(1 | (scan << 16) | (3u << 30)), GetTickCount(), {}};
    handle(up);
    pumpMessages(0);
}

}  // namespace test
