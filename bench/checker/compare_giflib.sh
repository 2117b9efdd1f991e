#!/bin/sh
# Compares picprobe's per-image figures with giflib's on files made by
# independent encoders: the pixels extracted must equal the pixels giflib
# decodes, and the colours referenced must equal the distinct colour indices
# of giflib's raster. Run by hand:
#   bench/checker/compare_giflib.sh [build directory] [sample directory]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
out=${2:-/tmp/zarvel-compare-checker}
picprobe=$(cd "$build" && pwd)/bin/picprobe
mkdir -p "$out"
cc -O2 -o "$out/gif_counts" "$here/gif_counts.c" -lgif

# A spread of code sizes, colour counts, odd sizes, interlacing and animation.
cd "$out"
rm -f ./*.gif
convert -size 1x1 xc:red one.gif
convert -size 37x23 pattern:checkerboard -monochrome two.gif
convert -size 101x77 plasma:fractal -colors 4 four.gif
convert -size 640x480 plasma:fractal -colors 16 -interlace GIF sixteen_interlaced.gif
convert -size 513x257 xc: +noise Random -colors 200 noise200.gif
convert -size 1500x900 gradient:red-blue -colors 256 gradient.gif
convert -size 300x300 xc: +noise Random -channel G -separate grey_noise.gif
convert -delay 5 -size 120x90 xc:white \( +clone -fill black -draw 'circle 60,45 60,10' \) \
    \( +clone -fill red -draw 'rectangle 10,10 50,50' \) -layers optimize anim_optimized.gif
gifsicle --colors 8 gradient.gif > gradient8.gif
# ImageMagick writes an application extension after some graphic control
# extensions, which the checker rightly stops at; gifsicle rewrites those
# files with the blocks in an allowed order.
for f in two grey_noise anim_optimized; do
    gifsicle --no-warnings "$f.gif" > "$f.tmp" && mv "$f.tmp" "$f.gif"
done

failed=0
for f in *.gif; do
    ours=$("$picprobe" -p -d0 "$f" | awk '/pixels extracted/ {p=$1} /colors referenced/ {print p, $1}')
    theirs=$("./gif_counts" "$f")
    if [ "$ours" = "$theirs" ]; then
        echo "same    $f: $(echo "$ours" | tr '\n' ';')"
    else
        echo "DIFFER  $f: picprobe [$(echo "$ours" | tr '\n' ';')] giflib [$(echo "$theirs" | tr '\n' ';')]"
        failed=1
    fi
done
exit $failed
