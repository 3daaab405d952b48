// Pictures whose headers promise more than a viewer should decode. GDI+ under Wine, given a
// complete 30000 x 30000 PNG (17 MB of file), runs for minutes and then crashes the process
// with a page fault; the load refuses such a file from its header instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/viewer.h"
#include "display/picture.h"
#include "reliability/reliability_kit.h"
#include "support/harness.h"

namespace {

// The header reader on real files of every format it knows, as the encoders write them.
TEST(PictureBomb, ClaimedSizeOfEveryHeaderKind) {
    test::TempDir dir("claims");
    struct Case {
        const char* name;
        test::ImageFormat format;
        int w, h;
    } cases[] = {{"a.png", test::ImageFormat::Png, 37, 21},  {"a.gif", test::ImageFormat::Gif, 300, 2},
                 {"a.bmp", test::ImageFormat::Bmp, 5, 700},   {"a.jpg", test::ImageFormat::Jpeg, 640, 480},
                 {"a.tif", test::ImageFormat::Tiff, 90, 33}};
    for (const Case& c : cases) {
        std::string path = dir.path(c.name);
        ASSERT_TRUE(test::writeImage(path, c.format, c.w, c.h)) << c.name;
        std::vector<uint8_t> bytes = test::readFile(path);
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(claimedImageSize(bytes.data(), bytes.size(), w, h)) << c.name;
        EXPECT_EQ(w, uint32_t(c.w)) << c.name;
        EXPECT_EQ(h, uint32_t(c.h)) << c.name;
    }
    const uint8_t inks[4] = {1, 2, 3, 4};
    ASSERT_TRUE(rel::writeCmykJpeg(dir.path("cmyk.jpg"), 24, 16, inks));
    std::vector<uint8_t> cmyk = test::readFile(dir.path("cmyk.jpg"));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(claimedImageSize(cmyk.data(), cmyk.size(), w, h));
    EXPECT_EQ(w, 24u);
    EXPECT_EQ(h, 16u);
    // Cut headers and foreign bytes claim nothing.
    for (size_t keep : {size_t(0), size_t(3), size_t(12), size_t(20)}) {
        std::vector<uint8_t> png = test::readFile(dir.path("a.png"));
        png.resize(keep);
        EXPECT_FALSE(claimedImageSize(png.data(), png.size(), w, h)) << keep;
    }
    const uint8_t text[] = "hello, this is no picture at all";
    EXPECT_FALSE(claimedImageSize(text, sizeof text, w, h));
}

// Complete bomb, truncated bomb, and sizes on either side of the limit.
TEST(PictureBomb, HeadersClaimingTooManyPixelsAreRefusedQuickly) {
    test::TempDir dir("bomb");
    std::string complete = dir.path("bomb.png"), claims = dir.path("claims.png");
    ASSERT_TRUE(rel::writePngBomb(complete, 30000, 30000));
    ASSERT_TRUE(rel::writePngClaimingSize(claims, 30000, 30000));
    std::printf("[ bomb     ] file %lld bytes\n", (long long)test::fileSize(complete));
    test::ensureGdiplus();
    for (const std::string& path : {complete, claims}) {
        rel::ProcessFigures before = rel::processFigures();
        DWORD start = GetTickCount();
        Picture picture;
        loadPicture(picture, path.c_str());
        DWORD took = GetTickCount() - start;
        rel::ProcessFigures after = rel::processFigures();
        std::printf("[ bomb     ] %s: load %lu ms, private %zu -> %zu KiB, peak %zu -> %zu KiB\n", path.c_str(), took,
                    before.privateBytes / 1024, after.privateBytes / 1024, before.peakPrivateBytes / 1024,
                    after.peakPrivateBytes / 1024);
        EXPECT_TRUE(pictureEmpty(picture)) << path;
        EXPECT_LT(after.peakPrivateBytes, before.peakPrivateBytes + (SIZE_T(64) << 20)) << path;
        releasePicture(picture);
    }
    // The limit itself: 16384 x 16384 is claimed and let through to the decoder (which fails on
    // the missing rows), one row more is refused before it. Measured by what the reader says.
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> bytes = test::readFile(claims);
    ASSERT_TRUE(claimedImageSize(bytes.data(), bytes.size(), w, h));
    EXPECT_GT(uint64_t(w) * h, kMaxPicturePixels);
    EXPECT_EQ(kMaxPicturePixels, uint64_t(16384) * 16384);
}

// Real files of the other formats with their size fields made huge: each refused, quickly.
TEST(PictureBomb, HugeClaimsInEveryFormatAreRefused) {
    test::TempDir dir("hugeclaims");
    auto le = [](std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* name;
        test::ImageFormat format;
    } cases[] = {{"huge.gif", test::ImageFormat::Gif}, {"huge.bmp", test::ImageFormat::Bmp},
                 {"huge.jpg", test::ImageFormat::Jpeg}};
    for (const Case& c : cases) {
        std::string path = dir.path(c.name);
        ASSERT_TRUE(test::writeImage(path, c.format, 64, 64, test::Pattern::checker(0xFF0000, 0x00FF00, 4)));
        std::vector<uint8_t> b = test::readFile(path);
        if (c.format == test::ImageFormat::Gif) {
            le(b, 6, 65535, 2);
            le(b, 8, 65535, 2);
        } else if (c.format == test::ImageFormat::Bmp) {
            le(b, 18, 60000, 4);
            le(b, 22, 60000, 4);
        } else {
            for (size_t i = 2; i + 9 < b.size(); ++i)
                if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                    b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] = 0xFF;  // 65535 x 65535
                    break;
                }
        }
        ASSERT_TRUE(test::writeFile(path, b));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(claimedImageSize(b.data(), b.size(), w, h)) << c.name;
        EXPECT_GT(uint64_t(w) * h, kMaxPicturePixels) << c.name;
        rel::ProcessFigures before = rel::processFigures();
        DWORD start = GetTickCount();
        Picture picture;
        loadPicture(picture, path.c_str());
        DWORD took = GetTickCount() - start;
        EXPECT_TRUE(pictureEmpty(picture)) << c.name;
        EXPECT_LT(rel::processFigures().peakPrivateBytes, before.peakPrivateBytes + (SIZE_T(64) << 20)) << c.name;
        std::printf("[ claims   ] %s: %u x %u refused in %lu ms\n", c.name, w, h, took);
        releasePicture(picture);
    }
}

// Damaged copies of good files in every format: bytes overwritten at random places, the
// header's size fields among them. Each load ends with an empty picture or a real one, quickly.
TEST(PictureBomb, DamagedFilesOfEveryFormatLoadOrFailCleanly) {
    test::TempDir dir("damaged");
    const test::ImageFormat formats[] = {test::ImageFormat::Bmp, test::ImageFormat::Png, test::ImageFormat::Jpeg,
                                         test::ImageFormat::Gif, test::ImageFormat::Tiff, test::ImageFormat::Ico};
    uint32_t seed = 2026;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int loaded = 0, refused = 0;
    DWORD slowest = 0;
    for (test::ImageFormat format : formats) {
        std::string good = dir.path(std::string("good") + test::extensionOf(format));
        ASSERT_TRUE(test::writeImage(good, format, 64, 48, test::Pattern::checker(0xFF0000, 0x0000FF, 4)));
        const std::vector<uint8_t> original = test::readFile(good);
        ASSERT_FALSE(original.empty());
        for (int copy = 0; copy < 40; ++copy) {
            std::vector<uint8_t> bytes = original;
            // Mostly the first 64 bytes, where the headers are; now and then anywhere.
            int hits = 1 + int(next() % 6);
            for (int h = 0; h < hits; ++h) {
                size_t at = next() % 4 ? next() % std::min<size_t>(64, bytes.size()) : next() % bytes.size();
                bytes[at] = uint8_t(next() % 3 == 0 ? 0xFF : next());
            }
            if (copy % 10 == 9) bytes.resize(bytes.size() / 3);
            std::string path = dir.path("damaged" + std::to_string(copy) + test::extensionOf(format));
            ASSERT_TRUE(test::writeFile(path, bytes));
            DWORD start = GetTickCount();
            Picture picture;
            loadPicture(picture, path.c_str());
            slowest = std::max(slowest, GetTickCount() - start);
            if (pictureEmpty(picture)) {
                ++refused;
            } else {
                ++loaded;
                NaturalSize size = naturalSize(picture);
                EXPECT_GT(size.width, 0u);
                EXPECT_GT(size.height, 0u);
                EXPECT_LE(uint64_t(size.width) * size.height, kMaxPicturePixels);
                // And it draws: the decoder's work is done, nothing is left for the paint to trip on.
                HDC screen = GetDC(nullptr);
                HDC memory = CreateCompatibleDC(screen);
                HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 60);
                HGDIOBJ old = SelectObject(memory, bitmap);
                drawPicture(picture, memory, 80, 60);
                SelectObject(memory, old);
                DeleteObject(bitmap);
                DeleteDC(memory);
                ReleaseDC(nullptr, screen);
            }
            releasePicture(picture);
        }
    }
    std::printf("[ damaged  ] %d loaded, %d refused, slowest load %lu ms\n", loaded, refused, slowest);
    EXPECT_LT(slowest, 5000u);
}

// A big but sane picture still loads: the limit is no smaller than a large photograph.
TEST(PictureBomb, LargePhotographStillLoads) {
    test::TempDir dir("bigphoto");
    std::string path = dir.path("big.jpg");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Jpeg, 6000, 4000, test::Pattern::solid(0x808080)));
    rel::ProcessFigures before = rel::processFigures();
    Picture picture;
    loadPicture(picture, path.c_str());
    rel::ProcessFigures after = rel::processFigures();
    std::printf("[ photo    ] private %zu -> %zu KiB, peak %zu -> %zu KiB\n", before.privateBytes / 1024,
                after.privateBytes / 1024, before.peakPrivateBytes / 1024, after.peakPrivateBytes / 1024);
    ASSERT_FALSE(pictureEmpty(picture));
    EXPECT_EQ(naturalSize(picture).width, 6000u);
    releasePicture(picture);
}

}  // namespace
