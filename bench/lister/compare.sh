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
. "$(cd "$(dirname "$0")" && pwd)/samples.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples" "$work/older" "$work/all"
make_samples "$work/samples" gif jpg bmp pcx tga pbm pgm ppm xbm ras png tif webp
fill_copies "$work/samples" "$work/older" 10000 5 .png .tif .webp
fill_copies "$work/samples" "$work/all" 10000 5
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
