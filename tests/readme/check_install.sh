#!/bin/sh
# Stages an install of the build into a scratch directory and checks it: the
# three programs, ZARLS.CFG beside zarls, the three manual pages rendering
# without a warning, and an installed zarls that finds its configuration.
#
#   check_install.sh BUILDDIR SAMPLES
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILDDIR SAMPLES" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
samples=$(cd "$2" && pwd) || exit 2

stage=$(mktemp -d "${TMPDIR:-/tmp}/zarvel-install.XXXXXX") || exit 2
trap 'rm -rf "$stage"' EXIT INT TERM

if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1; then
    cat "$stage.log"
    rm -f "$stage.log"
    echo "check_install: cmake --install failed"
    exit 1
fi
rm -f "$stage.log"

failed=0
fail() {
    echo "check_install: $*"
    failed=1
}

for file in bin/zarls bin/picscrub bin/picprobe bin/ZARLS.CFG \
    share/man/man1/zarls.1 share/man/man1/picscrub.1 share/man/man1/picprobe.1; do
    [ -f "$stage/usr/$file" ] || fail "missing /usr/$file"
done
for program in zarls picscrub picprobe; do
    [ -x "$stage/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done

if command -v man >/dev/null 2>&1; then
    for page in "$stage"/usr/share/man/man1/*.1; do
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
    done
else
    echo "man is not installed: the manual pages were not rendered"
fi

# Run from a directory without ZARLS.CFG and without ZARHOME: a BMP file is
# recognised only through the installed configuration.
mkdir "$stage/cwd"
listing=$(cd "$stage/cwd" && env -u ZARHOME "$stage/usr/bin/zarls" -w "$samples/win_4.bmp" 2>&1)
case $listing in
    WIN3BMP*win_4.bmp*) ;;
    *) fail "the installed zarls did not find its configuration: $listing" ;;
esac

[ "$failed" -eq 0 ] || exit 1
echo "staged install complete: programs, configuration and manual pages"
