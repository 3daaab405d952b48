// The codec libraries tools/codecs.sh builds that no decoder calls yet link into the program and
// answer, and the LGPL pair loads from beside it. (The decoders' own tests cover JPEG, PNG and GIF.)
#include <gtest/gtest.h>
#include <windows.h>

#include <dav1d/dav1d.h>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <lcms2.h>
#include <webp/decode.h>
#include <webp/demux.h>

namespace {

// Each static library links without the DLL import stubs its headers would ask for by default.
TEST(CodecLibraries, TheOtherStaticLibrariesLinkAndAnswer) {
    EXPECT_EQ(WebPGetDecoderVersion(), 0x010204);
    EXPECT_EQ(WebPGetDemuxVersion(), 0x010204);
    EXPECT_STREQ(dav1d_version(), "1.0.0");
    EXPECT_EQ(cmsGetEncodedCMMversion(), 2140);
    EXPECT_EQ(JxlDecoderVersion(), 7000u);
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    ASSERT_NE(decoder, nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, 2);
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
    HMODULE de265 = GetModuleHandleA("libde265.dll");
    ASSERT_NE(de265, nullptr);
    auto de265Version = reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(de265, "de265_get_version")));
    ASSERT_NE(de265Version, nullptr);
    EXPECT_STREQ(de265Version(), "1.0.11");
    FreeLibrary(heif);
}

}  // namespace
