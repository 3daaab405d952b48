#!/usr/bin/env bash
# Builds the benchmark programs (bench/*.cpp) and runs each under Wine, printing their figures:
# one line per figure, "<program>.<figure> key=value ...", medians of several runs.
#   tools/bench.sh [runs [program...]]   build directory: build/ (or $VIMORA_BUILD)
# With program names (e.g. "startup"), only those benchmarks run.
# Exits non-zero when a program could not be built or failed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}
runs=${1:-}
[ $# -gt 0 ] && shift
only=("$@")

bash "$root/tools/setup.sh" || exit 1
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; echo "configure failed"; exit 1; }
targets=(Vimora)
floors=()
for source in "$root"/bench/*.cpp; do
    [ -f "$source" ] || continue
    name=$(basename "$source" .cpp)
    # A floor is started by the benchmark whose reference it is, never on its own.
    case $name in floor_*) floors+=("$name") ;; *) targets+=("bench_$name") ;; esac
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}" "${floors[@]}" >"$build/bench-build.log" 2>&1 \
    || { tail -40 "$build/bench-build.log"; echo "build failed"; exit 1; }

. "$root/tools/session.sh"
begin_session
export VIMORA_EXE=$build/Vimora.exe
export VIMORA_BENCH_FLOORS=$build
# The scaling-quality figures compare with ImageMagick's own resize of generated photos.
fixtures=$build/bench-fixtures/quality
bash "$root/tools/quality_fixtures.sh" "$fixtures" || { echo "quality fixtures could not be made"; exit 1; }
export VIMORA_QUALITY_FIXTURES="Z:${fixtures//\//\\}"
# The start-up figures of WebP and JPEG XL read pictures the host's encoders made.
kinds=$build/bench-fixtures/kinds
bash "$root/tools/kind_fixtures.sh" "$kinds" || { echo "WebP and JPEG XL fixtures could not be made"; exit 1; }
export VIMORA_KIND_FIXTURES="Z:${kinds//\//\\}"

rc=0
for target in "${targets[@]:1}"; do
    if [ ${#only[@]} -gt 0 ]; then
        wanted=0
        for name in "${only[@]}"; do [ "$target" = "bench_$name" ] && wanted=1; done
        [ $wanted = 1 ] || continue
    fi
    echo "== $target"
    args=()
    [ -n "$runs" ] && args=(--runs "$runs")
    "$root/tools/wine-run" "$build/$target.exe" "${args[@]}" {session_lock}>&- || { echo "$target failed"; rc=1; }
done
exit $rc
