#!/bin/sh
# Times the full picprobe check of a 20 MB animated GIF and a 4000x4000 still
# against reading the file and against giflib's DGifSlurp, and records the peak
# memory of each. Prints a markdown table. Run by hand:
#   bench/checker/run.sh [build directory] [sample directory]
# Wall time is the hyperfine mean; CPU time is perf's task-clock over 10 runs,
# the steadier figure on a shared machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
out=${2:-/tmp/zarvel-bench-checker}
picprobe=$(cd "$build" && pwd)/bin/picprobe
[ -x "$picprobe" ] || { echo "no picprobe in $build/bin" >&2; exit 1; }

"$here/make_samples.sh" "$out" >/dev/null
cc -O2 -o "$out/gif_slurp" "$here/gif_slurp.c" -lgif
c++ -std=c++20 -O2 -I"$here/../.." -o "$out/gld_feed" "$here/gld_feed.cpp" "$here/../../checker/gld.cpp" \
    "$here/../../common/status.cpp" "$here/../../common/banner.cpp"

wall_ms() {
    hyperfine -N --warmup 3 --runs 15 --export-json "$out/h.json" "$*" >/dev/null 2>&1
    python3 -c "import json; print('%.1f' % (json.load(open('$out/h.json'))['results'][0]['mean'] * 1000))"
}
cpu_ms() {
    perf stat -r 10 -e task-clock "$@" 2>&1 >/dev/null | awk '/task-clock/ {print $1}'
}
peak_kib() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
row() {
    label=$1
    shift
    echo "| $label | $(wall_ms "$@") | $(cpu_ms "$@") | $(peak_kib "$@") |"
}

for name in anim still; do
    f=$out/$name.gif
    echo
    echo "$name.gif, $(stat -c %s "$f") bytes:"
    echo
    echo "| command | wall ms | CPU ms | peak KiB |"
    echo "|---|---|---|---|"
    row "cat file >/dev/null" cat "$f"
    row "dd bs=64k (really reads)" dd if="$f" of=/dev/null bs=65536 status=none
    row "picprobe -b (full check)" "$picprobe" -b "$f"
    row "decoder fed from memory (gld_feed)" "$out/gld_feed" "$f"
    row "giflib DGifSlurp" "$out/gif_slurp" "$f"
    "$picprobe" -p "$f" >/dev/null || echo "picprobe exit status $?"
done
