#!/usr/bin/env bash
# Runs one key script headless in a fresh data folder:
#   run_script.sh PROGRAM SCRIPT DATADIR
# The settings store goes to DATADIR/config so runs never touch the user's.
# The script runs from a copy in DATADIR: the files it names (snapshots,
# text dumps) are taken from its folder and so land there; the test fixtures
# are reached from it as fixtures/. When NAME.trace lies beside NAME.zks the
# run writes its motion trace and must match that file exactly. A folder
# NAME.data beside NAME.zks (or NAME.mill.zks, NAME.lathe.zks) holds prepared
# drive folders and files: its contents are copied into DATADIR before the run;
# NAME.prepare.sh, when there is one, then adds generated files.
# When NAME.golden lies beside it, each snapshot rectangle it names must have
# the SHA-256 it gives (the same pixel colours). NAME.check.sh, when there is
# one, runs after the program with the data folder as its argument and checks
# the files the run left (programs saved to a drive, compared with a source).
set -euo pipefail
program=$1 script=$2 data=$3
rm -rf "$data"
mkdir -p "$data/config"
cp "$script" "$data/"
name=$(basename "$script" .zks)
name=${name%.mill}
name=${name%.lathe}
prepared="$(dirname "$script")/$name.data"
if [ -d "$prepared" ]; then cp -R "$prepared/." "$data/"; fi
# NAME.prepare.sh beside the script makes what a folder in the tree cannot
# hold (files the build generates); it runs with the data folder and the
# program as its arguments.
if [ -f "$(dirname "$script")/$name.prepare.sh" ]; then bash "$(dirname "$script")/$name.prepare.sh" "$data" "$program"; fi
ln -s "$(cd "$(dirname "$script")/../fixtures" && pwd)" "$data/fixtures"
export XDG_CONFIG_HOME="$data/config"
reference="${script%.zks}.trace"
golden="${script%.zks}.golden"
checker="$(dirname "$script")/$name.check.sh"
if [ -f "$reference" ]; then
  "$program" --headless --data-dir "$data" --script "$data/$(basename "$script")" --motion-trace "$data/motion.trace"
  if ! diff -u "$reference" "$data/motion.trace"; then
    echo "motion trace differs from $reference" >&2
    exit 1
  fi
else
  "$program" --headless --data-dir "$data" --script "$data/$(basename "$script")"
fi
# NAME.golden: lines "FILE X Y W H SHA256", a rectangle of a snapshot the run
# wrote, checked pixel for pixel (region_hash.py). "SHA256|SHA256" names two
# pictures that are both right (a window whose first line depends on where a
# running view stood when the run stopped).
if [ -f "$golden" ]; then
  python3 "$(dirname "$0")/region_hash.py" --check "$golden" "$data" || exit 1
fi
if [ -f "$checker" ]; then bash "$checker" "$data"; fi
# A passing run leaves its snapshots and dumps but not the memory images
# (about 14 MB a run; some seven hundred runs a build would fill a small
# disk). ZELK_KEEP_MEMORY=1 keeps them for a look after the run.
if [ -z "${ZELK_KEEP_MEMORY:-}" ]; then rm -rf "$data/memory"; fi
