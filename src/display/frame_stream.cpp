/*
 * Plays an animation a few frames ahead of the screen: a composer makes the frames in order, they
 * wait in a queue, and shown frames come back so their memory can be reused. A stream is opened,
 * then started, which hands out the first frame directly and fixes how many may wait; after that
 * composing and taking can run on different threads. The lock guards the queue and the counters
 * but is not held while a frame is composed, so one caller at a time must compose for the frames
 * to stay in order.
 */
#include "display/frame_stream.h"

#include <utility>

#include "display/picture.h"

namespace {

// The stream's lock, held for a few field reads or writes at a time.
class StreamLock {
public:
    // An SRW lock cannot be taken twice by one thread, so code holding this calls wantedLocked and
    // not framesWanted.
    explicit StreamLock(FrameStream& s) : lock_(&s.lock) { AcquireSRWLockExclusive(lock_); }
    ~StreamLock() { ReleaseSRWLockExclusive(lock_); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    SRWLOCK* lock_;
};

// Handed-back frames kept for their memory: one is written while another waits.
constexpr size_t kSpareFrames = 2;

// Zero plays means endless. Otherwise all plays are counted in frames: 3 plays of 10 frames are
// over once 30 are composed. The product is taken in 64 bits so it cannot wrap.
bool playsOver(const FrameStream& s) {
    const AnimationInfo& info = s.composer.info();
    return info.plays != 0 && s.composed >= uint64_t(info.plays) * info.frames;
}

// The frame in the screen's colours (nothing to do for a file in sRGB).
void convertColour(const FrameStream& s, AnimationFrame& f) {
    convertFrameColour(s.colour, s.colourTarget, Pixels{f.pixels.get(), f.width, f.height, ptrdiff_t(f.width) * 4},
                       f.opaque);
}

// The caller holds the lock, for `ended` and `ready`. `stop` is a bare flag that publishes no
// other data, so a relaxed load is enough.
bool wantedLocked(const FrameStream& s) {
    return !s.stop.load(std::memory_order_relaxed) && !s.ended && s.ready.size() < s.ahead;
}

}  // namespace

// `stream` is null after any result but Ok, since it is set last. The stream keeps its own hold on
// the copy because the composer is given a pointer into its bytes.
DecodeStatus openFrameStream(const ComPtr<FileCopy>& copy, const ColourTarget& target,
                             std::shared_ptr<FrameStream>& stream) {
    stream.reset();
    if (!copy) return DecodeStatus::Failed;
    std::shared_ptr<FrameStream> s = std::make_shared<FrameStream>();
    copy->AddRef();
    s->source = ComPtr<FileCopy>(copy.get());
    const DecodeStatus opened = s->composer.open(s->source->data(), size_t(s->source->size()));
    if (opened != DecodeStatus::Ok) return opened;
    s->colour.icc = s->composer.iccProfile();
    s->colourTarget = target;
    stream = std::move(s);
    return DecodeStatus::Ok;
}

// Frames are composed before the view is applied, so a view that swaps the axes needs the drawn
// size swapped: 300x200 becomes 200x300. If either side would not shrink, the full size is used:
// 200x300 from a 400x250 file gives 400x250.
Size frameTargetFor(const FrameStream& stream, Size drawn, OrientationTransform view) {
    const AnimationInfo& info = stream.composer.info();
    const Size need = swapsAxes(view) ? Size{drawn.height, drawn.width} : drawn;
    if (need.width <= 0 || need.height <= 0 || need.width >= info.width || need.height >= info.height)
        return Size{info.width, info.height};
    return need;
}

DecodeStatus startFrameStream(FrameStream& stream, Size target, uint64_t budget, const std::atomic<bool>* cancel,
                              AnimationFrame& first) {
    const uint64_t frameBytes = uint64_t(target.width) * uint64_t(target.height) * 4;
    const uint32_t ahead = framesAheadFor(budget, stream.composer.heldBytes(), frameBytes);
    // No room for even one waiting frame: refused before anything is composed.
    if (ahead == 0) return DecodeStatus::NotOurs;
    const DecodeStatus s = stream.composer.next(first, target.width, target.height, cancel);
    if (s != DecodeStatus::Ok) return s;
    convertColour(stream, first);
    // Measured again, since composing a frame can change what the composer holds.
    const uint64_t composerBytes = stream.composer.heldBytes();
    StreamLock lock(stream);
    stream.composerBytes = composerBytes;
    stream.ahead = ahead;
    stream.target = target;
    stream.frameBytes = frameBytes;
    // The first frame goes to the caller, not into the queue, but counts as composed; a single
    // frame played once therefore ends here.
    stream.composed = 1;
    stream.firstDelay = first.delay;
    stream.ended = playsOver(stream);
    return DecodeStatus::Ok;
}

bool framesWanted(FrameStream& stream) {
    StreamLock lock(stream);
    return wantedLocked(stream);
}

// True means something changed, be it a new frame or the end of the play; false means no frame was
// wanted. The target is copied under the lock, so a retarget during composing takes effect from
// the next frame.
bool composeNextFrame(FrameStream& stream) {
    Size target;
    AnimationFrame frame;
    {
        StreamLock lock(stream);
        if (!wantedLocked(stream)) return false;
        target = stream.target;
        if (!stream.spare.empty()) {
            frame = std::move(stream.spare.back());
            stream.spare.pop_back();
        }
    }
    // Passing `stop` lets a stream being shut down interrupt a frame half way.
    const DecodeStatus s = stream.composer.next(frame, target.width, target.height, &stream.stop);
    if (s == DecodeStatus::Ok) convertColour(stream, frame);
    const uint64_t composerBytes = stream.composer.heldBytes();
    StreamLock lock(stream);
    stream.composerBytes = composerBytes;
    if (s != DecodeStatus::Ok) {
        // A broken frame ends the play where it is: the frame before it stays on the screen.
        stream.ended = true;
        return true;
    }
    ++stream.composed;
    stream.frameBytes = uint64_t(frame.width) * uint64_t(frame.height) * 4;
    stream.ready.push_back(std::move(frame));
    if (playsOver(stream)) stream.ended = true;
    return true;
}

bool takeFrame(FrameStream& stream, AnimationFrame& frame) {
    StreamLock lock(stream);
    if (stream.ready.empty()) return false;
    frame = std::move(stream.ready.front());
    stream.ready.pop_front();
    return true;
}

// Taken by value: a frame beyond the spare limit is simply dropped on return.
void giveBackFrame(FrameStream& stream, AnimationFrame frame) {
    if (!frame.pixels) return;
    StreamLock lock(stream);
    if (stream.spare.size() < kSpareFrames) stream.spare.push_back(std::move(frame));
}

void retargetFrames(FrameStream& stream, Size target) {
    StreamLock lock(stream);
    // An unchanged size keeps the spares. Frames already queued stay in their old size and are
    // still handed out.
    if (target == stream.target) return;
    stream.target = target;
    stream.spare.clear();  // their memory has the old size
}

uint32_t firstFrameDelay(FrameStream& stream) {
    StreamLock lock(stream);
    return stream.firstDelay;
}

// Composing may have finished while frames still wait, so the end is reported only once the queue
// is empty.
bool framesEnded(FrameStream& stream) {
    StreamLock lock(stream);
    return stream.ended && stream.ready.empty();
}

uint64_t frameStreamBytes(FrameStream& stream) {
    StreamLock lock(stream);
    // An estimate that counts each kept frame at the latest frame's size: at 200x100, 3 ready and
    // 1 spare are 4 x 80000 bytes, plus the composer's share.
    return stream.composerBytes + stream.frameBytes * (stream.ready.size() + stream.spare.size());
}

// Swaps instead of copying: `frame` leaves with the picture's former pixels and their size, fit to
// be handed to giveBackFrame.
void showFrame(Picture& picture, AnimationFrame& frame) {
    OwnPixels& own = picture.own;
    own.bitmap.reset();
    std::swap(own.pixels, frame.pixels);
    const Size before = own.size;
    own.size = Size{frame.width, frame.height};
    frame.width = before.width;
    frame.height = before.height;
    std::swap(own.opaque, frame.opaque);
    own.reducedWhileDecoding = false;
    // The new pixels are as the file stores them: the view is applied afresh when they are drawn.
    picture.reduced.reset();
    picture.applied = OrientationTransform{};
}
