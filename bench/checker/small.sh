#!/bin/sh
# Checks 10,000 small GIFs in one run of picprobe (make_small.sh makes them) and
# prints the median wall and CPU time, the system calls per file (strace -c -f)
# and, with valgrind, the instructions per file over the first 1,000. Run by hand:
#   bench/checker/small.sh [build directory] [file directory] [baseline picprobe]
# With a baseline program (an older build), its runs alternate with the new
# ones and the median of the paired ratios is printed. Every run must exit 0.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
files=${2:-/tmp/zarvel-bench-checker/small}
baseline=${3:-}
runs=${RUNS:-11}
picprobe=$(cd "$build" && pwd)/bin/picprobe
[ -x "$picprobe" ] || { echo "no picprobe in $build/bin" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$here/measure.sh"

"$here/make_small.sh" "$files"
count=$(find "$files" -name 'f*.gif' | wc -l)

i=0
while [ $i -lt "$runs" ]; do
    measure 1 new "$picprobe" -b "$files/f*.gif"
    [ -z "$baseline" ] || measure 1 old "$baseline" -b "$files/f*.gif"
    i=$((i + 1))
done

# calls_per_file PROGRAM: every system call of a run, divided by the files.
calls_per_file() {
    strace -c -f -o "$out/strace.txt" "$1" -b "$files/f*.gif" || { echo "exit status other than 0" >&2; exit 1; }
    awk -v n="$count" '$NF == "total" { printf "%.1f", $(NF - 2) / n }' "$out/strace.txt"
}
# instructions_per_file PROGRAM: callgrind's count over the first 1,000 files.
instructions_per_file() {
    if command -v valgrind >/dev/null; then
        valgrind --tool=callgrind --callgrind-out-file="$out/cg" --log-file="$out/cg.log" \
            "$1" -b "$files/f00[0-9][0-9][0-9].gif" || { echo "exit status other than 0" >&2; exit 1; }
        awk '/Collected/ { printf "%.0f", $NF / 1000 }' "$out/cg.log"
    else
        echo "-"
    fi
}
s3() { awk -v s="$1" 'BEGIN { printf "%.3f", s }'; }
row() {
    echo "| $1 | $(s3 "$(median "$2" 2)") | $(s3 "$(median "$2" 3)") | $(calls_per_file "$3") | $(instructions_per_file "$3") | $(median "$2" 4) |"
}

echo "$count files, medians of $runs runs:"
echo
echo "| program | wall s | CPU s | system calls per file | instructions per file | peak KiB |"
echo "|---|---|---|---|---|---|"
row "picprobe -b" new "$picprobe"
[ -z "$baseline" ] || row "baseline picprobe -b" old "$baseline"
if [ -n "$baseline" ]; then
    echo
    echo "new/baseline, median of $runs paired runs: wall $(paired_ratio new old 2), CPU $(paired_ratio new old 3)"
fi
