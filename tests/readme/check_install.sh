#!/bin/sh
# Installs the programs as a user does (make install PREFIX=...) from a build
# tree of the test's own, so the main build's install manifest is never
# touched, then checks the install: every file in its place, manual pages that
# render without a warning, installed programs that behave as the build's on
# the samples (the installed zarls finding the configuration among the data
# files). Last, make uninstall must leave the prefix empty.
#
#   check_install.sh SOURCE BUILDDIR WORKDIR [CMAKE_ARGS...]
#
# BUILDDIR holds the programs to compare against; WORKDIR is the test's own
# build tree and prefix, kept between runs so that a rebuild is quick.
set -u

if [ $# -lt 3 ]; then
    echo "usage: $0 SOURCE BUILDDIR WORKDIR [CMAKE_ARGS...]" >&2
    exit 2
fi
source=$(cd "$1" && pwd) || exit 2
build=$(cd "$2" && pwd) || exit 2
mkdir -p "$3" || exit 2
work=$(cd "$3" && pwd) || exit 2
shift 3
tree=$work/build
prefix=$work/prefix

failed=0
fail() {
    echo "check_install: $*"
    failed=1
}

manifest=$build/install_manifest.txt
manifest_before=$(cat "$manifest" 2>/dev/null || echo "(none)")

rm -rf "$prefix"
if ! make -C "$source" --no-print-directory install PREFIX="$prefix" BUILD="$tree" \
    CMAKE_ARGS="-DZARVEL_TESTS=OFF $*" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "check_install: make install failed"
    exit 1
fi

for file in bin/zarls bin/picscrub bin/picprobe share/zarvel/ZARLS.CFG \
    share/man/man1/zarls.1.gz share/man/man1/picscrub.1.gz share/man/man1/picprobe.1.gz \
    share/bash-completion/completions/zarls share/bash-completion/completions/picscrub \
    share/bash-completion/completions/picprobe share/doc/zarvel/changelog.gz; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
for program in zarls picscrub picprobe; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
# Configuration is data: nothing but the programs goes into bin.
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "picprobe picscrub zarls " ] ||
    fail "bin holds more than the programs: $(ls "$prefix/bin")"

if command -v man >/dev/null 2>&1; then
    for page in "$prefix"/share/man/man1/*.1.gz; do
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
    done
else
    echo "man is not installed: the manual pages were not rendered"
fi

sh "$source/tests/readme/compare_installed.sh" "$prefix/bin" "$build/bin" "$source/samples" ||
    failed=1

# The installed default comes after ZARHOME: a ZARHOME with its own ZARLS.CFG
# wins, one without falls back to the default.
mkdir -p "$work/home/own" "$work/home/none"
printf 'GIF gif\n' >"$work/home/own/ZARLS.CFG"
for case in "own:" "none:WIN3BMP"; do
    home=${case%%:*} want=${case#*:}
    got=$(cd "$work/home" && ZARHOME="$work/home/$home" "$prefix/bin/zarls" -w \
        "$source/samples/win_4.bmp" 2>/dev/null | sed -n 's/^\(WIN3BMP\).*/\1/p')
    [ "$got" = "$want" ] || fail "ZARHOME=$home: expected '$want', listed '$got'"
done

if ! make -C "$source" --no-print-directory uninstall BUILD="$tree" >"$work/uninstall.log" 2>&1; then
    cat "$work/uninstall.log"
    fail "make uninstall failed"
fi
left=$(cd "$prefix" 2>/dev/null && find . -mindepth 1)
[ -z "$left" ] || fail "make uninstall left behind: $left"

manifest_after=$(cat "$manifest" 2>/dev/null || echo "(none)")
[ "$manifest_before" = "$manifest_after" ] || fail "the main build's install manifest changed"

[ "$failed" -eq 0 ] || exit 1
echo "install, run and uninstall: the prefix is empty again"
