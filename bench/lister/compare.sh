#!/bin/sh
# Times two builds of zarls on the same 10,000 small files, to show what a
# change costs the listing: once on the ten formats of the main benchmark
# (run.sh) and once on thirteen, with PNG, TIFF and WebP files among them.
# Both builds find the same ZARLS.CFG: the newer build's default.
#   usage: bench/lister/compare.sh NEW-BUILD-DIR OLD-BUILD-DIR
set -eu

[ $# -eq 2 ] || { echo "usage: $0 NEW-BUILD-DIR OLD-BUILD-DIR" >&2; exit 2; }
new=$(cd "$1/bin" && pwd)/zarls
old=$(cd "$2/bin" && pwd)/zarls
for program in "$new" "$old"; do
  [ -x "$program" ] || { echo "no $program" >&2; exit 1; }
done
for tool in convert hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples" "$work/older" "$work/all"
for ext in gif jpg bmp pcx tga pbm pgm ppm xbm ras png tif webp; do
  convert -size 64x48 gradient:red-blue "$work/samples/sample.$ext"
done
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
samples = sorted(os.listdir(os.path.join(work, "samples")))
data = [(os.path.splitext(s)[1], open(os.path.join(work, "samples", s), "rb").read()) for s in samples]
older = [d for d in data if d[0] not in (".png", ".tif", ".webp")]
def fill(folder, kinds, count):
    for i in range(count):
        ext, bytes_ = kinds[i % len(kinds)]
        with open(os.path.join(work, folder, "f%05d%s" % (i, ext)), "wb") as out:
            out.write(bytes_)
fill("older", older, 10000)
fill("all", data, 10000)
PY
cp "$(dirname "$new")/ZARLS.CFG" "$work/older/"
cp "$(dirname "$new")/ZARLS.CFG" "$work/all/"

unset ZARHOME
for dir in older all; do
  cd "$work/$dir"
  echo "== 10,000 files, $dir formats: new and old zarls"
  hyperfine --warmup 2 --runs 10 --style basic \
    "$new > /dev/null 2>&1" \
    "$old > /dev/null 2>&1"
done
