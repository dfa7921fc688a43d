#!/usr/bin/env bash
# A power loss in the middle of a tool change, and the way back (the restore
# prompt, or the recovery key where the machine has no prompt):
#   restore_prompt.sh PROGRAM DATADIR SIGNAL NAME [SETUP]
# Three runs on one data folder: NAME.setup.mill.zks (or SETUP.setup.mill.zks,
# a case sharing another's setup) sets the machine up and
# ends (its memory images are saved at the end); NAME.start.mill.zks, on the
# real clock, starts a change and marks the moment in mid_change.txt, and is
# then ended with SIGNAL (KILL or TERM); NAME.back.mill.zks starts on what
# the power loss left and walks the way back.
set -euo pipefail
program=$1 data=$2 signal=$3 name=$4 setup=${5:-$4}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/power_loss_steps.sh"
fresh_data_folder "$data" "$setup.setup.mill.zks" "$name.start.mill.zks" "$name.back.mill.zks"
"$program" --headless --data-dir "$data" --script "$data/$setup.setup.mill.zks"
kill_in_mid_change "$program" "$data" "$name.start.mill.zks" "$signal" 1800
"$program" --headless --data-dir "$data" --script "$data/$name.back.mill.zks"
drop_memory_images "$data"
