# libpng with its SSE2 filters (the toolchain's CMAKE_SYSTEM_PROCESSOR x86_64 turns them on), static.
package=libpng1.6
version=1.6.39-2+deb12u6
deps=(zlib)
build() {
    cmake_configure -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=ON -Dld-version-script=OFF \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cmake_build png_static
    grep -q 'PNG_INTEL_SSE_OPT=1' "$bld/build.ninja" || { echo "libpng: the SSE2 filters are off"; return 1; }
    put include png.h pngconf.h "$bld/pnglibconf.h"
    mkdir -p "$out/lib"
    cp "$(find "$bld" -maxdepth 1 -name 'libpng*.a' | head -1)" "$out/lib/libpng.a"
}
