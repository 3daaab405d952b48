#!/usr/bin/env bash
# Makes the fixtures of the scaling-quality benchmark with the host's ImageMagick: two photos full
# of fine detail (a 6000 x 4000 JPEG and a 4000 x 3000 PNG) and, for each, ImageMagick's default
# resize of that very file to the size the viewer draws it at in a 1280 x 1024 client (squeezed to
# fit), saved losslessly as "<photo>.ref.png". For the reduction table, the PNG, a page of small
# text and a zone plate, each with ImageMagick's Lanczos resize to 10 % ... 99 % of its size as
# "<picture>.<percent>.ref.png". Kept between runs; remade when missing.
#   tools/quality_fixtures.sh DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: quality_fixtures.sh DIR}
mkdir -p "$dir"

# ImageMagick comes with the project's set-up (its `import` takes screenshots); install it if missing.
if ! command -v convert >/dev/null 2>&1; then
    bash "$root/tools/setup.sh"
fi
command -v convert >/dev/null 2>&1 || { echo "quality fixtures: ImageMagick's convert is missing" >&2; exit 1; }

client_w=1280
client_h=1024

# The viewer's squeeze fit of w x h into the client: height first, then width, truncating.
fit() {
    local w=$1 h=$2 fw fh
    fw=$w fh=$h
    if [ "$fh" -gt "$client_h" ]; then fh=$client_h; fw=$((client_h * w / h)); fi
    if [ "$fw" -gt "$client_w" ]; then fw=$client_w; fh=$((client_w * h / w)); fi
    echo "${fw}x${fh}"
}

# A photograph's worth of detail at every scale: a plasma landscape under a fine, high-contrast
# texture (foliage, fabric), a fan of thin lines (what aliases into moire first) and rows of small text.
photo() {
    local out=$1 w=$2 h=$3 seed=$4
    local draw=() x y i
    for ((y = 60; y < h; y += 220)); do
        for ((x = (y % 331); x < w; x += 900)); do
            draw+=(-draw "text $x,$y 'Ostrel Vimora 1.95 0123456789'")
        done
    done
    local fan=() cx=$((w / 4)) cy=$((h * 3 / 4)) r=$((h / 2))
    for ((i = 0; i < 90; ++i)); do
        fan+=(-draw "line $cx,$cy $((cx + r * (i - 45) / 45)),$((cy - r))")
    done
    convert -size "${w}x${h}" -seed "$seed" plasma:fractal \
        \( -size "${w}x${h}" xc:gray50 -seed "$seed" +noise Random -colorspace gray -blur 0x0.8 \
           -contrast-stretch 5%x5% \) -compose softlight -composite -auto-level \
        -stroke '#101010' -strokewidth 1 "${fan[@]}" \
        -stroke none -fill '#f4f0e0' -pointsize 22 "${draw[@]}" \
        -alpha off -depth 8 -quality 92 "$out"
}

make_one() {
    local name=$1 w=$2 h=$3 seed=$4
    local path=$dir/$name size
    size=$(fit "$w" "$h")
    if [ ! -s "$path" ]; then
        echo "quality fixtures: $name ${w}x${h}"
        photo "$path.tmp.${name##*.}" "$w" "$h" "$seed"
        mv "$path.tmp.${name##*.}" "$path"
        rm -f "$path.ref.png"
    fi
    reference "$path" "$size"
}

# ImageMagick's own default resize (Lanczos for a reduction of an opaque picture), to exactly the
# drawn size.
reference() {
    local path=$1 size=$2
    shift 2
    if [ ! -s "$path.ref.png" ] || [ "$(identify -format '%wx%h' "$path.ref.png")" != "$size" ]; then
        convert "$path" "$@" -resize "${size}!" -alpha off -type TrueColor "PNG24:$path.ref.png"
    fi
}

make_one photo.jpg 6000 4000 7
make_one photo.png 4000 3000 11

# The same PNG with an (opaque) alpha channel, which the viewer decodes to 32-bpp ARGB. For a picture
# with alpha ImageMagick's default filter is Mitchell, so this reference names Lanczos itself.
if [ ! -s "$dir/photo-alpha.png" ]; then
    convert "$dir/photo.png" -alpha opaque -define png:color-type=6 "$dir/photo-alpha.png"
    rm -f "$dir/photo-alpha.png.ref.png"
fi
reference "$dir/photo-alpha.png" "$(fit 4000 3000)" -filter Lanczos

# The reduction table's pictures and their references at each drawn size.
if [ ! -s "$dir/text.png" ]; then
    echo "quality fixtures: text.png 2400x1600"
    lines=()
    for ((y = 16; y < 1600; y += 17)); do
        for ((x = 4 - (y % 40); x < 2400; x += 470)); do
            lines+=(-draw "text $x,$y 'Ostrel Vimora shows pictures: 0123456789 gjpqy'")
        done
    done
    convert -size 2400x1600 xc:'#f6f4ee' -fill '#1c1c24' -pointsize 12 "${lines[@]}" \
        -alpha off -type TrueColor "PNG24:$dir/text.png.tmp" && mv "$dir/text.png.tmp" "$dir/text.png"
fi
if [ ! -s "$dir/zone.png" ]; then
    # cos(k r^2) from the centre, reaching the pixel pitch's own frequency at the top and bottom edges.
    echo "quality fixtures: zone.png 2400x1600"
    convert -size 2400x1600 xc: -fx "0.5+0.43*cos(pi/1600*((i-1199.5)^2+(j-799.5)^2))" \
        -alpha off -type TrueColor "PNG24:$dir/zone.png.tmp" && mv "$dir/zone.png.tmp" "$dir/zone.png"
fi
for picture in photo.png:4000:3000 text.png:2400:1600 zone.png:2400:1600; do
    IFS=: read -r name w h <<<"$picture"
    for percent in 10 20 32 50 60 66 90 99; do
        out=$dir/$name.$percent.ref.png
        size="$((w * percent / 100))x$((h * percent / 100))"
        if [ ! -s "$out" ] || [ "$(identify -format '%wx%h' "$out")" != "$size" ]; then
            convert "$dir/$name" -filter Lanczos -resize "${size}!" -alpha off -type TrueColor "PNG24:$out"
        fi
    done
done
