#!/usr/bin/env bash
# Starts the SDL2 program under Xvfb, checks that its window (client area
# 1024 x 768, title "ZELK for Windows") appears, closes it and checks that it
# exited cleanly and saved its images.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"; [[ -n "${xvfb:-}" ]] && kill $xvfb 2>/dev/null || true' EXIT
source "$(dirname "$0")/xvfb.sh"
start_xvfb || { echo "sdl_smoke: no X display"; exit 1; }
export XDG_CONFIG_HOME=$work/config
"$program" --data-dir "$work/data" >"$work/log" 2>&1 &
pid=$!
win=""
for _ in $(seq 1 150); do
  win=$(xdotool search --name "^ZELK for Windows$" 2>/dev/null | head -1 || true)
  [[ -n "$win" ]] && break
  sleep 0.2
done
if [[ -z "$win" ]]; then echo "sdl_smoke: no window appeared"; cat "$work/log"; kill $pid; exit 1; fi
geometry=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
if [[ "$geometry" != "1024x768" ]]; then echo "sdl_smoke: window is $geometry"; kill $pid; exit 1; fi
sleep 3
# The screen the CNC thread draws must reach the window: the picture starts
# white, so the control's drawing shows as other colours.
xwd -silent -id "$win" -out "$work/w.xwd"
python3 - "$work/w.xwd" <<'PY' || { echo "sdl_smoke: the window shows no drawing"; kill $pid; exit 1; }
import struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack_from('>25I', data)
header_size, width, height, bpp, bpl, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
pixels = data[header_size + ncolors * 12:]
step = bpp // 8
drawn = sum(1 for y in range(0, height, 8) for x in range(0, width, 8)
            if pixels[y * bpl + x * step: y * bpl + x * step + 3] != b'\xff\xff\xff')
total = ((height + 7) // 8) * ((width + 7) // 8)
print(f"sdl_smoke: {drawn} of {total} sampled pixels drawn")
sys.exit(0 if drawn > total // 10 else 1)
PY
kill -TERM $pid
status=0
wait $pid || status=$?
if [[ $status -ne 0 ]]; then echo "sdl_smoke: exit status $status"; cat "$work/log"; exit 1; fi
for f in memory/mill_bbu memory/mill_flash; do
  [[ -f "$work/data/$f" ]] || { echo "sdl_smoke: $f not saved"; exit 1; }
done
echo "sdl_smoke: window 1024x768 shown, clean exit"
