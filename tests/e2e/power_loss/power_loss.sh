#!/usr/bin/env bash
# A power loss in the middle of a tool change, and the way back:
#   power_loss.sh PROGRAM DATADIR SIGNAL
# The first run (change_start.mill.zks, on the real clock) starts a change on
# the side-mount changer and is ended with SIGNAL (KILL or TERM) in the
# middle of it; the
# second (way_back.mill.zks) starts on the same data folder, walks the way
# back and runs two changes to M30.
set -euo pipefail
program=$1 data=$2 signal=$3
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$data"
mkdir -p "$data/config"
cp "$here/change_start.mill.zks" "$here/way_back.mill.zks" "$data/"
ln -s "$(cd "$here/../../fixtures" && pwd)" "$data/fixtures"
export XDG_CONFIG_HOME="$data/config"
"$program" --headless --real-clock --data-dir "$data" --script "$data/change_start.mill.zks" &
pid=$!
for _ in $(seq 1 1200); do
  [ -f "$data/mid_change.txt" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the first run ended before the change" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -f "$data/mid_change.txt" ]; then
  kill -9 "$pid" 2>/dev/null || true
  echo "the first run never reached the change" >&2
  exit 1
fi
kill -s "$signal" "$pid"
wait "$pid" 2>/dev/null || true
exec "$program" --headless --data-dir "$data" --script "$data/way_back.mill.zks"
