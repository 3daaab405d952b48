#!/usr/bin/env bash
# Installs what building and testing Vimora needs, and only what is missing.
# Quiet when everything is present; non-interactive (Debian/Ubuntu, apt-get). Recommended
# packages come along on purpose: Wine draws with XRender and its fonts when they are there.
set -eu

packages=(
    g++-mingw-w64-x86-64-posix  # the cross compiler (posix threads flavour)
    mingw-w64-tools             # windres and friends
    cmake
    googletest                  # sources under /usr/src/googletest, built with the cross compiler
    wine                        # Debian's wine launcher
    wine64
    xvfb                        # a display for Wine when there is none
    xauth
    imagemagick                 # `import` for screenshots
    util-linux                  # flock, used by tools/wine-run
    clang                       # the native sanitizer and fuzz build of the window-free modules
    libclang-rt-14-dev          # AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer runtimes
    webp                        # cwebp, dwebp, webpmux, img2webp: the tests' WebP fixtures and benchmarks
    # tools/codecs.sh: Debian's source packages, unpacked and built
    dpkg-dev                    # dpkg-source
    patch
    xz-utils
    bzip2
    nasm                        # libjpeg-turbo's and dav1d's SIMD
    ninja-build
    meson                       # dav1d
    make
    pkgconf
    # the AVIF and HEIC fixtures: the host's encoders and reference decoders (tools/heif_fixtures.sh)
    libavif-bin                 # avifenc, avifdec
    libheif-examples            # heif-enc, heif-convert
    libjxl-tools                # cjxl, djxl: the tests' JPEG XL fixtures and benchmarks
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: please install: ${missing[*]}" >&2
    exit 1
fi

sudo=""
if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
        echo "setup: need root to install: ${missing[*]}" >&2
        exit 1
    fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    "${missing[@]}" </dev/null >/dev/null
