#!/usr/bin/env bash
# Builds the window-free modules natively under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs their unit tests, then runs every fuzz target for a bounded time. Non-zero on any finding.
# Usage: tools/native_check.sh [build-dir] [seconds-per-target]   (or VIMORA_FUZZ_SECONDS)
# A finding leaves its input as <build-dir>/<target>-crash-...; run `<build-dir>/<target>_fuzz <that file>`
# to reproduce it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
seconds=${2:-${VIMORA_FUZZ_SECONDS:-8}}

command -v clang++ >/dev/null 2>&1 || { echo "native check: clang++ is missing (tools/setup.sh installs it)"; exit 1; }
mkdir -p "$build"
bash "$root/tools/codecs.sh" native --prefix "$build/codecs/native" || { echo "native check: the codec libraries failed"; exit 1; }
cmake -S "$root/tests/native" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug >"$build/native-configure.log" 2>&1 || { cat "$build/native-configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build/native-build.log" 2>&1 || { tail -50 "$build/native-build.log"; exit 1; }
if grep -q 'warning:' "$build/native-build.log"; then
  echo "native check: clang warns (see $build/native-build.log):"
  grep 'warning:' "$build/native-build.log" | sort -u
fi

export UBSAN_OPTIONS=print_stacktrace=1
status=0
echo "== native sanitizer tests"
scratch=$(mktemp -d)
if ! (cd "$scratch" && TMPDIR="$scratch" TEMP="$scratch" "$build/native_tests" --gtest_color=no --gtest_brief=1); then
  echo "native unit tests failed"
  status=1
fi
rm -rf "$scratch"

for fuzzer in "$build"/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" _fuzz)
  [ -f "$root/tests/fuzz/${name}_fuzz.cpp" ] || continue  # a target whose source is gone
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
