#!/usr/bin/env bash
# Installs what is missing, builds Vimora and runs it on a folder (default: the sample gallery
# the build generates). With a display it runs in the foreground until you close it; without
# one it runs under Xvfb for a few seconds, saves a screenshot and says where it is.
#   tools/run.sh [folder]        build directory: build/ (or $VIMORA_BUILD)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}

bash "$root/tools/setup.sh" || exit 1
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; echo "configure failed"; exit 1; }
cmake --build "$build" -j"$jobs" --target Vimora || { echo "build failed"; exit 1; }

if [ $# -ge 1 ]; then
    folder=$(cd "$1" 2>/dev/null && pwd) || { echo "no such folder: $1" >&2; exit 1; }
else
    folder=$build/gallery
fi

. "$root/tools/session.sh"
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The recycle bin of a real session is kept with the build, not thrown away.
export VIMORA_XDG_DATA_HOME=${VIMORA_XDG_DATA_HOME:-$build/xdg-data}
start_session keep-display || { echo "could not start the Wine session"; exit 1; }

if [ $# -lt 1 ] && [ ! -f "$folder/.complete" ]; then
    cmake --build "$build" --target gallery {session_lock}>&- || { echo "gallery failed"; exit 1; }
fi

exe=$build/Vimora.exe
winfolder=$(WINEPREFIX=$VIMORA_WINEPREFIX WINEDEBUG=-all winepath -w "$folder" {session_lock}>&- 2>/dev/null)
[ -n "$winfolder" ] || winfolder=$folder

if [ -z "$session_xvfb" ]; then
    echo "-- Vimora on $folder (close its window to end)"
    "$root/tools/wine-run" "$exe" "$winfolder" {session_lock}>&-
    exit $?
fi

"$root/tools/wine-run" "$exe" "$winfolder" {session_lock}>&- &
viewer=$!
sleep "${VIMORA_SHOT_DELAY:-6}"
shot=$build/screenshot.png
import -display "$DISPLAY" -window root "$shot" {session_lock}>&- 2>/dev/null \
    && echo "-- screenshot of Vimora on $folder: $shot" \
    || echo "-- could not take a screenshot" >&2
kill "$viewer" 2>/dev/null
wait "$viewer" 2>/dev/null
exit 0
