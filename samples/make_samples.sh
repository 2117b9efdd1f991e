#!/usr/bin/env bash
# Makes the sample pictures of this folder with independent encoders (ImageMagick,
# netpbm, giflib) and records what ImageMagick's identify says about each in
# EXPECTED.txt. Run it from anywhere; it rewrites the samples in place.
set -euo pipefail
cd "$(dirname "$0")"

# Source pictures: a colour gradient, its grey version and a two-level pattern,
# and the gradient reduced to 16 and 200 colours.
. ./source_pictures.sh
convert "$work/rgb.ppm" -colors 16 -depth 8 "$work/rgb16.ppm"
convert "$work/rgb.ppm" -colors 200 -depth 8 "$work/rgb200.ppm"

readme=()
note() { readme+=("$1: $2"); }

# GIF
convert "$work/rgb16.ppm" GIF87:gif87.gif
note gif87.gif "ImageMagick convert GIF87: (GIF87a, 16-entry global table)"
convert "$work/rgb200.ppm" -transparent blue gif89.gif
note gif89.gif "ImageMagick convert (GIF89a with a transparency extension, global table)"
convert -delay 20 -loop 0 "$work/rgb16.ppm" -flip "$work/rgb16.ppm" anim.gif
note anim.gif "ImageMagick convert -delay -loop (animated GIF89a, two frames)"
cat > "$work/local.txt" <<'GIFTEXT'
screen width 8
screen height 4
screen colors 4
screen background 0
pixel aspect byte 0

image # 1
image left 0
image top 0
image map
	sort flag off
	rgb 255 000 000 is 0
	rgb 170 000 085 is 1
	rgb 085 000 170 is 2
	rgb 000 000 255 is 3
end
image bits 8 by 4
00000000
11111111
22222222
33333333
GIFTEXT
gifbuild "$work/local.txt" > nogct.gif
note nogct.gif "giflib gifbuild from a text dump (GIF87a, local colour table only, no global table)"

# JPEG/JFIF
pnmtojpeg --quality=75 "$work/rgb.ppm" > photo.jpg
note photo.jpg "netpbm pnmtojpeg (baseline JFIF, 3 components)"

# Sun raster
pnmtorast -standard "$work/rgb16.ppm" > image.ras 2>/dev/null
note image.ras "netpbm pnmtorast -standard (8-bit with colour map)"
pnmtorast -standard "$work/rgb.ppm" > image24.ras 2>/dev/null
note image24.ras "netpbm pnmtorast -standard (24-bit)"

# Targa
ppmtotga -mono <"$work/grey.pgm" > grey.tga 2>/dev/null || pamtotga -mono "$work/grey.pgm" > grey.tga
note grey.tga "netpbm ppmtotga -mono (8-bit grey, uncompressed)"
convert "$work/rgb.ppm" -compress RLE TGA:image.tga
note image.tga "ImageMagick convert -compress RLE (24-bit true colour, run-length)"

# PBM, PGM, PPM, plain and raw
pnmtoplainpnm "$work/mono.pbm" > plain.pbm
note plain.pbm "netpbm pnmtoplainpnm (P1)"
cp "$work/mono.pbm" raw.pbm
note raw.pbm "ImageMagick convert (P4)"
pnmtoplainpnm "$work/grey.pgm" > plain.pgm
note plain.pgm "netpbm pnmtoplainpnm (P2, maxval 255)"
pnmdepth 15 "$work/grey.pgm" > raw.pgm
note raw.pgm "netpbm pnmdepth 15 (P5, maxval 15)"
pnmtoplainpnm "$work/rgb.ppm" > plain.ppm
note plain.ppm "netpbm pnmtoplainpnm (P3, maxval 255)"
pnmdepth 15 "$work/rgb.ppm" > raw.ppm
note raw.ppm "netpbm pnmdepth 15 (P6, maxval 15)"

# XBM
pbmtoxbm "$work/mono.pbm" > check.xbm
note check.xbm "netpbm pbmtoxbm"

# BMP: OS/2 1.x and Windows 3 at several depths, run-length Windows 3
ppmtobmp -os2 -bpp 1 "$work/mono.pbm" > os2_1.bmp 2>/dev/null
note os2_1.bmp "netpbm ppmtobmp -os2 -bpp 1 (OS/2 1.x, 12-byte header)"
ppmtobmp -os2 -bpp 8 "$work/rgb200.ppm" > os2_8.bmp 2>/dev/null
note os2_8.bmp "netpbm ppmtobmp -os2 -bpp 8 (OS/2 1.x)"
convert "$work/rgb16.ppm" -type Palette BMP2:bmp2_4.bmp
note bmp2_4.bmp "ImageMagick convert BMP2: (OS/2 1.x style header, 4 bits)"
ppmtobmp -windows -bpp 1 "$work/mono.pbm" > win_1.bmp 2>/dev/null
note win_1.bmp "netpbm ppmtobmp -windows -bpp 1 (Windows 3, 40-byte header)"
ppmtobmp -windows -bpp 4 "$work/rgb16.ppm" > win_4.bmp 2>/dev/null
note win_4.bmp "netpbm ppmtobmp -windows -bpp 4"
ppmtobmp -windows -bpp 8 "$work/rgb200.ppm" > win_8.bmp 2>/dev/null
note win_8.bmp "netpbm ppmtobmp -windows -bpp 8"
ppmtobmp -windows -bpp 24 "$work/rgb.ppm" > win_24.bmp 2>/dev/null
note win_24.bmp "netpbm ppmtobmp -windows -bpp 24"
convert "$work/rgb200.ppm" -type Palette -compress RLE BMP3:rle8.bmp
note rle8.bmp "ImageMagick convert -compress RLE BMP3: (Windows 3, RLE8)"
convert "$work/rgb.ppm" BMP3:bmp3_24.bmp
note bmp3_24.bmp "ImageMagick convert BMP3: (Windows 3, 24 bits)"

# PCX
ppmtopcx "$work/rgb16.ppm" > pal16.pcx 2>/dev/null
note pal16.pcx "netpbm ppmtopcx (16 colours: 4 planes of 1 bit)"
ppmtopcx -8bit "$work/rgb200.ppm" > pal256.pcx 2>/dev/null
note pal256.pcx "netpbm ppmtopcx -8bit (1 plane of 8 bits, 256-entry palette)"
ppmtopcx -24bit "$work/rgb.ppm" > rgb24.pcx 2>/dev/null
note rgb24.pcx "netpbm ppmtopcx -24bit (3 planes of 8 bits)"
ppmtopcx "$work/mono.pbm" > mono.pcx 2>/dev/null
note mono.pcx "netpbm ppmtopcx from a bitmap (1 plane of 1 bit)"

# What identify says: width, height and the colour capacity of the file
# (the colour map's entries when it has one, else 2 to the power of its bits
# per pixel). JPEG has no colour capacity of that kind and gets "-".
{
    echo "# name width height colours   (from ImageMagick identify; made by make_samples.sh)"
    for entry in "${readme[@]}"; do
        f=${entry%%:*}
        read -r w h channels type < <(identify -format '%w %h %[channels] %[type]\n' "$f[0]" 2>/dev/null | head -1)
        # "Depth: 16/8-bit" means read at 16 bits, holding 8.
        depth=$(identify -verbose "$f[0]" 2>/dev/null | sed -n 's/^  Depth: \(.*\/\)\{0,1\}\([0-9]*\)-bit$/\2/p' | head -1)
        entries=$(identify -verbose "$f[0]" 2>/dev/null | sed -n 's/^ *Colormap entries: *//p' | head -1)
        case "$f" in
            *.jpg) colours=- ;;
            *)
                if [ -n "$entries" ]; then
                    colours=$entries
                else
                    case "$channels" in
                        gray*) n=1 ;;
                        srgba*) n=4 ;;
                        *) n=3 ;;
                    esac
                    [ "$type" = Bilevel ] && n=1 && depth=1
                    colours=$(echo "2^($depth*$n)" | bc)
                fi
                ;;
        esac
        echo "$f $w $h $colours"
    done
} > EXPECTED.txt

{
    echo "# Sample pictures made by make_samples.sh with independent encoders"
    echo
    for entry in "${readme[@]}"; do echo "- $entry"; done
} > README.md
