#!/usr/bin/env bash
# Makes long_comment.gif: a 4 x 2 picture with one comment of 201600 bytes
# (3200 lines of 63 characters, joined), longer than the 65535 bytes a reader
# with a 16-bit joined length could hold. giflib's gifbuild assembles the
# comment from a text dump (a command-line argument cannot hold 200 KB), and
# gifsicle then writes the file, splitting the comment into its own 255-byte
# sub-blocks. Run it from anywhere; it rewrites the sample in place.
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 4x2 xc:red -colors 2 "$work/small.gif"
{
    gifbuild -d "$work/small.gif" | sed -n '1,/^end$/p'
    echo comment
    for ((i = 0; i < 3200; i++)); do
        printf 'line %04d: the quick brown fox jumps over the lazy dog, twice..\n' "$i"
    done
    echo end
    gifbuild -d "$work/small.gif" | sed -n '/^image #/,$p'
} > "$work/dump.txt"
gifbuild "$work/dump.txt" > "$work/built.gif"
gifsicle "$work/built.gif" > long_comment.gif
