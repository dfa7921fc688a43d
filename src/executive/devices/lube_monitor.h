// Lubrication monitor: the pressure switch, the way-lube and spindle-lube
// schedules and their warnings. Runs on the CNC thread.
#pragma once
#include <cstdint>

// With 0 clears the way-lube warning, the pressure-pending flag and the spindle-lube warning.
void clear_lube_warnings(int16_t arg);
void run_spindle_lube_schedule(int16_t restart);
void run_axis_way_lube(int16_t restart);
void run_lube_monitor(int16_t elapsed);
void reset_lube_monitor();
int16_t get_lube_warning();            // -2 while a lube warning is to be shown, else 0

// The monitor's counters, shown by the diagnostics page.
enum lubrication_counter : int {
  LUBE_X_METERS, LUBE_Y_METERS, LUBE_Z_METERS,  // metres travelled by X, Y, Z
  LUBE_SPINDLE_REVS,                            // spindle revolutions
  LUBE_AXIS_CYCLES, LUBE_AXIS_ALARMS,           // axis lubrication cycles and alarms
  LUBE_SPINDLE_CYCLES, LUBE_SPINDLE_ALARMS,     // spindle lubrication cycles and alarms
  lubrication_counter_count
};
extern int32_t lubrication_counters[lubrication_counter_count];

// Puts this area's RAM words back to their values at program start.
void reset_lube_monitor_words();
