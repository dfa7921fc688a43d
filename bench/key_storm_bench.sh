#!/usr/bin/env bash
# The long key storm: 20,000 random keys with a program running, for each
# seed given (default 1 to 5), in the configuration of PROGRAM; prints one
# line per seed with its result and the time it took. Program memory must
# come through whole (tests/fuzz/key_storm.py lists the checks).
#   key_storm_bench.sh PROGRAM [SEED...]
# e.g. bench/key_storm_bench.sh build/mill/zelk4win 1 2 3
set -uo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1 2 3 4 5)
top=$(cd "$(dirname "$0")/.." && pwd)
failed=0
for seed in "${seeds[@]}"; do
  data=$(mktemp -d)
  start=$(date +%s.%N)
  if "$top/tests/fuzz/key_storm.sh" "$program" "$seed" 20000 "$data/run" > "$data/log" 2>&1; then
    result=passed
  else
    result="FAILED ($(grep -m1 'zks:' "$data/log" || tail -1 "$data/log"))"
    failed=1
  fi
  printf 'seed %s: 20000 keys, %s, %.1f s\n' "$seed" "$result" "$(echo "$(date +%s.%N) - $start" | bc)"
  rm -rf "$data"
done
exit $failed
