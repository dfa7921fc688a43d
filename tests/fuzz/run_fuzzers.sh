#!/usr/bin/env bash
# Runs every libFuzzer harness on its seed corpus for SECONDS each (all at
# once, at low priority), then prints one line per harness: executions,
# coverage and whether it found a crash. New inputs go to a scratch folder,
# never into the committed seeds; a crash input is kept in OUT.
#   run_fuzzers.sh [SECONDS] [BUILD_DIR] [OUT]
# BUILD_DIR is a build made with -DZELK_FUZZ=ON (default build-fuzz).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-5}
build=$(cd "${2:-$top/build-fuzz}" && pwd)
out=${3:-$build/fuzz-out}
mkdir -p "$out"
out=$(cd "$out" && pwd)
harnesses=(program_text block_parser update_file table_texts serial_texts language_file font_file picture serial_keypad file_server key_script online_monitor)
pids=()
for h in "${harnesses[@]}"; do
  mkdir -p "$out/$h/new"
  nice -n 19 "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/$h/" "$out/$h/new" "$top/tests/fuzz/corpus/$h" \
      >"$out/$h/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!harnesses[@]}"; do
  h=${harnesses[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$h/log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$out/$h/log" | tail -1 | grep -o '[0-9]*' || echo 0)
  crashes=$(ls "$out/$h" | grep -c -E '^(crash|leak|timeout|oom)-' || true)
  printf '%-14s execs %-10s cov %-6s crashes %s (exit %s)\n' "$h" "$execs" "$cov" "$crashes" "$status"
  if [[ $status -ne 0 || $crashes -ne 0 ]]; then
    failed=1
    tail -30 "$out/$h/log"
  fi
done
exit $failed
