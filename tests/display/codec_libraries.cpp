// The codec libraries built by tools/codecs.sh link into the program and read files the platform's
// encoders wrote: libjpeg-turbo (with its DCT scaling), libpng (with zlib) and giflib; the others
// link and answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <dav1d/dav1d.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <lcms2.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "support/files.h"
#include "support/image_bytes.h"
#include "support/images.h"

namespace {

// Decodes small JPEG, PNG and GIF files from memory and calls version or set-up functions of the
// other codec libraries, to show that they link and work in this program. The JPEG and PNG are
// written to a temporary folder and read back as bytes, while the GIF is built in memory.
// decodeJpeg returns its result in a JpegSize, which its test compares at several scales. The
// tests share no state, so their order does not matter.
struct JpegSize {
    int width = 0, height = 0;
    uint32_t topLeft = 0;  // 0xRRGGBB
};

// Decodes at scale 1/denominator; libjpeg's default error handler would end the process, which
// fails the test just as well.
JpegSize decodeJpeg(const std::vector<uint8_t>& file, unsigned denominator) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // Must come before jpeg_create_decompress, which can already report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // libjpeg reads from the vector without copying it, so file must stay unchanged until decoding
    // ends.
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills in defaults for scale and colour space, so these are set after it,
    // and before jpeg_start_decompress, which fixes the output size.
    info.scale_num = 1;
    info.scale_denom = denominator;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    JpegSize size{static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    std::vector<uint8_t> row(size_t(info.output_width) * 3);
    JSAMPROW rows[1] = {row.data()};
    // Reads the rows to the end although only the first gives a result: jpeg_finish_decompress
    // treats unread rows as an error.
    for (JDIMENSION y = 0; y < info.output_height; ++y) {
        jpeg_read_scanlines(&info, rows, 1);
        if (y == 0) size.topLeft = uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return size;
}

TEST(CodecLibraries, LibjpegTurboDecodesAGdiplusJpegAtEveryScaleTried) {
    test::TempDir dir("codecs");
    const std::string path = dir.path("q.jpg");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Jpeg, 200, 120,
                                 test::Pattern::quadrants(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF)));
    const std::vector<uint8_t> file = test::readFile(path);
    // Both sides divide by 8 without remainder, 200/8 = 25 and 120/8 = 15, so rounding plays no
    // part.
    struct Case { unsigned denominator; int width, height; } cases[] = {{1, 200, 120}, {2, 100, 60}, {8, 25, 15}};
    for (const Case& c : cases) {
        const JpegSize got = decodeJpeg(file, c.denominator);
        EXPECT_EQ(got.width, c.width) << "1/" << c.denominator;
        EXPECT_EQ(got.height, c.height) << "1/" << c.denominator;
        EXPECT_TRUE(test::sameColour(got.topLeft, 0xFF0000, 24)) << std::hex << got.topLeft;
    }
}

TEST(CodecLibraries, LibpngDecodesAGdiplusPngExactly) {
    test::TempDir dir("codecs");
    const std::string path = dir.path("q.png");
    ASSERT_TRUE(test::writeImage(path, test::ImageFormat::Png, 30, 20,
                                 test::Pattern::quadrants(0x102030, 0x405060, 0x708090, 0xA0B0C0)));
    const std::vector<uint8_t> file = test::readFile(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    // Set between the two read calls, because PNG_IMAGE_SIZE depends on it: 30 x 20 x 3 = 1800
    // bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, 30u);
    EXPECT_EQ(image.height, 20u);
    // The row stride of 0 above packs rows without padding, so the last pixel starts at (19 x 30 +
    // 29) x 3 = 1797. PNG is lossless, so its colour must match exactly.
    const uint8_t* last = &pixels[(size_t(19) * 30 + 29) * 3];
    EXPECT_EQ(uint32_t(last[0]) << 16 | uint32_t(last[1]) << 8 | last[2], 0xA0B0C0u);
}

TEST(CodecLibraries, GiflibReadsAGifFromMemory) {
    struct Source { const uint8_t* data; size_t size, at; };
    const bytes::Bytes file = bytes::gifFile(17, 9, 0x3366CC);
    Source source{file.data(), file.size(), 0};
    // giflib takes a plain function pointer, so the lambda captures nothing and finds its position
    // through UserData. Near the end it returns fewer bytes than asked; at never passes size, so
    // the subtraction cannot wrap.
    auto read = [](GifFileType* gif, GifByteType* to, int count) -> int {
        Source& s = *static_cast<Source*>(gif->UserData);
        const size_t n = std::min(size_t(count), s.size - s.at);
        std::memcpy(to, s.data + s.at, n);
        s.at += n;
        return static_cast<int>(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    // DGifOpen has read the screen size, but ImageCount is filled in as DGifSlurp reads the
    // frames.
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 17);
    EXPECT_EQ(gif->SHeight, 9);
    EXPECT_EQ(gif->ImageCount, 1);
    DGifCloseFile(gif, &error);
}

// Each static library links without the DLL import stubs its headers would ask for by default.
TEST(CodecLibraries, TheOtherStaticLibrariesLinkAndAnswer) {
    // One byte per part, so 0x010204 is 1.2.4. The versions are compared exactly and change with a
    // library upgrade.
    EXPECT_EQ(WebPGetDecoderVersion(), 0x010204);
    EXPECT_EQ(WebPGetDemuxVersion(), 0x010204);
    EXPECT_STREQ(dav1d_version(), "1.0.0");
    EXPECT_EQ(cmsGetEncodedCMMversion(), 2140);
    EXPECT_EQ(JxlDecoderVersion(), 7000u);
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    ASSERT_NE(decoder, nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, 2);
    // Has to be set before decoding starts. The decoder does not own the runner, so both are
    // destroyed separately.
    EXPECT_EQ(JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner), JXL_DEC_SUCCESS);
    JxlThreadParallelRunnerDestroy(runner);
    JxlDecoderDestroy(decoder);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    EXPECT_NE(srgb, nullptr);
    cmsCloseProfile(srgb);
}

// The LGPL pair are DLLs beside the program (the build copies them there), loaded on demand.
TEST(CodecLibraries, TheHeifDllsLoadFromBesideTheProgram) {
    HMODULE heif = LoadLibraryA("libheif.dll");
    ASSERT_NE(heif, nullptr) << GetLastError();
    using Version = const char* (*)();
    auto version = reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(heif, "heif_get_version")));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "1.15.1");
    // GetModuleHandleA loads nothing: it finds this DLL because loading libheif brought it in. It
    // also adds no reference, so the handle gets no FreeLibrary and is used before heif is freed.
    HMODULE de265 = GetModuleHandleA("libde265.dll");
    ASSERT_NE(de265, nullptr);
    auto de265Version = reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(de265, "de265_get_version")));
    ASSERT_NE(de265Version, nullptr);
    EXPECT_STREQ(de265Version(), "1.0.11");
    FreeLibrary(heif);
}

}  // namespace
