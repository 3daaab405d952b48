// The frame composer on GIF and WebP animations written here byte by byte: each disposal, the
// transparent index, frames outside and larger than the canvas, interlace, palettes, the loop count
// and the delays, the reduction, and hostile files (100,000 frames, cut or broken data). Exact
// pixels throughout. Window-free: the native build runs it under the sanitizers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/animation.h"
#include "support/image_bytes.h"

namespace {

using bytes::Bytes;
using bytes::GifFrame;
using bytes::WebpFrame;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
const std::vector<uint32_t> kPalette = {kRed, kGreen, kBlue, kWhite};

// 0xAARRGGBB of a premultiplied BGRA pixel.
uint32_t pixelAt(const AnimationFrame& f, int x, int y) {
    const uint8_t* p = f.pixels.get() + (size_t(y) * size_t(f.width) + size_t(x)) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

GifFrame solidFrame(int32_t left, int32_t top, uint32_t w, uint32_t h, uint8_t index, int disposal = 0) {
    GifFrame f;
    f.left = left;
    f.top = top;
    f.w = w;
    f.h = h;
    f.indexes.assign(size_t(w) * h, index);
    f.disposal = disposal;
    return f;
}

// Every frame of the first play.
std::vector<AnimationFrame> composeAll(const Bytes& file, AnimationInfo* info = nullptr, int32_t w = 0, int32_t h = 0) {
    AnimationComposer composer;
    std::vector<AnimationFrame> frames;
    EXPECT_EQ(composer.open(file.data(), file.size()), DecodeStatus::Ok);
    if (info) *info = composer.info();
    for (uint32_t i = 0; i < composer.info().frames; ++i) {
        AnimationFrame f;
        EXPECT_EQ(composer.next(f, w, h), DecodeStatus::Ok) << "frame " << i;
        frames.push_back(std::move(f));
    }
    return frames;
}

constexpr uint32_t kOpaqueRed = 0xFFFF0000, kOpaqueGreen = 0xFF00FF00, kOpaqueBlue = 0xFF0000FF, kClear = 0;

// A red screen, a green square at (1, 1) left behind by its disposal, then a blue dot at (0, 0):
// what the third frame shows where the square was.
TEST(AnimationGif, EachDisposalLeavesWhatItSays) {
    struct Case {
        int disposal;
        uint32_t underSquare;
    } cases[] = {{0, kOpaqueGreen}, {1, kOpaqueGreen}, {2, kClear}, {3, kOpaqueRed}};
    for (const Case& c : cases) {
        const Bytes file = bytes::gifAnimation(4, 4, kPalette,
                                               {solidFrame(0, 0, 4, 4, 0), solidFrame(1, 1, 2, 2, 1, c.disposal),
                                                solidFrame(0, 0, 1, 1, 2)},
                                               0);
        AnimationInfo info;
        const std::vector<AnimationFrame> frames = composeAll(file, &info);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(info.width, 4);
        EXPECT_EQ(info.height, 4);
        // The square as drawn, over the red screen.
        EXPECT_EQ(pixelAt(frames[1], 1, 1), kOpaqueGreen);
        EXPECT_EQ(pixelAt(frames[1], 3, 3), kOpaqueRed);
        EXPECT_EQ(pixelAt(frames[2], 0, 0), kOpaqueBlue);
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 2; ++x) EXPECT_EQ(pixelAt(frames[2], x, y), c.underSquare) << "disposal " << c.disposal;
        EXPECT_EQ(pixelAt(frames[2], 3, 0), kOpaqueRed);
        EXPECT_EQ(frames[2].opaque, c.disposal != 2);
    }
}

TEST(AnimationGif, TransparentIndexShowsWhatLiesBelow) {
    // The first frame leaves the bottom row transparent; the second paints a checker of blue and
    // transparent over the whole screen.
    GifFrame first = solidFrame(0, 0, 2, 2, 0);
    first.indexes = {0, 0, 3, 3};
    first.transparent = 3;
    GifFrame second = solidFrame(0, 0, 2, 2, 2);
    second.indexes = {2, 1, 1, 2};
    second.transparent = 1;
    const std::vector<AnimationFrame> frames = composeAll(bytes::gifAnimation(2, 2, kPalette, {first, second}, 0));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(frames[0].opaque);
    EXPECT_EQ(pixelAt(frames[0], 0, 0), kOpaqueRed);
    EXPECT_EQ(pixelAt(frames[0], 0, 1), kClear);
    EXPECT_EQ(pixelAt(frames[1], 0, 0), kOpaqueBlue);
    EXPECT_EQ(pixelAt(frames[1], 1, 0), kOpaqueRed);  // through the hole: the first frame's red
    EXPECT_EQ(pixelAt(frames[1], 0, 1), kClear);      // through the hole: nothing yet
    EXPECT_EQ(pixelAt(frames[1], 1, 1), kOpaqueBlue);
}

TEST(AnimationGif, FramesAreClippedToTheCanvas) {
    // Half outside at the bottom right, wholly outside, larger than the whole canvas.
    const Bytes file = bytes::gifAnimation(
        4, 4, kPalette,
        {solidFrame(0, 0, 4, 4, 0), solidFrame(2, 2, 4, 4, 1), solidFrame(40, 40, 3, 3, 2), solidFrame(0, 0, 64, 64, 3)},
        0);
    AnimationInfo info;
    const std::vector<AnimationFrame> frames = composeAll(file, &info);
    ASSERT_EQ(frames.size(), 4u);
    for (const AnimationFrame& f : frames) {
        EXPECT_EQ(f.width, 4);
        EXPECT_EQ(f.height, 4);
    }
    EXPECT_EQ(pixelAt(frames[1], 1, 1), kOpaqueRed);
    EXPECT_EQ(pixelAt(frames[1], 2, 2), kOpaqueGreen);
    EXPECT_EQ(pixelAt(frames[1], 3, 3), kOpaqueGreen);
    // Outside: nothing drawn, but a frame all the same, with its delay.
    EXPECT_EQ(frames[2].index, 2u);
    EXPECT_EQ(frames[2].delay, 100u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(frames[2], x, y), pixelAt(frames[1], x, y));
    EXPECT_EQ(pixelAt(frames[3], 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(frames[3], 3, 3), 0xFFFFFFFFu);
}

TEST(AnimationGif, InterlacedRowsAndLocalPalettesLandRight) {
    // Ten rows, each its own index, sent in the four passes; the second frame brings a palette of
    // its own in which index 0 is white.
    GifFrame rows = solidFrame(0, 0, 1, 10, 0);
    for (uint8_t y = 0; y < 10; ++y) rows.indexes[y] = y % 3;
    rows.interlaced = true;
    GifFrame local = solidFrame(0, 0, 1, 1, 0);
    local.palette = {kWhite};
    const std::vector<AnimationFrame> frames = composeAll(bytes::gifAnimation(1, 10, kPalette, {rows, local}, 0));
    ASSERT_EQ(frames.size(), 2u);
    const uint32_t expected[3] = {kOpaqueRed, kOpaqueGreen, kOpaqueBlue};
    for (int y = 0; y < 10; ++y) EXPECT_EQ(pixelAt(frames[0], 0, y), expected[y % 3]) << "row " << y;
    EXPECT_EQ(pixelAt(frames[1], 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(frames[1], 0, 1), kOpaqueGreen);
}

TEST(AnimationGif, LoopCountsAndDelays) {
    struct Case {
        int32_t loops;  // -1: no NETSCAPE block
        uint32_t plays;
    } cases[] = {{-1, 1}, {0, 0}, {1, 2}, {5, 6}};
    for (const Case& c : cases) {
        AnimationComposer composer;
        const Bytes file = bytes::gifAnimation(2, 2, kPalette, {solidFrame(0, 0, 2, 2, 0), solidFrame(0, 0, 2, 2, 1)}, c.loops);
        ASSERT_EQ(composer.open(file.data(), file.size()), DecodeStatus::Ok);
        EXPECT_EQ(composer.info().plays, c.plays) << "loops " << c.loops;
        EXPECT_EQ(composer.info().frames, 2u);
    }
    // Stated in 1/100 s: 0 and 1 are shown for 100 ms, as browsers do, 2 and more as stated.
    const uint32_t stated[] = {0, 1, 2, 7, 50};
    const uint32_t shown[] = {100, 100, 20, 70, 500};
    std::vector<GifFrame> frames;
    for (uint32_t d : stated) {
        frames.push_back(solidFrame(0, 0, 1, 1, 0));
        frames.back().delay = d;
    }
    const std::vector<AnimationFrame> out = composeAll(bytes::gifAnimation(1, 1, kPalette, frames, 0));
    ASSERT_EQ(out.size(), 5u);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].delay, shown[i]) << "stated " << stated[i];
}

TEST(AnimationGif, APlayStartsAgainFromAClearCanvas) {
    AnimationComposer composer;
    const Bytes file = bytes::gifAnimation(2, 1, kPalette, {solidFrame(0, 0, 1, 1, 0), solidFrame(1, 0, 1, 1, 1)}, 0);
    ASSERT_EQ(composer.open(file.data(), file.size()), DecodeStatus::Ok);
    AnimationFrame f;
    const uint32_t indexes[] = {0, 1, 0, 1, 0};
    for (uint32_t expected : indexes) {
        ASSERT_EQ(composer.next(f, 0, 0), DecodeStatus::Ok);
        EXPECT_EQ(f.index, expected);
        // The green of frame 1 is gone when frame 0 comes again.
        EXPECT_EQ(pixelAt(f, 1, 0), expected == 1 ? kOpaqueGreen : kClear);
    }
}

TEST(AnimationGif, FramesComeReducedToTheSizeAsked) {
    // A 64 x 32 screen, left half red and right half blue, asked for at 16 x 8.
    GifFrame halves = solidFrame(0, 0, 64, 32, 0);
    for (size_t i = 0; i < halves.indexes.size(); ++i) halves.indexes[i] = (i % 64) < 32 ? 0 : 2;
    const std::vector<AnimationFrame> frames =
        composeAll(bytes::gifAnimation(64, 32, kPalette, {halves, solidFrame(0, 0, 64, 32, 1)}, 0), nullptr, 16, 8);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].width, 16);
    EXPECT_EQ(frames[0].height, 8);
    EXPECT_EQ(pixelAt(frames[0], 0, 0), kOpaqueRed);
    EXPECT_EQ(pixelAt(frames[0], 15, 7), kOpaqueBlue);
    EXPECT_EQ(pixelAt(frames[1], 8, 4), kOpaqueGreen);
    // More than the canvas: the canvas.
    const std::vector<AnimationFrame> whole =
        composeAll(bytes::gifAnimation(64, 32, kPalette, {halves, halves}, 0), nullptr, 640, 320);
    EXPECT_EQ(whole[0].width, 64);
    EXPECT_EQ(whole[0].height, 32);
}

TEST(AnimationGif, StillsAndOtherKindsAreNotAnimations) {
    AnimationComposer composer;
    const Bytes one = bytes::gifAnimation(2, 2, kPalette, {solidFrame(0, 0, 2, 2, 0)}, 0);
    EXPECT_EQ(composer.open(one.data(), one.size()), DecodeStatus::NotOurs);
    const Bytes png = bytes::pngFile(2, 2, kRed);
    EXPECT_EQ(composer.open(png.data(), png.size()), DecodeStatus::NotOurs);
    AnimationFrame f;
    EXPECT_EQ(composer.next(f, 0, 0), DecodeStatus::Failed);
}

TEST(AnimationBudget, FramesAheadFitTheBudgetOrTheAnimationStaysStill) {
    constexpr uint64_t MiB = uint64_t(1) << 20;
    struct Case {
        uint64_t budget, composer, frame;
        uint32_t ahead;
    } cases[] = {
        {0, 500 * MiB, 100 * MiB, kFramesAhead},  // no limit
        {128 * MiB, 8 * MiB, 8 * MiB, kFramesAhead},
        {128 * MiB, 100 * MiB, 9 * MiB, 2},       // 19 MiB left beside the frame shown
        {128 * MiB, 100 * MiB, 14 * MiB, 1},
        {128 * MiB, 100 * MiB, 15 * MiB, 0},      // the frame shown fits, none ready beside it
        {128 * MiB, 200 * MiB, 1 * MiB, 0},       // the canvas alone is over
    };
    for (const Case& c : cases)
        EXPECT_EQ(framesAheadFor(c.budget, c.composer, c.frame), c.ahead) << c.budget << " " << c.composer << " " << c.frame;
}

TEST(AnimationHostile, AHundredThousandTinyFramesPlayBounded) {
    std::vector<GifFrame> frames(100000, solidFrame(0, 0, 1, 1, 0));
    for (size_t i = 0; i < frames.size(); ++i) frames[i].indexes[0] = uint8_t(i % 3), frames[i].delay = 0;
    const Bytes file = bytes::gifAnimation(1, 1, kPalette, frames, 0);
    AnimationComposer composer;
    ASSERT_EQ(composer.open(file.data(), file.size()), DecodeStatus::Ok);
    ASSERT_EQ(composer.info().frames, kMaxAnimationFrames);
    // Every frame of the play, then the first again: what the composer holds stays the same.
    AnimationFrame f;
    ASSERT_EQ(composer.next(f, 0, 0), DecodeStatus::Ok);
    const uint64_t held = composer.heldBytes();
    for (uint32_t i = 1; i < kMaxAnimationFrames; ++i) {
        ASSERT_EQ(composer.next(f, 0, 0), DecodeStatus::Ok) << "frame " << i;
        ASSERT_EQ(f.delay, kTinyDelayShownAs);
    }
    EXPECT_EQ(pixelAt(f, 0, 0), (kMaxAnimationFrames - 1) % 3 == 0 ? kOpaqueRed : (kMaxAnimationFrames - 1) % 3 == 1 ? kOpaqueGreen : kOpaqueBlue);
    ASSERT_EQ(composer.next(f, 0, 0), DecodeStatus::Ok);
    EXPECT_EQ(f.index, 0u);
    EXPECT_EQ(pixelAt(f, 0, 0), kOpaqueRed);
    EXPECT_EQ(composer.heldBytes(), held);
}

TEST(AnimationHostile, CutAndBrokenFramesFailWithoutHarm) {
    const Bytes file = bytes::gifAnimation(8, 8, kPalette, {solidFrame(0, 0, 8, 8, 0), solidFrame(0, 0, 8, 8, 1)}, 0);
    AnimationComposer composer;
    // Cut inside the second frame: the structure check refuses it, as it does a still.
    for (size_t keep : {file.size() - 1, file.size() - 20, size_t(800)}) {
        const Bytes cut(file.begin(), file.begin() + ptrdiff_t(keep));
        EXPECT_EQ(composer.open(cut.data(), cut.size()), DecodeStatus::Refused) << keep;
    }
    // The second frame's codes made nonsense inside sound blocks: the first frame plays, the second
    // fails, and so does every call after it.
    Bytes broken = file;
    const size_t second = file.size() - 30;
    for (size_t i = second; i < second + 10; ++i) broken[i] = 0xFF;
    ASSERT_EQ(composer.open(broken.data(), broken.size()), DecodeStatus::Ok);
    AnimationFrame f;
    EXPECT_EQ(composer.next(f, 0, 0), DecodeStatus::Ok);
    EXPECT_EQ(composer.next(f, 0, 0), DecodeStatus::Failed);
    EXPECT_EQ(composer.next(f, 0, 0), DecodeStatus::Failed);
    // A screen as large as allowed behind two dots: weighed before its canvas is made.
    const Bytes wide = bytes::gifAnimation(16384, 16384, kPalette, {solidFrame(0, 0, 1, 1, 0), solidFrame(0, 0, 1, 1, 1)}, 0);
    ASSERT_EQ(composer.open(wide.data(), wide.size()), DecodeStatus::Ok);
    EXPECT_EQ(composer.heldBytes(), uint64_t(16384) * 16384 * 4);
    EXPECT_EQ(framesAheadFor(uint64_t(128) << 20, composer.heldBytes(), 4), 0u);
    // A screen past the pixel limit.
    const Bytes huge = bytes::gifAnimation(65535, 65535, kPalette, {solidFrame(0, 0, 1, 1, 0), solidFrame(0, 0, 1, 1, 1)}, 0);
    EXPECT_EQ(composer.open(huge.data(), huge.size()), DecodeStatus::Refused);
}

// ---- WebP ----

TEST(AnimationWebp, BlendAndDisposeComposeExactly) {
    // A red 4 x 4, a translucent green square at (2, 2) blended over it and disposed after, then a
    // blue 2 x 2 at (0, 0) not blended, whose frame shows the square's area cleared.
    const Bytes file = bytes::webpAnimation(4, 4, 3,
                                            {{0, 0, 4, 4, 0xFFFF0000, 80, true, false},
                                             {2, 2, 2, 2, 0x8000FF00, 0, true, true},
                                             {0, 0, 2, 2, 0x800000FF, 11, false, false}});
    AnimationInfo info;
    const std::vector<AnimationFrame> frames = composeAll(file, &info);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(info.kind, ImageKind::Webp);
    EXPECT_EQ(info.plays, 3u);
    EXPECT_EQ(frames[0].delay, 80u);
    EXPECT_EQ(frames[1].delay, 100u);  // 0 ms, shown as a browser shows it
    EXPECT_EQ(frames[2].delay, 11u);
    EXPECT_TRUE(frames[0].opaque);
    // Green at half over red: the colours blended in the canvas, opaque.
    const uint32_t blended = pixelAt(frames[1], 3, 3);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_NEAR(int((blended >> 16) & 0xFF), 127, 1);
    EXPECT_NEAR(int((blended >> 8) & 0xFF), 128, 1);
    EXPECT_EQ(pixelAt(frames[1], 0, 0), kOpaqueRed);
    // Not blended: the translucent blue replaces what was there; the disposed square is clear.
    const uint32_t replaced = pixelAt(frames[2], 0, 0);
    EXPECT_EQ(replaced >> 24, 0x80u);
    EXPECT_EQ((replaced >> 16) & 0xFF, 0u);
    EXPECT_NEAR(int(replaced & 0xFF), 128, 1);
    EXPECT_EQ(pixelAt(frames[2], 3, 3), kClear);
    EXPECT_EQ(pixelAt(frames[2], 3, 0), kOpaqueRed);
    EXPECT_FALSE(frames[2].opaque);
}

TEST(AnimationWebp, LoopsForEverWithZeroAndRestarts) {
    const Bytes file = bytes::webpAnimation(2, 2, 0, {{0, 0, 2, 2, 0xFFFF0000, 30}, {0, 0, 2, 2, 0xFF0000FF, 40}});
    AnimationComposer composer;
    ASSERT_EQ(composer.open(file.data(), file.size()), DecodeStatus::Ok);
    EXPECT_EQ(composer.info().plays, 0u);
    AnimationFrame f;
    const uint32_t colours[] = {kOpaqueRed, kOpaqueBlue, kOpaqueRed};
    const uint32_t delays[] = {30, 40, 30};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(composer.next(f, 0, 0), DecodeStatus::Ok);
        EXPECT_EQ(pixelAt(f, 1, 1), colours[i]);
        EXPECT_EQ(f.delay, delays[i]);
    }
}

TEST(AnimationWebp, KeepsTheFilesProfile) {
    const Bytes icc(200, 7);
    const Bytes file = bytes::webpAnimation(2, 2, 0, {{0, 0, 2, 2, 0xFFFF0000}, {0, 0, 2, 2, 0xFF00FF00}}, icc);
    AnimationComposer composer;
    ASSERT_EQ(composer.open(file.data(), file.size()), DecodeStatus::Ok);
    EXPECT_EQ(composer.iccProfile(), std::vector<uint8_t>(icc.begin(), icc.end()));
}

TEST(AnimationWebp, FramesOutsideTheCanvasAndCutFilesAreRefused) {
    AnimationComposer composer;
    const Bytes outside = bytes::webpAnimation(4, 4, 0, {{0, 0, 4, 4, 0xFFFF0000}, {2, 2, 4, 4, 0xFF00FF00}});
    EXPECT_NE(composer.open(outside.data(), outside.size()), DecodeStatus::Ok);
    const Bytes file = bytes::webpAnimation(4, 4, 0, {{0, 0, 4, 4, 0xFFFF0000}, {0, 0, 4, 4, 0xFF00FF00}});
    const Bytes cut(file.begin(), file.end() - 6);
    EXPECT_EQ(composer.open(cut.data(), cut.size()), DecodeStatus::Refused);
}

#ifndef _WIN32
// An animation made by the host's own encoder from PNG frames of our own: lossless, so exact.
TEST(AnimationWebp, AnAnimationFromTheHostsEncoderComposesExactly) {
    if (std::system("command -v img2webp >/dev/null 2>&1") != 0) GTEST_SKIP() << "img2webp is not installed";
    const std::string dir = ::testing::TempDir();
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    std::string line = "img2webp -lossless -loop 2";
    for (int i = 0; i < 3; ++i) {
        const std::string png = dir + "anim_frame" + std::to_string(i) + ".png";
        const Bytes b = bytes::pngFile(6, 4, colours[i]);
        FILE* f = std::fopen(png.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        line += " -d " + std::to_string(40 + 20 * i) + " " + png;
    }
    const std::string out = dir + "anim_host.webp";
    ASSERT_EQ(std::system((line + " -o " + out + " >/dev/null 2>&1").c_str()), 0);
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes file;
    for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(uint8_t(c));
    std::fclose(f);
    AnimationInfo info;
    const std::vector<AnimationFrame> frames = composeAll(file, &info);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.plays, 2u);
    const uint32_t opaque[3] = {kOpaqueRed, kOpaqueGreen, kOpaqueBlue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].delay, uint32_t(40 + 20 * i));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(pixelAt(frames[i], x, y), opaque[i]) << i << " at " << x << "," << y;
    }
}
#endif

}  // namespace
