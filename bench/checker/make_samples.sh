#!/bin/sh
# Makes the benchmark files with ImageMagick and gifsicle into the directory $1:
#   anim.gif    an animated GIF of about 20 MB: 44 frames of 800x600, grey noise
#               (the worst case for LZW: 12-bit codes and frequent clears) mixed
#               with smooth plasma frames, assembled by gifsicle
#   anim60.gif  the same mix in 60 frames of 800x600
#   still.gif   a single 4000x4000 image of plasma quantised to 256 colours
# gifsicle writes the blocks in grammar order (ImageMagick puts its looping
# application extension after a graphic control extension, which the checker
# rightly stops at); grammar_order.py confirms it for every file, so that no
# benchmark times a check that stops early.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-/tmp/zarvel-bench-checker}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# animation NAME FRAMES: every fourth frame plasma, the others grey noise.
animation() {
    [ -s "$out/$1" ] && return 0
    i=0
    frames=
    while [ $i -lt "$2" ]; do
        if [ $((i % 4)) -eq 3 ]; then
            convert -seed $i -size 800x600 plasma:fractal -colors 256 "$work/f$i.gif"
        else
            convert -seed $i -size 800x600 xc: +noise Random -channel G -separate "$work/f$i.gif"
        fi
        frames="$frames $work/f$i.gif"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    gifsicle --no-warnings --delay 10 --loopcount=forever $frames >"$work/$1"
    mv "$work/$1" "$out/$1"
}

animation anim.gif 44
animation anim60.gif 60
if [ ! -s "$out/still.gif" ]; then
    convert -seed 4000 -size 4000x4000 plasma:fractal -colors 256 "$work/still.gif"
    mv "$work/still.gif" "$out/still.gif"
fi
python3 "$here/grammar_order.py" "$out/anim.gif" "$out/anim60.gif" "$out/still.gif"
ls -l "$out/anim.gif" "$out/anim60.gif" "$out/still.gif"
