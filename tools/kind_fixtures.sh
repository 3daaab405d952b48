#!/usr/bin/env bash
# Makes the 24-megapixel WebP and JPEG XL pictures of the start-up benchmark's first-pixels figures
# (bench/startup.cpp): a 6000 x 4000 photo-like picture from the host's ImageMagick (a plasma
# tinted toward the benchmark's picture colour, with grain), encoded by the host's cwebp (-q 80) and
# cjxl (-d 1). Kept between runs; remade when missing.
#   tools/kind_fixtures.sh DIR
set -eu
dir=${1:?usage: kind_fixtures.sh DIR}
[ -f "$dir/.complete" ] && exit 0
mkdir -p "$dir"
for tool in convert cwebp cjxl; do
    command -v $tool >/dev/null 2>&1 || { echo "kind fixtures: $tool is missing (run tools/setup.sh)" >&2; exit 1; }
done
# The colour is startup.cpp's kPictureColour; the tint keeps every pixel within its tolerance.
convert -seed 7 -size 6000x4000 plasma:fractal -fill '#D040B0' -colorize 80% -attenuate 0.3 +noise Gaussian "$dir/photo.ppm"
cwebp -quiet -q 80 -mt "$dir/photo.ppm" -o "$dir/photo.webp"
cjxl --quiet "$dir/photo.ppm" "$dir/photo.jxl" -d 1 2>/dev/null
rm -f "$dir/photo.ppm"
touch "$dir/.complete"
