// Lubrication monitor: the oiler's pressure switch, way lube by distance and
// the spindle-lube schedule, with their warnings and alarms. An alarm waits
// until the machine is idle; until then the status line shows the lube
// warning. The supervision scan runs it every pass. CNC thread; the metres
// each axis travelled are battery-backed (axis_travel_meters).
#pragma once
#include <cstdint>

// --- state ---
extern int32_t axis_travel_counts[12];  // accumulated absolute travel per axis, counts
extern int32_t spindle_total_counts;    // accumulated absolute spindle encoder counts
extern int32_t spindle_kilo_revolutions;  // thousands of spindle revolutions
extern int16_t way_lube_warning;        // -1 while a way-lube failure waits for its alarm
extern int16_t way_lube_pressure_pending;  // -1 from a way-lube cycle until its pressure is confirmed
extern int32_t way_lube_failures;       // failed way-lube cycles in a row
extern int16_t spindle_lube_warning;    // -1 while a spindle-lube failure waits for its alarm
extern int32_t spindle_lube_failures;   // failed spindle-lube cycles in a row

// The monitor's counters, shown by the diagnostics page.
enum lubrication_counter : int {
  LUBE_X_METERS, LUBE_Y_METERS, LUBE_Z_METERS,  // metres travelled by X, Y, Z
  LUBE_SPINDLE_REVS,                            // thousands of spindle revolutions
  LUBE_AXIS_CYCLES, LUBE_AXIS_ALARMS,           // way-lube cycles started and failed
  LUBE_SPINDLE_CYCLES, LUBE_SPINDLE_ALARMS,     // spindle-lube cycles started and failed
  lubrication_counter_count
};
extern int32_t lubrication_counters[lubrication_counter_count];

// --- the supervision pass ---
// One monitor step; ticks since the previous pass.
void run_lube_monitor(int16_t elapsed);
// The oiler's pressure switch: 0 no low signal, -1 alarm 121 posted, -2 a
// warning to show (low lube, air pressure good), -3 otherwise. The LATHE
// runs run_lathe_lube_monitor (lathe/devices/lube_monitor_lathe.h) instead
// and answers its status.
int16_t check_lube_pressure_switch(int32_t ticks);
// Way lube by distance; 1 takes the intervals from the parameters.
void run_axis_way_lube(int16_t restart);
// Spindle lube by revolutions or run time; 1 takes the intervals from the parameters.
void run_spindle_lube_schedule(int16_t restart);
// One step of a spindle-lube cycle (no caller: a due cycle stays at step 1).
void step_spindle_lube_cycle();
int16_t get_spindle_lube_step();
void set_spindle_lube_step(int16_t step);
// Adds the travel of X, Y or Z in turn since the last call (no caller).
void accumulate_axis_travel();
// Every 5th call the spindle's turn since the last sample is added to
// spindle_total_counts and gives the spindle speed word; then, on every
// call, check_gear_position (no caller).
void measure_spindle_revolutions();
// Neither or both gear switches while a spindle output is on and no device
// command above 2 runs: the spindle stops, 126 GEAR FAULT and a door hold.
void check_gear_position();

// --- warnings ---
// -2 while a lube warning is to be shown, else 0.
int16_t get_lube_warning();
// With 0 clears the way-lube warning, the pressure-pending flag and the spindle-lube warning.
void clear_lube_warnings(int16_t arg);
// Clears the oiler accumulators and the monitor's counters (start-up and power-up).
void reset_lube_monitor();

// Puts this area's RAM words back to their values at program start.
void reset_lube_monitor_words();
