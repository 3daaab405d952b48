#include "display/decoder.h"

#include <gdiplus.h>
#include <process.h>

#include <deque>
#include <vector>
#include <utility>

#include "display/picture.h"
#include "display/picture_stamp.h"

void (*decodeStartHook)(const char* path) = nullptr;

namespace {

// Enough of a file's start for the size its header claims (as the loader reads it).
constexpr DWORD kHeadBytes = 256 * 1024;

// The 32-bit pixels the file's header claims, or 0 when it claims nothing we can read.
uint64_t claimedPixelBytes(const char* path) {
    ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return 0;
    std::unique_ptr<uint8_t[]> head(new uint8_t[kHeadBytes]);
    DWORD got = 0;
    if (!ReadFile(file.get(), head.get(), kHeadBytes, &got, nullptr)) return 0;
    uint32_t w = 0, h = 0;
    if (!claimedImageSize(head.get(), got, w, h)) return 0;
    return uint64_t(w) * h * 4u;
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
};

void planJob(DecodeJob& job, const FitPlan* plan) {
    job.planned = plan != nullptr;
    job.plan = plan ? *plan : FitPlan{};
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

    DecodeJob shown;   // waiting to be decoded, before any ahead
    DecodeJob ahead;
    uint32_t latestShown = 0;  // the tags still wanted; a result with another tag is dropped
    uint32_t latestAhead = 0;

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
    return !s.stopping && (r.ahead ? r.tag == s.latestAhead : r.tag == s.latestShown);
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
        bool jobAutorotate = true;
        {
            SharedLock lock(s);
            while (!s.stopping && !s.shown.waiting && !s.ahead.waiting && s.retired.empty())
                SleepConditionVariableSRW(&s.wake, &s.lock, INFINITE, 0);
            freeing.swap(s.retired);
        }
        // Retired pictures go first, outside the lock: their memory is free before the next decode.
        for (Picture& old : freeing) releasePicture(old);
        freeing.clear();
        {
            SharedLock lock(s);
            if (s.stopping) break;
            if (!s.shown.waiting && !s.ahead.waiting) continue;
            DecodeJob& next = s.shown.waiting ? s.shown : s.ahead;
            job = next;
            jobAutorotate = s.autorotate;
            next.waiting = false;
            s.working = true;
            s.inProgress = job;
            s.inProgressStamped = false;
        }

        DecodedPicture result;
        if (decodeStartHook) decodeStartHook(job.path);
        copyText(result.path, job.path);
        result.stamp = readFileStamp(job.path);
        {
            SharedLock lock(s);
            s.inProgressStamp = result.stamp;
            s.inProgressStamped = true;
        }
        decodeFile(job.path, job.ahead ? job.budget : 0, result, jobAutorotate, job.planned ? &job.plan : nullptr);

        bool post = false;
        uint32_t tag = 0;
        {
            SharedLock lock(s);
            // A shown request may have taken this decode over meanwhile.
            result.tag = tag = s.inProgress.tag;
            result.ahead = s.inProgress.ahead;
            s.working = false;
            if (resultWanted(s, result)) {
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
    return 0;
}

}  // namespace

void decodeFile(const char* path, uint64_t budget, DecodedPicture& result, bool autorotate, const FitPlan* plan) {
    result.ok = false;
    result.skipped = false;
    releasePicture(result.picture);
    if (budget && claimedPixelBytes(path) > budget) {
        result.skipped = true;
        return;
    }
    loadPictureNoted(result.picture, path, autorotate);
    if (pictureEmpty(result.picture)) return;
    NaturalSize size = naturalSize(result.picture);
    // A header that claimed nothing (an icon, a metafile) is measured once decoded.
    if (budget && uint64_t(size.width) * size.height * 4u > budget) {
        releasePicture(result.picture);
        result.skipped = true;
        return;
    }
    decodeInFull(result.picture);
    if (plan) prepareDrawing(result.picture, plannedDrawSize(*plan, size));
    result.ok = true;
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

Decoder::~Decoder() { stop(30000, false); }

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
    return s.shown.waiting || s.ahead.waiting || s.working || !s.results.empty();
}

bool Decoder::stop(DWORD ms, bool answerMessages) {
    if (!running()) return true;
    {
        SharedLock lock(*shared_);
        shared_->stopping = true;
        shared_->shown.waiting = false;
        shared_->ahead.waiting = false;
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
