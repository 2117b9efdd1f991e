#!/usr/bin/env bash
# Times `picscrub -f` on a generated 20 MB GIF against `cp` of the same file and
# `gifsicle` rewriting it. Run by hand from the top of the tree after a build:
#   bench/stripper/run.sh [build-dir] [megabytes]
# Needs python3 and hyperfine; gifsicle is timed when it is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
megabytes=${2:-20}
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
