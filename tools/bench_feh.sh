#!/usr/bin/env bash
# The peer-viewer comparison: whole processes on one Xvfb, run by run alternately, each from its
# start to its first pixels of the picture on the screen, and its peak memory then.
#   - feh (Debian's, installed here with apt-get when missing; never by CI), started and watched by
#     bench/x_first_pixels.c (a native X client polling the screen), its peak resident set (VmHWM);
#   - Vimora under Wine, started and watched by bench_startup.exe --picture, its peak working set.
# Pictures, generated once with ImageMagick under build/bench-fixtures/peer:
#   jpeg   6000 x 4000 JPEG at quality 90 (noise around one colour, as costly as a photograph)
#   png    4000 x 3000 PNG (the same)
#   png16k 16384 x 16384 16-bit RGBA PNG, and bmp1g a 16000 x 16000 32-bit BMP (977 MiB): Vimora
#          only, its peak beside the 256 MiB target and its first pixels beside one whole-picture
#          decode by our decoders in process (bench_startup --full-decode)
# Figures: "peer.<picture> program=<feh|vimora|full_decode> median_ms=... peak_mib=... runs=N" and
# "peer.<picture> ratio_time=... ratio_peak=...".
#   tools/bench_feh.sh [runs [picture...]]      (default 7 runs; build directory build/ or $VIMORA_BUILD)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}
runs=${1:-7}
[ $# -gt 0 ] && shift
pictures=("$@")
[ ${#pictures[@]} -eq 0 ] && pictures=(jpeg png png16k bmp1g)

bash "$root/tools/setup.sh" || exit 1
if ! command -v feh >/dev/null 2>&1; then
    (apt-get install -y feh >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y feh >/dev/null 2>&1; }) \
        || { echo "peer.error feh could not be installed"; exit 1; }
fi
command -v convert >/dev/null 2>&1 || { echo "peer.error ImageMagick's convert is missing"; exit 1; }

jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" --target Vimora bench_startup >"$build/bench-build.log" 2>&1 \
    || { tail -40 "$build/bench-build.log"; echo "build failed"; exit 1; }
watcher=$build/x_first_pixels
cc -O2 -o "$watcher" "$root/bench/x_first_pixels.c" -lX11 || { echo "peer.error the X client did not build"; exit 1; }

# The colour bench_startup looks for (kPictureColour) and how far a pixel may be from it.
colour=D040B0
tolerance=56
fixtures=$build/bench-fixtures/peer
mkdir -p "$fixtures"
make_fixture() {
    local name=$1 file=$fixtures/$2
    [ -s "$file" ] && return 0
    mkdir -p "$(dirname "$file")"
    case $name in
    jpeg) convert -size 6000x4000 "xc:#$colour" -attenuate 10 +noise Uniform -quality 90 "$file" ;;
    png) convert -size 4000x3000 "xc:#$colour" -attenuate 5 +noise Uniform -depth 8 "$file" ;;
    # ImageMagick's policy refuses this size: written here, a 16-bit RGBA gradient around the colour.
    png16k) python3 - "$file" <<'EOF'
import os, struct, sys, zlib
w = h = 16384
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
with open(sys.argv[1] + ".part", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 6, 0, 0, 0)))
    z = zlib.compressobj(1)
    for y in range(h):
        shade = 0xC8 + (y * 16) // h
        pixel = struct.pack(">HHHH", shade * 257, 0x40 * 257, 0xB0 * 257, 0xFFFF)
        out = z.compress(b"\x00" + pixel * w)
        if out:
            f.write(chunk(b"IDAT", out))
    f.write(chunk(b"IDAT", z.flush()) + chunk(b"IEND", b""))
os.replace(sys.argv[1] + ".part", sys.argv[1])
EOF
    ;;
    bmp1g) python3 - "$file" <<'EOF'
import struct, sys
w = h = 16000
row = bytes([0xB0, 0x40, 0xD0, 0xFF]) * w
with open(sys.argv[1] + ".part", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + w * h * 4, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, w * h * 4, 3780, 3780, 0, 0))
    for _ in range(h):
        f.write(row)
import os
os.replace(sys.argv[1] + ".part", sys.argv[1])
EOF
    ;;
    esac
}
# Each in a folder of its own: Vimora opens the folder of the file it is given.
file_of() {
    case $1 in jpeg) echo jpeg/photo.jpg ;; png) echo png/photo.png ;; png16k) echo png16k/large.png ;;
    bmp1g) echo bmp1g/large.bmp ;; esac
}
for p in "${pictures[@]}"; do
    make_fixture "$p" "$(file_of "$p")" || { echo "peer.error the $p fixture could not be made"; exit 1; }
done

. "$root/tools/session.sh"
begin_session
export VIMORA_EXE=$build/Vimora.exe
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
: "${screen_w:=1280}" "${screen_h:=1024}"

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

for p in "${pictures[@]}"; do
    file=$fixtures/$(file_of "$p")
    winfile="Z:${file//\//\\}"
    : >"$build/peer-$p.feh" ; : >"$build/peer-$p.vimora" ; : >"$build/peer-$p.floor"
    for run in $(seq 0 "$runs"); do  # run 0 warms the caches up and is not counted
        if [ "$p" = jpeg ] || [ "$p" = png ]; then
            # feh in a window of the screen's size, the picture scaled down into it.
            out=$("$watcher" "$colour" "$tolerance" 200 200 200 200 -- \
                feh --scale-down --geometry "${screen_w}x${screen_h}+0+0" "$file" 2>/dev/null)
            [ -n "$out" ] || { echo "peer.error feh showed nothing ($p)"; exit 1; }
            [ "$run" -gt 0 ] && echo "$out" >>"$build/peer-$p.feh"
        else
            out=$("$root/tools/wine-run" "$build/bench_startup.exe" --picture "$winfile" --name "$p" --runs 1 \
                --full-decode {session_lock}>&- | grep 'program=full_decode')
            [ "$run" -gt 0 ] && echo "$out" >>"$build/peer-$p.floor"
        fi
        out=$("$root/tools/wine-run" "$build/bench_startup.exe" --picture "$winfile" --name "$p" --runs 1 \
            {session_lock}>&- | grep 'program=vimora')
        [ -n "$out" ] || { echo "peer.error Vimora showed nothing ($p)"; exit 1; }
        [ "$run" -gt 0 ] && echo "$out" >>"$build/peer-$p.vimora"
    done
    v_ms=$(field first_pixels_ms <"$build/peer-$p.vimora" | median)
    v_mib=$(field peak_mib <"$build/peer-$p.vimora" | median)
    echo "peer.$p program=vimora median_ms=$v_ms peak_mib=$v_mib runs=$runs"
    if [ -s "$build/peer-$p.feh" ]; then
        f_ms=$(field first_pixels_ms <"$build/peer-$p.feh" | median)
        f_mib=$(field peak_mib <"$build/peer-$p.feh" | median)
        echo "peer.$p program=feh median_ms=$f_ms peak_mib=$f_mib runs=$runs"
        awk -v a="$v_ms" -v b="$f_ms" -v c="$v_mib" -v d="$f_mib" -v p="$p" \
            'BEGIN {printf "peer.%s ratio_time=%.2f ratio_peak=%.2f\n", p, (b > 0 ? a / b : 0), (d > 0 ? c / d : 0)}'
    else
        d_ms=$(field ms <"$build/peer-$p.floor" | median)
        echo "peer.$p program=full_decode median_ms=$d_ms runs=$runs"
        awk -v a="$v_ms" -v b="$d_ms" -v c="$v_mib" -v p="$p" \
            'BEGIN {printf "peer.%s ratio_time=%.2f peak_vs_256mib=%.2f\n", p, (b > 0 ? a / b : 0), c / 256}'
    fi
done
