#include "display/paint.h"

#include "display/monitors.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/app.h"
#include "core/narrow_text.h"
#include "core/random.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "display/status.h"
#include "display/transitions.h"
#include "display/window_scale.h"
#include "display/wrap.h"
#include "resources/ids.h"

namespace {

struct ExhibitView {
    bool empty = true;
    uint32_t current = 0;
};

ExhibitView readExhibit(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return ExhibitView{ex->empty(), ex->current};
}

bool transitionDue(const Viewer& viewer, uint32_t current) {
    return viewer.settings.transitions && !viewer.enabledTransitions.empty() &&
           static_cast<int64_t>(current) != static_cast<int64_t>(viewer.paintedIndex);
}

// A plain copy from a surface; one without a bitmap (it could not be made) draws nothing.
void copyFrom(HDC target, int x, int y, int w, int h, const Surface& source, int sx, int sy) {
    if (target && source.bitmap()) BitBlt(target, x, y, w, h, source.dc(), sx, sy, SRCCOPY);
}

void fillBlack(HDC dc, int w, int h) {
    if (dc && w > 0 && h > 0) PatBlt(dc, 0, 0, w, h, BLACKNESS);
}

bool takePictureFrom(const Surface& canvas, Surface& target, HDC reference, const Picture& picture, int cw, int ch) {
    const int w = picture.width, h = picture.height, x = picture.x, y = picture.y;
    if (!canvas.bitmap() || canvas.width() != cw || canvas.height() != ch) return false;
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > cw - w || y > ch - h) return false;
    // A picture that covers the whole canvas is that canvas already (the window wrapped around it).
    if (&canvas == &target && w == cw && h == ch) return true;
    ScopedBitmap bitmap(CreateCompatibleBitmap(reference, w, h));
    if (!bitmap) return false;
    {
        ScopedMemoryDC part(CreateCompatibleDC(reference));
        if (!part) return false;
        SelectObjectScope selected(part.get(), bitmap.get());
        BitBlt(part.get(), 0, 0, w, h, canvas.dc(), x, y, SRCCOPY);
    }
    if (!target.makeDC()) return false;
    target.adopt(std::move(bitmap), w, h);
    return true;
}

// The picture alone at its displayed size, for scrolling, taken from the canvas when it lies wholly
// inside it (the same pixels without scaling the image a second time). One larger than the drawing
// area gets no surface: scrolling draws the part in view from the picture itself.
void makePictureSurface(Viewer& viewer, const Surface& canvas, HDC reference, int cw, int ch) {
    Picture& picture = viewer.picture;
    if (takePictureFrom(canvas, viewer.imageSurface, reference, picture, cw, ch)) return;
    if (&canvas != &viewer.imageSurface) viewer.imageSurface.dropBitmap();
}

// The zoom a tile is shown at: 100 when it has the picture's own width.
uint32_t tileZoom(uint32_t naturalWidth, int32_t tileWidth) {
    if (naturalWidth == 0 || tileWidth <= 0) return 100;
    return static_cast<uint32_t>(uint64_t(tileWidth) * 100u / naturalWidth);
}

bool nameShown(const Viewer& viewer) { return viewer.settings.layer == LayerFullscreen && viewer.settings.fullscreenname; }

void addName(Viewer& viewer, FramePlan& plan) {
    char path[kPathSize];
    {
        ExhibitLock ex(viewer);
        copyText(path, ex->currentPath);
    }
    plan.addOverlay(path, viewer.textFont.get());
}

// Clamps the scroll position and adds to `plan` what shows it: the glide from the top-left corner the
// first time for this image, a few pixels per frame, then the copy of the visible part.
void addScroll(Viewer& viewer, FramePlan& plan) {
    const int cw = clientWidth(viewer);
    const int ch = clientHeight(viewer);
    const Surface& surface = viewer.imageSurface;
    const bool fromPicture = picturePastArea(viewer.picture, cw, ch);
    const Size extent = fromPicture ? Size{viewer.picture.width, viewer.picture.height}
                                    : Size{surface.width(), surface.height()};
    const ScrollPosition p = clampScroll(viewer.scrollX, viewer.scrollY, cw, ch, extent.width, extent.height,
                                         viewer.picture.x, viewer.picture.y);
    viewer.scrollX = p.scrollX;
    viewer.scrollY = p.scrollY;
    if (fromPicture)
        noteInView(viewer.picture, Rect{p.scrollX + p.offX, p.scrollY + p.offY, p.scrollX + p.offX + cw, p.scrollY + p.offY + ch});
    if (fromPicture || surface.bitmap()) {
        const int32_t source = fromPicture ? plan.borrowPicture(viewer.picture, extent) : plan.borrow(surface.dc());
        if (!viewer.scrollDrawn && viewer.settings.autoscroll) {
            // The glide crosses the overflow in as many frames at every DPI.
            for (const Point& g : glidePositions(viewer.scrollX, viewer.scrollY, viewer.overflowX, viewer.overflowY,
                                                 kScrollStep)) {
                plan.steps.add(copyStep(source, p.offX, p.offY, cw, ch, g.x, g.y));
                plan.steps.pause(1);
            }
        }
        PlanStep last;
        last.kind = PlanStepKind::Blit;
        last.source = source;
        last.w = cw;
        last.h = ch;
        last.sx = viewer.scrollX + p.offX;
        last.sy = viewer.scrollY + p.offY;
        plan.steps.add(last);
        plan.steps.closeSegment(last);
    }
    viewer.scrollDrawn = 1;
}

// The normal paint. The new picture goes to the screen in one copy, or through a transition that the
// frame clock plays; the scroll step follows it in the same plan.
void paintNormal(Viewer& viewer, HDC dc, uint32_t current, int cw, int ch) {
    Picture& picture = viewer.picture;
    if (pictureEmpty(picture)) {
        dropOldPicture(viewer);
        return;
    }
    Surface& canvas = viewer.imageSurface;

    resizeSurface(canvas, dc, cw, ch);
    fillBlack(canvas.dc(), canvas.width(), canvas.height());
    viewer.zoomNow = layoutPicture(picture, Rect{0, 0, cw, ch}, canvas.dc(), viewer.zoomNow, viewer.settings.squeeze != 0,
                                   viewer.settings.shrink != 0, viewer.settings.stretch != 0, viewer.settings.layout);
    // What the window shows of it before any scroll: the top left.
    noteInView(picture, Rect{0, 0, std::min(picture.width, cw), std::min(picture.height, ch)});
    if (viewer.settings.title) updateCaption(viewer);
    if (viewer.statusBarWindow) {
        updateStatusBar(viewer);
        IntersectClipRect(dc, 0, 0, cw, ch);  // the bar keeps its own pixels
    }

    FramePlan plan;
    if (transitionDue(viewer, current) && canvas.bitmap()) {
        // With overlap off every transition starts from black; with it on, from the old picture, which
        // stays where it was on the screen when the window moved or grew for this one.
        if (viewer.settings.overlap) {
            drawOldPicture(viewer, dc, cw, ch);
        } else {
            dropOldPicture(viewer);
            fillBlack(dc, cw, ch);
        }
        Surface shown = std::move(canvas);  // the plan keeps the composed canvas while it plays
        makePictureSurface(viewer, shown, dc, cw, ch);
        const int kind = pickTransition(nextRandom(), viewer.enabledTransitions);
        runTransition(plan, cw, ch, std::move(shown), kind, 0, 0);
    } else {
        dropOldPicture(viewer);
        copyFrom(dc, 0, 0, cw, ch, canvas, 0, 0);
        makePictureSurface(viewer, canvas, dc, cw, ch);  // in place: the canvas is done with
    }
    viewer.paintedIndex = static_cast<int32_t>(current);

    if (!viewer.settings.squeeze || viewer.zoomManual) {
        if (viewer.scrollDrawn) {
            addScroll(viewer, plan);
        } else if (viewer.settings.autoscroll) {
            viewer.overflowX = overflowOf(picture.width, cw);
            viewer.overflowY = overflowOf(picture.height, ch);
            viewer.scrollX = viewer.overflowX / 2;
            viewer.scrollY = viewer.overflowY / 2;
            addScroll(viewer, plan);
        }
    }
    askForMorePixelsIfWanted(viewer);
    if (plan.steps.empty()) return;
    if (nameShown(viewer)) addName(viewer, plan);
    playPlan(viewer, dc, std::move(plan));
}

void paintCollage(Viewer& viewer, HDC dc, uint32_t current, int cw, int ch) {
    dropOldPicture(viewer);
    Picture& picture = viewer.picture;
    if (pictureEmpty(picture)) {
        if (viewer.settings.title) updateCaption(viewer);
        return;
    }
    Surface& canvas = viewer.imageSurface;
    Surface& tile = viewer.workSurface;

    // Fitted into the tile box, never enlarged; the picture's own placement and zoomNow stay as they are.
    const int32_t box = scaledLength(viewer, viewer.settings.collagesize);  // a tile is as large on every display
    Size size = fitSize(picture, Rect{0, 0, box, box}, 0, true, false, false);
    const int w = size.width > 0 ? size.width : 0;
    const int h = size.height > 0 ? size.height : 0;
    // The caption tells the tile's size: the picture's own displayed size belongs to the last normal paint.
    if (viewer.settings.title) updateCaption(viewer, tileZoom(naturalSize(picture).width, w), w, h);
    resizeSurface(tile, dc, w, h);
    if (tile.bitmap()) drawPicture(picture, tile.dc(), w, h);

    const int x = collagePlace(nextRandom(), cw, w);
    const int y = collagePlace(nextRandom(), ch, h);
    if (viewer.settings.collagewipe) fillBlack(canvas.dc(), cw, ch);

    if (transitionDue(viewer, current) && tile.bitmap()) {
        copyFrom(dc, 0, 0, cw, ch, canvas, 0, 0);
        if (canvas.bitmap()) copyFrom(canvas.dc(), x, y, w, h, tile, 0, 0);
        FramePlan plan;
        const int kind = pickTransition(nextRandom(), viewer.enabledTransitions);
        runTransition(plan, w, h, std::move(tile), kind, x, y);  // the plan keeps the tile while it plays
        if (nameShown(viewer)) addName(viewer, plan);
        playPlan(viewer, dc, std::move(plan));
    } else {
        if (canvas.bitmap()) copyFrom(canvas.dc(), x, y, w, h, tile, 0, 0);
        copyFrom(dc, 0, 0, cw, ch, canvas, 0, 0);
    }
    if (viewer.statusBarWindow) updateStatusBar(viewer);
}

}  // namespace

bool picturePastArea(const Picture& picture, int cw, int ch) {
    return !pictureEmpty(picture) && (picture.width > cw || picture.height > ch);
}

Size scrollExtent(const Viewer& viewer) {
    if (!viewer.settings.collage && picturePastArea(viewer.picture, clientWidth(viewer), clientHeight(viewer)))
        return Size{viewer.picture.width, viewer.picture.height};
    return Size{viewer.imageSurface.width(), viewer.imageSurface.height()};
}

void askForMorePixelsIfWanted(const Viewer& viewer) {
    const Picture& picture = viewer.picture;
    if (viewer.window &&
        (morePixelsWanted(picture, picture.drawnLast).width > 0 || detailWanted(picture).width() > 0))
        PostMessageA(viewer.window, WM_VIMORA_DECODED, 0, 0);
}

void resizeSurface(Surface& surface, HDC referenceDC, int w, int h) {
    surface.makeDC();
    // The old bitmap goes before the new one is made: never two full-size bitmaps at once.
    surface.dropBitmap();
    if (!surface.dc() || w <= 0 || h <= 0) return;

    ScopedBitmap bitmap;
    if (referenceDC) {
        bitmap.reset(CreateCompatibleBitmap(referenceDC, w, h));
    } else {
        ScopedWindowDC screen(nullptr);
        if (screen.get()) bitmap.reset(CreateCompatibleBitmap(screen.get(), w, h));
    }
    // Too large or out of resources: the surface stays empty and copies draw nothing.
    surface.adopt(std::move(bitmap), w, h);
}

int clientWidth(const Viewer& viewer) {
    RECT r = {};
    if (!viewer.window || !GetClientRect(viewer.window, &r)) return 0;
    return r.right - r.left;
}

int clientHeight(const Viewer& viewer) {
    RECT r = {};
    if (!viewer.window || !GetClientRect(viewer.window, &r)) return 0;
    int h = r.bottom - r.top;
    if (viewer.statusBarWindow) h -= viewer.statusBarHeight;
    return h > 0 ? h : 0;
}

void paintWindow(Viewer& viewer) {
    // A transition still playing ends with its final picture first: a paint always shows whole pictures.
    finishPlayback(viewer);
    PaintScope paint(viewer.window);
    HDC dc = paint.get();
    if (!dc) return;
    const ExhibitView exhibit = readExhibit(viewer);
    const int cw = clientWidth(viewer);
    const int ch = clientHeight(viewer);

    if (exhibit.empty) {
        SetWindowTextA(viewer.window, app().productTitle);
        dropOldPicture(viewer);
        fillBlack(dc, cw, ch);
    } else {
        if (viewer.settings.ontop) SetWindowPos(viewer.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (viewer.settings.collage)
            paintCollage(viewer, dc, exhibit.current, cw, ch);
        else
            paintNormal(viewer, dc, exhibit.current, cw, ch);
    }
    // A plan still playing writes the name when it is done.
    if (nameShown(viewer) && !playbackRunning(viewer)) drawFullscreenName(viewer, dc);
}

void scrollBlit(Viewer& viewer) {
    finishPlayback(viewer);
    if (viewer.settings.squeeze && !viewer.zoomManual) {
        viewer.scrollX = viewer.scrollY = 0;
        return;
    }
    FramePlan plan;
    addScroll(viewer, plan);
    if (nameShown(viewer)) addName(viewer, plan);
    playPlan(viewer, nullptr, std::move(plan));
    // Scrolled to a part of a large picture not decoded yet: it is asked for.
    askForMorePixelsIfWanted(viewer);
}

void resetCanvas(Viewer& viewer) {
    finishPlayback(viewer);
    ScopedWindowDC window(viewer.window);
    int w = clientWidth(viewer);
    int h = clientHeight(viewer);
    if (viewer.settings.layer == LayerFullscreen) {
        // The canvas of a window about to cover its monitor, or covering it.
        const Rect screen = monitorOfWindow(viewer.window).area;
        w = screen.width();
        h = screen.height();
    }
    resizeSurface(viewer.imageSurface, window.get(), w, h);
    fillBlack(viewer.imageSurface.dc(), w, h);
}

void drawFullscreenName(Viewer& viewer, HDC dc) {
    if (!dc) return;
    char path[kPathSize];
    {
        ExhibitLock ex(viewer);
        copyText(path, ex->currentPath);
    }
    drawFullscreenText(dc, path, viewer.textFont.get());
}

void drawFullscreenText(HDC dc, const char* text, HFONT font) {
    if (!dc || !text) return;
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SelectObjectScope selected(dc, font);
    // Drawn from its wide form: the narrow call reads bytes in the font's character set, not in
    // the code page the name is in.
    wchar_t wide[kPathSize];
    if (widePathFromNarrow(text, wide)) TextOutW(dc, 3, 3, wide, static_cast<int>(wcslen(wide)));
}
