#!/usr/bin/env bash
# Makes the JPEG and BMP samples of this folder with independent writers
# (libjpeg-turbo's cjpeg and jpegtran, netpbm, ImageMagick, GraphicsMagick,
# exiftool, ffmpeg; Debian packages libjpeg-turbo-progs, netpbm, imagemagick,
# graphicsmagick, libimage-exiftool-perl, ffmpeg) and records in
# EXPECTED.txt what other tools say about each: width and height from
# ImageMagick's identify (ffprobe where identify cannot read the file), the
# depth (JPEG: components@precision; BMP: bits per pixel from file(1), since
# identify shows 16-bit bitmaps as 8 bits a channel) and the sub-format the
# writer was asked for. Run it from anywhere; it rewrites the samples in place.
set -euo pipefail
cd "$(dirname "$0")"

. ../source_pictures.sh

readme=()
kinds=()
note() { readme+=("$1: $3"); kinds+=("$1 $2"); }

# JPEG: every coding process a Debian writer makes, and every kind of first
# application segment.
cjpeg -quality 80 "$work/rgb.ppm" > cjpeg.jpg
note cjpeg.jpg JFIF101 "cjpeg (baseline, JFIF 1.01)"
cjpeg -progressive "$work/rgb.ppm" > progressive.jpeg
note progressive.jpeg JFIF101 "cjpeg -progressive (progressive Huffman)"
cjpeg -arithmetic "$work/rgb.ppm" > arithmetic.jpe
note arithmetic.jpe JFIF101 "cjpeg -arithmetic (extended sequential, arithmetic coding)"
cjpeg -progressive -arithmetic "$work/grey.pgm" > grey_prog_arith.jfif
note grey_prog_arith.jfif JFIF101 "cjpeg -progressive -arithmetic (grey, progressive arithmetic)"
cjpeg -rgb "$work/rgb.ppm" > adobe_rgb.jpg
note adobe_rgb.jpg ADOBE "cjpeg -rgb (RGB without colour transform: Adobe APP14, no JFIF)"
pnmtojpeg --quality=75 "$work/rgb.ppm" > pnmtojpeg.JPG
note pnmtojpeg.JPG JFIF101 "netpbm pnmtojpeg (baseline JFIF)"
pnmtojpeg --progressive "$work/grey.pgm" > pnm_prog.jpg
note pnm_prog.jpg JFIF101 "netpbm pnmtojpeg --progressive (grey, progressive)"
convert "$work/rgb.ppm" -interlace JPEG im_progressive.jpg
note im_progressive.jpg JFIF101 "ImageMagick convert -interlace JPEG (progressive)"
convert "$work/rgb.ppm" -colorspace CMYK im_cmyk.jpg
note im_cmyk.jpg ADOBE "ImageMagick convert -colorspace CMYK (Adobe APP14, 4 components)"
cp cjpeg.jpg exif.jpg
exiftool -q -overwrite_original -JFIF:all= -EXIF:Artist=Zarvel exif.jpg
note exif.jpg EXIF "cjpeg, then exiftool: JFIF removed, Exif APP1 first"
convert "$work/rgb.ppm" -interlace JPEG "$work/prog.jpg"
rm -f exif_progressive.jpg
exiftool -q -o exif_progressive.jpg -JFIF:all= -EXIF:Make=Zarvel "$work/prog.jpg"
note exif_progressive.jpg EXIF "ImageMagick progressive, then exiftool: Exif APP1 first"
cp pnmtojpeg.JPG exif_jfif.jpg
exiftool -q -overwrite_original -EXIF:Artist=Zarvel exif_jfif.jpg
note exif_jfif.jpg JFIF101 "pnmtojpeg, then exiftool adds Exif after the JFIF APP0"
ffmpeg -loglevel error -y -i "$work/rgb.ppm" -vf setsar=1 -c:v mjpeg -pix_fmt yuvj420p jfif102.jpg
note jfif102.jpg JFIF1X "ffmpeg mjpeg with a pixel aspect (JFIF 1.02)"
jpegtran -progressive -arithmetic jfif102.jpg > jfif102_prog_arith.jpg
note jfif102_prog_arith.jpg JFIF1X "jpegtran -progressive -arithmetic of the ffmpeg file (keeps JFIF 1.02)"
cp cjpeg.jpg plain.jpg
exiftool -q -overwrite_original -JFIF:all= plain.jpg
note plain.jpg JPEG_PLN "cjpeg, then exiftool removes the JFIF APP0 (no application segment)"
ffmpeg -loglevel error -y -i "$work/rgb.ppm" -c:v mjpeg -pix_fmt yuvj444p ffmpeg.jpg
note ffmpeg.jpg JPEG_PLN "ffmpeg mjpeg (baseline, comment segment only)"
ffmpeg -loglevel error -y -i "$work/rgb.ppm" -c:v ljpeg -pix_fmt bgr24 lossless.jpg
note lossless.jpg JPEG_PLN "ffmpeg ljpeg (lossless, 9-bit samples after its colour transform)"
ffmpeg -loglevel error -y -i "$work/grey.pgm" -c:v ljpeg -pix_fmt yuvj420p lossless_yuv.jpg
note lossless_yuv.jpg JPEG_PLN "ffmpeg ljpeg -pix_fmt yuvj420p (lossless, 8 bits)"

# BMP: the 124-byte header of ImageMagick, bit fields and alpha masks from
# ImageMagick and ffmpeg, and 24- and 32-bit files.
convert "$work/rgb.ppm" -type TrueColor im_v5_24.bmp
note im_v5_24.bmp WINBMPV5 "ImageMagick convert (124-byte header, 24 bits)"
convert "$work/rgb.ppm" -alpha set -channel A -evaluate set 50% +channel im_v5_32a.Bmp
note im_v5_32a.Bmp WINBMPV5 "ImageMagick convert with alpha (124-byte header, 32-bit bit fields, alpha mask)"
convert "$work/rgb.ppm" -define bmp:subtype=RGB565 -type TrueColor im_v5_565.bmp
note im_v5_565.bmp WINBMPV5 "ImageMagick convert -define bmp:subtype=RGB565 (16-bit bit fields)"
convert "$work/rgb.ppm" -colors 200 -type Palette -compress None im_v5_8.bmp
note im_v5_8.bmp WINBMPV5 "ImageMagick convert -type Palette (124-byte header, 8 bits)"
gm convert "$work/rgb.ppm" -matte gm_v4_32a.bmp
note gm_v4_32a.bmp WINBMPV4 "GraphicsMagick gm convert -matte (108-byte header, 32-bit bit fields, alpha mask)"
ffmpeg -loglevel error -y -i "$work/rgb.ppm" -pix_fmt rgb565le ffmpeg_565.bmp
note ffmpeg_565.bmp WIN3BMP "ffmpeg bmp rgb565le (40-byte header, bit fields after it)"
ffmpeg -loglevel error -y -i "$work/rgb.ppm" -pix_fmt rgb555le ffmpeg_555.bmp
note ffmpeg_555.bmp WIN3BMP "ffmpeg bmp rgb555le (40-byte header, 16 bits)"
ffmpeg -loglevel error -y -i "$work/rgb.ppm" -pix_fmt bgra ffmpeg_32.bmp
note ffmpeg_32.bmp WIN3BMP "ffmpeg bmp bgra (40-byte header, 32 bits)"
ppmtobmp -windows -bpp 24 "$work/rgb.ppm" > netpbm_24.BMP 2>/dev/null
note netpbm_24.BMP WIN3BMP "netpbm ppmtobmp -windows -bpp 24"

{
    echo "# name width height depth sub-format   (made by make_current_samples.sh)"
    echo "# width, height: identify (ffprobe for lossless JPEG, which identify cannot read);"
    echo "# depth: JPEG components@precision (identify, or ffprobe), BMP bits per pixel (file)"
    for entry in "${kinds[@]}"; do
        f=${entry%% *}
        kind=${entry#* }
        case "$f" in
            lossless*)
                IFS=, read -r w h pix bits < <(ffprobe -v error -select_streams v:0 \
                    -show_entries stream=width,height,pix_fmt,bits_per_raw_sample -of csv=p=0 "$f")
                n=3
                [ "$pix" = gray ] && n=1
                depth="$n@$bits"
                ;;
            *.bmp | *.Bmp | *.BMP)
                read -r w h < <(identify -format '%w %h\n' "$f")
                depth=$(file -b "$f" | sed -n 's/.* x [0-9]* x \([0-9]*\).*/\1/p')
                ;;
            *)
                read -r w h z space < <(identify -format '%w %h %z %[colorspace]\n' "$f")
                case "$space" in Gray) n=1 ;; CMYK) n=4 ;; *) n=3 ;; esac
                depth="$n@$z"
                ;;
        esac
        echo "$f $w $h $depth $kind"
    done
} > EXPECTED.txt

{
    echo "# JPEG and BMP samples of today's writers, made by make_current_samples.sh"
    echo
    for entry in "${readme[@]}"; do echo "- $entry"; done
} > README.md
