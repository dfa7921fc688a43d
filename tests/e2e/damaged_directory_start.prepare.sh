#!/usr/bin/env bash
# Runs the control once to write its memory images, then damages the program
# directory's words in the battery-backed image (the used end far beyond
# program memory, the offset table filled with bytes that point nowhere) and
# starts on it: that start must run, show its alarm and end normally. The
# script beside this file is the start after it, which must be clean.
#   damaged_directory_start.prepare.sh DATADIR PROGRAM
set -euo pipefail
data=$1 program=$2
config=$(basename "$(dirname "$program")")
case "$config" in
  mill) used_end=25448 ;;
  lathe) used_end=15584 ;;
  *) echo "unknown configuration $config" >&2; exit 1 ;;
esac
printf 'wait-text "102" 300\nwait 50\nexit\n' > "$data/first_run.zks"
XDG_CONFIG_HOME="$data/config" "$program" --headless --data-dir "$data" --script "$data/first_run.zks" 2> "$data/first_run.log"
python3 - "$data/memory/${config}_bbu" "$used_end" <<'PY'
import struct, sys
path, at = sys.argv[1], int(sys.argv[2])
image = bytearray(open(path, "rb").read())
image[at:at + 4] = struct.pack("<i", 0x7FFFFFF0)
# the offset table (502 words) right behind the used end
for i in range(502):
    image[at + 4 + 4 * i:at + 8 + 4 * i] = struct.pack("<i", 0x5A5A5A5A ^ (i * 7919))
open(path, "wb").write(image)
PY
printf 'wait-text "NO. OF PROGRAMS CHANGED" 600\nwait 20\nkey KPROGF\nwait 20\nexpect-text "O00000"\nexit\n' > "$data/damaged_run.zks"
XDG_CONFIG_HOME="$data/config" "$program" --headless --data-dir "$data" --script "$data/damaged_run.zks" 2> "$data/damaged_run.log" || {
  echo "the start on the damaged directory failed:" >&2
  cat "$data/damaged_run.log" >&2
  exit 1
}
