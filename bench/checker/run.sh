#!/bin/sh
# Times the full picprobe check of a 20 MB animated GIF and a 4000x4000 still
# against reading the file (cat) and against giflib's DGifSlurp, and records
# the peak memory of each. Run by hand:
#   bench/checker/run.sh [build directory] [sample directory]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
out=${2:-/tmp/zarvel-bench-checker}
picprobe=$(cd "$build" && pwd)/bin/picprobe
[ -x "$picprobe" ] || { echo "no picprobe in $build/bin" >&2; exit 1; }

"$here/make_samples.sh" "$out" >/dev/null
cc -O2 -o "$out/gif_slurp" "$here/gif_slurp.c" -lgif

peak() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}

for name in anim still; do
    f=$out/$name.gif
    echo "## $name.gif: $(stat -c %s "$f") bytes"
    hyperfine -N --warmup 3 --runs 15 --style basic \
        "cat $f" \
        "$picprobe -b $f" \
        "$out/gif_slurp $f" 2>&1 | grep -E 'Benchmark|Time'
    echo "peak KiB: cat $(peak cat "$f")  picprobe $(peak "$picprobe" -b "$f")  gif_slurp $(peak "$out/gif_slurp" "$f")"
    "$picprobe" -p "$f" >/dev/null; echo "picprobe exit status $?"
done
