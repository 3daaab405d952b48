/*
 * Commands change the viewer's state and settings, and most return an Effect saying whether the
 * picture must be laid out again. The zoom lives in three shared fields: zoomNow is the percent in
 * force, settings.zoom the saved one (0 for fitting), and zoomManual keeps zoomToSaved from
 * overwriting a zoom chosen by command. Scrolling, the caption commands and the fullscreen name
 * act on the window at once instead of waiting for a layout.
 */
#include "display/view.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/modal.h"
#include "core/viewer.h"
#include "display/paint.h"
#include "display/paint_rules.h"
#include "display/picture.h"
#include "display/status.h"
#include "display/window_scale.h"
#include "resources/ids.h"

namespace {

// GetKeyState sets the top bit of its short result while the key is down, so a held key reads as
// negative.
bool keyHeld(int key) { return GetKeyState(key) < 0; }

// The scroll step: x2 with Shift, x5 with Ctrl, one pixel with Alt, tested in that order.
int32_t heldScrollStep(int32_t scrollStep) {
    // The first key found wins and factors never combine: a step of 30 with Shift and Ctrl both
    // held gives 60, not 300. Alt ignores the DPI scaling already in scrollStep.
    if (keyHeld(VK_SHIFT)) return scrollStep * 2;
    if (keyHeld(VK_CONTROL)) return scrollStep * 5;
    if (keyHeld(VK_MENU)) return 1;
    return scrollStep;
}

// Fit reset: back to fitting, with no saved or manual zoom.
void fitReset(Viewer& viewer) {
    viewer.zoomNow = 0;
    // The saved zoom goes too, otherwise the next zoomToSaved would bring it back and end the
    // fitting.
    viewer.settings.zoom = 0;
    viewer.zoomManual = 0;
}

}  // namespace

void zoomToSaved(Viewer& viewer) {
    if (!viewer.zoomManual) viewer.zoomNow = static_cast<uint32_t>(viewer.settings.zoom);
}

void scrollCommand(Viewer& viewer, int command) {
    if (viewer.settings.collage) return;
    // The keys move the picture as far on the screen at every DPI.
    const int32_t step = heldScrollStep(scaledLength(viewer, kScrollStep));
    switch (command) {
    case CMD_SCROLL_LEFT: viewer.scrollX -= step; break;
    case CMD_SCROLL_RIGHT: viewer.scrollX += step; break;
    case CMD_SCROLL_UP: viewer.scrollY -= step; break;
    default: viewer.scrollY += step; break;
    }
    scrollBlit(viewer);
}

Effect fitFlagCommand(Viewer& viewer, int command) {
    if (viewer.settings.collage) return Effect::None;
    switch (command) {
    case CMD_SQUEEZE: toggleFlag(viewer.settings.squeeze); break;
    case CMD_SHRINK: toggleFlag(viewer.settings.shrink); break;
    default: toggleFlag(viewer.settings.stretch); break;
    }
    fitReset(viewer);
    return Effect::Relayout;
}

Effect zoomInCommand(Viewer& viewer) {
    if (viewer.settings.collage) return Effect::None;
    viewer.zoomManual = 1;
    viewer.zoomNow += keyHeld(VK_MENU) ? 1 : viewer.settings.zoomstep;
    return Effect::Relayout;
}

Effect zoomOutCommand(Viewer& viewer) {
    // zoomNow is unsigned, so it must exceed the step before the subtraction or it could wrap to a
    // huge percent. The full step is tested even with Alt: with a zoomstep of 10, a zoom of 10
    // stays, while 11 goes to 10 with Alt.
    if (viewer.settings.collage || viewer.zoomNow <= viewer.settings.zoomstep) return Effect::None;
    viewer.zoomManual = 1;
    viewer.zoomNow -= keyHeld(VK_MENU) ? 1 : viewer.settings.zoomstep;
    return Effect::Relayout;
}

Effect zoom100Command(Viewer& viewer) {
    if (viewer.settings.collage) return Effect::None;
    if (viewer.zoomNow == 100) {
        // Clearing the mark lets zoomToSaved follow the saved zoom again.
        viewer.zoomManual = 0;
        viewer.zoomNow = static_cast<uint32_t>(viewer.settings.zoom);
    } else {
        viewer.zoomManual = 1;
        viewer.zoomNow = 100;
    }
    return Effect::Relayout;
}

void zoomStepCommand(Viewer& viewer) { editNumberField(viewer, IDD_ZOOM_STEP, viewer.settings.zoomstep); }

void zoomLockCommand(Viewer& viewer) {
    if (viewer.settings.collage) return;
    uint32_t locked = viewer.zoomNow;
    // 100 is saved as 0, the fitting value, so zoomNow and zoomManual are cleared to match. A zoom
    // of 75 is saved as 75 and leaves zoomManual as it was.
    if (locked == 100) {
        locked = 0;
        viewer.zoomNow = 0;
    }
    viewer.settings.zoom = static_cast<int32_t>(locked);
    viewer.settings.squeeze = 0;
    viewer.settings.shrink = 0;
    viewer.settings.stretch = 0;
    if (locked == 0) viewer.zoomManual = 0;
}

Effect rotateCommand(Viewer& viewer, int command) {
    if (pictureEmpty(viewer.picture)) return Effect::None;
    const bool left = command == CMD_ROTATE_LEFT;
    // Left adds 270 rather than subtracting 90, so the value stays within 0 to 270: from 0 it
    // gives 270, from 90 it gives 0. rotatePicture takes the same turn in quarters, and the two
    // must agree because rotateLockCommand saves rotationNow.
    viewer.rotationNow = (viewer.rotationNow + (left ? 270 : 90)) % 360;
    rotatePicture(viewer.picture, left ? 3 : 1);
    // A quarter turn swaps width and height, so a zoom found by fitting the old shape no longer
    // applies. With no fit flag on, the zoom is kept.
    if (viewer.settings.squeeze || viewer.settings.shrink || viewer.settings.stretch) fitReset(viewer);
    return Effect::Relayout;
}

void rotateLockCommand(Viewer& viewer) { viewer.settings.rotation = viewer.rotationNow; }

Effect layoutCommand(Viewer& viewer, int command) {
    // Relies on the layout commands and the layout values running in the same order without gaps.
    viewer.settings.layout = LayoutCentered + (command - CMD_LAYOUT_CENTERED);
    return Effect::Relayout;
}

Effect toggleCollageCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.collage);
    if (viewer.settings.collage) {
        // A null region lifts the crop, so the whole window shows the canvas.
        if (viewer.settings.crop) SetWindowRgn(viewer.window, nullptr, TRUE);
        resetCanvas(viewer);
    }
    return Effect::Relayout;
}

void collageSizeCommand(Viewer& viewer) { editNumberField(viewer, IDD_COLLAGE_SIZE, viewer.settings.collagesize); }

Effect toggleCollageWipeCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.collagewipe);
    return viewer.settings.collagewipe ? Effect::Relayout : Effect::None;
}

void transitionKindCommand(Viewer& viewer, int command) {
    const int32_t kind = command - CMD_TRANSITION_FIRST;
    std::vector<int32_t>& kinds = viewer.enabledTransitions;
    auto found = std::find(kinds.begin(), kinds.end(), kind);
    // Erasing keeps the order of the rest: choosing 3 twice on the list 3, 5 gives 5, then 5, 3.
    if (found != kinds.end())
        kinds.erase(found);
    else
        kinds.push_back(kind);
}

void allTransitionsCommand(Viewer& viewer) {
    // Emptied first so that no kind is listed twice; transitionKindCommand removes just one entry.
    viewer.enabledTransitions.clear();
    for (int32_t kind = 0; kind <= CMD_TRANSITION_LAST - CMD_TRANSITION_FIRST; ++kind)
        viewer.enabledTransitions.push_back(kind);
}

void noTransitionsCommand(Viewer& viewer) { viewer.enabledTransitions.clear(); }

Effect toggleFullscreenCaptionCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.fullscreenname);
    if (viewer.settings.layer != LayerFullscreen) return Effect::None;
    if (viewer.settings.fullscreenname) {
        ScopedWindowDC dc(viewer.window);
        if (dc.get()) drawFullscreenName(viewer, dc.get());
    } else if (viewer.settings.collage) {
        // The collage lives only on its surface: copy it back over the name.
        if (viewer.imageSurface.dc()) {
            ScopedWindowDC dc(viewer.window);
            if (dc.get())
                BitBlt(dc.get(), 0, 0, viewer.imageSurface.width(), viewer.imageSurface.height(),
                       viewer.imageSurface.dc(), 0, 0, SRCCOPY);
        }
    } else {
        // Outside collage the name is removed by laying the picture out again, at the saved zoom
        // unless one was set by command.
        zoomToSaved(viewer);
        return Effect::Relayout;
    }
    return Effect::None;
}

void toggleNameInCaptionCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.title);
    updateCaption(viewer);
}

void toggleFullPathnameCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.fullname);
    // The path setting shows only through the name in the caption, so with that off the caption
    // needs no update.
    if (viewer.settings.title) updateCaption(viewer);
}
