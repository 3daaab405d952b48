#!/usr/bin/env bash
# Installs what is missing, builds Vimora and its tests, and runs every test under Wine.
# Exits non-zero when anything fails. Extra arguments go to ctest (e.g. -R core).
#   tools/test.sh            build directory: build/ (or $VIMORA_BUILD)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}

bash "$root/tools/setup.sh" || exit 1
bash "$root/tools/codecs.sh" cross --prefix "$build/codecs/cross" || { echo "codec libraries failed"; exit 1; }

jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
start=$SECONDS
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; echo "configure failed"; exit 1; }
cmake --build "$build" -j"$jobs" || { echo "build failed"; exit 1; }
echo "-- built in $((SECONDS - start)) s"

. "$root/tools/session.sh"
begin_session

start=$SECONDS
(cd "$build" && ctest --output-on-failure -j"$jobs" "$@" {session_lock}>&-)
rc=$?
echo "-- tests ran in $((SECONDS - start)) s"

# Each test program's own summary.
log=$build/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
    grep -E '^([0-9]+/[0-9]+ Testing:|\[==========\]|\[  PASSED  \]|\[  FAILED  \]|\[  SKIPPED \])' "$log" \
        | sed -e 's/^[0-9]*\/[0-9]* Testing:/\n&/'
fi

# The window-free modules built natively under the sanitizers, their tests, and each fuzz target for a
# few seconds (about a minute in all).
native_log=$build/native-check.log
bash "$root/tools/native_check.sh" "$build/native" 2>&1 | tee "$native_log"
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "native sanitizer and fuzz check failed"; rc=1; }

# One closing count over every GoogleTest program, Windows and native.
count() { grep -hoE "$1" "$log" "$native_log" 2>/dev/null | sed -E 's/^[^0-9]*([0-9]+).*/\1/' | awk '{s+=$1} END {print s+0}'; }
ran=$(count '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran')
failed=$(count '^\[  FAILED  \] [0-9]+ tests?, listed below')
[ "$rc" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1  # a crash or a time-out counts too
if [ $rc -ne 0 ]; then echo "TESTS FAILED"; else echo "all tests passed"; fi
echo "tests: $((ran - failed)) passed, $failed failed"
exit $rc
