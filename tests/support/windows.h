// Window helpers shared by the in-process and the whole-program level: message pumping,
// texts, rectangles, client pixels and held keys.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace test {

// Runs this thread's messages for `ms` milliseconds the way the program's loop does (the main
// window's accelerators first, then its dialog keyboard handling, then dispatch). A quit
// message is swallowed and remembered (quitPosted). ms = 0 handles what is queued now.
void pumpMessages(DWORD ms = 0);
// Pumps until `done()` is true or `ms` passed; returns done().
template <typename Done>
bool pumpUntil(Done done, DWORD ms = 5000) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= ms) return done();
        pumpMessages(10);
    }
}
// Whether a WM_QUIT went through pumpMessages since the last reset; its exit code.
bool quitPosted();
int quitCode();
void resetQuit();

std::string windowText(HWND window);
std::string className(HWND window);
RECT windowRect(HWND window);
RECT clientRect(HWND window);  // client coordinates (left = top = 0)
// Text of part `part` of a status bar (SB_GETTEXT; the drawing-type bits dropped).
std::string statusText(HWND statusBarWindow, int part);
int statusPartCount(HWND statusBarWindow);

// A 32-bpp copy of a window's client area.
class ClientPixels {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // 0xRRGGBB; out-of-range coordinates give 0xFFFFFFFF (never a real colour here).
    uint32_t pixelAt(int x, int y) const;
    // How many pixels in the rectangle (clipped) have colour `rgb`, within `tolerance`.
    int count(uint32_t rgb, RECT area, int tolerance = 0) const;
    bool uniform(uint32_t rgb, RECT area, int tolerance = 0) const;
    // Writes a 24-bpp BMP of the capture (for looking at a failing test).
    bool saveBmp(const std::string& path) const;

private:
    friend ClientPixels captureClient(HWND, bool);
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> rgb_;  // top row first
};
// usePrintWindow = false: copies what the screen shows (BitBlt from the window's DC; keep the
// window unobscured). true: asks the window to paint itself (PrintWindow, WM_PRINTCLIENT).
ClientPixels captureClient(HWND window, bool usePrintWindow = false);

// Holds keys down for this thread's GetKeyState/GetKeyboardState (SetKeyboardState), e.g.
// holdKeys({VK_SHIFT}); restores the previous state when it goes away.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys);
    ~HeldKeys();
    HeldKeys(HeldKeys&& other) noexcept;
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE previous_[256] = {};
    bool active_ = false;
};
HeldKeys holdKeys(std::initializer_list<int> keys);

// A key stroke through the program's own loop handling: the accelerator table of the main
// window first, then its dialog keyboard handling, then dispatch. Hold modifiers with holdKeys.
void pressKey(HWND window, UINT virtualKey);

}  // namespace test
