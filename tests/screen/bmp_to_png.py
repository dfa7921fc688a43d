#!/usr/bin/env python3
"""Turns an 8-bit BMP snapshot of the control's screen into a PNG, for a
person to look at: bmp_to_png.py IN.bmp OUT.png [scale]."""
import struct
import sys
import zlib


def main():
    src, dst = sys.argv[1], sys.argv[2]
    scale = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    data = open(src, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    if bits != 8:
        sys.exit("only 8-bit pictures")
    palette = [data[54 + 4 * i: 54 + 4 * i + 3][::-1] for i in range(256)]  # BGR0 -> RGB
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        r = y if height < 0 else abs(height) - 1 - y
        line = data[offset + r * stride: offset + r * stride + width]
        rgb = b"".join(palette[p] * scale for p in line)
        rows.extend([b"\x00" + rgb] * scale)
    raw = b"".join(rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width * scale, abs(height) * scale, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)


if __name__ == "__main__":
    main()
