#!/usr/bin/env bash
# A power loss in the middle of a tool change, and the way back (the restore
# prompt, or the recovery key where the machine has no prompt):
#   restore_prompt.sh PROGRAM DATADIR SIGNAL NAME
# Three runs on one data folder: NAME.setup.mill.zks sets the machine up and
# ends (its memory images are saved at the end); NAME.start.mill.zks, on the
# real clock, starts a change and marks the moment in mid_change.txt, and is
# then ended with SIGNAL (KILL or TERM); NAME.back.mill.zks starts on what
# the power loss left and walks the way back.
set -euo pipefail
program=$1 data=$2 signal=$3 name=$4
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$data"
mkdir -p "$data/config"
for part in setup start back; do cp "$here/$name.$part.mill.zks" "$data/"; done
ln -s "$(cd "$here/../../fixtures" && pwd)" "$data/fixtures"
export XDG_CONFIG_HOME="$data/config"
"$program" --headless --data-dir "$data" --script "$data/$name.setup.mill.zks"
"$program" --headless --real-clock --data-dir "$data" --script "$data/$name.start.mill.zks" &
pid=$!
for _ in $(seq 1 1800); do
  [ -f "$data/mid_change.txt" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the run that starts the change ended before the change" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -f "$data/mid_change.txt" ]; then
  kill -9 "$pid" 2>/dev/null || true
  echo "the run that starts the change never reached the change" >&2
  exit 1
fi
kill -s "$signal" "$pid"
wait "$pid" 2>/dev/null || true
"$program" --headless --data-dir "$data" --script "$data/$name.back.mill.zks"
# A passing run's memory images are dropped (ZELK_KEEP_MEMORY=1 keeps them),
# as the key-script driver does, so the runs do not fill the disk.
if [ "${ZELK_KEEP_MEMORY:-0}" != 1 ]; then rm -rf "$data/memory"; fi
