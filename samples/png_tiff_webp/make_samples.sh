#!/usr/bin/env bash
# Makes the PNG, TIFF and WebP sample pictures of this folder, each variant by at
# least two independent writers (ImageMagick, netpbm, libpng's and libtiff's
# tools, optipng, pngcrush, apngasm, ffmpeg, the webp tools), and records what
# ImageMagick's identify says about each in EXPECTED.txt:
# width, height, bits per sample and number of frames. Run it from anywhere; it
# rewrites these samples in place.
set -euo pipefail
cd "$(dirname "$0")"

# Source pictures: an 8-bit colour gradient, its grey form and a bitmap, then a
# 16-bit one, a 16-colour one, an alpha mask and a second frame.
. ../source_pictures.sh
convert "$work/rgb.ppm" -depth 16 "$work/rgb16.ppm"
convert "$work/rgb.ppm" -colors 16 -depth 8 "$work/rgb16c.ppm"
convert -size 48x32 gradient:white-black -depth 8 "$work/mask.pgm"
convert "$work/rgb.ppm" -flip "$work/flip.ppm"
convert "$work/rgb.ppm" "$work/mask.pgm" -alpha off -compose CopyOpacity -composite "$work/rgba.png"
convert "$work/rgb.ppm" "$work/rgb.png"
convert "$work/flip.ppm" "$work/flip.png"
convert -delay 20 -loop 0 "$work/rgb.ppm" "$work/flip.ppm" "$work/anim.gif"

made=()
note() { made+=("$1: $2"); }

# PNG
convert "$work/rgb.ppm" png_im_rgb.png
note png_im_rgb.png "ImageMagick convert (8-bit RGB)"
pnmtopng "$work/rgb.ppm" > png_pnm_rgb.png 2>/dev/null
note png_pnm_rgb.png "netpbm pnmtopng (8-bit RGB)"
convert "$work/rgb16.ppm" PNG48:png_im_rgb16.png
note png_im_rgb16.png "ImageMagick convert (16-bit RGB)"
pamtopng "$work/rgb16.ppm" > png_pam_rgb16.png 2>/dev/null
note png_pam_rgb16.png "netpbm pamtopng (16-bit RGB)"
convert "$work/grey.pgm" png_im_grey.png
note png_im_grey.png "ImageMagick convert (8-bit grey)"
pnmtopng "$work/grey.pgm" > png_pnm_grey.png 2>/dev/null
note png_pnm_grey.png "netpbm pnmtopng (8-bit grey)"
convert "$work/rgb16c.ppm" PNG8:png_im_palette.png
note png_im_palette.png "ImageMagick convert PNG8: (palette)"
pnmtopng -palette=<(pnmcolormap all "$work/rgb16c.ppm" 2>/dev/null) "$work/rgb16c.ppm" \
    > png_pnm_palette.png 2>/dev/null || pnmtopng "$work/rgb16c.ppm" > png_pnm_palette.png 2>/dev/null
note png_pnm_palette.png "netpbm pnmtopng (palette)"
cp "$work/rgba.png" png_im_rgba.png
note png_im_rgba.png "ImageMagick convert -compose CopyOpacity (8-bit RGB and alpha)"
pnmtopng -alpha="$work/mask.pgm" "$work/rgb.ppm" > png_pnm_rgba.png 2>/dev/null
note png_pnm_rgba.png "netpbm pnmtopng -alpha (8-bit RGB and alpha)"
convert "$work/rgb.ppm" -interlace PNG png_im_interlaced.png
note png_im_interlaced.png "ImageMagick convert -interlace PNG (Adam7)"
pnmtopng -interlace "$work/rgb.ppm" > png_pnm_interlaced.png 2>/dev/null
note png_pnm_interlaced.png "netpbm pnmtopng -interlace (Adam7)"
cp png_im_rgb.png png_optipng.png
optipng -quiet -o2 png_optipng.png
note png_optipng.png "optipng -o2 over ImageMagick's file (reduced as it sees fit)"
pngcrush -q -rem alla "$work/rgb.png" png_pngcrush.png >/dev/null 2>&1
note png_pngcrush.png "pngcrush -rem alla"
# apngasm takes the first of a numbered series of frames.
cp "$work/rgb.png" "$work/frame1.png"
cp "$work/flip.png" "$work/frame2.png"
apngasm apng_apngasm.png "$work/frame1.png" 1 5 >/dev/null
note apng_apngasm.png "apngasm (APNG, two frames)"
ffmpeg -loglevel error -y -i "$work/anim.gif" -f apng -plays 0 apng_ffmpeg.png
note apng_ffmpeg.png "ffmpeg -f apng from an animated GIF (APNG, two frames)"

# TIFF
convert "$work/rgb.ppm" -compress None tiff_im_rgb.tif
note tiff_im_rgb.tif "ImageMagick convert (little-endian, 8-bit RGB, no compression)"
convert "$work/rgb.ppm" -define tiff:endian=msb -compress LZW tiff_im_msb_lzw.tif
note tiff_im_msb_lzw.tif "ImageMagick convert -define tiff:endian=msb -compress LZW (big-endian)"
pnmtotiff "$work/rgb.ppm" > tiff_pnm_rgb.tif 2>/dev/null
note tiff_pnm_rgb.tif "netpbm pnmtotiff (8-bit RGB)"
pnmtotiff -truecolor -lzw "$work/rgb16c.ppm" > tiff_pnm_lzw.tif 2>/dev/null
note tiff_pnm_lzw.tif "netpbm pnmtotiff -truecolor -lzw"
ppm2tiff -c zip "$work/rgb.ppm" tiff_ppm2tiff_zip.tif
note tiff_ppm2tiff_zip.tif "libtiff ppm2tiff -c zip (Deflate)"
tiffcp -B -c packbits tiff_im_rgb.tif tiff_tiffcp_be.tif
note tiff_tiffcp_be.tif "libtiff tiffcp -B -c packbits (big-endian, PackBits)"
convert "$work/grey.pgm" -compress None tiff_im_grey.tif
note tiff_im_grey.tif "ImageMagick convert (8-bit grey)"
pnmtotiff "$work/grey.pgm" > tiff_pnm_grey.tif 2>/dev/null
note tiff_pnm_grey.tif "netpbm pnmtotiff (8-bit grey)"
pnmtotiff "$work/rgb16c.ppm" > tiff_pnm_palette.tif 2>/dev/null
note tiff_pnm_palette.tif "netpbm pnmtotiff (palette of few colours)"
convert "$work/rgb16c.ppm" -type Palette -compress None tiff_im_palette.tif
note tiff_im_palette.tif "ImageMagick convert -type Palette"
convert "$work/mono.pbm" -compress Group4 tiff_im_g4.tif
note tiff_im_g4.tif "ImageMagick convert -compress Group4 (bilevel)"
pnmtotiff -g4 "$work/mono.pbm" > tiff_pnm_g4.tif 2>/dev/null
note tiff_pnm_g4.tif "netpbm pnmtotiff -g4 (bilevel)"
convert "$work/rgba.png" -compress None tiff_im_rgba.tif
note tiff_im_rgba.tif "ImageMagick convert (RGB and alpha)"
convert "$work/rgb.ppm" "$work/flip.ppm" "$work/grey.pgm" -compress None tiff_im_pages.tif
note tiff_im_pages.tif "ImageMagick convert, three images in one file"
tiffcp tiff_im_rgb.tif tiff_pnm_grey.tif tiff_tiffcp_pages.tif
note tiff_tiffcp_pages.tif "libtiff tiffcp of two files (two images)"
convert "$work/rgb.ppm" -compress None TIFF64:tiff_im_big.tif
note tiff_im_big.tif "ImageMagick convert TIFF64: (BigTIFF, little-endian)"
tiffcp -8 -B tiff_im_rgb.tif tiff_pnm_grey.tif tiff_tiffcp_big.tif
note tiff_tiffcp_big.tif "libtiff tiffcp -8 -B of two files (BigTIFF, big-endian, two images)"

# WebP
cwebp -quiet "$work/rgb.png" -o webp_cwebp_lossy.webp
note webp_cwebp_lossy.webp "webp cwebp (simple lossy)"
convert "$work/rgb.ppm" -quality 80 webp_im_lossy.webp
note webp_im_lossy.webp "ImageMagick convert -quality 80 (simple lossy)"
cwebp -quiet -lossless "$work/rgb.png" -o webp_cwebp_lossless.webp
note webp_cwebp_lossless.webp "webp cwebp -lossless (simple lossless)"
convert "$work/rgb.ppm" -define webp:lossless=true webp_im_lossless.webp
note webp_im_lossless.webp "ImageMagick convert -define webp:lossless=true (simple lossless)"
cwebp -quiet "$work/rgba.png" -o webp_cwebp_alpha.webp
note webp_cwebp_alpha.webp "webp cwebp with alpha (extended, lossy and alpha)"
convert "$work/rgba.png" -quality 80 webp_im_alpha.webp
note webp_im_alpha.webp "ImageMagick convert with alpha (extended)"
gif2webp -quiet "$work/anim.gif" -o webp_gif2webp_anim.webp
note webp_gif2webp_anim.webp "webp gif2webp (extended, animation of two frames)"
img2webp -q 75 -o webp_img2webp_anim.webp "$work/rgb.png" "$work/flip.png" >/dev/null 2>&1
note webp_img2webp_anim.webp "webp img2webp (extended, animation of two frames)"
ffmpeg -loglevel error -y -i "$work/anim.gif" -c:v libwebp_anim -loop 0 webp_ffmpeg_anim.webp 2>/dev/null ||
    ffmpeg -loglevel error -y -i "$work/anim.gif" -loop 0 webp_ffmpeg_anim.webp
note webp_ffmpeg_anim.webp "ffmpeg from an animated GIF (extended, animation)"

# What identify says: width, height and bits per sample of the first frame, and
# the number of frames. For PNG the bits are those of the image header as
# identify reports them (a palette's index bits, not its entries' 8), and the
# frames of an animation are counted by ffprobe, since identify reads only the
# first frame of an APNG.
{
    echo "# name width height bits-per-sample frames   (ImageMagick identify; made by make_samples.sh)"
    for entry in "${made[@]}"; do
        f=${entry%%:*}
        read -r w h z < <(identify -format '%w %h %z\n' "$f" 2>/dev/null | head -1)
        frames=$(identify -format '%p\n' "$f" 2>/dev/null | wc -l)
        case "$f" in
            *.png)
                z=$(identify -format '%[png:IHDR.bit-depth-orig]' "$f")
                frames=$(ffprobe -v error -count_frames -select_streams v:0 \
                    -show_entries stream=nb_read_frames -of csv=p=0 "$f")
                ;;
        esac
        echo "$f $w $h $z $frames"
    done
} > EXPECTED.txt

{
    echo "# PNG, TIFF and WebP samples made by make_samples.sh"
    echo
    for entry in "${made[@]}"; do echo "- $entry"; done
} > README.md
