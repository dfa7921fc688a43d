#!/usr/bin/env bash
# Builds and runs the control: ./scripts/run.sh [mill|lathe] [extra options]
# Data (memory images, drive folders, snapshots) lives in data/<config>.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cfg=${1:-mill}
case "$cfg" in mill|lathe) shift || true ;; -*) cfg=mill ;; *) echo "usage: $0 [mill|lathe] [options]" >&2; exit 2 ;; esac
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$top/build" "zelk4win_$cfg"
mkdir -p "$top/data/$cfg"
exec "$top/build/$cfg/zelk4win" --data-dir "$top/data/$cfg" "$@"
