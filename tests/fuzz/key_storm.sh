#!/usr/bin/env bash
# Runs one key storm headless: writes the storm script for SEED and COUNT
# keys into a fresh data folder beside the program it runs, then runs it.
#   key_storm.sh PROGRAM SEED COUNT DATADIR
set -euo pipefail
program=$1 seed=$2 count=$3 data=$4
here=$(cd "$(dirname "$0")" && pwd)
config=$(basename "$(dirname "$program")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The script's folder has the fixtures beside it, as tests/e2e has.
ln -s "$here/../fixtures" "$work/fixtures"
mkdir -p "$work/storm/key_storm_$seed.data"
python3 "$here/key_storm.py" "$seed" "$count" "$config" > "$work/storm/key_storm_$seed.zks"
cp "$here/storm_program.$config.txt" "$work/storm/key_storm_$seed.data/storm_program.txt"
"$here/../e2e/run_script.sh" "$program" "$work/storm/key_storm_$seed.zks" "$data"
