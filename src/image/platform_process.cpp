#include "image/platform_process.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/holders.h"

namespace {

// The largest input a job takes: the largest picture file the viewer reads.
constexpr uint64_t kPlatformInputLimit = uint64_t(1) << 30;

// A copy of `bytes` in a fresh file mapping (pagefile-backed), or null.
HANDLE mappingOf(const uint8_t* bytes, uint64_t size) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(size >> 32),
                                        DWORD(size & 0xFFFFFFFFu), nullptr);
    if (!mapping) return nullptr;
    ScopedMappedView view(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size_t(size)));
    if (!view) {
        ScopedHandle gone(mapping);
        return nullptr;
    }
    std::memcpy(view.get(), bytes, size_t(size));
    return mapping;
}

// ---- The viewer's side -----------------------------------------------------------------------

// The one worker and what the viewer knows of it. `lock` guards every field below it: one job
// at a time (a job holds it from the first write to the block until its answer is taken), the
// start and the end of the worker.
struct WorkerClient {
    SRWLOCK lock = SRWLOCK_INIT;
    std::string program;
    uint32_t timeLimit = kPlatformJobTimeLimitMs;
    ScopedHandle job;        // the job object the worker runs in (kills it when we go)
    ScopedHandle process;
    ScopedHandle blockMapping;
    ScopedMappedView blockView;
    ScopedHandle jobEvent, answerEvent;
    uint32_t processId = 0;
    uint32_t sequence = 0;
    uint32_t jobs = 0, failures = 0, starts = 0;

    PlatformJobBlock* block() const { return static_cast<PlatformJobBlock*>(blockView.get()); }

    void endWorker() {
        if (process) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 2000);
        }
        process.reset();
        blockView.reset();
        blockMapping.reset();
        jobEvent.reset();
        answerEvent.reset();
        processId = 0;
        jobs = failures = 0;
    }

    bool alive() const { return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT; }

    bool startWorker() {
        endWorker();
        if (program.empty()) return false;
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        blockMapping.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0,
                                              sizeof(PlatformJobBlock), nullptr));
        if (!blockMapping) return false;
        blockView.reset(MapViewOfFile(blockMapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(PlatformJobBlock)));
        jobEvent.reset(CreateEventA(&inherit, FALSE, FALSE, nullptr));
        answerEvent.reset(CreateEventA(&inherit, FALSE, FALSE, nullptr));
        HANDLE self = nullptr;
        DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0);
        ScopedHandle viewer(self);
        if (!blockView || !jobEvent || !answerEvent || !viewer) {
            endWorker();
            return false;
        }
        std::memset(block(), 0, sizeof(PlatformJobBlock));
        block()->magic = kPlatformJobMagic;

        if (!job) {
            job.reset(CreateJobObjectA(nullptr, nullptr));
            if (job) {
                JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
                limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                                          JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                                          JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
                limits.ProcessMemoryLimit = SIZE_T(kPlatformWorkerMemoryLimit);
                SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
            }
        }

        char line[64 + MAX_PATH * 3];
        const int n = std::snprintf(line, sizeof line, "\"%s\" %s %llu %llu %llu %llu", program.c_str(),
                                    kPlatformWorkerArgument,
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(blockMapping.get())),
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(jobEvent.get())),
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(answerEvent.get())),
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(viewer.get())));
        if (n <= 0 || size_t(n) >= sizeof line) {
            endWorker();
            return false;
        }
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessA(program.c_str(), line, nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                            nullptr, &startup, &started)) {
            endWorker();
            return false;
        }
        ScopedHandle thread(started.hThread);
        process.reset(started.hProcess);
        processId = started.dwProcessId;
        // Where the system takes the job object, the worker's memory is held to its limit; where it
        // does not (a viewer already in a job of its own), the worker's own size checks remain.
        if (job) AssignProcessToJobObject(job.get(), process.get());
        ResumeThread(thread.get());
        ++starts;
        return true;
    }

    // One job with the block filled but for its sequence; the answer stays in the block. Ok when
    // the worker answered soundly.
    PlatformOutcome run(const std::atomic<bool>* cancel, uint64_t limit) {
        PlatformJobBlock& b = *block();
        b.sequence = ++sequence;
        b.answeredSequence = 0;
        b.status = 0;
        MemoryBarrier();
        SetEvent(jobEvent.get());
        const DWORD start = GetTickCount();
        HANDLE waits[2] = {answerEvent.get(), process.get()};
        for (;;) {
            if (cancel && cancel->load()) {
                endWorker();
                return PlatformOutcome::Cancelled;
            }
            const DWORD spent = GetTickCount() - start;
            if (spent >= timeLimit) break;
            const DWORD step = timeLimit - spent < 20 ? timeLimit - spent : 20;
            const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, step);
            if (woke == WAIT_OBJECT_0) {
                MemoryBarrier();
                if (!platformAnswerSound(b, b.sequence, limit)) break;
                return PlatformOutcome::Ok;
            }
            if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED) break;  // the worker died
        }
        // Too slow, dead, or an answer that makes no sense: the worker goes, the load fails.
        endWorker();
        return PlatformOutcome::Failed;
    }
};

WorkerClient& client() {
    static WorkerClient* c = new WorkerClient;  // never destroyed: the job object ends the worker with us
    return *c;
}

class ClientLock {
public:
    ClientLock() { AcquireSRWLockExclusive(&client().lock); }
    ~ClientLock() { ReleaseSRWLockExclusive(&client().lock); }
    ClientLock(const ClientLock&) = delete;
    ClientLock& operator=(const ClientLock&) = delete;
};

PlatformOutcome outcomeOfStatus(int32_t status) {
    switch (PlatformStatus(status)) {
    case PlatformStatus::Ok: return PlatformOutcome::Ok;
    case PlatformStatus::TooLarge: return PlatformOutcome::TooLarge;
    case PlatformStatus::OutOfMemory: return PlatformOutcome::OutOfMemory;
    default: return PlatformOutcome::Failed;
    }
}

// ---- The worker's side -----------------------------------------------------------------------

LONG WINAPI endOnFault(EXCEPTION_POINTERS*) {
    // No report, no debugger: the viewer sees the process end and fails the load.
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool anyAlphaBelowOpaque(const uint8_t* pixels, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
        if (pixels[i * 4 + 3] != 255) return true;
    return false;
}

// One job, answered in `b`.
void serveJob(PlatformJobBlock& b, HANDLE input) {
    ScopedHandle inputMapping(input);
    b.width = b.height = b.fullWidth = b.fullHeight = b.pixelFormat = 0;
    b.opaque = 1;
    b.outputHandle = 0;
    b.outputBytes = 0;
    if (b.inputBytes == 0 || b.inputBytes > kPlatformInputLimit || b.outputLimit > kPlatformOutputLimit) {
        b.status = int32_t(PlatformStatus::BadJob);
        return;
    }
    ScopedMappedView view(MapViewOfFile(input, FILE_MAP_READ, 0, 0, size_t(b.inputBytes)));
    if (!view) {
        b.status = int32_t(PlatformStatus::OutOfMemory);
        return;
    }
    // The decoder reads a stream of its own over a copy of the bytes.
    IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(view.get()), UINT(b.inputBytes));
    view.reset();
    inputMapping.reset();
    if (!stream) {
        b.status = int32_t(PlatformStatus::OutOfMemory);
        return;
    }
    ComPtr<IStream> held(stream);
    std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(stream));
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0) {
        b.status = int32_t(PlatformStatus::Failed);
        return;
    }
    const uint64_t naturalWidth = image->GetWidth(), naturalHeight = image->GetHeight();
    if (naturalWidth > 0x7FFFFFFF || naturalHeight > 0x7FFFFFFF ||
        naturalWidth * naturalHeight > (uint64_t(1) << 28)) {
        b.status = int32_t(PlatformStatus::TooLarge);
        return;
    }
    b.fullWidth = int32_t(naturalWidth);
    b.fullHeight = int32_t(naturalHeight);
    b.pixelFormat = int32_t(image->GetPixelFormat());
    if (b.probeOnly) {
        b.status = int32_t(PlatformStatus::Ok);
        return;
    }
    // The size check of our own, before anything is allocated for the output.
    const PlatformSize out =
        platformOutputSize(b.fullWidth, b.fullHeight, b.targetWidth, b.targetHeight, b.outputLimit);
    if (out.width <= 0 || out.height <= 0) {
        b.status = int32_t(PlatformStatus::TooLarge);
        return;
    }
    const uint64_t bytes = uint64_t(out.width) * uint64_t(out.height) * 4u;
    HANDLE output = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(bytes >> 32),
                                       DWORD(bytes & 0xFFFFFFFFu), nullptr);
    if (!output) {
        b.status = int32_t(PlatformStatus::OutOfMemory);
        return;
    }
    ScopedHandle outputMapping(output);
    ScopedMappedView pixels(MapViewOfFile(output, FILE_MAP_WRITE, 0, 0, size_t(bytes)));
    if (!pixels) {
        b.status = int32_t(PlatformStatus::OutOfMemory);
        return;
    }
    auto* target = static_cast<uint8_t*>(pixels.get());
    bool drawn = false;
    const bool raster = image->GetType() == Gdiplus::ImageTypeBitmap;
    if (raster && out.width == b.fullWidth && out.height == b.fullHeight) {
        // At its own size a bitmap's pixels are taken as they are, converted by the platform.
        Gdiplus::BitmapData data = {};
        data.Width = UINT(out.width);
        data.Height = UINT(out.height);
        data.Stride = out.width * 4;
        data.PixelFormat = PixelFormat32bppPARGB;
        data.Scan0 = target;
        Gdiplus::Rect all(0, 0, out.width, out.height);
        auto* bitmap = static_cast<Gdiplus::Bitmap*>(image.get());
        if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                             PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
            bitmap->UnlockBits(&data);
            drawn = true;
        }
    }
    if (!drawn && raster && out.width == b.fullWidth && out.height == b.fullHeight) {
        // Its pixels could not be had whole (a cut or damaged file): a failure, as it is here.
        b.status = int32_t(PlatformStatus::Failed);
        return;
    }
    if (!drawn) {
        // A metafile is played, and a bitmap scaled, at the size asked for.
        Gdiplus::Bitmap canvas(out.width, out.height, out.width * 4, PixelFormat32bppPARGB, target);
        if (canvas.GetLastStatus() != Gdiplus::Ok) {
            b.status = int32_t(PlatformStatus::OutOfMemory);
            return;
        }
        // A fresh mapping is zeroed already: transparent black where nothing is drawn.
        Gdiplus::Graphics g(&canvas);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        if (raster) g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        drawn = g.DrawImage(image.get(), 0, 0, out.width, out.height) == Gdiplus::Ok;
    }
    if (!drawn) {
        b.status = int32_t(PlatformStatus::Failed);
        return;
    }
    b.width = out.width;
    b.height = out.height;
    b.opaque = anyAlphaBelowOpaque(target, uint64_t(out.width) * uint64_t(out.height)) ? 0 : 1;
    pixels.reset();
    // The viewer takes the mapping out of our handle table, closing our handle as it does.
    b.outputHandle = reinterpret_cast<uintptr_t>(outputMapping.detach());
    b.outputBytes = bytes;
    b.status = int32_t(PlatformStatus::Ok);
}

}  // namespace

void setPlatformWorkerProgram(const char* path) {
    ClientLock lock;
    WorkerClient& c = client();
    c.endWorker();
    c.program = path ? path : "";
}

bool platformWorkerEnabled() {
    ClientLock lock;
    return !client().program.empty();
}

void setPlatformJobTimeLimit(uint32_t ms) {
    ClientLock lock;
    client().timeLimit = ms ? ms : kPlatformJobTimeLimitMs;
}

PlatformOutcome decodeOnPlatform(const uint8_t* bytes, size_t size, PlatformKind kind, int32_t width, int32_t height,
                                 uint64_t limit, const std::atomic<bool>* cancel, PlatformPicture& out,
                                 bool probeOnly) {
    out = PlatformPicture{};
    if (!bytes || size == 0 || size > kPlatformInputLimit) return PlatformOutcome::Failed;
    if (limit == 0 || limit > kPlatformOutputLimit) limit = kPlatformOutputLimit;
    if (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4u > limit) return PlatformOutcome::TooLarge;
    ClientLock lock;
    WorkerClient& c = client();
    if (c.program.empty()) return PlatformOutcome::Unavailable;
    if (c.alive() && (c.failures >= kPlatformWorkerFailuresBeforeRecycle || c.jobs >= kPlatformWorkerJobsBeforeRecycle))
        c.endWorker();
    if (!c.alive() && !c.startWorker()) return PlatformOutcome::Unavailable;

    ScopedHandle input(mappingOf(bytes, size));
    HANDLE remote = nullptr;
    if (!input || !DuplicateHandle(GetCurrentProcess(), input.get(), c.process.get(), &remote,
                                   FILE_MAP_READ, FALSE, 0))
        return PlatformOutcome::OutOfMemory;
    PlatformJobBlock& b = *c.block();
    b.kind = uint32_t(kind);
    b.probeOnly = probeOnly ? 1 : 0;
    b.inputHandle = reinterpret_cast<uintptr_t>(remote);
    b.inputBytes = size;
    b.targetWidth = width > 0 && height > 0 ? width : 0;
    b.targetHeight = width > 0 && height > 0 ? height : 0;
    b.outputLimit = limit;
    ++c.jobs;
    const PlatformOutcome ran = c.run(cancel, limit);
    if (ran != PlatformOutcome::Ok) {
        // A dead or killed worker starts afresh with the next job.
        return ran;
    }
    out.fullWidth = b.fullWidth;
    out.fullHeight = b.fullHeight;
    out.pixelFormat = b.pixelFormat;
    const PlatformOutcome answered = outcomeOfStatus(b.status);
    if (answered != PlatformOutcome::Ok) {
        ++c.failures;
        return answered;
    }
    if (probeOnly) return PlatformOutcome::Ok;

    HANDLE local = nullptr;
    if (!DuplicateHandle(c.process.get(), reinterpret_cast<HANDLE>(uintptr_t(b.outputHandle)), GetCurrentProcess(),
                         &local, FILE_MAP_READ, FALSE, DUPLICATE_CLOSE_SOURCE)) {
        c.endWorker();
        return PlatformOutcome::Failed;
    }
    ScopedHandle output(local);
    ScopedMappedView view(MapViewOfFile(local, FILE_MAP_READ, 0, 0, size_t(b.outputBytes)));
    if (!view) return PlatformOutcome::OutOfMemory;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(b.outputBytes)]);
    if (!pixels) return PlatformOutcome::OutOfMemory;
    std::memcpy(pixels.get(), view.get(), size_t(b.outputBytes));
    out.width = b.width;
    out.height = b.height;
    out.opaque = b.opaque != 0;
    out.pixels = std::move(pixels);
    return PlatformOutcome::Ok;
}

void stopPlatformWorker() {
    // A job in progress holds the lock until its cancel is seen (within a few milliseconds); if
    // it still does, the job object ends the worker with this process.
    if (!TryAcquireSRWLockExclusive(&client().lock)) return;
    client().endWorker();
    ReleaseSRWLockExclusive(&client().lock);
}

PlatformWorkerFacts platformWorkerFacts() {
    ClientLock lock;
    const WorkerClient& c = client();
    PlatformWorkerFacts f;
    f.processId = c.alive() ? c.processId : 0;
    f.jobs = c.jobs;
    f.failures = c.failures;
    f.starts = c.starts;
    return f;
}

int runPlatformWorkerIfAsked(const char* commandLine) {
    uint64_t handles[4];
    if (!parsePlatformWorkerArguments(commandLine, handles)) return -1;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnFault);
    HANDLE blockMapping = reinterpret_cast<HANDLE>(uintptr_t(handles[0]));
    HANDLE jobEvent = reinterpret_cast<HANDLE>(uintptr_t(handles[1]));
    HANDLE answerEvent = reinterpret_cast<HANDLE>(uintptr_t(handles[2]));
    HANDLE viewer = reinterpret_cast<HANDLE>(uintptr_t(handles[3]));
    ScopedMappedView view(MapViewOfFile(blockMapping, FILE_MAP_WRITE, 0, 0, sizeof(PlatformJobBlock)));
    if (!view) return 2;
    auto* block = static_cast<volatile PlatformJobBlock*>(view.get());
    GdiplusSession gdiplus;
    if (!gdiplus.start()) return 2;
    HANDLE waits[2] = {jobEvent, viewer};
    // This loop is the worker process's whole life: the process has no window and no message
    // queue (WinMain returns through here before any of the viewer starts), so waiting without a
    // limit for the next job or for the viewer's end holds up nobody.
    for (;;) {
        // The viewer gone, the worker goes too.
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        PlatformJobBlock job;
        std::memcpy(&job, const_cast<PlatformJobBlock*>(block), sizeof job);
        if (job.magic != kPlatformJobMagic) break;
        serveJob(job, reinterpret_cast<HANDLE>(uintptr_t(job.inputHandle)));
        // The answer whole, its sequence last.
        job.answeredSequence = 0;
        std::memcpy(const_cast<PlatformJobBlock*>(block), &job, sizeof job);
        MemoryBarrier();
        block->answeredSequence = job.sequence;
        MemoryBarrier();
        SetEvent(answerEvent);
    }
    return 0;
}
