#!/bin/sh
# Runs every example of the manual pages' EXAMPLES sections, each in a fresh
# folder of pictures with the built programs on PATH, and checks that it did
# what its text says: no example may end in a usage screen or an error
# (status 3), and the examples that strip must leave the pictures they name
# sound for picprobe.
#
#   check_man_examples.sh MANDIR BINDIR SAMPLES
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 MANDIR BINDIR SAMPLES" >&2
    exit 2
fi
mandir=$(cd "$1" && pwd)
bindir=$(cd "$2" && pwd)
samples=$(cd "$3" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/zarvel-man.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

# The folder each example runs in: one picture with a byte after its
# terminator, and pictures/ with a sound GIF, one with trailing junk and one
# behind a Macintosh-style header.
make_folder() {
    rm -rf "$work/run"
    mkdir -p "$work/run/pictures"
    { cat "$samples/gif89.gif"; printf 'x'; } >"$work/run/picture.gif"
    { cat "$samples/gif87.gif"; printf 'junk'; } >"$work/run/big.gif"
    cp "$samples/gif87.gif" "$work/run/pictures/plain.gif"
    { cat "$samples/gif89.gif"; printf 'xyz'; } >"$work/run/pictures/trail.gif"
    { printf 'MACJUNK-MACJUNK'; cat "$samples/nogct.gif"; } >"$work/run/pictures/mac.gif"
}

# picprobe -b's status for a picture of the folder.
probe() {
    (cd "$work/run" && "$bindir/picprobe" -b "$1")
    echo $?
}

# What an example promises: one that runs picscrub leaves every picture it
# names sound (those behind junk only with -m), and the while-read loop prints
# one status per file.
check_promise() {
    example=$1
    if grep -q 'while read' "$example"; then
        printf '1 pictures/mac.gif\n0 pictures/plain.gif\n0 pictures/trail.gif\n' >"$work/want"
        cmp -s "$work/want" "$work/out" || echo "one status per file was not printed"
    fi
    grep -q picscrub "$example" || return 0
    names=""
    grep -q 'picture\.gif' "$example" && names="$names picture.gif"
    grep -q 'big\.gif' "$example" && names="$names big.gif"
    if grep -q 'pictures' "$example"; then
        names="$names pictures/plain.gif pictures/trail.gif"
        grep -q -- '-m' "$example" && names="$names pictures/mac.gif"
    fi
    for name in $names; do
        [ "$(probe "$name")" = 0 ] || echo "$name was not stripped"
    done
}

count=0
failed=0
for page in "$mandir"/*.1; do
    # Each .nf/.fi block of the EXAMPLES section becomes one numbered script.
    rm -f "$work"/example.*
    awk -v dir="$work" '
        /^\.SH / { examples = ($0 == ".SH EXAMPLES"); next }
        !examples { next }
        /^\.nf/ { n++; inblock = 1; next }
        /^\.fi/ { inblock = 0; next }
        inblock { gsub(/\\-/, "-"); print > sprintf("%s/example.%03d", dir, n) }
    ' "$page"
    for example in "$work"/example.*; do
        [ -e "$example" ] || break
        count=$((count + 1))
        make_folder
        (cd "$work/run" && env -u ZARHOME PATH="$bindir:$PATH" LC_ALL=C \
            sh "$example" </dev/null >"$work/out" 2>&1)
        status=$?
        problem=""
        if [ "$status" -eq 3 ] || grep -q 'usage:' "$work/out"; then
            problem="ended with status $status"
        else
            problem=$(check_promise "$example")
        fi
        if [ -n "$problem" ]; then
            failed=$((failed + 1))
            echo "FAILED: $(basename "$page") example:"
            sed 's/^/    /' "$example"
            echo "  $problem; it printed:"
            sed 's/^/    /' "$work/out"
        fi
    done
done

if [ "$count" -eq 0 ]; then
    echo "check_man_examples: no examples found in $mandir" >&2
    exit 1
fi
if [ "$failed" -ne 0 ]; then
    echo "$failed of $count manual page examples do not do what they say"
    exit 1
fi
echo "all $count manual page examples do what they say"
