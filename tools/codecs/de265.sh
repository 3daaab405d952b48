# libde265 (LGPL): a DLL beside the exe, with our patches: its exports marked for MinGW, and
# slim locks in place of kernel mutexes on Windows.
package=libde265
version=1.0.11-1+deb12u4
deps=()
build() {
    # Natively a static library, for the fuzz targets.
    local shared=ON
    [ "$target" = native ] && shared=OFF
    cmake_configure -DBUILD_SHARED_LIBS=$shared -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF \
        -DCMAKE_SHARED_LINKER_FLAGS="$dll_link_flags"
    cmake_build
    cmake --install "$bld" >/dev/null
}
