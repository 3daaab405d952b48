// How the picture is viewed: the fit flags, zoom, rotation, layout, scrolling, collage, the
// transitions chosen and what the caption shows; the commands that change them.
#pragma once
#include "core/effect.h"

struct Viewer;

// zoomNow back to the saved zoom, unless a zoom command set it for this picture.
void zoomToSaved(Viewer& viewer);

// ---- Commands ------------------------------------------------------------------------------------
// Outside collage unless said otherwise; the dispatcher holds the slide timer around the two
// number dialogs.

// Left, Right, Up, Down (CMD_SCROLL_LEFT..CMD_SCROLL_DOWN): scrollStep, x2 with Shift, x5 with
// Ctrl, one pixel with Alt.
void scrollCommand(Viewer& viewer, int command);
// Squeeze, Shrink, Stretch (CMD_SQUEEZE..CMD_STRETCH): the flag over, back to fitting.
Effect fitFlagCommand(Viewer& viewer, int command);
// Zoom In and Out by zoomstep (by 1 with Alt; Out never to zoomstep or below).
Effect zoomInCommand(Viewer& viewer);
Effect zoomOutCommand(Viewer& viewer);
// Zoom 100%: 100 %, or back to the saved zoom from there.
Effect zoom100Command(Viewer& viewer);
void zoomStepCommand(Viewer& viewer);
// Zoom Lock: the zoom in force becomes the saved zoom (100 % saves fitting) and the fit flags go.
void zoomLockCommand(Viewer& viewer);
// Left, Right (CMD_ROTATE_LEFT / _RIGHT): a quarter turn of the shown picture.
Effect rotateCommand(Viewer& viewer, int command);
// Rotate Lock: the rotation in force turns every picture shown from now on.
void rotateLockCommand(Viewer& viewer);
// Centered .. Roaming (CMD_LAYOUT_CENTERED..CMD_LAYOUT_ROAMING).
Effect layoutCommand(Viewer& viewer, int command);
// Collage on (a fresh black canvas) or off; in any layout.
Effect toggleCollageCommand(Viewer& viewer);
void collageSizeCommand(Viewer& viewer);
Effect toggleCollageWipeCommand(Viewer& viewer);
// One transition kind (CMD_TRANSITION_FIRST..LAST): an enabled kind goes, another is appended,
// so the order of choice is kept. All: every kind in order; None: no kind.
void transitionKindCommand(Viewer& viewer, int command);
void allTransitionsCommand(Viewer& viewer);
void noTransitionsCommand(Viewer& viewer);
// Fullscreen Caption: the name drawn over the picture in Fullscreen, or taken off it.
Effect toggleFullscreenCaptionCommand(Viewer& viewer);
// Name in Caption and Full Pathname.
void toggleNameInCaptionCommand(Viewer& viewer);
void toggleFullPathnameCommand(Viewer& viewer);
