// The decoder thread: it decodes the picture the window is about to show and, after it, one
// picture ahead, and hands each one over whole to the window thread by a posted message. The
// window thread never waits for it; it never touches the Viewer.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/holders.h"
#include "display/picture.h"
#include "display/geometry.h"
#include "display/monitor_colour.h"
#include "display/picture_stamp.h"
#include "display/frame_stream.h"


// What one decode gave: the whole picture (empty when the file could not be decoded), tagged
// with the request it answers.
struct DecodedPicture {
    Picture picture;
    uint32_t tag = 0;
    bool ahead = false;
    bool ok = false;       // picture holds a decoded image
    bool skipped = false;  // ahead only: it would pass the memory budget, so it was not decoded
    bool refine = false;   // the shown picture decoded again at a larger scale (requestMorePixels)
    bool detail = false;   // refine only: the part `area` alone (requestDetail)
    Rect area;
    FileStamp stamp;       // the file before it was read
    char path[kPathSize] = {};
};

// Decodes `path` here and now, as the decoder thread does: the file is read into memory and
// closed before the image is made, and the image is decoded before this returns: by our own
// decoders at the scale the plan draws it at (full size without a plan), within kFullPixelBudget,
// or by the platform's in full. `budget` (bytes, 0 for none) refuses a picture that would hold
// more (heldBytes: its pixels, its reduction and its file's copy). `autorotate` turns a photo
// upright by the orientation its file records. With a plan the picture is also made ready to be
// drawn at the size the plan gives it (prepareDrawing), so that the window thread's paint only
// copies it. `animate`: an animated GIF or WebP comes with its frames to play (Picture::frames).
// Its colours are converted for `colour` (the monitor's profile, or sRGB).
void decodeFile(const char* path, uint64_t budget, DecodedPicture& result, bool autorotate = true,
                const FitPlan* plan = nullptr, const std::atomic<bool>* cancel = nullptr, bool animate = false,
                const ColourTarget& colour = ColourTarget());

// The first picture of a start, decoded as soon as its path is known, before there is a window or a
// Viewer: fitted to the screen's work area (the largest a first window draws it, but for a zoom).
// The decoder thread takes it for the first show of that file when its stamp is unchanged (waiting
// for it there if need be, never on the window thread); one not taken by then is freed.
void beginEarlyDecode(const char* path);

// The most memory one picture decoded ahead may take: 1/16 of the physical memory, at least
// 64 MiB and at most 512 MiB.
uint64_t aheadBudgetFor(uint64_t physicalBytes);
uint64_t defaultAheadBudget();

// The decoder's test seam: when set, called on the decoder thread with the path of each file just
// before it is read, so that a test can hold a decode at its start and see which files were begun.
// The program never sets it. Atomic, since a test sets and clears it while the thread runs; each
// decode reads it once, so a hook cleared meanwhile may still be called for the decode under way.
using DecodeStartHook = void (*)(const char* path);
extern std::atomic<DecodeStartHook> decodeStartHook;

struct DecoderShared;

// The thread and its two request slots. Every call is made on the window thread.
class Decoder {
public:
    Decoder();
    ~Decoder();  // stops the thread, without answering messages, if stop() was not called
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Starts the thread; its results are announced with `message` (wParam = tag) to `window`.
    // Photos come upright by their recorded orientation unless `autorotate` is false.
    bool start(HWND window, UINT message, bool autorotate = true);
    bool running() const { return thread_.valid(); }
    // Photos decoded from now on come upright by their recorded orientation unless false.
    void setAutorotate(bool autorotate);
    // Animations decoded from now on come with their frames to play, unless false (the first frame).
    void setAnimate(bool animate);
    // The animation on show, whose frames this thread composes a few ahead whenever the frames
    // ready run short, before any picture ahead; null: none. The window thread tells it with
    // framesTaken() each time it has taken a frame.
    void play(std::shared_ptr<FrameStream> stream);
    void framesTaken();
    // Pictures decoded from now on are colour managed for this target (or not, when it is off).
    void setColour(const ColourTarget& colour);

    // The picture to show now replaces whatever waits, and the decode in progress is dropped
    // when it ends, unless it is this very file unchanged: then it is kept as the answer.
    // With a plan (how the paint will size it) the picture comes ready to be drawn at that size.
    void requestShown(const char* path, uint32_t tag, const FitPlan* plan = nullptr);
    // The shown picture (of `path`, whose file's copy is `copy`) decoded again from that copy for
    // drawing at `drawn` (as shown, in the view `view`), before any picture ahead; the answer comes
    // flagged `refine`. Replaces an earlier one waiting.
    // Without a copy (a file read in parts) the file itself is read again, and the decode fails
    // when its stamp is no longer `stamp`.
    void requestMorePixels(const char* path, const ComPtr<FileCopy>& copy, const FileStamp& stamp, uint32_t tag,
                           Size drawn, OrientationTransform view);
    // The part `area` of the shown picture (as shown at its natural size, in the view `view`) decoded
    // alone, the same way; the answer comes flagged `refine` and `detail`. Replaces an earlier decode
    // again waiting: a scroll asks for the part it brings into view.
    void requestDetail(const char* path, const ComPtr<FileCopy>& copy, const FileStamp& stamp, uint32_t tag, Rect area,
                       OrientationTransform view);
    // One picture ahead, decoded once nothing is to be shown. Replaces an earlier one waiting.
    void requestAhead(const char* path, uint32_t tag, uint64_t budget, const FitPlan* plan = nullptr);
    // Drops a waiting decode ahead, and the result of one in progress.
    void cancelAhead();
    // Hands a picture the window thread is done with to this thread, which frees it before its
    // next decode: freeing a large picture's pixels takes tens of milliseconds. `picture` is left
    // empty. Freed here at once when the thread is not running.
    void retire(Picture& picture);
    // The next delivered result; false when there is none.
    bool takeResult(DecodedPicture& result);
    // A request waits or is being decoded, or a result has not been taken yet.
    bool busy() const;

    // The longest a stop waits for a decode in progress: a decoder of ours ends at once on the
    // cancel flag, but a platform decode cannot be cut short, and a closing window must not wait
    // for it (a progressive JPEG of 20,000 scans once held the exit for 30 s).
    static constexpr DWORD kStopWait = 1000;
    // Asks the thread to end after the decode in progress and waits for it, for at most `ms`,
    // answering the messages sent to this thread meanwhile when asked. Results not taken are freed. False
    // when the thread did not end in time: it then finishes on its own with nothing of ours but
    // its shared state, and the imaging library must stay up.
    bool stop(DWORD ms = kStopWait, bool answerMessages = true);

private:
    // The decode again of the shown picture, whole at `drawn` or (with `area`) that part alone.
    void requestAgain(const char* path, const ComPtr<FileCopy>& copy, const FileStamp& stamp, uint32_t tag, Size drawn,
                      OrientationTransform view, const Rect* area);

    std::shared_ptr<DecoderShared> shared_;
    ScopedHandle thread_;
};
