#!/usr/bin/env bash
# Runs one key script headless in a fresh data folder:
#   run_script.sh PROGRAM SCRIPT DATADIR
# The settings store goes to DATADIR/config so runs never touch the user's.
set -euo pipefail
program=$1 script=$2 data=$3
rm -rf "$data"
mkdir -p "$data/config"
export XDG_CONFIG_HOME="$data/config"
exec "$program" --headless --data-dir "$data" --script "$script"
