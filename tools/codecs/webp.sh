# libwebp: the decoder and the demuxer (with its animation decoder), static, without the tools.
package=libwebp
version=1.2.4-0.2+deb12u1
deps=()
build() {
    cmake_configure -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
        -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
        -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
        -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=ON -DCMAKE_OPTIMIZE_DEPENDENCIES=ON
    cmake_build webpdecoder webpdemux
    put include/webp src/webp/decode.h src/webp/demux.h src/webp/mux_types.h src/webp/types.h
    put lib "$bld/libwebpdecoder.a" "$bld/libwebpdemux.a"
}
