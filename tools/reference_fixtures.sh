#!/usr/bin/env bash
# Turns the pictures refsources wrote into FOLDER into WebP and JPEG XL files with the host's
# reference encoders (cwebp, webpmux, cjxl; tools/setup.sh installs them), and decodes each with the
# host's reference decoder (dwebp, djxl) beside it: NAME.ppm / .pgm / .pam is what that decoder
# makes of NAME.webp or NAME.jxl. The decoders' tests compare our pixels with those.
#   tools/reference_fixtures.sh FOLDER
set -euo pipefail
dir=$1
cd "$dir"
for tool in cwebp dwebp webpmux cjxl djxl; do
    command -v $tool >/dev/null 2>&1 || { echo "reference_fixtures: $tool is missing (run tools/setup.sh)" >&2; exit 1; }
done
quiet() { "$@" >/dev/null 2>&1 || { echo "reference_fixtures: failed: $*" >&2; "$@"; exit 1; }; }

# WebP: lossy, lossy with alpha, and lossy with ICCP and EXIF chunks.
quiet cwebp -q 80 photo.ppm -o webp_lossy.webp
quiet dwebp webp_lossy.webp -ppm -o webp_lossy.ppm
quiet cwebp -q 80 -alpha_q 100 alpha.pam -o webp_alpha.webp
quiet dwebp webp_alpha.webp -pam -o webp_alpha.pam
quiet webpmux -set icc profile.icc webp_lossy.webp -o webp_icc_tmp.webp
quiet webpmux -set exif exif.bin webp_icc_tmp.webp -o webp_meta.webp
rm -f webp_icc_tmp.webp

# JPEG XL: lossless and lossy, bare and in the container; alpha; gray; 16-bit; orientation from
# a PNG's eXIf and from a JPEG's Exif (recompressed, with its Exif box); an animation.
quiet cjxl photo.ppm jxl_lossless.jxl -d 0 --container=0
quiet cjxl photo.ppm jxl_lossless_box.jxl -d 0 --container=1
quiet cjxl photo.ppm jxl_lossy.jxl -d 1 --container=0
quiet cjxl photo.ppm jxl_lossy_box.jxl -d 1 --container=1
quiet cjxl alpha.pam jxl_alpha.jxl -d 0
quiet cjxl alpha.pam jxl_alpha_lossy.jxl -d 1
quiet cjxl gray.pgm jxl_gray.jxl -d 0
quiet cjxl deep.ppm jxl_deep.jxl -d 0
quiet cjxl oriented.png jxl_oriented.jxl -d 0
quiet cjxl oriented.jpg jxl_oriented_jpeg.jxl
quiet cjxl anim.gif jxl_anim.jxl -d 0
# Colours other than sRGB: Display P3 kept exactly and through the lossy path, and BT.2100 PQ.
quiet cjxl photo.ppm jxl_p3.jxl -d 0 -x color_space=RGB_D65_DCI_Rel_SRG
quiet cjxl photo.ppm jxl_p3_lossy.jxl -d 1 -x color_space=RGB_D65_DCI_Rel_SRG
quiet cjxl photo.ppm jxl_pq.jxl -d 0 -x color_space=RGB_D65_202_Rel_PeQ
for name in jxl_lossless jxl_lossless_box jxl_lossy jxl_lossy_box jxl_oriented jxl_oriented_jpeg; do
    quiet djxl $name.jxl $name.ppm
done
quiet djxl jxl_alpha.jxl jxl_alpha.pam
quiet djxl jxl_alpha_lossy.jxl jxl_alpha_lossy.pam
quiet djxl jxl_gray.jxl jxl_gray.pgm
quiet djxl jxl_deep.jxl jxl_deep.ppm  # 16-bit: its 8-bit output option writes 16-bit samples
touch .complete
