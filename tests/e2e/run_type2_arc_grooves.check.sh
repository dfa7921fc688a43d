#!/usr/bin/env bash
# Every pass of the type II cycles of run_type2_arc_grooves.lathe.zks outside
# the finished part by its allowance, every trough cut, each program at M30.
set -euo pipefail
data=$1
here=$(dirname "$0")
for p in g72_type2_groove_g03 g72_type2_groove_g02 g71_type2_arc_troughs g72_type2_groove_g03_metric \
         g72_type2_groove_g02_metric; do
  python3 "$here/stock_removal_check.py" "$data/fixtures/programs/$p.nc" "$data/motion.trace"
done
for o in O01871 O01872 O01873 O01874 O01875; do
  grep -q "^[0-9]* $o L21 N140 RAPID\|^[0-9]* $o L29 N140 RAPID" "$data/motion.trace" || { echo "$o did not reach its end" >&2; exit 1; }
done
