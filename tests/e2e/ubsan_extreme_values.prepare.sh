#!/usr/bin/env bash
# Writes the files of ubsan_extreme_values into its hard drive folder:
# EXTREME.PAR, the configuration's parameter file with every value at the
# 32-bit word's ends in turn (2147483647, -2147483647, 1, 0), and
# EXTREME.VAR, the macro-variable file with every value at the most its
# reader takes (+-999999.999999 in turn); neither has a check word line.
set -euo pipefail
data=$1 program=$2
config=$(basename "$(dirname "$program")")
fixtures="$(cd "$(dirname "$0")/../fixtures/texts" && pwd)"
mkdir -p "$data/harddrive"
python3 - "$fixtures" "$config" "$data/harddrive" <<'PY'
import re, sys
fixtures, config, out = sys.argv[1:]
par = "parameters.%s.par" % config
var = "macro_variables.var" if config == "mill" else "macro_variables_lathe.var"
ends = ["2147483647", "-2147483647", "1", "0"]
def rewrite(source, values, skip):
    lines, k = [], 0
    for line in open(f"{fixtures}/{source}"):
        m = re.match(r"N(\d+) V(\S+)", line)
        if m and int(m.group(1)) in skip:
            continue
        if m:
            line = f"N{m.group(1)} V{values[k % len(values)]}\n"
            k += 1
        lines.append(line)
    return "".join(lines)
open(f"{out}/EXTREME.PAR", "w").write(rewrite(par, ends, {0, 1000, 7000}))
open(f"{out}/EXTREME.VAR", "w").write(rewrite(var, ["999999.999999", "-999999.999999"], {9999}))
PY
