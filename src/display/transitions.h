// Revealing a newly composed picture through one of the fifteen transitions, and the frame clock that
// plays such drawing on the main window: the transitions and the scroll glide are recorded as plans of
// steps, and a timer plays them by the elapsed time, so the window thread never sleeps and input is
// answered between frames. All the pausing drawing goes through one seam.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/viewer.h"
#include "display/transition_steps.h"

// The drawing seam. The program copies with BitBlt (SRCCOPY); it is told of each pause as playback
// passes it, and waits for nothing (the frame clock keeps the time); the clock is the performance
// counter. A test puts in its own functions to record the rectangles and pauses, and may run its own
// clock (and may still call the defaults).
// A copy from a picture (a scroll step over one larger than the window) draws that part of it;
// a seam without `part` draws it the default way.
struct DrawingSeam {
    void (*copy)(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy);
    void (*pause)(int ms);
    double (*clock)();  // milliseconds
    void (*part)(HDC target, int x, int y, int w, int h, const Picture& source, Size shown, int sx, int sy);
};
DrawingSeam& drawingSeam();
void seamCopyDefault(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy);
void seamPartDefault(HDC target, int x, int y, int w, int h, const Picture& source, Size shown, int sx, int sy);
void seamPauseDefault(int ms);
double seamClockDefault();

// How often the frame clock ticks while a plan plays, and how long one frame may draw before it lets
// the window answer again (milliseconds). A plan whose drawing is slower than its pauses runs late
// rather than holding the window.
constexpr UINT kFrameInterval = 10;
constexpr double kFrameBudget = 12.0;

// A plan of drawing steps for the main window and what they read. Move-only.
struct FramePlan {
    StepPlan steps;
    std::vector<HDC> sources;   // what a step's `source` reads (null for a picture)
    // A picture a source reads instead of a surface, drawn at `shown` (drawPicturePart): the part a
    // copy takes is drawn from the picture's pixels, never from a surface of the whole picture.
    struct PictureSource {
        int32_t source;
        const Picture* picture;
        Size shown;
    };
    std::vector<PictureSource> pictures;
    std::vector<Surface> kept;  // surfaces the plan owns while it plays
    char overlayText[kPathSize] = {};
    HFONT overlayFont = nullptr;

    // A source the plan keeps until it is over; returns its number.
    int32_t keep(Surface surface);
    // A source that stays its owner's: finish the plan before that surface changes.
    int32_t borrow(HDC dc);
    // The picture drawn at `shown` as a source; it stays its owner's, like a borrowed surface.
    int32_t borrowPicture(const Picture& picture, Size shown);
    // The fullscreen name as it reads now, written over the screen at this point of the plan and when
    // the plan is finished early.
    void addOverlay(const char* text, HFONT font);
};

// Records the transition of kind `kind` revealing the W x H picture at (0, 0) of `source` at (x0, y0)
// into `plan`, which keeps the surface. Played, the area ends showing the whole new picture; finished
// early, too. An unknown kind shows the picture at once.
void runTransition(FramePlan& plan, int W, int H, Surface source, int kind, int x0, int y0);

// Plays `plan` on the main window: the steps due now on `dc` (the paint's context, or null for the
// window's), the rest from the frame clock. A plan still playing is finished first. Every frame is
// clipped to the drawing area.
void playPlan(Viewer& viewer, HDC dc, FramePlan plan);
// Whether a plan is still on the screen.
bool playbackRunning(const Viewer& viewer);
// Finishes the plan on the screen at once, its final picture in place, and stops the clock. Run
// before anything changes the picture, the layer, the window or a surface a plan reads.
void finishPlayback(Viewer& viewer);
// The frame clock's timer message.
void onFrameTick(Viewer& viewer);
// Drops the plan and the kept old picture without drawing (shut-down).
void endPlayback(Viewer& viewer);

// The picture on the screen, kept before the window changes place or size for a new picture, so that
// with overlap on the next transition starts from it where it was on the screen. Kept once until the
// next paint; nothing in collage mode or in another layer. With overlap or transitions off only the
// place is kept: the window is covered in black until the paint.
void keepOldPicture(Viewer& viewer);
// Run as the window has moved or changed size with an old picture kept: the drawing area at once in
// black, with the old picture where it was on the screen, so that no frame shows the old content where
// the system left it (at the top left of the grown window, with its old status bar).
void coverMovedWindow(Viewer& viewer);
// Fills the cw x ch drawing area of `dc` with black and puts the kept old picture where it was on the
// screen, when the window has moved or changed size since. False, drawing nothing, when none is kept.
// The picture is let go either way.
bool drawOldPicture(Viewer& viewer, HDC dc, int cw, int ch);
void dropOldPicture(Viewer& viewer);
