# highway, for libjxl: the library only, static.
package=highway
version=1.0.3-3+deb12u1
deps=()
build() {
    cmake_configure -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
        -DHWY_ENABLE_INSTALL=ON -DHWY_FORCE_STATIC_LIBS=ON -DHWY_WARNINGS_ARE_ERRORS=OFF
    cmake_build
    cmake --install "$bld" >/dev/null
    rm -f "$out"/lib/libhwy_test.a "$out"/lib/pkgconfig/libhwy-test.pc
}
