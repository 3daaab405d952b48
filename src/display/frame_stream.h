// The frames of an animated picture between the decoder thread, which composes a few ahead
// (image/animation.h), and the window thread, which shows each when its time comes. A long
// animation streams: only the frame on the screen and those ready are held, never a whole play.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/holders.h"
#include "display/file_copy.h"
#include "display/geometry.h"
#include "image/animation.h"
#include "image/colour.h"
#include "image/exif.h"  // OrientationTransform

struct Picture;

struct FrameStream {
    // Read by the composer; kept as long as the stream.
    ComPtr<FileCopy> source;
    // The decoder thread's alone once the stream is handed over (the loader's before): the composer,
    // and the file's colours with the screen's, which every frame is converted from and to.
    AnimationComposer composer;
    ColourInfo colour;
    ColourTarget colourTarget;
    // Set by the window thread when it lets the picture go: a frame being composed stops soon.
    std::atomic<bool> stop{false};

    // `lock` guards everything below.
    SRWLOCK lock = SRWLOCK_INIT;
    std::deque<AnimationFrame> ready;   // composed, in order, waiting for their time
    std::vector<AnimationFrame> spare;  // shown already and handed back: their memory is reused
    uint32_t ahead = 0;                 // frames ready at most (framesAheadFor)
    Size target;                        // the size to compose at, as the file stores it
    uint64_t frameBytes = 0;            // of the frame size held (for heldBytes)
    uint64_t composerBytes = 0;         // the composer's memory after its last frame
    uint64_t composed = 0;              // frames composed in all, the first included
    uint32_t firstDelay = 0;            // how long the first frame stays on the screen
    bool ended = false;                 // the last play's last frame is composed, or a frame failed
};

// Opens the animation in `copy` (the structure check first, as for a still), its frames to be
// converted to `target`'s colours. NotOurs for a still or a kind that does not animate: the
// picture is then decoded as a still.
DecodeStatus openFrameStream(const ComPtr<FileCopy>& copy, const ColourTarget& target,
                             std::shared_ptr<FrameStream>& stream);
// The size (as the file stores it) frames are composed at for a picture drawn at `drawn` as shown
// through `view`: that size turned back, the canvas where it is none or larger.
Size frameTargetFor(const FrameStream& stream, Size drawn, OrientationTransform view);
// Composes the first frame at `target` into `first`, the stream then holding at most `budget`
// bytes in all (0: no limit). NotOurs when not even two frames fit the budget: a still then.
DecodeStatus startFrameStream(FrameStream& stream, Size target, uint64_t budget, const std::atomic<bool>* cancel,
                              AnimationFrame& first);

// The decoder thread: whether a frame should be composed now, and composing it (true when one
// was, or the stream ended). Never holds the lock while it composes.
bool framesWanted(FrameStream& stream);
bool composeNextFrame(FrameStream& stream);

// The window thread: the next frame ready, when there is one; the frame it replaces goes back.
bool takeFrame(FrameStream& stream, AnimationFrame& frame);
void giveBackFrame(FrameStream& stream, AnimationFrame frame);
// How long the first frame stays on the screen.
uint32_t firstFrameDelay(FrameStream& stream);
// Asks for frames of another size from the next one composed on (the drawn size changed).
void retargetFrames(FrameStream& stream, Size target);
// Whether no frame will ever come again (the plays are over, or a frame failed), once those
// ready are shown.
bool framesEnded(FrameStream& stream);
// What the stream holds: the composer's memory and the frames ready.
uint64_t frameStreamBytes(FrameStream& stream);

// Puts `frame` on show as the picture's pixels (unturned, at the size it was composed at); what
// the picture showed goes into `frame`, to be handed back.
void showFrame(Picture& picture, AnimationFrame& frame);
