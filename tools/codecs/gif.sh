# giflib: the library only, from its own Makefile.
package=giflib
version=5.2.1-2.5+deb12u1
deps=()
build() {
    make -j"$jobs" libgif.a CC="$CC" AR="$AR" CFLAGS="-std=gnu99 -Wall $CFLAGS"
    put include gif_lib.h
    put lib libgif.a
}
