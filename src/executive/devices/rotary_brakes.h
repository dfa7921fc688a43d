// Rotary brakes and indexing as the machine core sees them. CNC thread.
#pragma once
#include <cstdint>

extern int16_t axis_clamp_word[5];  // per axis, 0 while the rotary brake is released

// -1 when, with MAP 4TH AXIS, axis 3 or 4 is locked for the present mode; else 0.
int16_t is_rotary_axis_locked(int16_t axis);
void run_rotary_index_button();
void run_load_station_rotary();

// Puts this area's RAM words back to their values at program start.
void reset_rotary_brake_words();
