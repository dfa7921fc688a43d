#!/usr/bin/env bash
# After load_cut_short.zks: every program that OUT.PGM (all programs in
# memory) holds from the set equals its program in BAK.PGM block by block,
# and the set is there but for at most one program for each of the five runs
# that cut the read (memory holds the whole set; each run, and the start
# after it, keeps every program it was not receiving).
#   load_cut_short.check.sh DATADIR
set -euo pipefail
python3 - "$1/harddrive/BAK.PGM" "$1/harddrive/OUT.PGM" <<'PY'
import sys
def programs(path):
    found, current = {}, None
    for line in open(path, errors="replace").read().replace("\r", "").split("\n"):
        line = line.replace(" ", "")
        if not line or line == "%":
            continue
        if line[0] == "O" and line[1:6].isdigit():
            current = int(line[1:6])
            found[current] = []
        if current is not None:
            found[current].append(line)
    return found
source, stored = programs(sys.argv[1]), programs(sys.argv[2])
kept = [n for n in stored if n in source]
for n in kept:
    if stored[n] != source[n]:
        sys.exit("O%05d is stored with %d blocks, its file has %d" % (n, len(stored[n]), len(source[n])))
cut_runs = 5
if len(kept) < len(source) - cut_runs:
    sys.exit("only %d programs of the set of %d are stored" % (len(kept), len(source)))
print("%d programs of the set stored whole" % len(kept))
PY
