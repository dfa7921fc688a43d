#!/usr/bin/env bash
# Prints each libFuzzer harness's executions per second: every harness runs
# alone for SECONDS on its seed corpus (new inputs go to a scratch folder and
# are thrown away), one line per harness.
#   fuzz_speed.sh [SECONDS] [BUILD_DIR] [HARNESS...]
# BUILD_DIR is a build made with -DZELK_FUZZ=ON (default build-fuzz).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-10}
build=$(cd "${2:-$top/build-fuzz}" && pwd)
shift $(( $# > 2 ? 2 : $# ))
if [[ $# -gt 0 ]]; then
  harnesses=("$@")
else
  harnesses=()
  for f in "$build"/fuzz/fuzz_*; do [[ -x $f ]] && harnesses+=("${f##*/fuzz_}"); done
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for h in "${harnesses[@]}"; do
  mkdir -p "$scratch/$h"
  "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$scratch/$h/" "$scratch/$h" "$top/tests/fuzz/corpus/$h" >"$scratch/$h.log" 2>&1 || true
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$scratch/$h.log" | grep -o '[0-9]*$' || echo 0)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$h.log" | grep -o '[0-9]*$' || echo 0)
  printf '%-14s %8s exec/s  (%s runs in %s s)\n' "$h" "$rate" "$execs" "$seconds"
done
