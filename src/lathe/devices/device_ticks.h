// The lathe devices' ticks and checks that the supervision tick runs (chuck,
// foot pedal, tool presetter arm, bar feeder, parts loader, the
// door-closing steps before a cycle start, the remote tool release timer).
// CNC thread. Those not built yet stand in through devices_pending.cpp.
#pragma once
#include <cstdint>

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
