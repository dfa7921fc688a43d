# Sourced by the window tests: starts Xvfb on a free display and waits until
# it accepts clients. Sets DISPLAY and xvfb (the server's process id).
start_xvfb() {
  local n
  for n in $(seq 90 190); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 100); do
      if [[ -S /tmp/.X11-unix/X$n ]] && xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 $xvfb 2>/dev/null || break  # lost the race for this display: try the next
      sleep 0.1
    done
    kill $xvfb 2>/dev/null || true
  done
  echo "no free X display" >&2
  return 1
}
