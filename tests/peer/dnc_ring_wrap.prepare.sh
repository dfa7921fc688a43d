#!/usr/bin/env bash
# Writes the two programs of dnc_ring_wrap: filler.txt, one program of long
# comment blocks that leaves about 12 KB of program memory free, and dnc.nc,
# the DNC program of 600 moves (about 46 KB), several times the ring.
set -euo pipefail
data=$1
python3 - "$data" <<'PY'
import os, sys
data = sys.argv[1]
blocks = 35740  # 83 bytes of program memory each (the built-in programs take the rest)
with open(os.path.join(data, "filler.txt"), "w") as f:
    f.write("%\nO01000 (FILLER)\n")
    for i in range(blocks):
        f.write("(%05d %s)\n" % (i, "F" * 70))
    f.write("M30\n%\n")
with open(os.path.join(data, "dnc.nc"), "w") as f:
    f.write("%\nG90 G01 F100.\n")
    for i in range(1, 601):
        f.write("X-%d.%04d (MOVE %03d %s)\r\n" % (i // 1000, (i % 1000) * 10, i, "D" * 56))
    f.write("M30\n%\n")
PY
