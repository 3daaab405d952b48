#include "display/transitions.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "core/random.h"
#include "core/viewer.h"

namespace {

// A 32-bpp top-down DIB selected into its own memory context; empty when either cannot be made.
class DibSurface {
public:
    DibSurface(HDC reference, int w, int h) {
        if (w <= 0 || h <= 0) return;
        if (!surface_.makeDC(reference)) return;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        ScopedBitmap bitmap(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap || !bits) {
            surface_.release();
            return;
        }
        surface_.adopt(std::move(bitmap), w, h);
        if (surface_.bitmap()) bits_ = static_cast<uint32_t*>(bits);
    }

    bool ready() const { return bits_ != nullptr; }
    HDC dc() const { return surface_.dc(); }

    // The blend reads per-pixel alpha: screen pixels carry none, so make every one opaque.
    void makeOpaque() {
        if (!bits_) return;
        GdiFlush();
        const std::size_t n =
            static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height());
        for (std::size_t i = 0; i < n; ++i) bits_[i] |= 0xFF000000u;
    }

private:
    Surface surface_;
    uint32_t* bits_ = nullptr;
};

// Draws the steps on the screen: every copy and pause goes through the seam.
class ScreenSink : public TransitionSink {
public:
    ScreenSink(HDC screen, HDC source, int W, int H, int x0, int y0)
        : screen_(screen), source_(source), W_(W), H_(H), x0_(x0), y0_(y0) {}

    void copy(int x, int y, int w, int h, int sx, int sy) override {
        drawingSeam().copy(screen_, x0_ + x, y0_ + y, w, h, source_, sx, sy);
    }
    void sleep(int ms) override { drawingSeam().sleep(ms); }

    // The crossfade's old content, taken from the screen once before the first frame.
    void takeOldContent() {
        old_ = std::make_unique<DibSurface>(screen_, W_, H_);
        frame_ = std::make_unique<DibSurface>(screen_, W_, H_);
        if (!old_->ready() || !frame_->ready()) return;
        BitBlt(old_->dc(), 0, 0, W_, H_, screen_, x0_, y0_, SRCCOPY);
        old_->makeOpaque();
    }
    // Frame k is the new picture with the old content blended over it at crossfadeAlpha(k). Each frame
    // is made just before it is shown, into one surface: the same frames without nine full-size copies.
    void showFrame(int frame) override {
        if (!frame_ || !frame_->ready() || !old_ || !old_->ready()) return;
        BitBlt(frame_->dc(), 0, 0, W_, H_, source_, 0, 0, SRCCOPY);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(crossfadeAlpha(frame)), AC_SRC_ALPHA};
        if (!inset_) {
            BOOL ok = AlphaBlend(frame_->dc(), 0, 0, W_, H_, old_->dc(), 0, 0, W_, H_, blend);
            if (!ok && frame == 0) inset_ = true;  // the first failure turns every frame to the inset
        }
        if (inset_ && W_ > 20 && H_ > 20)
            AlphaBlend(frame_->dc(), 10, 10, W_ - 20, H_ - 20, old_->dc(), 10, 10, W_ - 20, H_ - 20, blend);
        drawingSeam().copy(screen_, x0_, y0_, W_, H_, frame_->dc(), 0, 0);
    }

private:
    HDC screen_;
    HDC source_;
    int W_, H_, x0_, y0_;
    std::unique_ptr<DibSurface> old_;
    std::unique_ptr<DibSurface> frame_;
    bool inset_ = false;
};

}  // namespace

void seamCopyDefault(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy) {
    BitBlt(target, x, y, w, h, source, sx, sy, SRCCOPY);
}

void seamSleepDefault(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

DrawingSeam& drawingSeam() {
    static DrawingSeam seam{seamCopyDefault, seamSleepDefault};
    return seam;
}

void runTransition(Viewer&, HDC screen, int W, int H, const Surface& source, int kind, int x0, int y0) {
    if (W < 0) W = 0;
    if (H < 0) H = 0;
    ScreenSink sink(screen, source.dc(), W, H, x0, y0);
    if (kind < 0 || kind >= kTransitionKinds) {
        sink.copy(0, 0, W, H, 0, 0);  // a kind from nowhere still shows the picture
        return;
    }
    if (kind == TransitionCrossfade) sink.takeOldContent();
    emitTransition(kind, W, H, sink, nextRandom);
}
