# libheif (LGPL) with libde265 for HEIC: a DLL beside the exe, with our patches: its exports
# marked for MinGW, and more than one libde265 worker.
package=libheif
version=1.15.1-1+deb12u3
deps=(de265)
build() {
    # Natively a static library, for the fuzz targets.
    local shared=ON
    [ "$target" = native ] && shared=OFF
    cmake_configure -DBUILD_SHARED_LIBS=$shared -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF \
        -DWITH_X265=OFF -DWITH_DAV1D=OFF -DWITH_AOM_DECODER=OFF -DWITH_AOM_ENCODER=OFF \
        -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF -DWITH_EXAMPLES=OFF -DENABLE_PLUGIN_LOADING=OFF \
        -DCMAKE_SHARED_LINKER_FLAGS="$dll_link_flags"
    cmake_build
    cmake --install "$bld" >/dev/null
}
