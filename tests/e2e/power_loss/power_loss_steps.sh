# The steps the power-loss drivers share (sourced by power_loss.sh and
# restore_prompt.sh).

# A fresh data folder DATA holding the key scripts named after it (from this
# folder) and the test fixtures; the settings store goes inside it.
fresh_data_folder() {
  local data=$1
  shift
  rm -rf "$data"
  mkdir -p "$data/config"
  for script in "$@"; do cp "$here/$script" "$data/"; done
  ln -s "$(cd "$here/../../fixtures" && pwd)" "$data/fixtures"
  export XDG_CONFIG_HOME="$data/config"
}

# Runs PROGRAM on the real clock with SCRIPT (in DATA), waits until the script
# marks the middle of the change in mid_change.txt (at most LIMIT tenths of a
# second), then ends the run with SIGNAL (KILL or TERM): the power loss.
kill_in_mid_change() {
  local program=$1 data=$2 script=$3 signal=$4 limit=$5
  "$program" --headless --real-clock --data-dir "$data" --script "$data/$script" &
  local pid=$!
  for _ in $(seq 1 "$limit"); do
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
}

# A passing run's memory images are dropped (ZELK_KEEP_MEMORY=1 keeps them),
# as the key-script driver does, so the runs do not fill the disk.
drop_memory_images() {
  if [ -z "${ZELK_KEEP_MEMORY:-}" ]; then rm -rf "$1/memory"; fi
}
