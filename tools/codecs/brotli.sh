# brotli, for libjxl: only its static targets.
package=brotli
version=1.0.9-2+deb12u1
deps=()
build() {
    cmake_configure -DBROTLI_DISABLE_TESTS=ON
    cmake_build brotlicommon-static brotlidec-static brotlienc-static
    put include/brotli c/include/brotli/*.h
    local l
    for l in common dec enc; do
        mkdir -p "$out/lib"
        cp "$bld/libbrotli$l-static.a" "$out/lib/libbrotli$l.a"
    done
}
