#!/usr/bin/env python3
"""Prints the SHA-256 of a rectangle of an 8-bit BMP snapshot: the palette
colours of its pixels, row by row from the top (3 bytes each), so the hash
names what the rectangle shows.

usage: region_hash.py FILE X Y W H
       region_hash.py --check GOLDEN DATA_DIR
The second form checks every line "FILE X Y W H SHA256" of a golden file
against the snapshots in DATA_DIR in one run ("SHA256|SHA256" names two
pictures that are both right); it names the first rectangle that differs and
exits 1.
"""
import hashlib
import struct
import sys


def region_hash(data, x, y, w, h):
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
    return digest.hexdigest()


def check(golden, data_dir):
    snapshots = {}
    with open(golden) as lines:
        for line in lines:
            fields = line.split()
            if not fields:
                continue
            if len(fields) != 6:
                print(f"{golden}: not a line FILE X Y W H SHA256: {line.strip()}", file=sys.stderr)
                return 1
            name, x, y, w, h, sums = fields[0], *map(int, fields[1:5]), fields[5]
            if name not in snapshots:
                try:
                    snapshots[name] = open(f"{data_dir}/{name}", "rb").read()
                except OSError as error:
                    print(f"snapshot {name}: {error.strerror}", file=sys.stderr)
                    return 1
            if region_hash(snapshots[name], x, y, w, h) not in sums.split("|"):
                print(f"snapshot {name} ({x} {y} {w} {h}) differs from {golden}", file=sys.stderr)
                return 1
    return 0


if sys.argv[1:2] == ["--check"]:
    sys.exit(check(sys.argv[2], sys.argv[3]))
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
print(region_hash(open(path, "rb").read(), x, y, w, h))
