#!/usr/bin/env bash
# A power loss in the middle of a tool change (or a pallet change, a turret
# index), and the way back (the restore prompt, the recovery key where the
# machine has no prompt, or POWER UP/RESTART):
#   restore_prompt.sh PROGRAM DATADIR SIGNAL NAME [CONFIG [SETUP]]
# Three runs on one data folder: NAME.setup.CONFIG.zks (or
# SETUP.setup.CONFIG.zks, a case sharing another's setup) sets the machine
# up and ends (its memory images are saved at the end);
# NAME.start.CONFIG.zks, on the real clock, starts a change and marks the
# moment in mid_change.txt, and is then ended with SIGNAL (KILL or TERM);
# NAME.back.CONFIG.zks starts on what the power loss left and walks the way
# back. CONFIG is mill (the default) or lathe.
set -euo pipefail
program=$1 data=$2 signal=$3 name=$4 config=${5:-mill} setup=${6:-$4}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/power_loss_steps.sh"
fresh_data_folder "$data" "$setup.setup.$config.zks" "$name.start.$config.zks" "$name.back.$config.zks"
"$program" --headless --data-dir "$data" --script "$data/$setup.setup.$config.zks"
kill_in_mid_change "$program" "$data" "$name.start.$config.zks" "$signal" 1800
"$program" --headless --data-dir "$data" --script "$data/$name.back.$config.zks"
drop_memory_images "$data"
