#include "display/decoder.h"

#include <gdiplus.h>
#include <process.h>

#include <deque>
#include <vector>
#include <utility>

#include "core/command_line.h"
#include "core/startup_marks.h"
#include "display/picture.h"
#include "display/picture_stamp.h"
#include "exhibit/opening_text.h"
#include "image/decode.h"
#include "image/downscale.h"

std::atomic<DecodeStartHook> decodeStartHook{nullptr};

namespace {

void announceDecodeStart(const char* path) {
    if (const DecodeStartHook hook = decodeStartHook.load(std::memory_order_acquire)) hook(path);
}

// Some platforms decode an image only when it is first drawn, which would put the decode back
// on the window thread. Drawing one source pixel makes them decode it here; where the image is
// decoded up front it costs nothing.
void decodeInFull(Picture& picture) {
    if (!picture.image) return;
    Gdiplus::Bitmap one(1, 1, PixelFormat32bppARGB);
    if (one.GetLastStatus() != Gdiplus::Ok) return;
    Gdiplus::Graphics graphics(&one);
    if (graphics.GetLastStatus() != Gdiplus::Ok) return;
    graphics.DrawImage(picture.image.get(), Gdiplus::Rect(0, 0, 1, 1), 0, 0, 1, 1, Gdiplus::UnitPixel);
}

// A job as the thread knows it.
struct DecodeJob {
    bool waiting = false;
    char path[kPathSize] = {};
    uint32_t tag = 0;
    bool ahead = false;
    uint64_t budget = 0;
    bool planned = false;
    FitPlan plan;
    bool animate = false;
};

void planJob(DecodeJob& job, const FitPlan* plan) {
    job.planned = plan != nullptr;
    job.plan = plan ? *plan : FitPlan{};
}

// The shown picture to decode again from its copy, for a larger drawn size.
struct RefineJob {
    bool waiting = false;
    char path[kPathSize] = {};  // the file the copy was read from, for decodeStartHook
    ComPtr<FileCopy> copy;
    FileStamp stamp;  // without a copy: the file as it was decoded, read again only while unchanged
    uint32_t tag = 0;
    Size drawn;
    OrientationTransform view;
    bool detail = false;  // the part `area` alone
    Rect area;
};

// ---- the first picture of a start ----

// Made by beginEarlyDecode on the start's thread, read by the decoder thread once `thread` has
// ended; `lock` guards `taken` (the one decoder thread that may wait for it and take it).
struct EarlyDecode {
    SRWLOCK lock = SRWLOCK_INIT;
    bool taken = false;  // guarded by lock
    ScopedHandle thread;
    char path[kPathSize] = {};  // the full path, as the exhibit names it
    FileStamp stamp;            // taken before the file was read
    FitPlan plan;
    ColourTarget colour;  // the screen's profile when it began
    DecodedPicture result;
};
EarlyDecode theEarlyDecode;

// The most a window on this screen draws a picture at before a zoom: fitted into the work area.
FitPlan workAreaPlan() {
    RECT work = {};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        work.right = GetSystemMetrics(SM_CXSCREEN);
        work.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    FitPlan plan;
    plan.area = Rect{0, 0, work.right - work.left, work.bottom - work.top};
    plan.shrink = true;
    return plan;
}

unsigned __stdcall earlyDecodeThread(void*) {
    EarlyDecode& e = theEarlyDecode;
    // The file is seen in place rather than copied (filling fresh pages with it costs more than
    // reading it), and first: the first call into the window system sets its display up, which
    // takes a while, and the window thread is doing that meanwhile anyway.
    ComPtr<FileCopy> copy(viewWholeFile(e.path, kMaxPictureFileBytes, e.stamp));
    // An animation reads its bytes for as long as it plays: it gets a copy, never a view that
    // would keep writers off its file all that while.
    if (copy) {
        const ImageKind kind = imageKindOf(copy->data(), size_t(copy->size()));
        if (kind == ImageKind::Gif || kind == ImageKind::Webp) copy.reset();
    }
    if (!copy) copy = ComPtr<FileCopy>(copyWholeFile(e.path, kMaxPictureFileBytes));
    if (!copy) return 0;
    startupMark("early_read");
    e.plan = workAreaPlan();
    // The monitor the first window opens on is the primary one, as far as anyone knows yet.
    e.colour.icc = readScreenProfile(nullptr);
    PictureRequest request;
    request.plan = &e.plan;
    request.platform = false;  // the imaging library is not up yet
    request.colour = e.colour;
    request.animate = true;    // as the setting is by default; a show without it decodes again
    e.result.picture.drawnLast = Size{};
    const LoadOutcome outcome = loadPictureFromCopy(e.result.picture, copy, request);
    // The view goes with the decode: the file is closed, the picture keeps no copy of it, and more
    // pixels read it again while its stamp is unchanged.
    e.result.picture.source.reset();
    copy.reset();
    startupMark("early_decoded");
    if (outcome == LoadOutcome::Ok) {
        e.result.ok = true;
        e.result.stamp = e.stamp;
        copyText(e.result.path, e.path);
        if (copyText(e.result.picture.decodedPath, e.path)) e.result.picture.decodedStamp = e.stamp;
    }
    return 0;
}

// The early picture for `path` whose file still has `stamp`, taken into `result` (waiting here,
// on the decoder thread, for its decode to end); false, and it is freed, for any other file. Only
// the first shown request of a run asks.
bool takeEarlyDecode(const char* path, const FileStamp& stamp, bool animate, DecodedPicture& result,
                     const ColourTarget& colour = ColourTarget()) {
    EarlyDecode& e = theEarlyDecode;
    {
        AcquireSRWLockExclusive(&e.lock);
        const bool first = !e.taken && e.thread.valid();
        e.taken = true;
        ReleaseSRWLockExclusive(&e.lock);
        if (!first) return false;
    }
    // The picture is most likely reduced for the window as soon as it comes: the threads that do
    // it are started while it is decoded.
    if (WaitForSingleObject(e.thread.get(), 0) == WAIT_TIMEOUT) startReductionHelpers();
    WaitForSingleObject(e.thread.get(), INFINITE);
    e.thread.reset();
    const bool fits = e.result.ok && lstrcmpiA(e.path, path) == 0 && sameFileStamp(e.stamp, stamp) &&
                      (animate || !e.result.picture.frames) && sameColourTarget(e.colour, colour);
    if (!fits) {
        releasePicture(e.result.picture);
        return false;
    }
    result = std::move(e.result);
    copyText(result.path, path);
    return true;
}

// The one path of a command line that names an existing file, as a full path; false otherwise.
bool earlyPathOf(const char* line, char (&full)[kPathSize]) {
    char text[kCommandLineSize];
    if (!line || !copyText(text, line)) return false;
    char token[kCommandLineSize];
    char* cursor = text;
    bool cut = false;
    bool found = false;
    char given[kCommandLineSize] = {};
    while (nextToken(cursor, token, &cut)) {
        if (token[0] == '-') continue;
        if (cut || found) return false;  // a cut path is refused; two paths make a folder's show
        copyText(given, token);
        found = true;
    }
    if (!found) return false;
    trimPathText(given);
    char path[kPathSize];
    if (!copyPathInLimit(path, given)) return false;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    return n > 0 && n < sizeof full && isPathInLimit(full);
}

}  // namespace

// Everything the thread and the window thread share, under `lock`. The thread holds its own
// reference, so it stays valid however the two part.
struct DecoderShared {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
    bool stopping = false;
    HWND window = nullptr;
    UINT message = 0;
    bool autorotate = true;  // taken with each job
    ColourTarget colour;     // taken with each job
    bool animate = false;    // taken with each job
    // The animation on show: frames are composed for it when it wants them, after a shown or
    // refining request and before a picture ahead.
    std::shared_ptr<FrameStream> playing;

    DecodeJob shown;   // waiting to be decoded, before any other
    RefineJob refine;  // then this, before any ahead
    DecodeJob ahead;
    uint32_t latestShown = 0;  // the tags still wanted; a result with another tag is dropped
    uint32_t latestAhead = 0;
    uint32_t latestRefine = 0;
    // Set to stop the decode in progress soon: its answer is no longer wanted. Read by the decoder
    // without the lock.
    std::atomic<bool> cancel{false};

    // The job being decoded; a shown request may take it over while it runs.
    bool working = false;
    DecodeJob inProgress;
    FileStamp inProgressStamp;
    bool inProgressStamped = false;

    std::deque<DecodedPicture> results;
    std::vector<Picture> retired;  // to be freed by the thread, before its next decode
};

namespace {

class SharedLock {
public:
    explicit SharedLock(DecoderShared& s) : lock_(&s.lock) { AcquireSRWLockExclusive(lock_); }
    ~SharedLock() { ReleaseSRWLockExclusive(lock_); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SRWLOCK* lock_;
};

bool resultWanted(const DecoderShared& s, const DecodedPicture& r) {
    if (s.stopping) return false;
    if (r.refine) return r.tag == s.latestRefine;
    return r.ahead ? r.tag == s.latestAhead : r.tag == s.latestShown;
}

bool anyJobWaiting(const DecoderShared& s) { return s.shown.waiting || s.refine.waiting || s.ahead.waiting; }

bool framesDue(const DecoderShared& s) { return s.playing && framesWanted(*s.playing); }

// The shown picture decoded again from its copy for `job`'s drawn size, made ready to be drawn.
void decodeAgain(RefineJob& job, DecodedPicture& result, const std::atomic<bool>* cancel, const ColourTarget& colour) {
    PictureRequest request;
    request.colour = colour;
    request.drawn = job.drawn;
    request.view = &job.view;
    if (job.detail) request.region = &job.area;
    result.detail = job.detail;
    result.area = job.area;
    request.cancel = cancel;
    if (job.copy) {
        result.ok = loadPictureFromCopy(result.picture, job.copy, request) == LoadOutcome::Ok;
        job.copy.reset();
    } else {
        // The file is read again: only while it is the one decoded, before and after the read.
        result.ok = sameFileStamp(job.stamp, readFileStamp(job.path)) &&
                    loadPicture(result.picture, job.path, request) == LoadOutcome::Ok &&
                    sameFileStamp(job.stamp, readFileStamp(job.path)) && copyText(result.picture.decodedPath, job.path);
        if (result.ok) result.picture.decodedStamp = job.stamp;
        else releasePicture(result.picture);
    }
    if (result.ok) prepareDrawing(result.picture, job.drawn);
}

unsigned __stdcall decoderThread(void* parameter) {
    std::shared_ptr<DecoderShared> owned(*static_cast<std::shared_ptr<DecoderShared>*>(parameter));
    delete static_cast<std::shared_ptr<DecoderShared>*>(parameter);
    DecoderShared& s = *owned;
    // No COM apartment here: the imaging library needs none for its decoders, and a
    // multithreaded apartment in the process was seen to upset the shell's folder dialog.

    std::vector<Picture> freeing;
    for (;;) {
        DecodeJob job;
        RefineJob again;
        bool refining = false;
        bool jobAutorotate = true;
        ColourTarget jobColour;
        {
            SharedLock lock(s);
            while (!s.stopping && !anyJobWaiting(s) && s.retired.empty() && !framesDue(s))
                SleepConditionVariableSRW(&s.wake, &s.lock, INFINITE, 0);
            freeing.swap(s.retired);
        }
        // Retired pictures go first, outside the lock: their memory is free before the next decode.
        for (Picture& old : freeing) releasePicture(old);
        freeing.clear();
        std::shared_ptr<FrameStream> frames;
        {
            SharedLock lock(s);
            if (s.stopping) break;
            // The next frame of the animation on show, unless a picture is to be shown or refined.
            if (!s.shown.waiting && !s.refine.waiting && framesDue(s)) frames = s.playing;
        }
        if (frames) {
            composeNextFrame(*frames);
            frames.reset();
            continue;
        }
        {
            SharedLock lock(s);
            if (s.stopping) break;
            if (!anyJobWaiting(s)) continue;
            s.cancel.store(false);
            if (!s.shown.waiting && s.refine.waiting) {
                again = std::move(s.refine);
                s.refine.waiting = false;
                refining = true;
                job = DecodeJob{};
                job.tag = again.tag;
            } else {
                DecodeJob& next = s.shown.waiting ? s.shown : s.ahead;
                job = next;
                next.waiting = false;
            }
            jobAutorotate = s.autorotate;
            jobColour = s.colour;
            job.animate = s.animate;
            s.working = true;
            s.inProgress = job;
            s.inProgressStamped = false;
        }

        DecodedPicture result;
        if (refining) {
            announceDecodeStart(again.path);
            result.refine = true;
            decodeAgain(again, result, &s.cancel, jobColour);
        } else {
            announceDecodeStart(job.path);
            copyText(result.path, job.path);
            result.stamp = readFileStamp(job.path);
            {
                SharedLock lock(s);
                s.inProgressStamp = result.stamp;
                s.inProgressStamped = true;
            }
            // The first picture of the start was decoded upright; another show, or one without
            // turning, lets it go.
            if (!job.ahead && takeEarlyDecode(jobAutorotate ? job.path : "", result.stamp, job.animate, result, jobColour)) {
                // Decoded before the window knew its size: made ready for the size it draws at now.
                if (job.planned) prepareDrawing(result.picture, plannedDrawSize(job.plan, naturalSize(result.picture)));
            } else {
                decodeFile(job.path, job.ahead ? job.budget : 0, result, jobAutorotate,
                           job.planned ? &job.plan : nullptr, &s.cancel, job.animate, jobColour);
            }
        }

        bool post = false;
        uint32_t tag = 0;
        {
            SharedLock lock(s);
            // A shown request may have taken this decode over meanwhile.
            result.tag = tag = s.inProgress.tag;
            result.ahead = s.inProgress.ahead;
            s.working = false;
            const bool cancelled = !result.ok && s.cancel.load();
            if (cancelled && result.ahead && result.tag == s.latestAhead && !s.ahead.waiting) {
                // Stopped for the picture on show: asked for again, to be decoded after it.
                s.ahead = job;
                s.ahead.waiting = true;
            }
            if (!cancelled && resultWanted(s, result)) {
                s.results.push_back(std::move(result));
                post = true;
            }
        }
        // A result nobody wants any more is freed here, by the thread that made it.
        if (post) {
            if (s.window) PostMessageA(s.window, s.message, static_cast<WPARAM>(tag), 0);
        } else {
            releasePicture(result.picture);
        }
    }
    // The first picture of the start, if no show took it.
    DecodedPicture early;
    takeEarlyDecode("", FileStamp{}, true, early);
    return 0;
}

}  // namespace

void decodeFile(const char* path, uint64_t budget, DecodedPicture& result, bool autorotate, const FitPlan* plan,
                const std::atomic<bool>* cancel, bool animate, const ColourTarget& colour) {
    result.ok = false;
    result.skipped = false;
    releasePicture(result.picture);
    const FileStamp before = readFileStamp(path);
    PictureRequest request;
    request.autorotate = autorotate;
    request.plan = plan;
    request.cancel = cancel;
    request.colour = colour;
    request.animate = animate;
    // Decoding ahead, the full-size pixels are held to the smaller budget too (our decoders then
    // give the reduction alone), and the platform's decoders are not started on a larger picture.
    if (budget && budget < request.budget) request.budget = budget;
    request.platformBudget = budget;
    const LoadOutcome outcome = loadPicture(result.picture, path, request);
    if (outcome == LoadOutcome::OverBudget) {
        result.skipped = true;
        return;
    }
    if (outcome != LoadOutcome::Ok) return;
    if (before.known && copyText(result.picture.decodedPath, path)) result.picture.decodedStamp = before;
    decodeInFull(result.picture);
    if (plan) prepareDrawing(result.picture, plannedDrawSize(*plan, naturalSize(result.picture)));
    // What is really held: the pixels at the scale decoded, the reduction and the file's copy.
    if (budget && heldBytes(result.picture) > budget) {
        releasePicture(result.picture);
        result.skipped = true;
        return;
    }
    result.ok = true;
}

void beginEarlyDecode(const char* line) {
    EarlyDecode& e = theEarlyDecode;
    if (e.thread.valid() || e.taken) return;
    if (!earlyPathOf(line, e.path)) return;
    e.stamp = readFileStamp(e.path);
    if (!e.stamp.known) return;
    const uintptr_t handle = _beginthreadex(nullptr, 0, earlyDecodeThread, nullptr, 0, nullptr);
    if (handle) e.thread.reset(reinterpret_cast<HANDLE>(handle));
}

uint64_t aheadBudgetFor(uint64_t physicalBytes) {
    // One picture ahead is a sixteenth of the machine at most: a 24-megapixel photo (96 MiB at
    // 32 bits) goes ahead from 1.5 GiB of memory on, and no machine holds more than 512 MiB
    // (130 megapixels) for a picture that may never be shown.
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    uint64_t budget = physicalBytes / 16;
    if (budget < 64 * kMiB) budget = 64 * kMiB;
    if (budget > 512 * kMiB) budget = 512 * kMiB;
    return budget;
}

uint64_t defaultAheadBudget() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return aheadBudgetFor(0);
    return aheadBudgetFor(status.ullTotalPhys);
}

Decoder::Decoder() : shared_(std::make_shared<DecoderShared>()) {}

Decoder::~Decoder() { stop(kStopWait, false); }

bool Decoder::start(HWND window, UINT message, bool autorotate) {
    if (running()) return true;
    {
        SharedLock lock(*shared_);
        shared_->window = window;
        shared_->message = message;
        shared_->autorotate = autorotate;
        shared_->stopping = false;
    }
    auto* parameter = new std::shared_ptr<DecoderShared>(shared_);
    uintptr_t handle = _beginthreadex(nullptr, 0, decoderThread, parameter, 0, nullptr);
    if (handle == 0) {
        delete parameter;
        return false;
    }
    thread_.reset(reinterpret_cast<HANDLE>(handle));
    return true;
}

void Decoder::retire(Picture& picture) {
    if (pictureEmpty(picture) && !picture.source) {
        releasePicture(picture);
        return;
    }
    if (running()) {
        SharedLock lock(*shared_);
        if (!shared_->stopping) {
            shared_->retired.push_back(std::move(picture));
            WakeConditionVariable(&shared_->wake);
        }
    }
    // Left behind by the move (the path, the stamp), or not moved at all: freed here.
    releasePicture(picture);
}

void Decoder::setAutorotate(bool autorotate) {
    SharedLock lock(*shared_);
    shared_->autorotate = autorotate;
}

void Decoder::setColour(const ColourTarget& colour) {
    SharedLock lock(*shared_);
    shared_->colour = colour;
}

void Decoder::setAnimate(bool animate) {
    SharedLock lock(*shared_);
    shared_->animate = animate;
}

void Decoder::play(std::shared_ptr<FrameStream> stream) {
    // The stream let go is still the picture's, which is retired to this thread to be freed.
    std::shared_ptr<FrameStream> old;
    SharedLock lock(*shared_);
    old = std::move(shared_->playing);
    shared_->playing = std::move(stream);
    WakeConditionVariable(&shared_->wake);
}

void Decoder::framesTaken() {
    SharedLock lock(*shared_);
    if (shared_->playing) WakeConditionVariable(&shared_->wake);
}

void Decoder::requestShown(const char* path, uint32_t tag, const FitPlan* plan) {
    // Looked at before the lock: a metadata query, quick, but not to be made under it.
    FileStamp now = readFileStamp(path);
    SharedLock lock(*shared_);
    DecoderShared& s = *shared_;
    s.latestShown = tag;
    s.latestAhead = 0;
    s.ahead.waiting = false;
    // The file being decoded, ahead or for an earlier show, unchanged since it was looked at: its
    // picture is the answer.
    if (s.working && strcmp(s.inProgress.path, path) == 0 && s.inProgressStamped && sameFileStamp(s.inProgressStamp, now)) {
        s.inProgress.ahead = false;
        s.inProgress.tag = tag;
        s.shown.waiting = false;
        return;
    }
    s.shown.waiting = true;
    copyText(s.shown.path, path);
    s.shown.tag = tag;
    s.shown.ahead = false;
    s.shown.budget = 0;
    planJob(s.shown, plan);
    // A new show: the shown picture's decode again is no longer wanted either.
    s.latestRefine = 0;
    s.refine.waiting = false;
    s.refine.copy.reset();
    if (s.working) s.cancel.store(true);
    WakeConditionVariable(&s.wake);
}

void Decoder::requestMorePixels(const char* path, const ComPtr<FileCopy>& copy, const FileStamp& stamp, uint32_t tag,
                                Size drawn, OrientationTransform view) {
    requestAgain(path, copy, stamp, tag, drawn, view, nullptr);
}

void Decoder::requestDetail(const char* path, const ComPtr<FileCopy>& copy, const FileStamp& stamp, uint32_t tag,
                            Rect area, OrientationTransform view) {
    requestAgain(path, copy, stamp, tag, Size{area.width(), area.height()}, view, &area);
}

void Decoder::requestAgain(const char* path, const ComPtr<FileCopy>& copy, const FileStamp& stamp, uint32_t tag,
                           Size drawn, OrientationTransform view, const Rect* area) {
    if (!copy && (!stamp.known || !path || !*path)) return;
    if (copy) copy->AddRef();
    ComPtr<FileCopy> shared(copy.get());
    SharedLock lock(*shared_);
    DecoderShared& s = *shared_;
    s.latestRefine = tag;
    s.refine.waiting = true;
    s.refine.copy = std::move(shared);
    s.refine.stamp = stamp;
    copyText(s.refine.path, path ? path : "");
    s.refine.tag = tag;
    s.refine.drawn = drawn;
    s.refine.view = view;
    // The whole job in one hold of the lock: the thread never takes half of it.
    s.refine.detail = area != nullptr;
    s.refine.area = area ? *area : Rect{};
    // A decode ahead in progress is stopped: the picture on show comes first, and the one ahead
    // is decoded again after it.
    if (s.working && s.inProgress.ahead) s.cancel.store(true);
    WakeConditionVariable(&s.wake);
}

void Decoder::requestAhead(const char* path, uint32_t tag, uint64_t budget, const FitPlan* plan) {
    SharedLock lock(*shared_);
    DecoderShared& s = *shared_;
    s.latestAhead = tag;
    s.ahead.waiting = true;
    copyText(s.ahead.path, path);
    s.ahead.tag = tag;
    s.ahead.ahead = true;
    s.ahead.budget = budget;
    planJob(s.ahead, plan);
    WakeConditionVariable(&s.wake);
}

void Decoder::cancelAhead() {
    SharedLock lock(*shared_);
    shared_->latestAhead = 0;
    shared_->ahead.waiting = false;
    if (shared_->working && shared_->inProgress.ahead) shared_->cancel.store(true);
}

bool Decoder::takeResult(DecodedPicture& result) {
    SharedLock lock(*shared_);
    if (shared_->results.empty()) return false;
    result = std::move(shared_->results.front());
    shared_->results.pop_front();
    return true;
}

bool Decoder::busy() const {
    SharedLock lock(*shared_);
    const DecoderShared& s = *shared_;
    return anyJobWaiting(s) || s.working || !s.results.empty();
}

bool Decoder::stop(DWORD ms, bool answerMessages) {
    if (!running()) return true;
    {
        SharedLock lock(*shared_);
        shared_->stopping = true;
        shared_->shown.waiting = false;
        shared_->ahead.waiting = false;
        shared_->refine.waiting = false;
        shared_->refine.copy.reset();
        shared_->cancel.store(true);
        if (shared_->playing) shared_->playing->stop.store(true);
        WakeAllConditionVariable(&shared_->wake);
    }
    // The decode in progress cannot be cut short. Meanwhile this thread answers what other threads
    // and processes send it (a hand-off, a probe of whether it still answers); what is posted
    // stays queued, for the window it is meant for is going.
    const DWORD start = GetTickCount();
    HANDLE thread = thread_.get();
    bool ended = false;
    for (;;) {
        DWORD spent = GetTickCount() - start;
        if (spent >= ms) break;
        DWORD step = ms - spent < 50 ? ms - spent : 50;
        DWORD woke = answerMessages ? MsgWaitForMultipleObjects(1, &thread, FALSE, step, QS_SENDMESSAGE)
                                    : WaitForSingleObject(thread, step);
        if (woke == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        MSG msg;
        if (answerMessages) PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    thread_.reset();
    if (!ended) return false;
    std::deque<DecodedPicture> left;
    std::vector<Picture> retired;
    {
        SharedLock lock(*shared_);
        left.swap(shared_->results);
        retired.swap(shared_->retired);
    }
    for (Picture& old : retired) releasePicture(old);
    return true;
}
