#!/bin/sh
# Runs every command of the README's ```console blocks and compares what it
# prints with the lines the README shows under it.
#
#   check_readme.sh README BINDIR SAMPLES [--show]
#
# The commands run in a scratch directory that looks like a fresh clone after
# the build: build/bin is BINDIR and samples/ the bundled samples. The tour's
# directory /tmp/zarvel-tour is replaced by a private one in both the commands
# and the expected text, so that runs cannot disturb each other. Standard error
# is merged into standard output; trailing blanks are ignored (the listing pads
# its name column, and editors drop such blanks). With --show the script
# prints what each command really printed instead of comparing.
set -u

if [ $# -lt 3 ]; then
    echo "usage: $0 README BINDIR SAMPLES [--show]" >&2
    exit 2
fi
readme=$1
bindir=$2
samples=$3
mode=${4:-check}

for path in "$readme" "$bindir/zarls" "$bindir/picscrub" "$bindir/picprobe" "$samples/gif87.gif"; do
    if [ ! -e "$path" ]; then
        echo "check_readme: missing $path" >&2
        exit 2
    fi
done
readme=$(cd "$(dirname "$readme")" && pwd)/$(basename "$readme")
bindir=$(cd "$bindir" && pwd)
samples=$(cd "$samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/zarvel-readme.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/clone" "$work/clone/build"
ln -s "$bindir" "$work/clone/build/bin"
ln -s "$samples" "$work/clone/samples"
tour="$work/tour"

# Split the console blocks into numbered command and expected-output files.
awk -v dir="$work" '
    /^```console[ \t]*$/ { inblock = 1; next }
    /^```/ && inblock { inblock = 0; next }
    !inblock { next }
    /^\$ / {
        n++
        cmd = sprintf("%s/cmd.%03d", dir, n)
        want = sprintf("%s/exp.%03d", dir, n)
        line = substr($0, 3)
        print line > cmd
        printf "" > want
        next
    }
    n { print > want }
' "$readme"

count=0
failed=0
for cmdfile in "$work"/cmd.*; do
    [ -e "$cmdfile" ] || break
    number=${cmdfile##*.}
    count=$((count + 1))
    command=$(sed "s#/tmp/zarvel-tour#$tour#g" "$cmdfile")
    first=$(printf '%s\n' "$command" | awk '{ print $1 }')
    if [ "$first" = parallel ] && ! command -v parallel >/dev/null 2>&1; then
        echo "skipped (GNU parallel is not installed): $(cat "$cmdfile")"
        continue
    fi
    (cd "$work/clone" && env -u ZARHOME -u PICSCRUB_MEMORY LC_ALL=C \
        sh -c "$command" </dev/null >"$work/out.$number" 2>&1)
    if [ "$mode" = --show ]; then
        echo "\$ $(cat "$cmdfile")"
        sed "s#$tour#/tmp/zarvel-tour#g" "$work/out.$number"
        continue
    fi
    sed "s#/tmp/zarvel-tour#$tour#g; s/[ \t]*\$//" "$work/exp.$number" >"$work/want.$number"
    sed 's/[ \t]*$//' "$work/out.$number" >"$work/got.$number"
    if ! cmp -s "$work/want.$number" "$work/got.$number"; then
        failed=$((failed + 1))
        echo "README command differs: $(cat "$cmdfile")"
        diff -u "$work/want.$number" "$work/got.$number" | sed 's/^/    /'
    fi
done

if [ "$count" -eq 0 ]; then
    echo "check_readme: no console blocks found in $readme" >&2
    exit 1
fi
[ "$mode" = --show ] && exit 0
if [ "$failed" -ne 0 ]; then
    echo "$failed of $count README commands print something else than the README shows"
    exit 1
fi
echo "all $count README commands print what the README shows"
