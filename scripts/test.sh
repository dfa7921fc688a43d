#!/usr/bin/env bash
# Builds both configurations and runs every test: unit tests, scripted
# end-to-end runs, the rest benchmark's short mode, the window smoke test
# under Xvfb, the host tests under ThreadSanitizer, a LATHE key sequence and
# extreme stored values in both configurations under
# UndefinedBehaviorSanitizer, and a short run of every
# fuzz harness.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$top/build"
(cd "$top/build" && ctest -j"$jobs" --output-on-failure --timeout 600)
# Cost at rest, short mode: judges no time, only that the CNC thread draws
# no more than one full screen a second on a screen that stands still.
python3 "$top/bench/rest_bench.py" --short "$top/build"
# A whole program run once, short: judges no time.
python3 "$top/bench/program_bench.py" --blocks 1000 "$top/build"
# Threads: the host tests again under ThreadSanitizer.
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=thread \
      -DZELK_WITH_SDL=OFF -DZELK_CONFIGS=MILL >/dev/null
ninja -C "$top/build-tsan" test_emulator_mill test_transfer_mill zelk4win_mill
(cd "$top/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
   ctest -j"$jobs" --output-on-failure -R '^mill\.(Host|HwEmulation|KeyQueue|VirtualClock|MemoryImages|SerialKeypad|KeyTranslation)')
# A program run (executor on the emulation thread, main loop on the CNC thread) under ThreadSanitizer.
TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan/mill/zelk4win" \
   "$top/tests/e2e/run_moves.mill.zks" "$top/build-tsan/e2e-run-moves"
# A feed hold and its resume, alarms met by the executor on the emulation
# thread (posted on the CNC thread), the chain changer, the type-2 carousel
# changer (its tool command handed to the CNC thread, its auxiliary axis
# controller on the CNC thread's serial hooks), the rotary pallet changer and
# the spindle a CYCLE START brings back, under ThreadSanitizer.
for name in run_feed_hold run_spindle_stops chain_changer horizontal_carousel_aux pallet_rotary_change run_m00_spindle; do
  TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan/mill/zelk4win" \
     "$top/tests/e2e/$name.mill.zks" "$top/build-tsan/e2e-$name"
done
# Side-mount (type 6, the machine as shipped), chain (type 7), hydraulic
# (type 8) and cage (type 10) changes interrupted by RESET and by E-STOP,
# then the way back and a program of two changes, under ThreadSanitizer: the
# case scripts are generated into the build folder.
python3 "$top/tests/e2e/interrupted/generate.py" "$top/build-tsan/interrupted" >/dev/null
for name in sm6_reset_late sm6_estop_key_late chc_chain_reset_late chc_cage_estop_box_early \
            chc_chain_estop_key_late chc_chain_estop_box_late chc_hyd_reset_late chc_hyd_estop_key_late \
            chc_hyd_estop_box_late chc_cage_reset_late chc_cage_estop_key_late chc_cage_estop_box_late; do
  TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan/mill/zelk4win" \
     "$top/build-tsan/interrupted/e2e/$name.mill.zks" "$top/build-tsan/e2e-interrupted-$name"
done
# Changes of types 6, 7 and 10 held by FEED HOLD in the middle and resumed by
# CYCLE START (the hold entered on the CNC thread while the changer's command
# runs on, the resume read by the emulation thread's executor), under
# ThreadSanitizer.
for name in hold_t6_late hold_t7_late hold_t10_early; do
  TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan/mill/zelk4win" \
     "$top/build-tsan/interrupted/e2e/$name.mill.zks" "$top/build-tsan/e2e-interrupted-$name"
done
# A LATHE program run through the lathe's block layer and preparation under ThreadSanitizer.
cmake -S "$top" -B "$top/build-tsan-lathe" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=thread \
      -DZELK_WITH_SDL=OFF -DZELK_CONFIGS=LATHE >/dev/null
ninja -C "$top/build-tsan-lathe" zelk4win_lathe
TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan-lathe/lathe/zelk4win" \
   "$top/tests/e2e/run_moves.lathe.zks" "$top/build-tsan-lathe/e2e-run-moves"
# The lathe's spindle at CYCLE START, the speed on its screens, constant
# surface speed, a start after JOG, the chuck pedal from the PC, a
# controller alarm that stops the spindle and the parts loader's run,
# driven through the executor, under ThreadSanitizer.
for name in run_m00_spindle run_spindle_display run_css run_jog_mdi_start chuck_pedal run_fault_spindle_stop loader_cycle; do
  TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan-lathe/lathe/zelk4win" \
     "$top/tests/e2e/$name.lathe.zks" "$top/build-tsan-lathe/e2e-$name"
done
# The LATHE's motor turret indexing on the emulation thread while RESET,
# E-STOP or FEED HOLD (CNC thread) takes it back or holds it, under
# ThreadSanitizer.
python3 "$top/tests/e2e/interrupted/generate.py" "$top/build-tsan-lathe/interrupted" >/dev/null
for name in ptl_motor_turret_reset_mid ptl_motor_turret_estopbox_mid hold_motor_turret_mid; do
  TSAN_OPTIONS="halt_on_error=1" "$top/tests/e2e/run_script.sh" "$top/build-tsan-lathe/lathe/zelk4win" \
     "$top/build-tsan-lathe/interrupted/e2e/$name.lathe.zks" "$top/build-tsan-lathe/e2e-interrupted-$name"
done
# Undefined behaviour: the LATHE's jog-to-stop keys under UndefinedBehaviorSanitizer,
# and in both configurations a parameter file and a macro-variable file of
# extreme values loaded, then keys on every page, a power-up and a restart.
cmake -S "$top" -B "$top/build-ubsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=undefined \
      -DZELK_WITH_SDL=OFF "-DZELK_CONFIGS=MILL;LATHE" >/dev/null
ninja -C "$top/build-ubsan" zelk4win_lathe zelk4win_mill
UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" "$top/tests/e2e/run_script.sh" \
   "$top/build-ubsan/lathe/zelk4win" "$top/tests/e2e/jog_to_stop_keys.lathe.zks" "$top/build-ubsan/e2e-jog-to-stop"
for cfg in mill lathe; do
  UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" "$top/tests/e2e/run_script.sh" "$top/build-ubsan/$cfg/zelk4win" \
     "$top/tests/e2e/ubsan_extreme_values.$cfg.zks" "$top/build-ubsan/e2e-extreme-values-$cfg"
done
# The window back end under a virtual X display: the window, PC keys and
# keypad clicks in both configurations.
"$top/tests/e2e/sdl_smoke.sh" "$top/build/mill/zelk4win"
for cfg in mill lathe; do
  "$top/tests/e2e/keys_xdotool.sh" "$top/build/$cfg/zelk4win" $cfg "$top/build/keypad_$cfg.bmp" "$top/build/e2e-keys-$cfg"
done
# The libFuzzer harnesses (clang, sanitizers): a few seconds each on their seeds.
cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DZELK_FUZZ=ON -DZELK_CONFIGS=MILL -DZELK_WITH_SDL=OFF >/dev/null
ninja -C "$top/build-fuzz" fuzz_all
"$top/tests/fuzz/run_fuzzers.sh" 5 "$top/build-fuzz"
echo "all tests passed"
