# Little CMS through its autotools build (its meson build leaves export directives in the static
# library), static, without the JPEG and TIFF utilities.
package=lcms2
version=2.14-2+deb12u1
deps=()
build() {
    local hostarg=()
    [ -n "$host" ] && hostarg=(--host="$host")
    (cd "$bld" && "$src/configure" "${hostarg[@]}" --prefix="$out" --disable-shared --enable-static \
        --without-jpeg --without-tiff --without-zlib CC="$CC" CFLAGS="$CFLAGS" >"$bld.configure.log" 2>&1) \
        || { tail -30 "$bld.configure.log"; return 1; }
    make -C "$bld/src" -j"$jobs"
    put include include/lcms2.h include/lcms2_plugin.h
    put lib "$bld/src/.libs/liblcms2.a"
}
