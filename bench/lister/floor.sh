#!/bin/sh
# Measures zarls against the floor of the machine (bench/lister/floor.c: readdir,
# then openat, fstat, one 4 KB read and close per file) on 10,000 and 100,000
# small image files of mixed formats: paired times, system calls per file and
# instructions; then zarls's peak memory on one directory of 1,000,000 names.
# Every run's exit status is checked: a run that stops early does not count.
#   usage: bench/lister/floor.sh [build-directory] [other-zarls]
# With other-zarls (an older build, say) both programs are measured side by side.
set -eu

build=${1:-build}
zarls=$(cd "$build/bin" && pwd)/zarls
other=${2:-}
[ -x "$zarls" ] || { echo "no zarls in $build/bin" >&2; exit 1; }
for tool in cc convert hyperfine python3 strace; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
. "$here/samples.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" "$here/floor.c"
mkdir "$work/samples" "$work/f10k" "$work/f100k"
make_samples "$work/samples" gif jpg bmp pcx tga pbm pgm ppm xbm ras
fill_copies "$work/samples" "$work/f10k" 10000 6
fill_copies "$work/samples" "$work/f100k" 100000 6

unset ZARHOME
# Paired runs: the programs alternate, so a burst of load from other work on
# the machine falls on both; the median of the per-pair ratios is the figure.
paired() {
  python3 - "$@" <<'PY'
import statistics, subprocess, sys, time
runs, names, commands = int(sys.argv[1]), sys.argv[2::2], sys.argv[3::2]
times = {n: [] for n in names}
for _ in range(runs):
    for n, c in zip(names, commands):
        start = time.perf_counter()
        done = subprocess.run(c, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit("%s exited with %d: the run does not count" % (n, done.returncode))
        times[n].append(elapsed)
base = names[0]
for n in names:
    ratios = [t / b for t, b in zip(times[n], times[base])]
    print("  %-10s median %8.1f ms   paired ratio to %s: median %.2f (min %.2f, max %.2f)"
          % (n, statistics.median(times[n]) * 1000, base, statistics.median(ratios),
             min(ratios), max(ratios)))
PY
}

for dir in f10k f100k; do
  cd "$work/$dir"
  files=$(ls | wc -l)
  echo "== $dir: $files files (current directory, no targets)"
  hyperfine --warmup 1 --runs 5 --style basic "$work/floor > /dev/null" "$zarls > /dev/null" \
    ${other:+"$other > /dev/null"}
  if [ "$dir" = f10k ]; then runs=21; else runs=11; fi
  paired "$runs" floor "$work/floor" zarls "$zarls" ${other:+other "$other"}
  echo "  system calls per file (strace -c -f):"
  for prog in "$work/floor" "$zarls" ${other:+"$other"}; do
    strace -c -f -o "$work/calls" "$prog" > /dev/null
    total=$(awk '$NF == "total" { print $(NF-2) }' "$work/calls")
    echo "    $prog: $total calls, $(python3 -c "print(round($total / $files, 2))") per file"
  done
  # Instructions are steady where times are not. perf counts them where the
  # machine lets it (not in every virtual machine); otherwise valgrind counts
  # the user-space ones, on the smaller directory (it runs some 50 times slower).
  if perf stat -x, -e instructions -o "$work/perf" true >/dev/null 2>&1 &&
     ! grep -q 'not supported' "$work/perf"; then
    echo "  instructions (perf stat, user and kernel):"
    for prog in "$work/floor" "$zarls" ${other:+"$other"}; do
      perf stat -x, -e instructions -o "$work/perf" "$prog" > /dev/null
      echo "    $prog: $(awk -F, '/instructions/ { print $1 }' "$work/perf")"
    done
  elif command -v valgrind >/dev/null && [ "$dir" = f10k ]; then
    echo "  user-space instructions (valgrind --tool=callgrind):"
    for prog in "$work/floor" "$zarls" ${other:+"$other"}; do
      valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/vg" "$prog" > /dev/null
      echo "    $prog: $(awk '/refs:/ { print $NF }' "$work/vg")"
    done
  fi
done

echo "== peak memory, one directory of 1,000,000 empty files (KiB, /usr/bin/time -v)"
mkdir "$work/million"
python3 - "$work/million" <<'PY'
import os, sys
os.chdir(sys.argv[1])
for i in range(1000000):
    os.close(os.open("image%07d.gif" % i, os.O_CREAT | os.O_WRONLY, 0o644))
PY
cd "$work/million"
for prog in "$zarls" ${other:+"$other"}; do
  /usr/bin/time -v -o "$work/memory" "$prog" > /dev/null
  echo "  $prog: $(awk -F': ' '/Maximum resident/ { print $2 }' "$work/memory")"
done
