#!/usr/bin/env bash
# Times `picscrub -f` on a generated 20 MB GIF against `cp` of the same file,
# counts its system calls there and on 10,000 small GIFs, and times the small
# files too. Run by hand from the top of the tree after a build:
#   bench/stripper/run.sh [build-dir] [megabytes] [other-picscrub]
# An other picscrub (an older build, say) is timed and counted beside this one.
# Needs python3, a C compiler, hyperfine and strace; gifsicle is timed when it is installed.
# Every run must end with status 0 (paired.py and hyperfine stop otherwise, and
# the strace runs are checked), so a run that stopped early never counts as fast.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
megabytes=${2:-20}
other=${3:-}
picscrub=$(cd "$build" && pwd)/bin/picscrub
work=$(mktemp -d /tmp/picscrub-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$here/make_gif.py" big.gif "$megabytes"
ls -l big.gif

# Side by side: every round runs each command once, each after the same fresh,
# written-back copies, so that no run pays for another's write-back. cp too
# replaces the content of an existing file.
# The floors of a rewrite through memory, of one that reads every byte but lets
# the kernel copy them, and of one that walks a map of the file and starts the
# write-back as it copies (bench/stripper/replace_floor.c).
cc -O2 -o replace_floor "$here/replace_floor.c"
paired=("cp=cp big.gif copy.gif" "picscrub=$picscrub -f work.gif" "picscrub -o=$picscrub -f -o work.gif"
    "floor=./replace_floor work.gif" "kernel floor=./replace_floor -k work.gif"
    "mapped floor=./replace_floor -m work.gif")
if [ -n "$other" ]; then
    paired+=("other=$other -f work.gif")
fi
echo "== 20 MB, side by side (medians and paired ratios to cp)"
python3 "$here/paired.py" --runs 30 --prepare "cp big.gif work.gif && cp big.gif copy.gif && sync" \
    "${paired[@]}"

commands=("$picscrub -f work.gif" "cp big.gif copy.gif")
if [ -n "$other" ]; then
    commands+=("$other -f work.gif")
fi
if command -v gifsicle >/dev/null; then
    commands+=("gifsicle --no-warnings big.gif -o out.gif")
fi
echo "== 20 MB, hyperfine (each run from a fresh copy, without write-back in between)"
hyperfine -N --warmup 2 --runs 20 --prepare "cp big.gif work.gif" "${commands[@]}"

echo "== Storage tiers (PICSCRUB_MEMORY), side by side"
python3 "$here/paired.py" --runs 10 --prepare "cp big.gif work.gif && sync" \
    "default=$picscrub -f work.gif" \
    "disk=env PICSCRUB_MEMORY=xms=0 $picscrub -f work.gif" \
    "ems=env PICSCRUB_MEMORY=conv=0,ems=32M,xms=0 $picscrub -f work.gif"

# System calls of one run: the strace -c table, its total and the total
# without the rename. Fails when the program fails.
count_calls() {
    local table=$1
    shift
    strace -f -c -o "$table" "$@" >/dev/null
    awk '$NF == "total" {t = $(NF - 2)} $NF == "rename" {r = $(NF - 1)}
         END {printf "%d system calls, %d besides the rename\n", t, t - r}' "$table"
}

echo "== System calls on the 20 MB file"
for program in "$picscrub" $other; do
    cp big.gif work.gif
    echo "$program: $(count_calls calls-big.txt "$program" -f work.gif)"
    cat calls-big.txt
done

# 10,000 copies of a 3 KB GIF with junk after the trailer.
python3 "$here/make_gif.py" small.gif 0.0023
mkdir small
python3 - <<'PY'
data = open("small.gif", "rb").read()
for i in range(10000):
    with open("small/f%05d.gif" % i, "wb") as out:
        out.write(data)
PY
echo "== System calls on 10,000 small files (each is 3 KB)"
for program in "$picscrub" $other; do
    rm -rf run && cp -r small run
    summary=$(cd run && count_calls ../calls-small.txt "$program" -f '*.gif')
    echo "$program: $summary (per file: divide by 10,000)"
    cat calls-small.txt
done

echo "== 10,000 small files, side by side"
small=("picscrub=$picscrub -f run/*.gif")
if [ -n "$other" ]; then
    small+=("other=$other -f run/*.gif")
fi
python3 "$here/paired.py" --runs 5 --prepare "rm -rf run && cp -r small run && sync" "${small[@]}"

echo "== Peak memory (20 MB file)"
cp big.gif work.gif
/usr/bin/time -f "%M KiB maximum resident, exit %x" "$picscrub" -f work.gif >/dev/null
