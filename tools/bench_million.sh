#!/usr/bin/env bash
# The million-file figures, each beside its floor, in one run:
#   - the tree (tools/make_scan_tree.sh: 1,000 folders of 1,000 files, 600 pictures each), written
#     once under $VIMORA_MILLION_TREE (default /tmp/vimora-million);
#   - bench_scan_bench.exe --million: the scan complete in Name and Random order beside the bare
#     FindFirstFileW walk of the same tree, the longest wait for the exhibit lock, the bytes per
#     entry, and the whole program on the tree (first pixels, peak working set once its scan is over);
#   - feh (Debian's, installed when missing) as a whole process on the same tree with its
#     recursive file list (-r): its peak resident set (VmHWM) once its CPU time has stood still for
#     2 s (its list built, its first picture shown). Vimora's peak working set is taken once its
#     working set has stood still for 3 s (Wine gives no CPU times of another process).
# Figures: "million.<figure> ..." lines, then "million.peak ratio=<vimora / feh>".
#   tools/bench_million.sh [runs]          (default 3; build directory build/ or $VIMORA_BUILD)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}
runs=${1:-3}
tree=${VIMORA_MILLION_TREE:-/tmp/vimora-million}

bash "$root/tools/setup.sh" || exit 1
if ! command -v feh >/dev/null 2>&1; then
    (apt-get install -y feh >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y feh >/dev/null 2>&1; }) \
        || { echo "million.error feh could not be installed"; exit 1; }
fi
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 || { echo "million.error configure failed"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target Vimora bench_scan_bench >"$build/bench-build.log" 2>&1 \
    || { tail -20 "$build/bench-build.log"; echo "million.error build failed"; exit 1; }
start=$SECONDS
bash "$root/tools/make_scan_tree.sh" "$tree" 1000 1000 600 || { echo "million.error the tree could not be made"; exit 1; }
echo "million.tree path=$tree generated_s=$((SECONDS - start))"

. "$root/tools/session.sh"
begin_session

"$root/tools/wine-run" "$build/bench_scan_bench.exe" --million "$tree" --runs "$runs" --exe "$build/Vimora.exe" \
    {session_lock}>&- | tee "$build/million-vimora.log"
vimora_mib=$(sed -n 's/^million.program .*peak_mib=\([0-9.]*\).*/\1/p' "$build/million-vimora.log")

# feh: its peak once its CPU time has not grown for 2 s (the list is built, the first picture shown).
feh_peaks=()
for run in $(seq 0 "$runs"); do
    feh -r --geometry 640x480+0+0 "$tree" >/dev/null 2>&1 &
    pid=$!
    last=-1; still=0; t=0
    while kill -0 "$pid" 2>/dev/null && [ $t -lt 1200 ]; do
        busy=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
        if [ "$busy" = "$last" ]; then still=$((still + 1)); else still=0; fi
        last=$busy
        [ $still -ge 20 ] && break
        sleep 0.1; t=$((t + 1))
    done
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    [ "$run" -gt 0 ] && [ -n "$hwm" ] && feh_peaks+=("$hwm")
done
feh_mib=$(printf '%s\n' "${feh_peaks[@]}" | sort -n | awk '{v[NR] = $1} END {if (NR) printf "%.1f", v[int((NR + 1) / 2)] / 1024}')
echo "million.feh peak_mib=$feh_mib runs=${#feh_peaks[@]}"
awk -v a="${vimora_mib:-0}" -v b="${feh_mib:-0}" 'BEGIN {printf "million.peak vimora_mib=%s feh_mib=%s ratio=%.2f\n", a, b, (b > 0 ? a / b : 0)}'
