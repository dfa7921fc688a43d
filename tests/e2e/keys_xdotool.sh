#!/usr/bin/env bash
# PC keys and keypad clicks under a virtual X display reach the key queue as
# the right control codes; the keypad window shows its picture and redraws
# the E-STOP box red, then grey.
#   keys_xdotool.sh PROGRAM [mill|lathe] [EXPECTED_KEYPAD_BMP] [OUTPUT_DIR]
# PROGRAM runs with ZELK_TRACE_KEYS set, which writes every queued code to
# standard error. EXPECTED_KEYPAD_BMP (the picture the unit tests write,
# build/keypad_<config>.bmp) is compared with a snapshot of the keypad
# window; the snapshot is left as keypad-window.png in OUTPUT_DIR.
# Needs Xvfb, xdotool, xwininfo, xwd and python3.
set -euo pipefail
program=$1
config=${2:-mill}
expected_picture=${3:-}
out=${4:-.}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"; [[ -n "${pid:-}" ]] && kill $pid 2>/dev/null; [[ -n "${xvfb:-}" ]] && kill $xvfb 2>/dev/null || true' EXIT
fail() { echo "keys_xdotool: $*"; cat "$work/log" 2>/dev/null | tail -20; exit 1; }

source "$(dirname "$0")/xvfb.sh"
start_xvfb || fail "no X display"
export XDG_CONFIG_HOME=$work/config ZELK_TRACE_KEYS=1
"$program" --data-dir "$work/data" >"$work/log" 2>&1 &
pid=$!

find_window() {
  local w=""
  for _ in $(seq 1 150); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [[ -n "$w" ]] && break
    sleep 0.2
  done
  echo "$w"
}
main=$(find_window "^ZELK for Windows$")
keypad=$(find_window "^ZelkWin Keyboard$")
[[ -n "$main" ]] || fail "no main window"
[[ -n "$keypad" ]] || fail "no keypad window"
sleep 1

# The keypad window: 696 x 230, at the main window's left + 322, top + 538.
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
                                         /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
read -r mx my _ _ <<<"$(geometry "$main")"
read -r kx ky kw kh <<<"$(geometry "$keypad")"
[[ "$kw x $kh" == "696 x 230" ]] || fail "keypad window is $kw x $kh"
[[ $((kx - mx)) -eq 322 && $((ky - my)) -eq 538 ]] || fail "keypad window at +$((kx - mx))+$((ky - my))"

keys_seen() { grep -c '^zelk4win: key ' "$work/log" || true; }
wait_keys() {
  for _ in $(seq 1 50); do
    [[ $(keys_seen) -ge $1 ]] && return 0
    sleep 0.1
  done
  fail "expected $1 keys, saw $(keys_seen)"
}

# Pixel (x, y) of a window snapshot as "r g b"; with a third argument the
# snapshot is also written there as a PNG.
pixel() {
  xwd -silent -id "$1" -out "$work/w.xwd"
  python3 - "$work/w.xwd" "$2" "$3" "${4:-}" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack_from('>25I', data)
header_size, width, height, byte_order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
masks = h[14:17]
pixels = data[header_size + ncolors * 12:]
assert bpp == 32, bpp
def rgb(x, y):
    v = struct.unpack_from('<I' if byte_order == 0 else '>I', pixels, y * bpl + x * 4)[0]
    out = []
    for m in masks:
        shift = (m & -m).bit_length() - 1
        out.append((v & m) >> shift)
    return tuple(out)
print(*rgb(int(sys.argv[2]), int(sys.argv[3])))
if sys.argv[4]:
    raw = b''.join(b'\0' + b''.join(bytes(rgb(x, y)) for x in range(width)) for y in range(height))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(sys.argv[4], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                                  + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
EOF
}

# The picture as the window shows it, against the picture the program draws.
[[ "$(pixel "$keypad" 193 208 "$out/keypad-window.png")" == "200 200 200" ]] || fail "E-STOP box not grey at start"
if [[ -n "$expected_picture" ]]; then
  python3 - "$out/keypad-window.png" "$expected_picture" <<'EOF' || fail "keypad window differs from its picture"
import struct, sys, zlib
png = open(sys.argv[1], 'rb').read()
w, h = struct.unpack_from('>II', png, 16)
idat = b''
i = 8
while i < len(png):
    n, t = struct.unpack_from('>I4s', png, i)
    if t == b'IDAT': idat += png[i + 8:i + 8 + n]
    i += 12 + n
raw = zlib.decompress(idat)
bmp = open(sys.argv[2], 'rb').read()
off = struct.unpack_from('<I', bmp, 10)[0]
bw, bh = struct.unpack_from('<ii', bmp, 18)
assert (w, h) == (bw, bh), ((w, h), (bw, bh))
row = (bw * 3 + 3) & ~3
# The pointer-position line (x 240..425, y 155..161) shows where the pointer
# last moved over the main window, so it is not part of the fixed picture.
def pointer_line(x, y): return 240 <= x <= 425 and 155 <= y <= 161
diff = 0
for y in range(h):
    line = raw[y * (w * 3 + 1) + 1:(y + 1) * (w * 3 + 1)]
    src = bmp[off + (bh - 1 - y) * row:]
    for x in range(w):
        if pointer_line(x, y): continue
        b, g, r = src[x * 3:x * 3 + 3]
        diff += tuple(line[x * 3:x * 3 + 3]) != (r, g, b)
print('keypad window pixels differing from the picture:', diff)
sys.exit(0 if diff == 0 else 1)
EOF
fi

# PC keys on the main window.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.3
alt_a=136
[[ "$config" == lathe ]] && alt_a=140
for k in Return F5 shift+a a alt+a ctrl+F1 KP_Add Escape; do
  xdotool key "$k"
  sleep 0.1
done
wait_keys 8
expected=(191 144 97 65 $alt_a 162 43 151)

# Keypad clicks: RESET, WRITE, a gap, then E-STOP twice with the box redrawn.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click "$4"
  sleep 0.2
}
click "$keypad" 50 15 1
click "$keypad" 396 140 1
click "$keypad" 107 15 1
click "$keypad" 222 226 1
wait_keys 11
[[ "$(pixel "$keypad" 193 208)" == "240 0 0" ]] || fail "E-STOP box not red after the first click"
click "$keypad" 222 226 1
wait_keys 12
[[ "$(pixel "$keypad" 193 208)" == "200 200 200" ]] || fail "E-STOP box not grey after the second click"
expected+=(151 191 196 196)

# Mouse buttons on the main window: WRITE and CANCEL.
click "$main" 500 300 1
click "$main" 500 300 3
wait_keys 14
expected+=(191 192)

seen=$(grep '^zelk4win: key ' "$work/log" | awk '{print $3}' | tr '\n' ' ')
[[ "$seen" == "${expected[*]} " ]] || fail "keys were: $seen; expected: ${expected[*]}"

kill -TERM $pid
status=0
wait $pid || status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status"
echo "keys_xdotool: $config keys and keypad clicks arrived as ${expected[*]}"
