#!/usr/bin/env bash
# Builds the fuzz targets, collects their seeds and runs each target in turn for
# SECONDS_EACH seconds, one process at a time. Exits with status 1 when any
# target found a crash (kept under tests/regressions/<target>/).
#   fuzz/run_all.sh SECONDS_EACH        e.g. fuzz/run_all.sh 20 as a smoke test
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 1 ]; then
    echo "usage: $0 SECONDS_EACH" >&2
    exit 2
fi
"$here/build.sh" >/dev/null || { echo "fuzz build failed" >&2; exit 2; }
"$here/seeds.sh" >/dev/null || { echo "seed collection failed" >&2; exit 2; }

failed=0
for target in picprobe picscrub chain lister gif png tiff webp config comsrch match depend stdinarg; do
    "$here/run.sh" "$target" "$1" || failed=1
done
exit $failed
