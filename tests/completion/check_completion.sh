#!/usr/bin/env bash
# Sources the bash completion and checks what it offers for the built programs:
# options from each usage screen, zarls's -t format names in the case typed,
# picprobe's levels, picscrub's scratch directory and file names.
#
#   check_completion.sh COMPLETION BINDIR
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 COMPLETION BINDIR" >&2
    exit 2
fi
# shellcheck source=/dev/null
source "$1" || exit 2
PATH=$(cd "$2" && pwd):$PATH

work=$(mktemp -d "${TMPDIR:-/tmp}/zarvel-completion.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures" "$work/scratch"
touch "$work/pictures/a.gif" "$work/pictures/b.gif" "$work/photo.jpg"
cd "$work" || exit 2

failed=0
# complete PROGRAM WORD EXPECTED...: the sorted replies for the last word.
expect() {
    local program=$1 word=$2
    shift 2
    COMP_WORDS=("$program" "$word")
    COMP_CWORD=1
    COMP_LINE="$program $word"
    COMP_POINT=${#COMP_LINE}
    _zarvel_complete "$program" "$word" "$program"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]+"${COMPREPLY[@]}"}" | grep -v -e "${skip:-^$}" | sort)
    want=$(printf '%s\n' "$@" | sort)
    if [ "$got" != "$want" ]; then
        echo "FAIL: $program '$word'"
        echo "  expected: $(echo $want)"
        echo "  got:      $(echo $got)"
        failed=1
    fi
}

# Options: every letter of the usage screen (long options, when the usage
# shows any, are offered too; here only the letters are compared).
skip='^--'
expect zarls - -# -f -n -s -t -v -w
expect picscrub - -# -b -c -d -e -f -m -n -o -r -s -t -x
expect picprobe - -# -b -c -d -e -f -h -l -p -r -v
skip=''
# A long option is completed from the usage screen like a letter.
printf '#!/bin/sh\necho "     -a           ALL"; echo "     --all-files  the same"; exit 3\n' >"$work/fake"
chmod +x "$work/fake"
expect "$work/fake" --a --all-files
# A complete option letter stands as it is, in either case.
expect zarls -v -v
expect picprobe -F -F
# Format names after -t, in the case the user started typing (what is typed
# stays as it is).
expect zarls -tgif8 -tgif87a -tgif89a
expect zarls -TPCX_2 -TPCX_25 -TPCX_28 -TPCX_28P
expect zarls -tWin -tWin2BMP -tWin3BMP -tWinBMPV2 -tWinBMPV3 -tWinBMPV4 -tWinBMPV5
expect zarls -tnosuch
# picprobe's display and exit levels.
expect picprobe -d -d0 -d1 -d2
expect picprobe -E -E0 -E1 -E2
# picscrub's -t takes the directory of the disk scratch file.
expect picscrub -tscr -tscratch/
# Targets are file names and directories.
expect picprobe pictures/ pictures/a.gif pictures/b.gif
expect zarls p photo.jpg pictures

# Without a usable format list from the program, the type names come from the
# default configuration beside it.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 3\n' >"$work/bin/zarls"
chmod +x "$work/bin/zarls"
printf 'GIF gif\nPCX PCX pcx\n' >"$work/bin/ZARLS.CFG"
PATH=$work/bin:$PATH expect zarls -tp -tpcx

[ "$failed" -eq 0 ] || exit 1
echo "bash completion: options, formats, levels and file names"
