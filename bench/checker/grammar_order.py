#!/usr/bin/env python3
"""Exits 0 when every block of the GIF files named is where the GIF89a grammar
puts it: after a graphic control extension comes its graphic block (an image or
a plain text extension) and nothing else, and the data ends at the trailer.
Prints the first misplaced block otherwise. Used by make_samples.sh so that a
benchmark file is never one the checker stops at early."""
import sys


def sub_blocks_end(data, at):
    while data[at] != 0:
        at += data[at] + 1
    return at + 1


def check(path):
    data = open(path, "rb").read()
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        return "not a GIF"
    packed = data[10]
    at = 13 + (3 << ((packed & 7) + 1) if packed & 0x80 else 0)
    after_gce = False
    while at < len(data):
        kind = data[at]
        if kind == 0x3B:
            return None if not after_gce else "trailer after a graphic control extension"
        if kind == 0x2C:
            packed = data[at + 9]
            at += 10 + (3 << ((packed & 7) + 1) if packed & 0x80 else 0)
            at = sub_blocks_end(data, at + 1)
            after_gce = False
        elif kind == 0x21:
            label = data[at + 1]
            if after_gce and label != 0x01:
                return "extension 0x%02X after a graphic control extension at %d" % (label, at)
            after_gce = label == 0xF9
            at = sub_blocks_end(data, at + 2)
        else:
            return "unknown block 0x%02X at %d" % (kind, at)
    return "no trailer"


failed = False
for path in sys.argv[1:]:
    problem = check(path)
    if problem:
        print("%s: %s" % (path, problem))
        failed = True
sys.exit(1 if failed else 0)
