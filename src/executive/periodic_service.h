// The periodic service: run once in every main-loop pass and in the waiting
// loops of other areas. It measures the ticks since its last run, drives the
// clocks and counters, runs the supervision scan and the device monitors,
// the status lamps, the chip-conveyor cycle and the auxiliary-axis link, and
// raises the service's own alarms (112, 253, 354). CNC thread; owns the
// power-on and idle counters in battery-backed memory.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// --- counters (ticks) ---
inline int32_t& power_on_time = bbu_ref<int32_t>(bbu::power_on_time);  // always counts
inline int32_t& idle_time = bbu_ref<int32_t>(bbu::idle_time);  // since the last key
#if defined(ZELK_LATHE)
// The lathe keeps these counters in battery-backed memory.
inline int32_t& operation_time = bbu_ref<int32_t>(bbu::lathe_operation_time);
inline int32_t& ready_time = bbu_ref<int32_t>(bbu::lathe_ready_time);
inline int32_t& motion_time = bbu_ref<int32_t>(bbu::lathe_motion_time);
inline int32_t& spindle_run_ticks = bbu_ref<int32_t>(bbu::lathe_spindle_run_ticks);
inline int32_t& cycle_start_time = bbu_ref<int32_t>(bbu::lathe_cycle_start_time);
inline int32_t& this_cycle_time = bbu_ref<int32_t>(bbu::lathe_this_cycle_time);
inline int32_t* const tool_cycle_time = bbu_array<int32_t>(bbu::lathe_tool_cycle_times);
inline int32_t* const feed_cutting_time = bbu_array<int32_t>(bbu::lathe_tool_device_times);
#else
extern int32_t operation_time;     // the resettable timer of the timers page
extern int32_t ready_time;         // while machine_ready is 1
extern int32_t motion_time;        // while axes move
extern int32_t spindle_run_ticks;  // while spindle output 65 or 66 is on
extern int32_t cycle_start_time;   // while a cycle moves the machine
extern int32_t this_cycle_time;
extern int32_t tool_cycle_time[201];    // per tool in the spindle, 1..200
extern int32_t feed_cutting_time[201];  // entry 0 all tools; entry t the tool t
#endif
// LATHE: feed_cutting_time counts the device-motion time (a lathe device move
// runs without a feed hold), operation_time is the second power-on timer.

// --- service words ---
extern int16_t no_tick_passes;      // passes without a tick (alarm 112 above 3000); -elapsed after a tick
extern int32_t aux_link_deadline;   // tick of the auxiliary-axis link alarm, 0 none
extern int16_t aux_link_flag;       // the auxiliary-axis link is being restarted; RESET clears it
extern int32_t cabinet_temp_f;      // cabinet temperature, Fahrenheit
extern int32_t cabinet_temp_c;      // and Celsius
extern int32_t status_lamp_deadline;  // tick of the next status-lamp update

// --- operations ---
// One pass of the service; returns 0. Each configuration links its own body
// (MILL periodic_service_mill.cpp, LATHE src/lathe/control/periodic_service.cpp).
int16_t run_periodic_service();
// Steps both configurations' services share.
bool in_run_mode();             // MEM, MDI or DNC
bool program_motion();          // axes move under a program: the running relay and the cycle timers
void set_lamp(int16_t output, bool on);  // a status output through the output hook
// Every 50 ticks: the status outputs of the M-code relay board (47 EDIT, 46
// and 45 the overrides, 44 and 43 the run state, 42 and 41 single block, MEM
// and MDI, 40 program motion), or the RUNNING RELAY alone without the board.
void update_status_outputs(int32_t now);
void read_cabinet_temperature();         // cabinet temperature reading; 253 above 140 F
void run_conveyor_cycle(int32_t now);    // the chip conveyor's cycle and on-time
// Clears the position shifts of the axes in mask (bit 0 X .. bit 4 B).
void clear_position_shifts(int16_t axis_mask);
// The minimum-oil unit's service and the coolant spigot's, each run once per
// millisecond: ms_per_tick times for every elapsed tick (pass the ticks elapsed).
inline constexpr int32_t ms_per_tick = 20;
void run_millisecond_devices(int16_t elapsed);
// Ticks elapsed between two readings of tick_count, as the service counts them.
int16_t elapsed_ticks(int32_t now, int32_t before);
void watch_aux_axis_link(int32_t now);          // the auxiliary-axis link's restart and alarm
bool count_no_tick_passes(int16_t elapsed);   // false when the pass had no tick

// Puts this area's RAM words back to their values at program start.
void reset_periodic_service_words();
