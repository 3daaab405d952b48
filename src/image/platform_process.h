// The platform's decoders in a worker process of our own (the protocol: image/platform_worker.h).
// One long-lived worker, started from our own program with a private argument, warm between
// jobs; restarted when it dies, replaced after kPlatformWorkerFailuresBeforeRecycle failed jobs;
// killed when a job passes kPlatformJobTimeLimitMs or is cancelled; held to
// kPlatformWorkerMemoryLimit by a job object where the system enforces one. A crash, a timeout or
// an overrun is a failed decode like any other. Call it from the decoder thread, never from the
// window thread: a job may take seconds.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/platform_worker.h"

// The program the worker is started from ("" or null: no worker; the caller decodes in its own
// process then). Our program names itself at start; a host that embeds the viewer names it or not.
void setPlatformWorkerProgram(const char* path);
bool platformWorkerEnabled();
// The time limit of one job (kPlatformJobTimeLimitMs unless changed: for tests).
void setPlatformJobTimeLimit(uint32_t ms);

struct PlatformPicture {
    int32_t width = 0, height = 0;          // the pixels' extent
    int32_t fullWidth = 0, fullHeight = 0;  // the natural size
    int32_t pixelFormat = 0;                // the platform's pixel format of the file
    bool opaque = true;
    std::unique_ptr<uint8_t[]> pixels;      // premultiplied BGRA, top row first, stride width x 4
};

enum class PlatformOutcome { Ok, Failed, TooLarge, OutOfMemory, Cancelled, Unavailable };

// Decodes these bytes (a file of kind `kind`) to premultiplied BGRA at `width` x `height` (0 x 0:
// the natural size, reduced evenly to fit `limit` bytes), or fails. With `probeOnly` only the
// natural size and the pixel format come back.
PlatformOutcome decodeOnPlatform(const uint8_t* bytes, size_t size, PlatformKind kind, int32_t width, int32_t height,
                                 uint64_t limit, const std::atomic<bool>* cancel, PlatformPicture& out,
                                 bool probeOnly = false);

// Ends the worker now (at shut-down: a job in progress is abandoned).
void stopPlatformWorker();

// What the current worker has done: its process id (0 while none runs), jobs and failures since it
// started, and workers started in all.
struct PlatformWorkerFacts {
    uint32_t processId = 0;
    uint32_t jobs = 0, failures = 0, starts = 0;
};
PlatformWorkerFacts platformWorkerFacts();

// The worker's own side: when `commandLine` is the private argument, runs the worker until the
// viewer goes and returns its exit code; -1 for any other command line.
int runPlatformWorkerIfAsked(const char* commandLine);
