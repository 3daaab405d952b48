# libjxl: the decoder library and its thread runner, static, with highway, brotli and lcms2 from
# this prefix. JXL_STATIC_DEFINE keeps the static objects from exporting the API.
package=jpeg-xl
version=0.7.0-10+deb12u1
deps=(hwy brotli lcms2)
build() {
    export CFLAGS="$CFLAGS -DJXL_STATIC_DEFINE -DJXL_THREADS_STATIC_DEFINE"
    export CXXFLAGS="$CXXFLAGS -DJXL_STATIC_DEFINE -DJXL_THREADS_STATIC_DEFINE"
    cmake_configure -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DOXYGEN=OFF -DJPEGXL_ENABLE_MANPAGES=OFF \
        -DJPEGXL_ENABLE_BENCHMARK=OFF -DJPEGXL_ENABLE_EXAMPLES=OFF -DJPEGXL_ENABLE_JNI=OFF \
        -DJPEGXL_ENABLE_SJPEG=OFF -DJPEGXL_ENABLE_OPENEXR=OFF -DJPEGXL_ENABLE_PLUGINS=OFF \
        -DJPEGXL_ENABLE_VIEWERS=OFF -DJPEGXL_ENABLE_TCMALLOC=OFF -DJPEGXL_ENABLE_SKCMS=OFF \
        -DJPEGXL_ENABLE_FUZZERS=OFF -DJPEGXL_ENABLE_DEVTOOLS=OFF -DJPEGXL_ENABLE_TRANSCODE_JPEG=OFF \
        -DJPEGXL_FORCE_SYSTEM_BROTLI=ON -DJPEGXL_FORCE_SYSTEM_HWY=ON -DJPEGXL_FORCE_SYSTEM_LCMS2=ON \
        -DJPEGXL_WARNINGS_AS_ERRORS=OFF -DJPEGXL_STATIC=OFF
    cmake_build jxl_dec-static jxl_threads-static
    put include/jxl lib/include/jxl/*.h "$bld"/lib/include/jxl/*.h
    put lib "$bld/lib/libjxl_dec.a" "$bld/lib/libjxl_threads.a"
}
