// The worker protocol's rules: the size a job makes, the answers the viewer takes, and the private
// argument line. Window-free: the native build runs it too.
#include <gtest/gtest.h>

#include <cstring>

#include "image/platform_worker.h"

namespace {

// Each row gives the natural size, the target, the byte limit and the expected size. Pixels are
// counted at 4 bytes and the limit itself is allowed: 4000x3000 needs 48,000,000 bytes against
// 12,000,000, so both sides halve and 2000x1500 fills the limit exactly.
TEST(PlatformProtocol, TheOutputIsTheTargetOrTheNaturalSizeWithinTheLimit) {
    struct Case {
        int32_t nw, nh, tw, th;
        uint64_t limit;
        int32_t w, h;
    } cases[] = {
        {640, 480, 0, 0, 1u << 30, 640, 480},        // natural
        {640, 480, 320, 240, 1u << 30, 320, 240},    // the target
        {640, 480, 320, 0, 1u << 30, 640, 480},      // half a target is none
        {4000, 3000, 0, 0, 4000 * 3000, 2000, 1500}, // a quarter of the bytes: half each way
        {16384, 16384, 0, 0, uint64_t(256) << 20, 8192, 8192},
        {1, 1000000, 0, 0, 400, 1, 100},             // never below one pixel across
        {0, 480, 0, 0, 1u << 30, 0, 0},
        {640, 480, 0, 0, 3, 0, 0},                   // not even one pixel fits
    };
    for (const Case& c : cases) {
        const PlatformSize s = platformOutputSize(c.nw, c.nh, c.tw, c.th, c.limit);
        EXPECT_EQ(s.width, c.w) << c.nw << "x" << c.nh << " limit " << c.limit;
        EXPECT_EQ(s.height, c.h) << c.nw << "x" << c.nh << " limit " << c.limit;
        // A 0x0 answer means there is no output at all, as for a zero natural width or a limit of
        // 3 bytes, so only real sizes are held to the limit.
        if (s.width > 0) {
            EXPECT_LE(uint64_t(s.width) * uint64_t(s.height) * 4u, c.limit);
        }
    }
}

// Starts from one answer that passes and spoils it a step at a time, so a refusal can be traced to
// the rule named in the row. The job is sequence 7 with a limit of 1000 bytes, of which the good
// answer uses 200.
TEST(PlatformProtocol, OnlyASoundAnswerToThisJobIsTaken) {
    PlatformJobBlock good;
    std::memset(&good, 0, sizeof good);
    good.magic = kPlatformJobMagic;
    good.answeredSequence = 7;
    good.status = int32_t(PlatformStatus::Ok);
    good.width = good.fullWidth = 10;
    good.height = good.fullHeight = 5;
    good.outputBytes = 10 * 5 * 4;
    good.outputHandle = 0x44;
    EXPECT_TRUE(platformAnswerSound(good, 7, 1000));
    struct Bad {
        const char* what;
        void (*spoil)(PlatformJobBlock&);
    } bad[] = {
        {"another job's answer", [](PlatformJobBlock& b) { b.answeredSequence = 6; }},
        {"no magic", [](PlatformJobBlock& b) { b.magic = 0; }},
        {"an unknown status", [](PlatformJobBlock& b) { b.status = 99; }},
        {"bytes that are not the extent", [](PlatformJobBlock& b) { b.outputBytes = 199; }},
        {"an extent past the limit", [](PlatformJobBlock& b) { b.width = 100; b.outputBytes = 100 * 5 * 4; }},
        {"no pixels", [](PlatformJobBlock& b) { b.outputHandle = 0; }},
        {"a negative extent", [](PlatformJobBlock& b) { b.width = -10; }},
        {"no natural size", [](PlatformJobBlock& b) { b.fullWidth = 0; }},
    };
    // Every row works on a fresh copy, so faults do not add up. The row past the limit also sets
    // its bytes to match, 100 * 5 * 4 = 2000, which leaves the limit of 1000 as the only reason to
    // refuse it.
    for (const Bad& b : bad) {
        PlatformJobBlock spoilt = good;
        b.spoil(spoilt);
        EXPECT_FALSE(platformAnswerSound(spoilt, 7, 1000)) << b.what;
    }
    PlatformJobBlock failed = good;
    failed.status = int32_t(PlatformStatus::Failed);
    failed.outputHandle = 0;
    EXPECT_TRUE(platformAnswerSound(failed, 7, 1000));  // a failure is an answer too
    // A probe brings back no pixels, so zero extent, bytes and handle are accepted with an Ok
    // status; the natural size of 10x5 stays filled in.
    PlatformJobBlock probe = good;
    probe.probeOnly = 1;
    probe.width = probe.height = 0;
    probe.outputHandle = 0;
    probe.outputBytes = 0;
    EXPECT_TRUE(platformAnswerSound(probe, 7, 1000));
}

TEST(PlatformProtocol, TheWorkerArgumentIsTheFlagAndFourHandles) {
    uint64_t h[4] = {};
    ASSERT_TRUE(parsePlatformWorkerArguments("--vimora-platform-worker 12 34 56 78", h));
    EXPECT_EQ(h[0], 12u);
    EXPECT_EQ(h[3], 78u);
    // The flag must match whole, with exactly four decimal numbers after it, none of them zero or
    // too large for 64 bits.
    for (const char* line : {"", "C:\\Pictures", "--vimora-platform-worker", "--vimora-platform-worker 1 2 3",
                             "--vimora-platform-worker 1 2 3 4 5", "--vimora-platform-worker 1 2 x 4",
                             "--vimora-platform-worker 1 0 3 4", "--vimora-platform-workers 1 2 3 4",
                             "--vimora-platform-worker 99999999999999999999999 2 3 4", "-slide 1 2 3 4"})
        EXPECT_FALSE(parsePlatformWorkerArguments(line, h)) << line;
}

}  // namespace
