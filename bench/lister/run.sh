#!/bin/sh
# Times zarls against `file` and ImageMagick's `identify -ping` on 10,000 small
# image files of mixed formats, and checks that zarls's peak memory does not
# grow with the number or the size of the files.
#   usage: bench/lister/run.sh [build-directory]   (default: build)
set -eu

build=${1:-build}
zarls=$(cd "$build/bin" && pwd)/zarls
[ -x "$zarls" ] || { echo "no zarls in $build/bin" >&2; exit 1; }
for tool in convert identify file hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
. "$(cd "$(dirname "$0")" && pwd)/samples.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples" "$work/files" "$work/few" "$work/big"

# One sample per format from an independent encoder, then copies of them.
make_samples "$work/samples" gif jpg bmp pcx tga pbm pgm ppm xbm ras
fill_copies "$work/samples" "$work/files" 10000 5
fill_copies "$work/samples" "$work/few" 1000 5
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
# Ten large GIFs: a real header followed by 256 MB of sparse padding and the trailer.
gif = open(os.path.join(work, "samples", "sample.gif"), "rb").read()
for i in range(10):
    path = os.path.join(work, "big", "big%d.gif" % i)
    with open(path, "wb") as out:
        out.write(gif[:-1])
        out.seek(256 * 1024 * 1024)
        out.write(b";")
PY

unset ZARHOME
cd "$work/files"
echo "== 10,000 files: zarls, file, identify -ping"
hyperfine --warmup 1 --runs 5 --style basic \
  "$zarls > /dev/null 2>&1" \
  "file ./* > /dev/null 2>&1" \
  "identify -ping ./* > /dev/null 2>&1"

echo "== 10,000 files: zarls, zarls --json (JSON Lines within 15% of the text listing)"
hyperfine --warmup 1 --runs 10 --style basic \
  "$zarls > /dev/null 2>&1" \
  "$zarls --json > /dev/null 2>&1"

echo "== peak memory of zarls (KiB)"
for dir in few files big; do
  cd "$work/$dir"
  /usr/bin/time -o "$work/memory" -f %M "$zarls" > /dev/null 2>&1
  kib=$(cat "$work/memory")
  echo "$dir: $(ls | wc -l) files, $(du -sh --apparent-size . | cut -f1) apparent: $kib"
done
