#!/usr/bin/env bash
# First pixels from the command line for a 24 MP AVIF and a 24 MP HEIC, each beside its floor, in
# one run, run by run alternately:
#   avif  Vimora against floor_avif.exe (bench/floor_avif.cpp: dav1d on the picture's coded bytes,
#         our simplest YUV conversion, one window, GDI's reduction), both under Wine, both started
#         and watched by bench_startup.exe;
#   heic  Vimora (bench_startup.exe --picture) against the host's native heif-convert on the same
#         file, from its start to its end, writing the picture as .y4m (its cheapest writer).
# Pictures, made once under build/bench-fixtures/heif by the host's encoders from a 6000 x 4000
# picture of noise around one colour (as costly as a photograph): avifenc 4:2:0 8-bit, heif-enc
# quality 90.
# Figures: "heif.<kind> program=<vimora|floor|heif-convert> median_ms=... runs=N" and
# "heif.<kind> ratio=<vimora / floor>".
#   tools/bench_heif.sh [runs]      (default 7 runs; build directory build/ or $VIMORA_BUILD)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}
runs=${1:-7}

bash "$root/tools/setup.sh" || exit 1
command -v convert >/dev/null 2>&1 || { echo "heif.error ImageMagick's convert is missing"; exit 1; }
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" --target Vimora bench_startup floor_avif >"$build/bench-build.log" 2>&1 \
    || { tail -40 "$build/bench-build.log"; echo "build failed"; exit 1; }

fixtures=$build/bench-fixtures/heif
mkdir -p "$fixtures/avif" "$fixtures/heic"
if [ ! -s "$fixtures/heic/photo.heic" ] || [ ! -s "$fixtures/avif/photo.avif" ] || [ ! -s "$fixtures/photo.obu" ]; then
    # The colour bench_startup looks for (kPictureColour).
    convert -size 6000x4000 "xc:#D040B0" -attenuate 10 +noise Uniform -depth 8 "$fixtures/photo.png" \
        || { echo "heif.error the source picture could not be made"; exit 1; }
    avifenc -s 8 -j "$jobs" -y 420 --min 20 --max 30 "$fixtures/photo.png" "$fixtures/avif/photo.avif" >/dev/null \
        || { echo "heif.error avifenc failed"; exit 1; }
    heif-enc -q 90 -o "$fixtures/heic/photo.heic" "$fixtures/photo.png" >/dev/null \
        || { echo "heif.error heif-enc failed"; exit 1; }
    c++ -std=c++17 -O1 -I "$root/src" -I "$root/tests" -o "$fixtures/heif_sources" "$root/tools/heif_sources.cpp" \
        "$root/tests/support/heif_bytes.cpp" "$root/tests/support/image_bytes.cpp" \
        "$root/src/image/heif_container.cpp" "$root/src/image/exif.cpp" \
        && "$fixtures/heif_sources" coded "$fixtures/photo.obu" "$fixtures/avif/photo.avif" \
        || { echo "heif.error the coded bytes could not be taken out"; exit 1; }
    rm -f "$fixtures/photo.png"
fi
win() { local p=$1; echo "Z:${p//\//\\}"; }

. "$root/tools/session.sh"
begin_session
export VIMORA_EXE=$build/Vimora.exe

echo "== avif"
"$root/tools/wine-run" "$build/bench_startup.exe" --picture "$(win "$fixtures/avif/photo.avif")" --name heif.avif \
    --floor "$(win "$build/floor_avif.exe")" --floor-input "$(win "$fixtures/photo.obu")" --runs "$runs" {session_lock}>&- \
    | sed -e 's/^startup\.heif\./heif./' | grep -v '^startup.stage' || { echo "heif.error the AVIF figure failed"; exit 1; }

echo "== heic"
median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
: >"$build/heif-heic.vimora"; : >"$build/heif-heic.convert"
scratch=$(mktemp -d)
for run in $(seq 0 "$runs"); do  # run 0 warms the caches up and is not counted
    start=$(date +%s%N)
    heif-convert --quiet "$fixtures/heic/photo.heic" "$scratch/photo.y4m" >/dev/null 2>&1 \
        || heif-convert "$fixtures/heic/photo.heic" "$scratch/photo.y4m" >/dev/null 2>&1 \
        || { echo "heif.error heif-convert failed"; exit 1; }
    end=$(date +%s%N)
    rm -f "$scratch/photo.y4m"
    out=$("$root/tools/wine-run" "$build/bench_startup.exe" --picture "$(win "$fixtures/heic/photo.heic")" --name heic \
        --runs 1 {session_lock}>&- | grep 'program=vimora')
    [ -n "$out" ] || { echo "heif.error Vimora showed nothing (heic)"; exit 1; }
    if [ "$run" -gt 0 ]; then
        echo "$(( (end - start) / 1000000 ))" >>"$build/heif-heic.convert"
        echo "$out" | sed -n 's/.*first_pixels_ms=\([0-9.]*\).*/\1/p' >>"$build/heif-heic.vimora"
    fi
done
rm -rf "$scratch"
v=$(median <"$build/heif-heic.vimora")
c=$(median <"$build/heif-heic.convert")
echo "heif.heic program=vimora median_ms=$v runs=$runs"
echo "heif.heic program=heif-convert median_ms=$c runs=$runs"
awk -v a="$v" -v b="$c" 'BEGIN {printf "heif.heic ratio=%.2f\n", (b > 0 ? a / b : 0)}'
