#!/usr/bin/env bash
# The AVIF and HEIC fixtures of the image tests, made at build time from our own source pictures by
# the host's encoders (avifenc, heif-enc), with reference pixels from the host's decoders (avifdec,
# heif-convert) as PNG beside each file. The grid and turned HEIC files, which no host encoder
# writes, are put together by tools/heif_sources.cpp from pictures heif-enc encoded.
#   tools/heif_fixtures.sh OUT_DIR   (writes OUT_DIR/.complete last)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
for tool in avifenc avifdec heif-enc heif-convert c++; do
    command -v "$tool" >/dev/null 2>&1 || { echo "heif fixtures: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
cd "$out"
c++ -std=c++17 -O1 -I "$root/src" -I "$root/tests" -o heif_sources "$root/tools/heif_sources.cpp" \
    "$root/tests/support/heif_bytes.cpp" "$root/tests/support/image_bytes.cpp" \
    "$root/src/image/heif_container.cpp" "$root/src/image/exif.cpp"
./heif_sources pictures .

quiet() { "$@" >/dev/null 2>&1 || { echo "heif fixtures: failed: $*" >&2; "$@" >&2 || true; exit 1; }; }
avif() {  # NAME SOURCE avifenc-options...
    local name=$1 source=$2
    shift 2
    quiet avifenc -s 8 -j 1 --min 10 --max 20 "$@" "$source" "$name.avif"
}
# AV1 stills, one per layout, range, matrix and depth, each with avifdec's 8-bit pixels (nearest
# chroma, as our conversion takes it).
avif a420 colour.png -y 420
avif a422 colour.png -y 422
avif a444 colour.png -y 444
avif a400 colour.png -y 400
avif alimited colour.png -y 420 -r limited
avif a709 colour.png -y 420 --cicp 1/13/1
avif a2020 colour.png -y 444 --cicp 9/16/9
avif aidentity colour.png -y 444 --cicp 1/13/0
avif a10 colour.png -y 420 -d 10
avif a12 deep.png -y 444 -d 12
avif aalpha alpha.png -y 444
avif agrid whole.png -y 444 -g 2x2
for f in a420 a422 a444 a400 alimited a709 a2020 aidentity a10 a12 aalpha agrid; do
    quiet avifdec -d 8 -u nearest "$f.avif" "$f.png"
done
# Turned and mirrored: avifdec leaves irot and imir to the viewer, heif-convert applies them.
avif aturn colour.png -y 444 --irot 1 --imir 0
avif amirror colour.png -y 444 --imir 1
for f in aturn amirror; do quiet heif-convert "$f.avif" "$f.png"; done

heic() {  # NAME SOURCE heif-enc-options...
    local name=$1 source=$2
    shift 2
    quiet heif-enc -q 90 "$@" -o "$name.heic" "$source"
}
heic h8 colour.png
heic h10 deep.png -b 10
heic halpha alpha.png
for t in 0 1 2 3; do heic "tile$t" "tile$t.png"; done
quiet ./heif_sources grid hgrid.heic 2 2 120 100 tile0.heic tile1.heic tile2.heic tile3.heic
quiet ./heif_sources turn hturn.heic h8.heic 1 0
quiet ./heif_sources turn hmirror.heic h8.heic -1 1
for f in h8 h10 halpha hgrid hturn hmirror; do quiet heif-convert "$f.heic" "$f.png"; done
rm -f tile*.heic heif_sources
touch .complete
