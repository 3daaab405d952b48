# The compilers, flags and helpers every recipe builds with, for the target in $target (sourced by
# tools/codecs.sh; part of every library's cache key, so a change here rebuilds them all).
# In: $target, $root, $prefix, $work. Recipes run with $src, $bld, $out and $jobs set.

if [ "$target" = cross ]; then
    host=x86_64-w64-mingw32
    export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
    export STRIP=$host-strip WINDRES=$host-windres
    # The project's toolchain, with this prefix as a root to find libraries in, and no emulator:
    # a library's configure checks never start Wine.
    toolchain=$work/toolchain.cmake
    mkdir -p "$work"
    printf 'include(%s)\nlist(APPEND CMAKE_FIND_ROOT_PATH %s)\nset(CMAKE_CROSSCOMPILING_EMULATOR "")\n' \
        "$root/cmake/mingw-w64-x86_64.cmake" "$prefix" >"$toolchain"
    export CFLAGS="-O2" CXXFLAGS="-O2" LDFLAGS=""
else
    host=
    export CC=clang CXX=clang++ AR=ar RANLIB=ranlib STRIP=strip
    toolchain=
    # The flags of tests/native: the same sources, instrumented, so the fuzzers reach the decoders.
    sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
    export CFLAGS="-g -O1 $sanitize" CXXFLAGS="-g -O1 $sanitize" LDFLAGS="-fsanitize=address,undefined"
fi
# pkg-config sees the prefix only, never the host's own libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig PKG_CONFIG_PATH=

# ---------------------------------------------------------------------------------------------
# Helpers the recipes use (run inside a recipe's subshell: $src, $bld, $out, $jobs are set).

# CMake configure for the target; extra arguments are the recipe's options.
cmake_configure() {
    local args=(-S "${CMAKE_SOURCE:-$src}" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_PREFIX_PATH="$prefix"
                -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF)
    if [ -n "$toolchain" ]; then
        args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    else
        args+=(-DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_FLAGS_RELEASE=""
               -DCMAKE_CXX_FLAGS_RELEASE="" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
    fi
    cmake "${args[@]}" "$@" >"$bld.configure.log" 2>&1 || { tail -40 "$bld.configure.log"; return 1; }
}
cmake_build() { cmake --build "$bld" -j"$jobs" ${1:+--target "$@"}; }
# Copies files into the library's install tree: put <dir under $out> <file>...
put() { local d=$out/$1; shift; mkdir -p "$d"; cp "$@" "$d/"; }
# The LGPL libraries are DLLs that need nothing but system DLLs.
dll_link_flags="-static -static-libgcc -static-libstdc++ -Wl,--no-undefined -s"

