#!/usr/bin/env bash
# Collects the seed corpus of every fuzz target into BUILD_DIR/seeds/<target>:
# the sample pictures, the GIF files that make_seeds builds, the default
# configuration and a few expressions, patterns and target lists. Inputs of the
# targets that take an option byte get it in front (see each target's source).
#   fuzz/seeds.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${FUZZ_BUILD_DIR:-$root/build-fuzz}}
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{picprobe,picscrub,chain,lister,png,tiff,webp,config,comsrch,match,depend,stdinarg} "$seeds/gif"

"$build/bin/make_seeds" "$seeds/gif"
cp "$root"/samples/*.gif "$seeds/gif/"

# prefixed BYTE SOURCE DEST: DEST is the byte followed by SOURCE.
prefixed() {
    { printf "\\x$1"; cat "$2"; } >"$3"
}

for gif in "$seeds"/gif/*.gif; do
    base=$(basename "$gif" .gif)
    prefixed 00 "$gif" "$seeds/picprobe/$base"
    prefixed 07 "$gif" "$seeds/picprobe/$base-verbose"
    prefixed 00 "$gif" "$seeds/picscrub/$base"
    prefixed 25 "$gif" "$seeds/picscrub/$base-force-tiers"
    prefixed 00 "$gif" "$seeds/lister/$base"
done

# The lister's row of each sample, by extension, in identification order.
row_of() {
    local extension=${1##*.}
    case "${extension,,}" in
        gif) echo 00 ;; img) echo 01 ;; jpg | jpeg | jpe | jfif) echo 02 ;; ras) echo 03 ;;
        tga) echo 04 ;; pbm) echo 05 ;; pgm) echo 06 ;; ppm) echo 07 ;; xbm) echo 08 ;;
        bmp) echo 09 ;; pcx) echo 0a ;; png | apng) echo 0b ;; tif | tiff) echo 0c ;;
        webp) echo 0d ;; *) echo "" ;;
    esac
}
# The bundled samples, and the files of today's writers.
for sample in "$root"/samples/* "$root"/samples/current/* "$root"/samples/png_tiff_webp/*; do
    row=$(row_of "$sample")
    [ -n "$row" ] || continue
    base=$(basename "$sample")
    prefixed "$row" "$sample" "$seeds/lister/$base"
    # 0x4a: the engine (0x4a modulo the rows plus one is the last choice) with the search.
    prefixed 4a "$sample" "$seeds/lister/$base-engine"
done
cp "$root"/samples/png_tiff_webp/*.png "$seeds/png/"
cp "$root"/samples/png_tiff_webp/*.tif "$seeds/tiff/"
cp "$root"/samples/png_tiff_webp/*.webp "$seeds/webp/"

cp "$root/lister/ZARLS.CFG" "$seeds/config/default"
printf 'GIF gif,GIF\nNOSUCH x\nBMP bmp, \n  dib\nPCX toolong,,\n# note\nTARGA' >"$seeds/config/odd"

n=0
for expression in '(W}=640+H}=480),(GIF+C=256)' 'GIF89A' 'WIN3BMP+C{=16' 'F}0,(H=W)' \
    '((((H=1))))' 'PBM_RAW,PPM_NORM' '12345678901234{=F' 'c=256' 'H}'; do
    printf '%s' "$expression" >"$seeds/comsrch/$((n += 1))"
done

n=0
for pair in 'PIC0[1-5].GIF|PIC03.GIF' '*.*|A.B' 'A*B*C|AXBXC' '[!A-Z]?\*|1Q*' '[^]]*|X]' \
    '*[0-9]*[0-9]|PIC12' 'ABC|ABC'; do
    pattern=${pair%%|*}
    name=${pair#*|}
    { printf "\\x$(printf %02x "${#pattern}")"; printf '%s%s' "$pattern" "$name"; } \
        >"$seeds/match/$((n += 1))"
done

n=0
for target in '*.gif' 'PIC0[1-5].GIF' 'SUB' 'SUB/' 'SUB/*' '[!a-z]*' '\[x\].gif' 'A.GIF' 'nothing' \
    '[' '*.[' 'x\*y'; do
    printf '%s' "$target" >"$seeds/depend/$((n += 1))"
done

# Chains for the map walk: offset (two bytes), cut byte, then the file: full
# sub-blocks, full ones broken by short ones whose data is 255, short ones
# only, and the first cut to half.
python3 - "$seeds/chain" <<'PY'
import sys
def chain(lengths, fill=None):
    out = b"hdr"
    for n in lengths:
        out += bytes([n]) + bytes([fill if fill is not None else n ^ 0x5A]) * n
    return out + b"\0;"
files = {
    "full": chain([255] * 200),
    "broken": chain(([255] * 20 + [254]) * 8, 0xFF),
    "short": chain([3, 17, 1, 100] * 60),
}
for name, body in files.items():
    open(f"{sys.argv[1]}/{name}", "wb").write(bytes([3, 0, 0]) + body)
open(f"{sys.argv[1]}/full-cut", "wb").write(bytes([3, 0, 128]) + files["full"])
PY

printf 'a.gif\nb.gif\r\n\n  c d.gif\n' >"$seeds/stdinarg/lines"
printf 'no-newline-at-end' >"$seeds/stdinarg/open"

for target in "$seeds"/*/; do
    echo "$(basename "$target"): $(ls "$target" | wc -l) seeds"
done
