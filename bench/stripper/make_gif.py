#!/usr/bin/env python3
"""Writes a valid GIF89a of about the given size in megabytes (default 20).

The LZW stream uses only literal codes of 9 bits, with a clear code before every
254 literals so that the code width never grows; eight such groups fill exactly
2295 bytes, and the file repeats that piece. Every decoder reads it as a proper
image of 2032 x rows pixels. A comment and junk after the trailer give the
stripper something to report and to remove.
"""
import struct
import sys

LITERALS = 254
GROUPS = 8
WIDTH = LITERALS * GROUPS  # pixels per repeated piece, one row


def piece():
    codes = []
    for group in range(GROUPS):
        codes.append(256)  # clear
        codes.extend((group * 31 + i) % 256 for i in range(LITERALS))
    bits = 0
    nbits = 0
    out = bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    assert nbits == 0
    return bytes(out)


def main():
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    path = sys.argv[1]
    chunk = piece()
    rows = int(megabytes * 1000000 / len(chunk))
    lzw = chunk * rows + bytes([0x01, 0x01])  # end-of-information code, 9 bits
    with open(path, "wb") as out:
        out.write(b"GIF89a" + struct.pack("<HHBBB", WIDTH, rows, 0xF7, 0, 0))
        out.write(b"".join(bytes((i, (i * 3) % 256, 255 - i)) for i in range(256)))
        out.write(b"!\xfe\x0fbenchmark image\x00")
        out.write(b"," + struct.pack("<HHHHB", 0, 0, WIDTH, rows, 0) + b"\x08")
        for at in range(0, len(lzw), 255):
            block = lzw[at:at + 255]
            out.write(bytes([len(block)]) + block)
        out.write(b"\x00;")
        out.write(b"junk after the trailer\n" * 4)


if __name__ == "__main__":
    main()
