#!/usr/bin/env bash
# Times `picscrub -f` on a generated 20 MB GIF against `cp` of the same file and
# `gifsicle` rewriting it. Run by hand from the top of the tree after a build:
#   bench/stripper/run.sh [build-dir] [megabytes] [other-picscrub]
# An other picscrub (an older build, say) is timed beside this one. Needs python3
# and hyperfine; gifsicle is timed when it is installed, and with perf the CPU
# time of each command is also taken as the mean task-clock of 20 runs, the
# steadier figure on a shared machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
megabytes=${2:-20}
other=${3:-}
picscrub=$(cd "$build" && pwd)/bin/picscrub
work=$(mktemp -d /tmp/picscrub-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 "$here/make_gif.py" "$work/big.gif" "$megabytes"
ls -l "$work/big.gif"

commands=(
    "$picscrub -f $work/work.gif"
    "$picscrub -f -o $work/work.gif"
    "cp $work/big.gif $work/copy.gif"
)
if [ -n "$other" ]; then
    commands+=("$other -f $work/work.gif")
fi
if command -v gifsicle >/dev/null; then
    commands+=("gifsicle --no-warnings $work/big.gif -o $work/out.gif")
fi
# Every run starts from a fresh copy of the generated file.
hyperfine -N --warmup 2 --runs 20 --prepare "cp $work/big.gif $work/work.gif" "${commands[@]}"

echo "Storage tiers (PICSCRUB_MEMORY):"
for machine in "" "xms=0" "conv=0,ems=32M,xms=0"; do
    hyperfine -N --warmup 1 --runs 10 --prepare "cp $work/big.gif $work/work.gif" \
        "env PICSCRUB_MEMORY=$machine $picscrub -f $work/work.gif"
done

# Mean task-clock in ms of 20 runs of a command, each from a fresh copy, with the
# machine given by $1 (PICSCRUB_MEMORY; empty for the default).
cpu_time() {
    local machine=$1 total=0 ms
    shift
    for _ in $(seq 20); do
        cp "$work/big.gif" "$work/work.gif"
        # The write-back of the previous run's file is not this run's work.
        sync
        ms=$(PICSCRUB_MEMORY=$machine perf stat -x, -e task-clock -- "$@" 2>&1 >/dev/null |
            awk -F, '/task-clock/ {print $1}')
        [ -n "$ms" ] || return 1
        total=$(echo "$total + $ms" | bc -l)
    done
    echo "$total / 20" | bc -l
}

if command -v perf >/dev/null; then
    echo "CPU time (mean task-clock of 20 runs, each from a fresh copy):"
    for command in "${commands[@]}"; do
        # shellcheck disable=SC2086 # the command is split into its words
        ms=$(cpu_time "" $command) || { echo "perf gives no task-clock here"; exit 0; }
        printf '%8.2f ms  %s\n' "$ms" "$command"
    done
    for machine in "xms=0" "conv=0,ems=32M,xms=0"; do
        ms=$(cpu_time "$machine" "$picscrub" -f "$work/work.gif")
        printf '%8.2f ms  PICSCRUB_MEMORY=%s picscrub -f\n' "$ms" "$machine"
    done
fi
