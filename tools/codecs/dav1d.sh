# dav1d with its assembly, static, 8- and 10/12-bit, through meson with a cross file of our own
# (no exe_wrapper: meson's checks never start Wine).
package=dav1d
version=1.0.0-2+deb12u1
deps=()
build() {
    local crossarg=()
    if [ -n "$host" ]; then
        cat >"$bld.cross.ini" <<EOT
[binaries]
c = '$CC'
ar = '$AR'
strip = '$STRIP'
windres = '$WINDRES'
nasm = 'nasm'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOT
        crossarg=(--cross-file "$bld.cross.ini" --buildtype=release)
    else
        crossarg=(--buildtype=plain)
    fi
    meson setup "$bld" "$src" "${crossarg[@]}" --prefix="$out" --libdir=lib --default-library=static \
        -Denable_tools=false -Denable_tests=false -Denable_examples=false -Denable_docs=false \
        -Dbitdepths=8,16 -Denable_asm=true -Dlogging=false >"$bld.configure.log" 2>&1 \
        || { tail -40 "$bld.configure.log"; return 1; }
    ninja -C "$bld" -j"$jobs"
    meson install -C "$bld" --no-rebuild >/dev/null
}
