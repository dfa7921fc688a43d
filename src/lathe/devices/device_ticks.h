// The lathe devices' ticks and checks that the supervision tick runs (chuck,
// foot pedal, tool presetter arm, bar feeder, parts loader, the
// remote tool release timer; the door-closing steps are in auto_door.h).
// CNC thread.
#pragma once
#include <cstdint>

// --- state of the automatic door, the presetter arm and the chuck pressure ---
// -1 while the automatic door moves (an opening or a close step runs), else 0
// (auto_door.cpp); the presetter arm is swung by hand and adds no motion.
int16_t door_or_arm_motion_running();
// The door-blocking state (auto_door.cpp): the program end opens the
// automatic door only while it is 0; no step of the door sets it.
extern int16_t door_blocking_state;
int16_t door_blocked();                // -1 while door_blocking_state is set, else 0
// The chuck pressure adjustment's four state words, cleared at a program end
// with CHUCK CLOSER TYPE 1 (no lathe code sets them).
extern int16_t chuck_pressure_state[4];
void clear_chuck_pressure_state();

// --- checks ---
// The parts loader's door interlock (check_loader_door): lathe/devices/parts_loader.h.
// The bar feeders' interlocks and the short feeder's end-of-bar watch: lathe/devices/bar_feeder.h.

// --- ticks ---
// The remote tool release button's request becomes state 1 of the release
// sequence (run_remote_tool_release).
void service_tool_release_timer();
// The parts loader's rotator jog (run_rotator_jog): lathe/devices/parts_loader.h.
