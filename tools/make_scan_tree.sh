#!/usr/bin/env bash
# Writes the scan benchmark's large tree through the host shell (Win32 under Wine would take an
# hour for a million files): ROOT/dNNN, FOLDERS folders of FILES files each, the first PICTURES of
# each folder pictures of the default formats (.bmp, .jpg, .gif, .jpeg in turn), the rest other
# files (.png, .txt, .tif, .mp4). Every .bmp is an 8 x 8 picture of one colour (0x3070B0), so the
# first picture in name order, dNNN/IMG_00000.bmp, can be shown; the others are empty. Names run
# in a scrambled order so that sorting has work to do. A marker file says the tree is complete.
#   tools/make_scan_tree.sh ROOT [FOLDERS [FILES [PICTURES]]]     (default 1000 1000 600)
set -eu
root=$1
folders=${2:-1000}
files=${3:-1000}
pictures=${4:-600}
marker="$root/complete-$folders-$files-$pictures.marker"
[ -f "$marker" ] && exit 0
rm -rf "$root"
mkdir -p "$root"
# 8 x 8, 24 bits, bottom-up: 54 bytes of header and 192 of pixels (rows of 24 bytes need no padding).
header='BM\366\000\000\000\000\000\000\0006\000\000\000(\000\000\000\010\000\000\000\010\000\000\000\001\000\030\000\000\000\000\000\300\000\000\000\023\013\000\000\023\013\000\000\000\000\000\000\000\000\000\000'
pixel='\260\160\060'
row=$pixel$pixel$pixel$pixel$pixel$pixel$pixel$pixel
bmp=$header$row$row$row$row$row$row$row$row
pictureKinds=(bmp jpg gif jpeg)
otherKinds=(png txt tif mp4)
for ((f = 0; f < folders; f++)); do
    printf -v dir '%s/d%03d' "$root" "$f"
    mkdir -p "$dir"
    cd "$dir"
    for ((i = 0; i < files; i++)); do
        printf -v n '%05d' $(((i * 7919) % 100000))
        if ((i < pictures)); then
            kind=${pictureKinds[i % 4]}
            if [ "$kind" = bmp ]; then printf "$bmp" >"IMG_$n.bmp"; else : >"IMG_$n.$kind"; fi
        else
            : >"DOC_$n.${otherKinds[i % 4]}"
        fi
    done
done
: >"$marker"
