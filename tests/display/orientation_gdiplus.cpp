// The orientation and the reduction with the platform: GDI+'s own RotateFlip given our portable steps,
// the tag read from a JPEG the GDI+ encoder wrote, and reductions straight from locked bitmap bits.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/downscale.h"
#include "image/exif.h"
#include "orientation_reference.h"
#include "support/harness.h"

namespace {

namespace ref = orientation_reference;

// Copies a grid into a new 32-bit ARGB bitmap, the inverse of gridOf. A cell's 0xAARRGGBB value
// already has the byte order GDI+ uses for this format on a little-endian machine, so rows are
// copied unchanged. A failed lock gives null, which the caller has to check before using the
// bitmap.
std::unique_ptr<Gdiplus::Bitmap> bitmapOf(const ref::Grid& g) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(g.width, g.height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, g.width, g.height);
    Gdiplus::BitmapData data = {};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return nullptr;
    // Rows go one at a time because the grid is tightly packed while Stride is GDI+'s own step
    // between rows. It is signed and may be negative, so the offset is computed as ptrdiff_t.
    for (int y = 0; y < g.height; ++y)
        std::memcpy(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride, &g.cells[size_t(y) * g.width],
                    size_t(g.width) * 4);
    bitmap->UnlockBits(&data);
    return bitmap;
}

// Reads the size from the bitmap itself, so after a quarter turn a 3 x 2 picture comes back as 2 x
// 3. A failed lock returns an empty 0 x 0 grid, which cannot equal a real expected picture, so the
// comparison fails instead of passing unnoticed.
ref::Grid gridOf(Gdiplus::Bitmap& bitmap) {
    ref::Grid g{int(bitmap.GetWidth()), int(bitmap.GetHeight()), {}};
    g.cells.resize(size_t(g.width) * g.height);
    Gdiplus::Rect all(0, 0, g.width, g.height);
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return {};
    for (int y = 0; y < g.height; ++y)
        std::memcpy(&g.cells[size_t(y) * g.width], static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                    size_t(g.width) * 4);
    bitmap.UnlockBits(&data);
    return g;
}

TEST(OrientationWithGdiplus, ThePortableStepsMakeEveryValueUprightAndApplyTheUserTurns) {
    // GDI+ has to be running before the first Bitmap is constructed.
    test::ensureGdiplus();
    const ref::Grid stored = ref::numbered(3, 2);
    for (int o = 1; o <= 8; ++o) {
        for (int turns = 0; turns <= 3; ++turns) {
            const OrientationTransform t = withUserTurns(uprightTransform(o), turns);
            const RotateFlipSteps steps = portableRotateFlip(t);
            // RotateFlip changes the bitmap in place, so each of the 32 combinations starts from a
            // fresh copy of the stored picture.
            auto bitmap = bitmapOf(stored);
            ASSERT_TRUE(bitmap);
            // The steps run in array order on the same bitmap. The cast requires their numbers to
            // be GDI+'s own RotateFlipType values.
            for (int i = 0; i < steps.count; ++i)
                ASSERT_EQ(Gdiplus::Ok, bitmap->RotateFlip(Gdiplus::RotateFlipType(steps.types[i])));
            // The user's turns come after the upright step, and for mirrored orientations swapping
            // the two would give another picture. With orientation 6 and one turn, the stored 3 x
            // 2 becomes 2 x 3 upright and then 3 x 2 again, upside down from how it was stored.
            const ref::Grid want = ref::turnedClockwise(ref::upright(stored, o), turns);
            const ref::Grid got = gridOf(*bitmap);
            EXPECT_TRUE(got == want) << "orientation " << o << ", turns " << turns << "\n  got  "
                                     << ref::describe(got) << "\n  want " << ref::describe(want);
            // Where the one documented value is a single step it is the same call.
            if (steps.count == 1) {
                EXPECT_EQ(rotateFlipType(o, turns), steps.types[0]);
            }
        }
    }
}

// Reads a file through the parser's byte source, piece by piece.
struct FileSource {
    HANDLE file = INVALID_HANDLE_VALUE;
    explicit FileSource(const std::string& path) {
        // Sharing for reading lets the decoder open the same file while this handle is still held.
        file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~FileSource() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    // Static, so that it can serve as a plain callback, with the object passed through context.
    // Every call seeks to an absolute offset, so reads may come in any order. A failed seek or
    // read returns 0, and a read that meets the end of the file returns the shorter count.
    static size_t readAt(void* context, uint64_t offset, uint8_t* out, size_t count) {
        HANDLE f = static_cast<FileSource*>(context)->file;
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(offset);
        DWORD got = 0;
        if (!SetFilePointerEx(f, at, nullptr, FILE_BEGIN) || !ReadFile(f, out, DWORD(count), &got, nullptr)) return 0;
        return got;
    }
    // The result points back at this object and uses its handle, so it must not outlive it. If the
    // size query fails, the size stays 0 from the initialiser.
    ByteSource source() {
        LARGE_INTEGER size = {};
        GetFileSizeEx(file, &size);
        ByteSource s;
        s.context = this;
        s.readAt = readAt;
        s.size = uint64_t(size.QuadPart);
        return s;
    }
};

// An APP1 "Exif" segment holding a little-endian first IFD with the orientation alone.
std::vector<uint8_t> exifSegment(uint16_t orientation) {
    std::vector<uint8_t> s = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                              1,    0,    0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
    // The segment length is big-endian and counts itself but not the two marker bytes: 36 bytes in
    // all give 34. That fits the low byte, so s[2] stays 0.
    s[3] = uint8_t(s.size() - 2);
    return s;
}

TEST(OrientationWithGdiplus, TheTagOfAPhoneStylePhotoIsReadFromTheFile) {
    test::TempDir dir("exif");
    const std::string plain = dir.path("plain.jpg"), tagged = dir.path("tagged.jpg");
    ASSERT_TRUE(test::writeImage(plain, test::ImageFormat::Jpeg, 64, 48,
                                 test::Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF)));
    std::vector<uint8_t> bytes = test::readFile(plain);
    // Guards the fixed indexes read below, up to bytes[5].
    ASSERT_GT(bytes.size(), 20u);
    ASSERT_EQ(0xFF, bytes[0]);
    ASSERT_EQ(0xD8, bytes[1]);
    EXPECT_EQ(0, exifOrientation(bytes.data(), bytes.size())) << "the encoder's own file has no orientation";
    // Behind the encoder's APP0, as a camera writes it.
    size_t at = 2;
    // The length after the APP0 marker includes its own two bytes but not the marker, hence the
    // extra 2. A length of 16 moves the insertion point from 2 to 20. Without an APP0 the new
    // segment goes directly behind the start-of-image marker.
    if (bytes[2] == 0xFF && bytes[3] == 0xE0) at += 2 + (size_t(bytes[4]) << 8 | bytes[5]);
    const std::vector<uint8_t> app1 = exifSegment(6);
    bytes.insert(bytes.begin() + ptrdiff_t(at), app1.begin(), app1.end());
    ASSERT_TRUE(test::writeFile(tagged, bytes));

    EXPECT_EQ(6, exifOrientation(bytes.data(), bytes.size()));
    FileSource file(tagged);
    ASSERT_NE(INVALID_HANDLE_VALUE, file.file);
    EXPECT_EQ(6, exifOrientation(file.source()));
    // The decoder still takes the file and reports it as stored: turning it upright is ours to do.
    const test::DecodedImage decoded = test::decodeImage(tagged);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(64, decoded.width);
    EXPECT_EQ(48, decoded.height);
    const NaturalSize upright = orientedSize(NaturalSize{64, 48}, uprightTransform(6));
    EXPECT_EQ(48u, upright.width);
    EXPECT_EQ(64u, upright.height);
}

TEST(OrientationWithGdiplus, ATiffFromTheEncoderParsesWithoutATag) {
    test::TempDir dir("exif");
    const std::string path = dir.path("plain.tif");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Tiff, 40, 30));
    FileSource file(path);
    const int o = exifOrientation(file.source());
    // Both 0, no tag, and 1, stored upright, mean that nothing has to be turned.
    EXPECT_TRUE(o == 0 || o == 1) << o;
}

// Quadrants red, blue / green, white, reduced from the bitmap's own bits in the layout it is locked in.
void expectReducedQuadrants(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat lockAs, PixelLayout layout) {
    const int w = int(bitmap.GetWidth()), h = int(bitmap.GetHeight());
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data = {};
    ASSERT_EQ(Gdiplus::Ok, bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, lockAs, &data));
    ConstPixels source{static_cast<const uint8_t*>(data.Scan0), w, h, ptrdiff_t(data.Stride), layout};
    // Integer division drops the remainder: 602 x 402 becomes 150 x 100, so the real ratio is
    // slightly above 4 in both directions.
    const int tw = w / 4, th = h / 4;
    std::vector<uint32_t> out(size_t(tw) * th);
    Pixels target{reinterpret_cast<uint8_t*>(out.data()), tw, th, ptrdiff_t(tw) * 4};
    ASSERT_TRUE(downscaleBox(source, target, 4));
    // The source points into the locked bits, so they are released only after the reduction.
    bitmap.UnlockBits(&data);
    auto at = [&](int x, int y) { return out[size_t(y) * tw + x]; };
    // The samples lie two pixels in from each corner, far from the seams at half width and height
    // where colours mix, so exact equality is expected. Alpha must be 255 even for the layouts
    // that carry none.
    EXPECT_EQ(0xFFFF0000u, at(2, 2));
    EXPECT_EQ(0xFF0000FFu, at(tw - 3, 2));
    EXPECT_EQ(0xFF00FF00u, at(2, th - 3));
    EXPECT_EQ(0xFFFFFFFFu, at(tw - 3, th - 3));
}

TEST(DownscaleWithGdiplus, ReducesLockedBitsInTheirOwnLayout) {
    test::ensureGdiplus();
    const test::Pattern quadrants = test::Pattern::quadrants(0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF);
    struct Lock {
        Gdiplus::PixelFormat format;
        PixelLayout layout;
        const char* name;
    };
    const Lock locks[] = {{PixelFormat24bppRGB, PixelLayout::Bgr24, "24bppRGB"},
                          {PixelFormat32bppRGB, PixelLayout::Bgrx32, "32bppRGB"},
                          {PixelFormat32bppARGB, PixelLayout::Bgra32, "32bppARGB"},
                          {PixelFormat32bppPARGB, PixelLayout::Pbgra32, "32bppPARGB"}};
    test::TempDir dir("downscale");
    const std::string path = dir.path("quadrants.bmp");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Bmp, 602, 402, quadrants));
    std::wstring wide(path.begin(), path.end());
    for (const Lock& l : locks) {
        SCOPED_TRACE(l.name);
        Gdiplus::Bitmap bitmap(wide.c_str());
        ASSERT_EQ(Gdiplus::Ok, bitmap.GetLastStatus());
        // A fatal assertion inside the helper leaves only the helper, so the remaining formats are
        // still tried, and the trace names the one that failed.
        expectReducedQuadrants(bitmap, l.format, l.layout);
    }
}

TEST(DownscaleWithGdiplus, ATransparentPngEdgeKeepsItsColour) {
    test::ensureGdiplus();
    // Opaque red on the left, fully transparent black on the right, saved and decoded as a PNG.
    Gdiplus::Bitmap drawn(50, 20, PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) drawn.SetPixel(x, y, Gdiplus::Color(x < 21 ? 255 : 0, x < 21 ? 255 : 0, 0, 0));
    test::TempDir dir("downscale");
    const std::string path = dir.path("edge.png");
    ASSERT_TRUE(test::saveBitmap(drawn, path, test::ImageFormat::Png));
    std::wstring wide(path.begin(), path.end());
    Gdiplus::Bitmap png(wide.c_str());
    ASSERT_EQ(Gdiplus::Ok, png.GetLastStatus());
    Gdiplus::Rect all(0, 0, 50, 20);
    Gdiplus::BitmapData data = {};
    ASSERT_EQ(Gdiplus::Ok, png.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data));
    ConstPixels source{static_cast<const uint8_t*>(data.Scan0), 50, 20, ptrdiff_t(data.Stride), PixelLayout::Bgra32};
    uint32_t out[10 * 4] = {};
    // Reducing 50 x 20 to 10 x 4 makes each target pixel cover exactly 5 x 5 source pixels. In
    // column 4, 5 of 25 are opaque, giving alpha 255 / 5 = 51. Colour has to be weighted by alpha:
    // a plain average would also pull red down to 51 and leave a dark edge.
    ASSERT_TRUE(downscaleBox(source, Pixels{reinterpret_cast<uint8_t*>(out), 10, 4, 40}, 1, AlphaOutput::Straight));
    png.UnlockBits(&data);
    // Column 4 covers source columns 20..24: one of them red, so alpha 51 and still pure red.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = out[y * 10 + x];
            const uint32_t alpha = p >> 24;
            EXPECT_EQ(x < 4 ? 255u : x == 4 ? 51u : 0u, alpha) << x;
            // A fully transparent pixel shows no colour, so its colour bits are left unchecked.
            if (alpha) {
                EXPECT_EQ(0xFF0000u, p & 0xFFFFFF) << "no dark fringe at " << x;
            }
        }
    }
}

}  // namespace
