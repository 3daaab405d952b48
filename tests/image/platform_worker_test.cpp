// The platform's decoders in their worker process: the program itself started with the private
// argument. Pictures come back as our own pixels at the size asked; a crash, a hang or a cancel is
// one failed job, and the next job finds a worker again.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "image/platform_process.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;

class PlatformWorker : public ::testing::Test {
protected:
    void SetUp() override {
        const char* program = std::getenv("VIMORA_EXE");
        if (!program || !*program) GTEST_SKIP() << "VIMORA_EXE names no program";
        setPlatformWorkerProgram(program);
        setPlatformJobTimeLimit(0);
    }
    void TearDown() override {
        setPlatformJobTimeLimit(0);
        setPlatformWorkerProgram(nullptr);
    }
    static uint32_t pixelAt(const PlatformPicture& p, int x, int y) {
        const uint8_t* q = p.pixels.get() + (size_t(y) * size_t(p.width) + size_t(x)) * 4;
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
};

// A metafile of `count` small ellipses, slow to play.
Bytes manyEllipses(uint32_t count) {
    bytes::Emf e(400, 300);
    for (uint32_t i = 0; i < count; ++i) e.record(42, {i % 390, 10 + i % 280, i % 390 + 8, 18 + i % 280});
    return e.finish();
}

TEST_F(PlatformWorker, DecodesRastersWholeAndPlaysMetafilesAtTheSizeAsked) {
    struct Case {
        const char* name;
        Bytes file;
        PlatformKind kind;
        int32_t width, height;  // asked
        int32_t gotWidth, gotHeight, fullWidth, fullHeight;
        uint32_t colour;
    } cases[] = {
        {"tiff", bytes::tiffFile(24, 16, 0x3366CC), PlatformKind::Raster, 0, 0, 24, 16, 24, 16, 0x3366CC},
        {"ico", bytes::icoFile(32, 0xCC3300), PlatformKind::Raster, 0, 0, 32, 32, 32, 32, 0xCC3300},
        {"emf at 4x", bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0x00AA44).finish(), PlatformKind::Metafile, 160, 120,
         160, 120, 40, 30, 0x00AA44},
        {"emf at half", bytes::Emf(40, 30).fill(1, 0, 0, 39, 29, 0x0044AA).finish(), PlatformKind::Metafile, 20, 15,
         20, 15, 40, 30, 0x0044AA},
    };
    const uint32_t starts = platformWorkerFacts().starts;
    for (const Case& c : cases) {
        PlatformPicture p;
        ASSERT_EQ(decodeOnPlatform(c.file.data(), c.file.size(), c.kind, c.width, c.height, 0, nullptr, p),
                  PlatformOutcome::Ok)
            << c.name;
        EXPECT_EQ(p.width, c.gotWidth) << c.name;
        EXPECT_EQ(p.height, c.gotHeight) << c.name;
        // A metafile's natural size is the platform's reading of its frame (it may round down).
        EXPECT_NEAR(p.fullWidth, c.fullWidth, c.kind == PlatformKind::Metafile ? 1 : 0) << c.name;
        EXPECT_NEAR(p.fullHeight, c.fullHeight, c.kind == PlatformKind::Metafile ? 1 : 0) << c.name;
        ASSERT_TRUE(p.pixels) << c.name;
        EXPECT_EQ(pixelAt(p, p.width / 2, p.height / 2), c.colour) << c.name << std::hex << " " << pixelAt(p, p.width / 2, p.height / 2);
    }
    // One warm worker served them all.
    EXPECT_EQ(platformWorkerFacts().starts, starts + 1);
    EXPECT_NE(platformWorkerFacts().processId, 0u);
}

TEST_F(PlatformWorker, AJobPastItsTimeLimitKillsTheWorkerAndTheNextJobStartsAnother) {
    setPlatformJobTimeLimit(300);
    const uint32_t starts = platformWorkerFacts().starts;
    const Bytes slow = manyEllipses(400000);
    PlatformPicture p;
    const DWORD start = GetTickCount();
    EXPECT_EQ(decodeOnPlatform(slow.data(), slow.size(), PlatformKind::Metafile, 400, 300, 0, nullptr, p),
              PlatformOutcome::Failed);
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(platformWorkerFacts().processId, 0u) << "the worker was not ended";
    setPlatformJobTimeLimit(0);
    const Bytes tiff = bytes::tiffFile(8, 8, 0x112233);
    EXPECT_EQ(decodeOnPlatform(tiff.data(), tiff.size(), PlatformKind::Raster, 0, 0, 0, nullptr, p), PlatformOutcome::Ok);
    EXPECT_EQ(platformWorkerFacts().starts, starts + 2);
}

TEST_F(PlatformWorker, ACancelEndsTheJobAtOnce) {
    const Bytes slow = manyEllipses(400000);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        Sleep(200);
        cancel = true;
    });
    PlatformPicture p;
    const DWORD start = GetTickCount();
    const PlatformOutcome outcome = decodeOnPlatform(slow.data(), slow.size(), PlatformKind::Metafile, 400, 300, 0, &cancel, p);
    const DWORD spent = GetTickCount() - start;
    canceller.join();
    EXPECT_EQ(outcome, PlatformOutcome::Cancelled);
    EXPECT_LT(spent, 1000u);
}

// Files the platform fails on, or that took its player down: each is one failed job, and the worker
// (or its successor) goes on.
TEST_F(PlatformWorker, WhatThePlatformCannotDecodeIsAFailedJobAndTheNextGoesOn) {
    const Bytes tiff = bytes::tiffFile(8, 8, 0x445566);
    for (const bytes::NamedFile& f : bytes::hostileMetafiles()) {
        PlatformPicture p;
        const PlatformOutcome outcome =
            decodeOnPlatform(f.bytes.data(), f.bytes.size(), PlatformKind::Metafile, 40, 30, 0, nullptr, p);
        EXPECT_TRUE(outcome == PlatformOutcome::Ok || outcome == PlatformOutcome::Failed) << f.name;
        PlatformPicture next;
        EXPECT_EQ(decodeOnPlatform(tiff.data(), tiff.size(), PlatformKind::Raster, 0, 0, 0, nullptr, next),
                  PlatformOutcome::Ok)
            << "after " << f.name;
    }
    Bytes garbage(5000, 0x5A);
    PlatformPicture p;
    EXPECT_EQ(decodeOnPlatform(garbage.data(), garbage.size(), PlatformKind::Raster, 0, 0, 0, nullptr, p),
              PlatformOutcome::Failed);
    // Too large an output is refused before anything is asked of the worker.
    EXPECT_EQ(decodeOnPlatform(tiff.data(), tiff.size(), PlatformKind::Raster, 20000, 20000, 0, nullptr, p),
              PlatformOutcome::TooLarge);
}

// The platform keeps memory of every file it fails on: after kPlatformWorkerFailuresBeforeRecycle
// failed jobs the worker is replaced by a fresh one.
TEST_F(PlatformWorker, AWorkerIsReplacedAfterItsFailures) {
    // A TIFF whose compression the platform does not know: well formed, never decoded.
    Bytes unknown = bytes::tiffFile(16, 16, 0x808080);
    bool found = false;
    for (size_t at = bytes::get32(unknown, 4) + 2; at + 12 <= unknown.size() && !found; at += 12) {
        if (unknown[at] == (259 & 0xFF) && unknown[at + 1] == (259 >> 8)) {
            bytes::set16(unknown, at + 8, 40000);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    const uint32_t starts = platformWorkerFacts().starts;
    PlatformPicture p;
    const uint32_t jobs = 2 * kPlatformWorkerFailuresBeforeRecycle + 1;
    for (uint32_t i = 0; i < jobs; ++i)
        ASSERT_EQ(decodeOnPlatform(unknown.data(), unknown.size(), PlatformKind::Raster, 0, 0, 0, nullptr, p),
                  PlatformOutcome::Failed)
            << "job " << i;
    EXPECT_EQ(platformWorkerFacts().starts, starts + 3);
    EXPECT_EQ(platformWorkerFacts().failures, 1u);
}

}  // namespace
