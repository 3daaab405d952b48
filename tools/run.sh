#!/usr/bin/env bash
# Installs what is missing, builds Vimora and runs it on a folder (default: the sample gallery
# the build generates). With a display it runs in the foreground until you close it; without
# one it runs under Xvfb for a few seconds, saves a screenshot, checks that the screenshot shows
# a picture from the folder (tools/shotcheck.cpp) and says where it is. Exits non-zero when the
# build, the gallery, the screenshot or its check fails.
#   tools/run.sh [options] [folder]    build directory: build/ (or $VIMORA_BUILD)
# Options (words starting with "-", before the folder) go to Vimora, e.g. -png -tif.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMORA_BUILD:-$root/build}

options=()
while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
    options+=("$1")
    shift
done

bash "$root/tools/setup.sh" || exit 1
bash "$root/tools/codecs.sh" cross --prefix "$build/codecs/cross" || { echo "codec libraries failed"; exit 1; }
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; echo "configure failed"; exit 1; }
targets=(Vimora)
[ $# -ge 1 ] || targets+=(gengallery)
[ -n "${DISPLAY:-}" ] || targets+=(shotcheck)
cmake --build "$build" -j"$jobs" --target "${targets[@]}" || { echo "build failed"; exit 1; }

if [ $# -ge 1 ]; then
    folder=$(cd "$1" 2>/dev/null && pwd) || { echo "no such folder: $1" >&2; exit 1; }
else
    folder=$build/gallery
fi

. "$root/tools/session.sh"
# The recycle bin of a real session is kept with the build, not thrown away.
export VIMORA_XDG_DATA_HOME=${VIMORA_XDG_DATA_HOME:-$build/xdg-data}
begin_session keep-display

# Written when it is missing or the generator changed; a gallery that cannot be written whole
# is an error.
if [ $# -lt 1 ]; then
    cmake --build "$build" --target gallery {session_lock}>&- || { echo "gallery failed"; exit 1; }
fi

exe=$build/Vimora.exe
winfolder=$(WINEPREFIX=$VIMORA_WINEPREFIX WINEDEBUG=-all winepath -w "$folder" {session_lock}>&- 2>/dev/null)
[ -n "$winfolder" ] || winfolder=$folder

if [ -z "$session_xvfb" ]; then
    echo "-- Vimora on $folder (close its window to end)"
    "$root/tools/wine-run" "$exe" ${options[@]+"${options[@]}"} "$winfolder" {session_lock}>&-
    exit $?
fi

# The screenshot is of the first picture, held: a slide change could catch a transition halfway.
# An option given to run.sh (-slide) still wins. The run is killed, so nothing of it is saved.
"$root/tools/wine-run" "$exe" -noslide ${options[@]+"${options[@]}"} "$winfolder" {session_lock}>&- &
viewer=$!
sleep "${VIMORA_SHOT_DELAY:-6}"
# A slow first start gets a few more chances before the check counts as failed.
shot=$build/screenshot.png
rc=1
for attempt in 1 2 3 4 5; do
    [ "$attempt" = 1 ] || sleep 2
    kill -0 "$viewer" 2>/dev/null || { echo "-- Vimora ended before the screenshot" >&2; break; }
    rm -f "$shot"
    if ! import -display "$DISPLAY" -window root "$shot" {session_lock}>&- 2>/dev/null || [ ! -s "$shot" ]; then
        echo "-- could not take a screenshot" >&2
        continue
    fi
    # Run from the build folder, so the screenshot's name is plain whatever the folder is called.
    check=$(cd "$build" && "$root/tools/wine-run" "$build/shotcheck.exe" screenshot.png "$winfolder" {session_lock}>&- 2>&1)
    rc=$?
    [ $rc = 0 ] && break
done
[ -n "${check:-}" ] && echo "$check" | tr -d '\r'
kill "$viewer" 2>/dev/null
wait "$viewer" 2>/dev/null
if [ $rc != 0 ]; then
    [ -s "$shot" ] && echo "-- the screenshot $shot does not show a picture from $folder" >&2
    exit 1
fi
echo "-- screenshot of Vimora on $folder: $shot"
exit 0
