#!/bin/sh
# Makes 10,000 small GIF files in the directory $1 (default
# /tmp/zarvel-bench-checker/small): copies of eight samples written by
# ImageMagick (gradients, noise and plasma of 16x16 to 96x64 pixels, 2 to 256
# colours, still and animated, blocks in grammar order), so that the per-file cost dominates a check.
set -eu
out=${1:-/tmp/zarvel-bench-checker/small}
count=${2:-10000}
if [ -s "$out/f$(printf %05d $((count - 1))).gif" ]; then exit 0; fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 64x48 gradient:red-blue "$work/s0.gif"
convert -size 32x32 gradient:black-white -colors 2 "$work/s1.gif"
convert -seed 1 -size 48x48 xc: +noise Random -colors 256 "$work/s2.gif"
convert -seed 2 -size 96x64 plasma:fractal -colors 64 "$work/s3.gif"
convert -size 16x16 xc:red "$work/s4.gif"
convert -seed 3 -size 40x30 plasma:fractal -colors 16 "$work/s5.gif"
convert -delay 10 -size 24x24 xc:red xc:green xc:blue -loop 0 "$work/s6.gif"
convert -seed 4 -size 80x60 plasma:fractal -colors 128 -interlace GIF "$work/s7.gif"
# ImageMagick writes its looping extension after a graphic control extension,
# which the checker rightly stops at; gifsicle rewrites the blocks in order.
for f in "$work"/s?.gif; do gifsicle --no-warnings "$f" >"$f.tmp" && mv "$f.tmp" "$f"; done
i=0
while [ $i -lt "$count" ]; do
    cp "$work/s$((i % 8)).gif" "$out/f$(printf %05d $i).gif"
    i=$((i + 1))
done
