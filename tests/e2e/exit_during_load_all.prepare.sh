#!/usr/bin/env bash
# A first run that ends while SAVE AND LOAD "Load All" is reading a large
# program set: BAK.PGM holds 150 programs of 60 blocks each, and the script
# ends the program a moment after the load began. The run that follows
# (exit_during_load_all.zks) starts on the images that exit saved.
#   exit_during_load_all.prepare.sh DATADIR PROGRAM
set -euo pipefail
data=$1 program=$2
mkdir -p "$data/harddrive"
python3 - "$data/harddrive/BAK.PGM" <<'PY'
import sys
lines = ["%"]
for p in range(1, 151):
    lines.append("O%05d (SET %d)" % (1000 + p, p))
    for b in range(1, 61):
        lines.append("N%d G01 X%d.%03d Z-%d.5 F%d." % (b, p, b, b % 7, 10 + b))
    lines.append("M30")
lines.append("%")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
cat > "$data/first_run.zks" <<'ZKS'
wait-text "102" 300
wait 400
param 209 0x200000
key KPROGF
wait 20
key KRIGHT
key KRIGHT
wait 5
key KWRITE
wait 100
type BAK
key KFUN4
wait 10
key KUP
wait 5
key KWRITE
type A
wait 20
exit
ZKS
XDG_CONFIG_HOME="$data/config" "$program" --headless --data-dir "$data" --script "$data/first_run.zks" \
    > "$data/first_run.out" 2> "$data/first_run.err"
