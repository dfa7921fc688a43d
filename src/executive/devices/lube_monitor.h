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
