#!/usr/bin/env bash
# A power loss in the middle of a tool change, and the way back:
#   power_loss.sh PROGRAM DATADIR SIGNAL
# The first run (change_start.mill.zks, on the real clock) starts a change on
# the side-mount changer and is ended with SIGNAL (KILL or TERM) in the
# middle of it; the second (way_back.mill.zks) starts on the same data
# folder, walks the way back and runs two changes to M30.
set -euo pipefail
program=$1 data=$2 signal=$3
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/power_loss_steps.sh"
fresh_data_folder "$data" change_start.mill.zks way_back.mill.zks
kill_in_mid_change "$program" "$data" change_start.mill.zks "$signal" 1200
"$program" --headless --data-dir "$data" --script "$data/way_back.mill.zks"
drop_memory_images "$data"
