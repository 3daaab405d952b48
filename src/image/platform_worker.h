// The protocol of the platform's decoders run in a worker process of our own: the job the viewer
// writes and the answer the worker writes, both in one small block of shared memory, and the
// rules each side holds the other to. Window-free: plain values only (the process side is in
// image/platform_process.h).
//
// The platform's players and decoders (metafiles, icons, TIFF, the kinds our libraries leave
// them) have been seen to crash on files our checks pass, to leak on every failed load and to run
// for minutes. In a worker of their own a crash, a hang or an overrun is one failed load: the
// viewer kills the worker, reports the file like any other it could not load, and the next job
// starts a fresh worker.
#pragma once
#include <cstddef>
#include <cstdint>

// The longest one job may take before the worker is killed and the load fails: about what the
// largest picture our checks admit (16384 x 16384) takes at the rate the platform decodes a
// 1024 x 768 TIFF here (24 ms, so some 8 s), far beyond what a slideshow waits for a picture.
constexpr uint32_t kPlatformJobTimeLimitMs = 8000;
// The most memory the worker may commit, enforced by a job object where the system does: the
// largest admitted picture decoded whole (1 GiB at 32 bits) and room for the player besides.
constexpr uint64_t kPlatformWorkerMemoryLimit = uint64_t(1536) << 20;
// The most bytes of pixels one answer may carry; the worker checks its own output against it
// before it allocates anything, and the viewer checks the answer again.
constexpr uint64_t kPlatformOutputLimit = uint64_t(256) << 20;
// A worker is replaced after this many failed jobs (the platform's decoders keep memory of every
// file they fail on), or after this many jobs in all.
constexpr uint32_t kPlatformWorkerFailuresBeforeRecycle = 16;
constexpr uint32_t kPlatformWorkerJobsBeforeRecycle = 2000;

// The private argument that makes our program a worker, followed by the four handle values it
// inherits: the job block, the job event, the answer event, the viewer's process.
constexpr const char kPlatformWorkerArgument[] = "--vimora-platform-worker";

enum class PlatformKind : uint32_t { Raster = 1, Metafile = 2 };

enum class PlatformStatus : int32_t {
    None = 0,
    Ok,
    Failed,       // the platform could not decode it
    TooLarge,     // the picture or the output would pass the limits
    OutOfMemory,
    BadJob,       // the job block made no sense (never from our own viewer)
};

// The block both sides share. The viewer fills the job and raises the job event; the worker
// fills the answer, `answered` last, and raises the answer event.
struct PlatformJobBlock {
    uint32_t magic;
    uint32_t sequence;  // the job's number; the answer repeats it
    // The job.
    uint32_t kind;          // PlatformKind
    uint32_t probeOnly;     // 1: only the natural size and format, no pixels
    uint64_t inputHandle;   // a file mapping of the file's bytes, in the worker's handle table
    uint64_t inputBytes;
    int32_t targetWidth;    // the size to draw at; 0 x 0: the natural size, reduced to the limit
    int32_t targetHeight;
    uint64_t outputLimit;   // at most this many bytes of pixels
    // The answer.
    uint32_t answeredSequence;
    int32_t status;         // PlatformStatus
    int32_t width, height;  // the pixels' extent
    int32_t fullWidth, fullHeight;  // the natural size
    int32_t pixelFormat;    // the platform's pixel format of the decoded file
    uint32_t opaque;        // 1: every alpha is 255
    uint64_t outputHandle;  // a file mapping of width x height x 4 bytes, in the worker's handle table
    uint64_t outputBytes;
};
constexpr uint32_t kPlatformJobMagic = 0x4A6D6956u;  // "VimJ"

// The size a worker makes for a job: the target when one is given, else the natural size,
// reduced evenly until its pixels fit `limit` bytes (at least 1 x 1). {0, 0} for a natural size
// of nothing.
struct PlatformSize {
    int32_t width = 0, height = 0;
};
PlatformSize platformOutputSize(int32_t naturalWidth, int32_t naturalHeight, int32_t targetWidth,
                                int32_t targetHeight, uint64_t limit);

// The worker's answer as the viewer takes it: the sequence it asked, a status it knows, and for
// pixels an extent within the limit whose bytes are exactly what the answer says.
bool platformAnswerSound(const PlatformJobBlock& block, uint32_t sequence, uint64_t limit);

// The four handle values of a worker's argument line ("--vimora-platform-worker a b c d"); false
// for anything else.
bool parsePlatformWorkerArguments(const char* line, uint64_t (&handles)[4]);
