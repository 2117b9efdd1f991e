#!/usr/bin/env bash
# Every GIF made by an independent encoder must decode, after picscrub has
# rebuilt it, to exactly the frames of the original. Pictures come from
# ImageMagick, netpbm and gifsicle (whichever are installed); each is stripped
# with junk added before, between nothing and after it, and force-rebuilt clean.
# Exits 77 (skipped) when ImageMagick is absent.
set -u
picscrub=${1:?usage: decode_compare.sh PICSCRUB}
picscrub=$(cd "$(dirname "$picscrub")" && pwd)/$(basename "$picscrub")

magick=""
for candidate in /usr/bin/convert-im6.q16 /usr/bin/convert; do
    if [ -x "$candidate" ] && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
        magick=$candidate
        break
    fi
done
if [ -z "$magick" ]; then
    echo "ImageMagick is not installed: skipped"
    exit 77
fi

work=$(mktemp -d /tmp/picscrub-decode-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export PICSCRUB_MEMORY="conv=64K,ems=0,xms=32K"

# Pictures from the independent encoders.
"$magick" -size 64x48 gradient:red-blue plain.gif
"$magick" -seed 7 -size 40x30 plasma:fractal -interlace GIF interlaced.gif
"$magick" -size 32x32 -delay 10 xc:red xc:lime xc:blue -loop 0 animated.gif
"$magick" -seed 3 -size 300x200 plasma: -comment "made for the decode check" large.gif
"$magick" -size 17x9 xc:white -fill black -draw "point 3,3" -colors 2 twocolour.gif
"$magick" -seed 5 -size 50x50 plasma: -transparent white -colors 64 transparent.gif
if command -v pgmramp >/dev/null && command -v pamtogif >/dev/null; then
    pgmramp -lr 61 23 2>/dev/null | pamtogif >netpbm.gif 2>/dev/null
fi
if command -v gifsicle >/dev/null; then
    gifsicle -O2 --colors 8 animated.gif >optimised.gif 2>/dev/null
fi

frames() { "$magick" "$1" -coalesce rgba:- 2>/dev/null | md5sum; }

passed=0
failed=0
check() {
    if [ "$2" = ok ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $1"
    fi
}

for picture in *.gif; do
    reference=$(frames "$picture")
    # Junk before the signature and after the trailer.
    { printf 'leading junk\r\n'; cat "$picture"; printf 'trailing junk'; } >"junk-$picture"
    "$picscrub" -m "junk-$picture" >/dev/null
    status=$?
    if [ $status -eq 0 ] && [ "$(frames "junk-$picture")" = "$reference" ] &&
        [ "$(frames "junk-$picture")" != "$(frames /dev/null)" ]; then
        check "$picture with junk" ok
    else
        check "$picture with junk (status $status)" bad
    fi
    # A forced rebuild of the clean file, lenient so that no field changes,
    # gives back the very same bytes.
    cp "$picture" "forced-$picture"
    report=$("$picscrub" -f -n "forced-$picture")
    status=$?
    if [ $status -eq 0 ] && [[ $report == *"Bytes removed:      0"* ]] &&
        cmp -s "$picture" "forced-$picture"; then
        check "$picture forced" ok
    else
        check "$picture forced (status $status)" bad
    fi
    rm -f "junk-$picture" "forced-$picture"
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
