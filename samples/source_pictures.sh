# Sourced by the sample scripts: a work folder, removed when the script exits,
# holding the source pictures every set of samples starts from.
#   $work/rgb.ppm   a 48x32 colour gradient, 8 bits a sample
#   $work/grey.pgm  its grey form
#   $work/mono.pbm  a 40x24 two-level pattern
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 48x32 gradient:red-blue \( -size 32x48 gradient:black-lime -rotate 90 \) \
    -compose Plus -composite -depth 8 "$work/rgb.ppm"
convert "$work/rgb.ppm" -colorspace Gray -depth 8 "$work/grey.pgm"
convert -size 40x24 pattern:checkerboard -monochrome "$work/mono.pbm"
