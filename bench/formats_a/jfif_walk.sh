#!/bin/sh
# Times the JFIF marker walk on a large JPEG: once with its JFIF APP0 (the walk
# stops at the frame header) and once with the APP0 turned into an APP1, so that
# identification walks the whole entropy-coded data looking for a JFIF APP0.
# Usage: bench/formats_a/jfif_walk.sh <build directory>   (needs netpbm and hyperfine)
set -eu
build=${1:?build directory}
zarls=$(cd "$build" && pwd)/bin/zarls
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import random
w, h = 3000, 2000
random.seed(1)
row = bytes(random.randrange(256) for _ in range(w * 3))
with open("big.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h))
    for y in range(h):
        f.write(row[y % 97:] + row[:y % 97])
PY
pnmtojpeg --quality=90 big.ppm > BIG.JPG
python3 - <<'PY'
d = open("BIG.JPG", "rb").read()
assert d[2:4] == b"\xff\xe0"
open("EXIF.JPG", "wb").write(d[:2] + b"\xff\xe1" + d[4:])
PY
printf 'JFIF JPG\n' > ZARLS.CFG
ls -l BIG.JPG EXIF.JPG
hyperfine -N -w 3 -r 20 "$zarls BIG.JPG" "$zarls -v EXIF.JPG"
