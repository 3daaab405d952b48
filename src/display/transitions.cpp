#include "display/transitions.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "core/random.h"
#include "display/paint.h"
#include "display/picture.h"
#include "resources/ids.h"

namespace {

// A 32-bpp top-down DIB selected into its own memory context; empty when either cannot be made.
class DibSurface {
public:
    // Each failure leaves bits_ null, which is what ready() reports; callers test that instead of
    // an error code.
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
        // The pixels belong to the DIB section, so bits_ is set only once the surface holds the
        // bitmap, and it is never freed on its own.
        if (surface_.bitmap()) bits_ = static_cast<uint32_t*>(bits);
    }

    bool ready() const { return bits_ != nullptr; }
    HDC dc() const { return surface_.dc(); }

    // The blend reads per-pixel alpha: screen pixels carry none, so make every one opaque.
    void makeOpaque() {
        if (!bits_) return;
        // GDI may still have the preceding BitBlt queued; it must have landed before the pixels
        // are changed directly.
        GdiFlush();
        const std::size_t n =
            static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height());
        for (std::size_t i = 0; i < n; ++i) bits_[i] |= 0xFF000000u;
    }

private:
    Surface surface_;
    uint32_t* bits_ = nullptr;
};

// The crossfade's old content, taken from the screen once as its plan starts, and the one surface
// each frame is made in just before it is shown: the same frames without nine full-size copies.
struct Crossfade {
    // Takes the content under the frame's rectangle, so it must be built before the plan draws its
    // first step. If either surface is missing nothing is captured, the frames are skipped, and
    // the plan's closing copy still shows the new picture.
    Crossfade(HDC screen, const PlanStep& frame)
        : old(screen, frame.w, frame.h), work(screen, frame.w, frame.h), w(frame.w), h(frame.h) {
        if (!old.ready() || !work.ready()) return;
        BitBlt(old.dc(), 0, 0, w, h, screen, frame.x, frame.y, SRCCOPY);
        old.makeOpaque();
    }
    DibSurface old;
    DibSurface work;
    int w, h;
    // Set when the full-size blend of frame 0 fails, and kept for the remaining frames of this
    // crossfade.
    bool inset = false;
};

}  // namespace

struct FrameClock {
    // The plan on the screen.
    bool playing = false;
    FramePlan plan;
    PlanPosition at;
    // The drawing seam's clock in milliseconds when the plan started; runFrame measures elapsed
    // time from it.
    double start = 0;
    RECT clip = {};
    std::unique_ptr<Crossfade> crossfade;

    // The old picture, kept across a change of window geometry.
    bool oldKept = false;
    Surface oldPicture;
    POINT oldOrigin = {};
    // Where the window was last covered for it (one size change brings a move and a size message).
    RECT covered = {};
};

// Deleting needs the complete type, so this is defined where FrameClock is, and an owner elsewhere
// can manage with its name alone.
void FrameClockDeleter::operator()(FrameClock* clock) const { delete clock; }

namespace {

// Creates the clock on first use. Functions that only end or query playback test for null instead,
// so they don't create one.
FrameClock& clockOf(Viewer& viewer) {
    if (!viewer.frameClock) viewer.frameClock.reset(new FrameClock);
    return *viewer.frameClock;
}

// Real time, for a frame's work budget: a test's own seam clock may run at any speed.
double realMs() {
    // The counter's frequency is fixed while the system runs, so it is read once. At 10,000,000
    // counts a second perMs is 10,000.
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / perMs;
}

// Null for an index outside the plan's sources; the callers then skip the step.
HDC sourceOf(const FrameClock& clock, const PlanStep& step) {
    const std::vector<HDC>& sources = clock.plan.sources;
    if (step.source < 0 || static_cast<std::size_t>(step.source) >= sources.size()) return nullptr;
    return sources[static_cast<std::size_t>(step.source)];
}

// Frame k is the new picture with the old content blended over it at crossfadeAlpha(k).
void showCrossfadeFrame(FrameClock& clock, HDC screen, const PlanStep& step) {
    Crossfade* fade = clock.crossfade.get();
    HDC source = sourceOf(clock, step);
    if (!fade || !source || !fade->old.ready() || !fade->work.ready()) return;
    const int w = fade->w, h = fade->h;
    // The frame is put together off screen and reaches the window in one copy, so the new picture
    // never shows through without its blend. The work surface is overwritten from the start each
    // time, and no frame depends on the one before.
    BitBlt(fade->work.dc(), 0, 0, w, h, source, 0, 0, SRCCOPY);
    // With every old pixel opaque, the constant alpha alone sets the mix: 200 of 255 is about 78%
    // old content in frame 0, and 40 of 255 about 16% in frame 8.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(crossfadeAlpha(step.value)), AC_SRC_ALPHA};
    if (!fade->inset) {
        BOOL ok = AlphaBlend(fade->work.dc(), 0, 0, w, h, fade->old.dc(), 0, 0, w, h, blend);
        if (!ok && step.value == 0) fade->inset = true;  // the first failure turns every frame to the inset
    }
    // Frame 0 falls through to this in the same call when its full blend fails. The inset leaves a
    // border of 10 pixels showing the new picture, 780 x 580 inside 800 x 600; at 20 pixels or
    // less nothing would remain to blend.
    if (fade->inset && w > 20 && h > 20)
        AlphaBlend(fade->work.dc(), 10, 10, w - 20, h - 20, fade->old.dc(), 10, 10, w - 20, h - 20, blend);
    drawingSeam().copy(screen, step.x, step.y, w, h, fade->work.dc(), 0, 0);
}

const FramePlan::PictureSource* pictureOf(const FrameClock& clock, const PlanStep& step) {
    for (const FramePlan::PictureSource& p : clock.plan.pictures)
        if (p.source == step.source) return &p;
    return nullptr;
}

void runStep(FrameClock& clock, HDC screen, const PlanStep& step) {
    switch (step.kind) {
    case PlanStepKind::Copy:
        if (const FramePlan::PictureSource* p = pictureOf(clock, step)) {
            auto part = drawingSeam().part ? drawingSeam().part : seamPartDefault;
            part(screen, step.x, step.y, step.w, step.h, *p->picture, p->shown, step.sx, step.sy);
        } else if (HDC source = sourceOf(clock, step)) {
            drawingSeam().copy(screen, step.x, step.y, step.w, step.h, source, step.sx, step.sy);
        }
        break;
    case PlanStepKind::Blit:
        if (const FramePlan::PictureSource* p = pictureOf(clock, step))
            seamPartDefault(screen, step.x, step.y, step.w, step.h, *p->picture, p->shown, step.sx, step.sy);
        else if (HDC source = sourceOf(clock, step))
            BitBlt(screen, step.x, step.y, step.w, step.h, source, step.sx, step.sy, SRCCOPY);
        break;
    case PlanStepKind::Frame:
        showCrossfadeFrame(clock, screen, step);
        break;
    case PlanStepKind::Pause:
        drawingSeam().pause(step.value);
        break;
    case PlanStepKind::Overlay:
        drawFullscreenText(screen, clock.plan.overlayText, clock.plan.overlayFont);
        break;
    }
}

// Draws on the window's own context when the caller has none, always inside the drawing area.
class FrameDC {
public:
    FrameDC(HWND window, HDC given, const RECT& clip) {
        if (!given && window) own_.emplace(window);
        dc_ = given ? given : (own_ ? own_->get() : nullptr);
        if (!dc_) return;
        saved_ = SaveDC(dc_);
        // Intersecting can only narrow the clip region the context already has, so a caller's own
        // clipping stays in force.
        IntersectClipRect(dc_, clip.left, clip.top, clip.right, clip.bottom);
    }
    // Gives a borrowed context back with the state it came with. The body runs before own_ is
    // destroyed, so an own context is restored while it is still held.
    ~FrameDC() {
        if (dc_ && saved_) RestoreDC(dc_, saved_);
    }
    FrameDC(const FrameDC&) = delete;
    FrameDC& operator=(const FrameDC&) = delete;
    HDC get() const { return dc_; }

private:
    std::optional<ScopedWindowDC> own_;
    HDC dc_ = nullptr;
    int saved_ = 0;
};

// One frame: every step due by now, within the frame's budget. True when the plan is over.
bool runFrame(FrameClock& clock, HWND window, HDC given) {
    FrameDC frame(window, given, clock.clip);
    if (!frame.get()) return false;
    const double began = realMs();
    const double elapsed = drawingSeam().clock() - clock.start;
    return playDueSteps(
        clock.plan.steps, clock.at, elapsed, [&](const PlanStep& step) { runStep(clock, frame.get(), step); },
        [&] { return realMs() - began >= kFrameBudget; });
}

// Draws nothing. Replacing the plan destroys the surfaces it kept, so steps that read them must
// have run before this call; borrowed contexts are left to their owners.
void stopClock(Viewer& viewer, FrameClock& clock) {
    if (viewer.window) KillTimer(viewer.window, TIMER_FRAME);
    clock.playing = false;
    clock.crossfade.reset();
    clock.plan = FramePlan{};
    clock.at = PlanPosition{};
}

}  // namespace

void seamCopyDefault(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy) {
    BitBlt(target, x, y, w, h, source, sx, sy, SRCCOPY);
}

void seamPartDefault(HDC target, int x, int y, int w, int h, const Picture& source, Size shown, int sx, int sy) {
    drawPicturePart(source, target, x, y, w, h, sx, sy, shown);
}

// Empty because the frame clock does the waiting; the seam is merely told of the pause.
void seamPauseDefault(int) {}

double seamClockDefault() { return realMs(); }

DrawingSeam& drawingSeam() {
    static DrawingSeam seam{seamCopyDefault, seamPauseDefault, seamClockDefault, seamPartDefault};
    return seam;
}

// The handle is read before the move takes the surface away. The index returned is what
// PlanStep::source refers to; it counts borrowed contexts too, so it need not match the position
// in `kept`.
int32_t FramePlan::keep(Surface surface) {
    sources.push_back(surface.dc());
    kept.push_back(std::move(surface));
    return static_cast<int32_t>(sources.size() - 1);
}

// Only the handle is stored: the context must stay valid until the plan has ended.
int32_t FramePlan::borrow(HDC dc) {
    sources.push_back(dc);
    return static_cast<int32_t>(sources.size() - 1);
}

int32_t FramePlan::borrowPicture(const Picture& picture, Size shown) {
    sources.push_back(nullptr);
    const int32_t index = static_cast<int32_t>(sources.size() - 1);
    pictures.push_back(PictureSource{index, &picture, shown});
    return index;
}

// The text is copied but the font is only referenced, so the font must outlive the plan. Call this
// after recording the picture: endings are drawn in order, and the overlay has to come last to
// stay on top. A plan holds one text, so a second call would change the first overlay as well.
void FramePlan::addOverlay(const char* text, HFONT font) {
    copyText(overlayText, text);
    overlayFont = font;
    PlanStep step;
    step.kind = PlanStepKind::Overlay;
    steps.add(step);
    steps.closeSegment(step);
}

// Only records: the plan takes over the source surface, and nothing is drawn until playPlan.
void runTransition(FramePlan& plan, int W, int H, Surface source, int kind, int x0, int y0) {
    const int32_t index = plan.keep(std::move(source));
    recordTransition(plan.steps, kind, W, H, index, x0, y0, nextRandom);
}

void playPlan(Viewer& viewer, HDC dc, FramePlan plan) {
    // Done even if the new plan turns out empty. The previous picture is completed first, so a
    // crossfade captures that picture and not a half-finished transition.
    finishPlayback(viewer);
    if (plan.steps.empty() || !viewer.window) return;
    FrameClock& clock = clockOf(viewer);
    clock.plan = std::move(plan);
    clock.at = PlanPosition{};
    clock.clip = RECT{0, 0, clientWidth(viewer), clientHeight(viewer)};
    clock.playing = true;

    // The caller's context serves only this first frame; later ticks open the window's own, so dc
    // need not outlive the call.
    FrameDC first(viewer.window, dc, clock.clip);
    for (const PlanStep& step : clock.plan.steps.steps) {
        if (step.kind != PlanStepKind::Frame) continue;
        // The old content is what the screen shows as the plan starts.
        if (first.get()) clock.crossfade = std::make_unique<Crossfade>(first.get(), step);
        break;
    }
    // Started after the capture, so the time that took is not counted as elapsed and no steps are
    // rushed.
    clock.start = drawingSeam().clock();
    // A plan without pauses can be over right here, and then no timer is set.
    if (runFrame(clock, viewer.window, first.get())) {
        stopClock(viewer, clock);
        return;
    }
    SetTimer(viewer.window, TIMER_FRAME, kFrameInterval, nullptr);
}

bool playbackRunning(const Viewer& viewer) { return viewer.frameClock && viewer.frameClock->playing; }

// Jumps to the end state by drawing the segments playback has not passed. With a transition closed
// at step 40 and an overlay at 41, stopping at step 12 draws both, stopping at step 40 only the
// overlay.
void finishPlayback(Viewer& viewer) {
    if (!playbackRunning(viewer)) return;
    FrameClock& clock = *viewer.frameClock;
    {
        FrameDC frame(viewer.window, nullptr, clock.clip);
        if (frame.get())
            runEnding(clock.plan.steps, clock.at, [&](const PlanStep& step) { runStep(clock, frame.get(), step); });
    }
    // Comes after the endings because they read the plan's sources, which this frees.
    stopClock(viewer, clock);
}

void onFrameTick(Viewer& viewer) {
    // KillTimer does not remove a timer message already in the queue, so a late tick can arrive
    // after the plan has ended.
    if (!playbackRunning(viewer)) {
        if (viewer.window) KillTimer(viewer.window, TIMER_FRAME);
        return;
    }
    FrameClock& clock = *viewer.frameClock;
    if (runFrame(clock, viewer.window, nullptr)) stopClock(viewer, clock);
}

// Unlike finishPlayback it draws no end state, and it gives up the kept picture too.
void endPlayback(Viewer& viewer) {
    if (!viewer.frameClock) return;
    stopClock(viewer, *viewer.frameClock);
    dropOldPicture(viewer);
}

void keepOldPicture(Viewer& viewer) {
    if (!viewer.window || viewer.settings.collage || viewer.settings.layer != LayerNormal) return;
    if (!IsWindowVisible(viewer.window) || IsIconic(viewer.window)) return;
    FrameClock& clock = clockOf(viewer);
    if (clock.oldKept) return;  // nothing has been painted since: the screen holds no newer picture
    finishPlayback(viewer);
    clock.oldPicture.dropBitmap();
    clock.oldOrigin = POINT{0, 0};
    ClientToScreen(viewer.window, &clock.oldOrigin);
    clock.covered = RECT{clock.oldOrigin.x, clock.oldOrigin.y, clock.oldOrigin.x + clientWidth(viewer),
                         clock.oldOrigin.y + clientHeight(viewer)};
    clock.oldKept = true;
    // Only a transition over the old picture starts from it; otherwise the window is covered in black.
    if (!viewer.settings.overlap || !viewer.settings.transitions) return;
    const int cw = clientWidth(viewer);
    const int ch = clientHeight(viewer);
    ScopedWindowDC screen(viewer.window);
    if (!screen.get() || cw <= 0 || ch <= 0) return;
    resizeSurface(clock.oldPicture, screen.get(), cw, ch);
    if (clock.oldPicture.bitmap()) BitBlt(clock.oldPicture.dc(), 0, 0, cw, ch, screen.get(), 0, 0, SRCCOPY);
}

namespace {

// Black over the cw x ch drawing area of `dc`, and the kept old picture (if there is one) where it was
// on the screen. False when the window is where the old picture was taken, at the same size.
bool putOldPictureInPlace(Viewer& viewer, const FrameClock& clock, HDC dc, int cw, int ch) {
    POINT origin = {0, 0};
    ClientToScreen(viewer.window, &origin);
    const int dx = clock.oldOrigin.x - origin.x;
    const int dy = clock.oldOrigin.y - origin.y;
    const bool sized = clock.oldPicture.bitmap() && (clock.oldPicture.width() != cw || clock.oldPicture.height() != ch);
    if (dx == 0 && dy == 0 && !sized) return false;
    if (!dc || cw <= 0 || ch <= 0) return true;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, cw, ch);
    PatBlt(dc, 0, 0, cw, ch, BLACKNESS);
    if (clock.oldPicture.bitmap())
        BitBlt(dc, dx, dy, clock.oldPicture.width(), clock.oldPicture.height(), clock.oldPicture.dc(), 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
    return true;
}

}  // namespace

void coverMovedWindow(Viewer& viewer) {
    if (!viewer.frameClock || !viewer.frameClock->oldKept || !viewer.window) return;
    FrameClock& clock = *viewer.frameClock;
    const int cw = clientWidth(viewer);
    const int ch = clientHeight(viewer);
    POINT origin = {0, 0};
    ClientToScreen(viewer.window, &origin);
    const RECT now = {origin.x, origin.y, origin.x + cw, origin.y + ch};
    if (EqualRect(&now, &clock.covered)) return;
    clock.covered = now;
    ScopedWindowDC screen(viewer.window);
    putOldPictureInPlace(viewer, clock, screen.get(), cw, ch);
}

bool drawOldPicture(Viewer& viewer, HDC dc, int cw, int ch) {
    if (!viewer.frameClock || !viewer.frameClock->oldKept) return false;
    putOldPictureInPlace(viewer, *viewer.frameClock, dc, cw, ch);
    dropOldPicture(viewer);
    return true;
}

// Bitmap and flag go together, which lets keepOldPicture take a new snapshot; a running plan is
// not touched.
void dropOldPicture(Viewer& viewer) {
    if (!viewer.frameClock) return;
    viewer.frameClock->oldPicture.dropBitmap();
    viewer.frameClock->oldKept = false;
}
