#!/usr/bin/env bash
# Prints each libFuzzer harness's executions per second: every harness runs
# alone for SECONDS on its seed corpus (new inputs go to a scratch folder and
# are thrown away), one line per harness. Besides the rate over wall time it
# prints the executions per second of processor time the harness used (user
# and system), which a loaded machine does not lower: the figure to compare
# between runs and machines. The coverage the run reached closes the line
# (libFuzzer's cov and ft counts), to compare what two builds cover.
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
  /usr/bin/time -f '%U %S' -o "$scratch/$h.time" \
    "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$scratch/$h/" "$scratch/$h" "$top/tests/fuzz/corpus/$h" >"$scratch/$h.log" 2>&1 || true
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$scratch/$h.log" | grep -o '[0-9]*$' || echo 0)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$h.log" | grep -o '[0-9]*$' || echo 0)
  cpu=$(tail -1 "$scratch/$h.time" | awk '{ t = $1 + $2; print (t > 0 ? t : 0.01) }')
  per_cpu=$(awk -v n="$execs" -v t="$cpu" 'BEGIN { printf "%d", n / t }')
  cov=$(grep -a -o 'cov: [0-9]* ft: [0-9]*' "$scratch/$h.log" | tail -1 || true)
  printf '%-14s %8s exec/s  %8s exec/s of CPU  (%s runs in %s s, %s s CPU; %s)\n' "$h" "$rate" "$per_cpu" "$execs" \
    "$seconds" "$cpu" "${cov:-cov: ? ft: ?}"
done
