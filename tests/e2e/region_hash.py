#!/usr/bin/env python3
"""Prints the SHA-256 of a rectangle of an 8-bit BMP snapshot: the palette
colours of its pixels, row by row from the top (3 bytes each), so the hash
names what the rectangle shows.

usage: region_hash.py FILE X Y W H
"""
import hashlib
import struct
import sys

path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
data = open(path, "rb").read()
offset = struct.unpack_from("<I", data, 10)[0]
width, height = struct.unpack_from("<ii", data, 18)
if struct.unpack_from("<H", data, 28)[0] != 8:
    sys.exit("not an 8-bit BMP")
colours = struct.unpack_from("<I", data, 46)[0] or 256
palette = [data[54 + 4 * i:54 + 4 * i + 3] for i in range(colours)]
stride = (width + 3) & ~3
digest = hashlib.sha256()
for row in range(y, y + h):
    stored = abs(height) - 1 - row if height > 0 else row
    start = offset + stored * stride
    # One update a row: the same bytes as one a pixel, far fewer calls.
    digest.update(b"".join([palette[index] for index in data[start + x:start + x + w]]))
print(digest.hexdigest())
