#!/usr/bin/env bash
# Puts the generator's 8-bit and 16-bit test language blocks into the USB
# folder as language files of this configuration: DE (8-bit) and RU
# (16-bit), named by the version the control checks ("M1601", "L0901").
#   language_files.prepare.sh DATADIR PROGRAM
set -euo pipefail
data=$1 program=$2
config=$(basename "$(dirname "$program")")
resources="$(dirname "$program")/../resources/$config"
case "$config" in
  mill) prefix=M1601 ;;
  lathe) prefix=L0901 ;;
  *) echo "unknown configuration $config" >&2; exit 1 ;;
esac
mkdir -p "$data/usb"
# Bytes 10 and 11 of a block are its language letters.
put() {
  python3 - "$resources/$1" "$data/usb/$prefix$2.BIN" "$2" <<'PY'
import sys
block = bytearray(open(sys.argv[1], "rb").read())
block[10:12] = sys.argv[3].encode()
open(sys.argv[2], "wb").write(block)
PY
}
put test8.bin DE
put test16.bin RU
