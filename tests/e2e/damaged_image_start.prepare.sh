#!/usr/bin/env bash
# Runs the control once to write its memory images, then spoils the program
# directory's check word in the battery-backed image, so the next start finds
# a damaged directory and rebuilds it.
#   damaged_image_start.prepare.sh DATADIR PROGRAM
set -euo pipefail
data=$1 program=$2
config=$(basename "$(dirname "$program")")
case "$config" in
  mill) check_word=43128 ;;
  lathe) check_word=33688 ;;
  *) echo "unknown configuration $config" >&2; exit 1 ;;
esac
printf 'wait-text "102" 300\nwait 50\nexit\n' > "$data/first_run.zks"
XDG_CONFIG_HOME="$data/config" "$program" --headless --data-dir "$data" --script "$data/first_run.zks" 2> "$data/first_run.log"
python3 - "$data/memory/${config}_bbu" "$check_word" <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
image = bytearray(open(path, "rb").read())
image[at] ^= 0x5A
image[at + 1] ^= 0xA5
open(path, "wb").write(image)
PY
