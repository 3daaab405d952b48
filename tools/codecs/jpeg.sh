# libjpeg-turbo: the libjpeg API with its NASM SIMD, static.
package=libjpeg-turbo
version=1:2.1.5-2
deps=()
build() {
    local extra=()
    if [ "$target" = native ]; then
        # Under UBSan clang spends a minute optimising the encoder's Huffman coder, which the
        # viewer never calls: that one file is compiled without optimisation.
        echo 'set_source_files_properties(jchuff.c PROPERTIES COMPILE_OPTIONS -O0)' >"$bld.include.cmake"
        extra+=(-DCMAKE_PROJECT_INCLUDE="$bld.include.cmake")
    fi
    cmake_configure -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
        -DCMAKE_ASM_NASM_COMPILER=nasm "${extra[@]}"
    cmake_build jpeg-static
    put include jpeglib.h jerror.h jmorecfg.h "$bld/jconfig.h"
    put lib "$bld/libjpeg.a"
}
