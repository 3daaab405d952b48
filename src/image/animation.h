// An animation's frames composed one at a time on its canvas: GIF through giflib (logical screen,
// local and global palettes, the transparent index, interlace, disposal, frame rectangles clipped
// to the canvas, the NETSCAPE loop count) and WebP through libwebp's animation decoder. Each frame
// comes out as 32-bit premultiplied BGRA at the size asked for (the canvas, or our Lanczos3
// reduction of it). Window-free: no <windows.h>; compiled natively for the fuzzers too.
//
// The composer streams: it holds the canvas (and, for GIF, the part a "restore previous" frame
// covers), never the frames already given out, so a long animation costs no more than a short one.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/decode.h"  // DecodeStatus, ImageKind

// The frames one play of an animation takes at most: a file with more plays its first ones and
// starts again. At the shortest delay a frame stays (20 ms) that is over twenty minutes.
constexpr uint32_t kMaxAnimationFrames = 65536;
// Delays of at most kTinyFrameDelay are shown for kTinyDelayShownAs, as the web's browsers do:
// files made for them (delay 0 or 1/100 s) mean "as fast as is reasonable", not a busy loop.
constexpr uint32_t kTinyFrameDelay = 10;
constexpr uint32_t kTinyDelayShownAs = 100;

// The delay a frame is shown for, in milliseconds, from the one its file states.
uint32_t shownFrameDelay(uint32_t statedMs);

// Frames composed ahead of the one on the screen, at most: enough to ride out a frame that takes
// long to compose, few enough that a long animation streams instead of being held.
constexpr uint32_t kFramesAhead = 3;
// How many frames an animation may hold ready beside the one shown, when all of it (the composer's
// memory, the frame shown and those ready, `frameBytes` each) must fit `budget` bytes (0: no
// limit): up to kFramesAhead; 0 when not even one fits, and the picture stays on its first frame.
uint32_t framesAheadFor(uint64_t budget, uint64_t composerBytes, uint64_t frameBytes);

// What the file says of its animation, once opened.
struct AnimationInfo {
    ImageKind kind = ImageKind::Unknown;
    int32_t width = 0, height = 0;  // the canvas: the size every frame is composed at
    uint32_t frames = 0;            // frames in one play (at most kMaxAnimationFrames)
    uint32_t plays = 1;             // how often the whole animation plays; 0 = for ever
};

struct AnimationFrame {
    int32_t width = 0, height = 0;  // the pixels' extent
    uint32_t index = 0;             // its place in the play, from 0
    uint32_t delay = 0;             // milliseconds on the screen (shownFrameDelay applied)
    bool opaque = true;             // every alpha is 255
    std::unique_ptr<uint8_t[]> pixels;  // premultiplied BGRA, top row first, stride width * 4
};

class AnimationComposer {
public:
    AnimationComposer();
    ~AnimationComposer();
    AnimationComposer(const AnimationComposer&) = delete;
    AnimationComposer& operator=(const AnimationComposer&) = delete;

    // Reads the file's structure: the same structure check and pixel limit as a still, then the
    // frames, the loop count and the profile, allocating nothing of the canvas's size yet (that
    // comes with the first frame, once the caller has weighed heldBytes()). The bytes must outlive
    // the composer. NotOurs for a kind that does not animate or a file of one frame (a still);
    // Refused for what the check refuses.
    DecodeStatus open(const uint8_t* data, size_t size);
    const AnimationInfo& info() const { return info_; }
    // The embedded ICC profile (WebP ICCP), empty when there is none: every frame has the file's colours.
    const std::vector<uint8_t>& iccProfile() const { return icc_; }

    // Composes the next frame of the play and gives it at width x height (at most the canvas, on
    // both axes; 0 or more than the canvas: the canvas). After the last frame of a play the next
    // call starts the play again, from a cleared canvas (whether it should is the caller's: see
    // info().plays). Failed when the frame's data is broken (the frames before it were good),
    // Cancelled when `cancel` was set meanwhile; after either every later call fails. The pixels `out` holds are written again when they
    // have the size (a frame shown already, handed back), else replaced.
    DecodeStatus next(AnimationFrame& out, int32_t width, int32_t height, const std::atomic<bool>* cancel = nullptr);
    // Frames given so far in this play: the index of the one next() gives, but after the last of a
    // play (which gives frame 0 next).
    uint32_t position() const { return position_; }
    // What the composer holds, or will once its first frame is made: the canvas and its saved
    // parts, the library's buffers.
    uint64_t heldBytes() const;

    struct Gif;
    struct Webp;

private:
    DecodeStatus composeGif(const std::atomic<bool>* cancel, uint32_t& delay);
    DecodeStatus rewind();

    AnimationInfo info_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t position_ = 0;
    bool broken_ = false;  // a frame failed or was stopped halfway: the canvas is no longer sound
    std::vector<uint8_t> icc_;
    std::unique_ptr<Gif> gif_;
    std::unique_ptr<Webp> webp_;
};
