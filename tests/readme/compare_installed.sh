#!/bin/sh
# Runs installed programs and the programs of a build side by side on the
# samples and compares standard output, standard error and exit status: an
# installed zarls must find the installed default configuration (from a
# directory without ZARLS.CFG and without ZARHOME) and list exactly what the
# build lists; picprobe and picscrub must do on every GIF sample what the
# build's do.
#
#   compare_installed.sh INSTALLED_BINDIR BUILD_BINDIR SAMPLES
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 INSTALLED_BINDIR BUILD_BINDIR SAMPLES" >&2
    exit 2
fi
installed=$(cd "$1" && pwd) || exit 2
built=$(cd "$2" && pwd) || exit 2
samples=$(cd "$3" && pwd) || exit 2

work=$(mktemp -d "${TMPDIR:-/tmp}/zarvel-compare.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/installed" "$work/built"
for side in installed built; do
    ln -s "$samples" "$work/$side/samples"
    mkdir "$work/$side/copies"
    cp "$samples"/*.gif "$work/$side/copies/"
    printf 'junk' >>"$work/$side/copies/gif87.gif"
done

failed=0
# run NAME PROGRAM ARGS...: runs PROGRAM from each side's bin directory, in
# that side's directory, and compares the two results.
run() {
    name=$1 program=$2
    shift 2
    for side in installed built; do
        eval "dir=\$$side"
        (cd "$work/$side" && env -u ZARHOME "$dir/$program" "$@" </dev/null \
            >"$work/$side.out" 2>"$work/$side.err"; echo "$?" >"$work/$side.status")
    done
    for part in out err status; do
        if ! cmp -s "$work/installed.$part" "$work/built.$part"; then
            echo "compare_installed: $name: standard $part differs (installed, then built):"
            diff "$work/installed.$part" "$work/built.$part" | head -20
            failed=1
        fi
    done
}

run "zarls -w samples" zarls -w samples
run "zarls -w -n -tgif89a samples" zarls -w -n -tgif89a samples
run "zarls -f -tgif samples" zarls -f -tgif samples
for gif in "$samples"/*.gif; do
    name=$(basename "$gif")
    run "picprobe -p $name" picprobe -p "samples/$name"
    run "picscrub copies/$name" picscrub "copies/$name"
done
for gif in "$samples"/*.gif; do
    name=$(basename "$gif")
    cmp -s "$work/installed/copies/$name" "$work/built/copies/$name" ||
        { echo "compare_installed: picscrub wrote different bytes for $name"; failed=1; }
done
# The listing must not be empty: a missing configuration would list only the
# GIF and Sun raster files on both sides alike.
(cd "$work/installed" && env -u ZARHOME "$installed/zarls" -w samples/win_4.bmp 2>&1) |
    grep -q '^WIN3BMP' || { echo "compare_installed: the installed zarls did not find its configuration"; failed=1; }

[ "$failed" -eq 0 ] || exit 1
echo "installed programs behave as the build's on the samples"
