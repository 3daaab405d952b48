# zlib: only the static target (Debian's tarball has no win32/ folder for the DLL's resources).
package=zlib
version=1:1.2.13.dfsg-1+deb12u1
deps=()
build() {
    # The shared target, never built, still names its resource script.
    [ -f win32/zlib1.rc ] || { mkdir -p win32; : >win32/zlib1.rc; }
    cmake_configure
    cmake_build zlibstatic
    put include zlib.h "$bld/zconf.h"
    mkdir -p "$out/lib"
    cp "$(find "$bld" -maxdepth 1 -name 'lib*.a' | head -1)" "$out/lib/libz.a"
}
