#!/usr/bin/env bash
# A program file of 2 GiB on the hard drive for load_file_too_large: sparse,
# so it takes no room; load_file_too_large.check.sh removes it after the run.
set -euo pipefail
truncate -s 2G "$1/harddrive/BIG.NC"
