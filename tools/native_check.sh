#!/usr/bin/env bash
# Builds the window-free modules natively under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs their unit tests, then runs every fuzz target for a bounded time. Non-zero on any finding.
# Usage: tools/native_check.sh [build-dir] [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
seconds=${2:-12}

cmake -S "$root/tests/native" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }

echo "== native sanitizer tests"
"$build/native_tests" --gtest_color=no

status=0
for fuzzer in "$build"/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" _fuzz)
  work=$(mktemp -d)
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then cp -r "$root/tests/fuzz/corpus/$name/." "$work/"; fi
  echo "== fuzz $name (${seconds}s)"
  if ! (cd "$work" && TMPDIR="$work" "$fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/$name-" "$work" >"$build/$name.fuzz.log" 2>&1); then
    echo "fuzz target $name found a fault:"; grep -v '^Error in Config' "$build/$name.fuzz.log" | tail -40
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$name.fuzz.log" || true
  fi
  rm -rf "$work"
done
exit $status
