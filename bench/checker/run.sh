#!/bin/sh
# Times picprobe's full check of three large GIFs (a 60-frame and a 44-frame
# 800x600 animation, a 4000x4000 still; see make_samples.sh) against reading
# the file and against giflib's DGifSlurp, and the LZW decoder alone
# (gld_feed.cpp); prints a markdown table. Run by hand:
#   bench/checker/run.sh [build directory] [sample directory] [baseline picprobe]
# With a baseline program (an older build), its runs alternate with the new
# ones and the median of the paired CPU ratios is printed too. Figures are
# medians of $RUNS runs (default 11): wall time, CPU time (perf task-clock),
# ns per code = CPU time / codes the check reports. Every run must exit 0.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
out=${2:-/tmp/zarvel-bench-checker}
baseline=${3:-}
runs=${RUNS:-11}
picprobe=$(cd "$build" && pwd)/bin/picprobe
[ -x "$picprobe" ] || { echo "no picprobe in $build/bin" >&2; exit 1; }
. "$here/measure.sh"

"$here/make_samples.sh" "$out" >/dev/null
cc -O2 -o "$out/gif_slurp" "$here/gif_slurp.c" -lgif
c++ -std=c++20 -O2 -I"$here/../.." -o "$out/gld_feed" "$here/gld_feed.cpp" "$here/../../checker/gld.cpp" \
    "$here/../../common/status.cpp" "$here/../../common/banner.cpp"
rm -f "$out/runs.txt"

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
per_code() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.2f", s * 1e9 / n }'; }
row() {
    echo "| $1 | $(ms "$(median "$2" 2)") | $(ms "$(median "$2" 3)") | $3 | $(median "$2" 4) |"
}

for name in anim60 still anim; do
    f=$out/$name.gif
    # The codes of every image, from the check's own report.
    codes=$("$picprobe" -p "$f" | awk '/codes packed into/ { s += $2 } END { print s }')
    i=0
    while [ $i -lt "$runs" ]; do
        measure 1 "new-$name" "$picprobe" -b "$f"
        [ -z "$baseline" ] || measure 1 "old-$name" "$baseline" -b "$f"
        i=$((i + 1))
    done
    measure 3 "cat-$name" cat "$f"
    measure 3 "slurp-$name" "$out/gif_slurp" "$f"
    feed=$("$out/gld_feed" "$f" "$runs" | sed -n 's/ns per code: median \([0-9.]*\),.*/\1/p')
    echo
    echo "$name.gif, $(stat -c %s "$f") bytes, $codes codes:"
    echo
    echo "| command | wall ms | CPU ms | ns per code | peak KiB |"
    echo "|---|---|---|---|---|"
    row "cat file >/dev/null" "cat-$name" "-"
    row "picprobe -b (full check)" "new-$name" "$(per_code "$(median "new-$name" 3)" "$codes")"
    if [ -n "$baseline" ]; then
        row "baseline picprobe -b" "old-$name" "$(per_code "$(median "old-$name" 3)" "$codes")"
    fi
    echo "| decoder alone (gld_feed, processor time) | - | - | $feed | - |"
    row "giflib DGifSlurp" "slurp-$name" "-"
    if [ -n "$baseline" ]; then
        echo
        echo "CPU time new/baseline, median of $runs paired runs: $(paired_ratio "new-$name" "old-$name" 3)"
    fi
done
