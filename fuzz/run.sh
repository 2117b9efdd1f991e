#!/usr/bin/env bash
# Runs one fuzz target for a given time in a single process, growing its corpus
# in BUILD_DIR/corpus/<target> from BUILD_DIR/seeds/<target>. A crash, hang,
# leak or memory blow-up is copied to tests/regressions/<target>/ and makes the
# script exit with status 1. Prints one summary line.
#   fuzz/run.sh TARGET SECONDS [extra libFuzzer flags]
# Targets: picprobe picscrub chain lister gif png tiff webp config comsrch match depend stdinarg.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer flags]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
binary=$build/bin/fuzz_$target
if [ ! -x "$binary" ]; then
    echo "$target: no binary $binary (run fuzz/build.sh first)" >&2
    exit 2
fi

corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
logs=$build/logs
regressions=$root/tests/regressions/$target
mkdir -p "$corpus" "$artifacts" "$logs" "$build/seeds/$target"
rm -f "$artifacts"/*
log=$logs/$target.log

# Files up to 64 KiB reach every block kind and several LZW table resets; the
# wildcard matcher keeps its own bound inside the target.
case "$target" in
    picprobe | picscrub | lister) max_len=65536 ;;
    # Chains long enough for runs of full sub-blocks and several map windows.
    chain) max_len=65536 ;;
    # The sample TIFFs keep their first directory after the image data.
    png | tiff | webp) max_len=16384 ;;
    *) max_len=4096 ;;
esac

"$binary" "$corpus" "$build/seeds/$target" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@" >"$log" 2>&1
status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
[ -n "$executions" ] || executions=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
[ -n "$executions" ] || executions=0

crashes=0
saved=()
for artifact in "$artifacts"/*; do
    [ -f "$artifact" ] || continue
    crashes=$((crashes + 1))
    mkdir -p "$regressions"
    cp "$artifact" "$regressions/"
    saved+=("tests/regressions/$target/$(basename "$artifact")")
done

line="$target: $executions executions in ${seconds}s, $crashes crash(es)"
if [ "$crashes" -gt 0 ]; then
    echo "$line, saved ${saved[*]} (log: $log)"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "$line, but the fuzzer failed with status $status (log: $log)"
    exit 1
fi
echo "$line"
