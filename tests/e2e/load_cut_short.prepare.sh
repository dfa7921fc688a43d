#!/usr/bin/env bash
# Loads cut short: BAK.PGM holds 450 programs of 200 blocks. A first run
# reads it whole with SAVE AND LOAD "Load All"; three more runs read it again
# over the stored programs (answer A) and are ended by SIGTERM at different
# moments of the read; two more are ended by RESET a moment after the read
# began, and the message line then names the program that was cut and
# removed. load_cut_short.zks starts on the images these runs saved and
# saves every program into OUT.PGM, which load_cut_short.check.sh compares
# with BAK.PGM block by block.
#   load_cut_short.prepare.sh DATADIR PROGRAM
set -euo pipefail
data=$1 program=$2
mkdir -p "$data/harddrive"
python3 - "$data/harddrive/BAK.PGM" <<'PY'
import sys
lines = ["%"]
for p in range(1, 451):
    lines.append("O%05d (SET %d)" % (10000 + p, p))
    for b in range(1, 201):
        lines.append("N%d G01 X%d.%03d1 Y-%d.5 F%d." % (b, p, b, b % 7, 10 + b))
    lines.append("M30")
lines.append("%")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
load_all() {
  cat <<'ZKS'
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
ZKS
}
{ load_all; echo "wait-text \"DISK DONE\" 30000"; echo "wait 100"; echo exit; } > "$data/whole.zks"
{ load_all; echo "dump-text loading.txt"; echo "wait 30000"; echo exit; } > "$data/killed.zks"
export XDG_CONFIG_HOME="$data/config"
"$program" --headless --data-dir "$data" --script "$data/whole.zks" > "$data/whole.out" 2> "$data/whole.err"
# SIGTERM a moment after the script has started the read.
for moment in 0.02 0.1 0.2; do
  rm -f "$data/loading.txt"
  "$program" --headless --data-dir "$data" --script "$data/killed.zks" > "$data/killed.out" 2> "$data/killed.err" &
  pid=$!
  for _ in $(seq 600); do [ -f "$data/loading.txt" ] && break; sleep 0.05; done
  sleep "$moment"
  kill -TERM "$pid"
  wait "$pid"
done
# RESET 60 and 160 ms after the keys that start the read, on the real clock.
# Its action runs once the program it cut is removed, so it finds the
# directory whole: the alarm list then holds no directory alarm.
for ticks in 3 8; do
  { load_all; echo "wait $ticks"; echo "key KRESET"; echo "wait 100"; echo "dump-text reset$ticks.txt"
    echo "key KALARM"; echo "wait 10"; echo "dump-text alarms$ticks.txt"; echo exit; } > "$data/reset.zks"
  "$program" --headless --real-clock --data-dir "$data" --script "$data/reset.zks" > "$data/reset.out" 2> "$data/reset.err"
done
if ! grep -h "CUT SHORT, REMOVED" "$data/reset3.txt" "$data/reset8.txt"; then
  echo "no RESET cut a program short" >&2
  exit 1
fi
if grep -hE "PROGRAMS CRC ERROR|PROG INTEGRITY ERROR|FREE MEMORY PTR CHANGED|NO. OF PROGRAMS CHANGED|PROG DATA" \
    "$data/reset3.txt" "$data/reset8.txt" "$data/alarms3.txt" "$data/alarms8.txt" >&2; then
  echo "the RESET that cut the read found the directory damaged" >&2
  exit 1
fi
