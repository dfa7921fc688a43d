#!/usr/bin/env bash
# Removes the 2 GiB file load_file_too_large.prepare.sh made.
rm -f "$1/harddrive/BIG.NC"
