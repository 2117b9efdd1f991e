#!/bin/sh
# Throughput of FB and the GIF block reader (fb_getc, fb_read, sub-block walks,
# the leading-junk scan) with the lister's 512-byte buffer and the largest
# buffer. Run by hand:
#   bench/fbgif/run.sh [scratch directory]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
out=${1:-/tmp/zarvel-bench-fbgif}
mkdir -p "$out"
g++ -std=c++20 -O2 -I"$root" -I"$root/tests/support" -o "$out/fb_gif_bench" \
    "$here/fb_gif_bench.cpp" "$root/common/fb.cpp" "$root/common/gif.cpp" \
    "$root/common/status.cpp" "$root/common/banner.cpp" "$root/platform/posix/held_file.cpp" \
    "$root/tests/support/gif_builder.cpp"
"$out/fb_gif_bench" "$out" 512
"$out/fb_gif_bench" "$out" 32767
