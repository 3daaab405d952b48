#!/usr/bin/env bash
# Runs the hostile-file soak: the real program in a looped slideshow over cut, bit-flipped and
# hostile pictures, its open handles and working set sampled every second and printed every
# minute, for the given number of seconds (default 600). The test suite runs the same for 25 s.
#   tools/soak.sh [seconds]        build directory: build/ (or $VIMORA_BUILD)
# Exits non-zero when the handles or the memory grew after the first lap, or the program failed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}
seconds=${1:-600}

bash "$root/tools/setup.sh" || exit 1
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; echo "configure failed"; exit 1; }
cmake --build "$build" -j"$jobs" --target Vimora test_reliability >"$build/soak-build.log" 2>&1 \
    || { tail -40 "$build/soak-build.log"; echo "build failed"; exit 1; }

. "$root/tools/session.sh"
begin_session
export VIMORA_EXE=$build/Vimora.exe
export VIMORA_SOAK_SECONDS=$seconds
"$root/tools/wine-run" "$build/test_reliability.exe" --gtest_filter='HostileSoak.*' --gtest_color=no {session_lock}>&-
