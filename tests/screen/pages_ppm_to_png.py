#!/usr/bin/env python3
"""Turns the PPM region snapshots of the page framework tests into PNG files
for viewing: pages_ppm_to_png.py FILE.ppm... (writes FILE.png beside each)."""
import struct
import sys
import zlib


def read_ppm(path):
    data = open(path, 'rb').read()
    parts = data.split(b'\n', 3)
    if parts[0] != b'P6':
        raise ValueError(path + ': not a binary PPM')
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


def write_png(path, w, h, rgb):
    def chunk(kind, body):
        c = struct.pack('>I', len(body)) + kind + body
        return c + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b''.join(b'\x00' + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


for name in sys.argv[1:]:
    w, h, rgb = read_ppm(name)
    write_png(name[:-4] + '.png', w, h, rgb)
    print(name[:-4] + '.png')
