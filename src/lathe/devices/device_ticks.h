// The lathe devices' ticks and checks that the supervision tick runs (chuck,
// foot pedal, tool presetter arm, bar feeder, parts loader, the
// door-closing steps before a cycle start, the remote tool release timer).
// CNC thread. Those not built yet stand in through devices_pending.cpp.
#pragma once
#include <cstdint>

// --- state of the automatic door, the presetter arm and the chuck pressure ---
// PENDING: the automatic door and presetter arm sequences keep these words
// (the issue "Automatic door, tool presetter arm and the rigid-tapping spindle
// sequence"); until then nothing sets them and they stay 0.
extern int16_t door_arm_motion;        // non-zero while an automatic door or presetter-arm motion runs
extern int16_t door_blocking_state;    // the program end opens the automatic door only while it is 0
int16_t door_or_arm_motion_running();  // -1 while door_arm_motion is set, else 0
int16_t door_blocked();                // -1 while door_blocking_state is set, else 0
// PENDING: the chuck pressure adjustment (the chuck issue's pressure steps);
// its four state words, cleared at a program end with CHUCK CLOSER TYPE 1.
extern int16_t chuck_pressure_state[4];
void clear_chuck_pressure_state();

// --- checks ---
int16_t check_parts_loader_door();   // non-zero when the parts loader's door is faulted (alarm 459)
// The bar feeders' interlocks and the short feeder's end-of-bar watch: lathe/devices/bar_feeder.h.

// --- ticks ---
void service_tool_presetter_arm();
void service_tool_release_timer();
void service_parts_loader();

// --- the door-closing sequence before a cycle start (cycle_start_sequence 1..4) ---
void close_door_step_1();
void close_door_step_2();
void close_door_step_3();
void close_door_step_4();
