#!/bin/sh
# Makes the two benchmark files with ImageMagick and gifsicle into the directory $1:
#   anim.gif   an animated GIF of about 20 MB: 44 frames of 800x600, grey noise
#              (the worst case for LZW: 12-bit codes and frequent clears) mixed
#              with smooth plasma frames, assembled by gifsicle (ImageMagick puts
#              its looping application extension after a graphic control
#              extension, which the checker rightly stops at)
#   still.gif  a single 4000x4000 image of plasma quantised to 256 colours
set -eu
out=${1:-/tmp/zarvel-bench-checker}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -s "$out/anim.gif" ]; then
    i=0
    while [ $i -lt 44 ]; do
        if [ $((i % 4)) -eq 3 ]; then
            convert -seed $i -size 800x600 plasma:fractal -colors 256 "$work/f$i.gif"
        else
            convert -seed $i -size 800x600 xc: +noise Random -channel G -separate "$work/f$i.gif"
        fi
        i=$((i + 1))
    done
    frames=$(i=0; while [ $i -lt 44 ]; do printf '%s ' "$work/f$i.gif"; i=$((i + 1)); done)
    # shellcheck disable=SC2086
    gifsicle --no-warnings --delay 10 --loopcount=forever $frames > "$out/anim.gif"
fi

if [ ! -s "$out/still.gif" ]; then
    convert -seed 4000 -size 4000x4000 plasma:fractal -colors 256 "$out/still.gif"
fi
ls -l "$out/anim.gif" "$out/still.gif"
