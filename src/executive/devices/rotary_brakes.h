// Rotary brakes and indexing as the machine core sees them. CNC thread.
#pragma once
#include <cstdint>

extern int16_t axis_clamp_word[5];  // per axis, 0 while the rotary brake is released

void run_rotary_index_button();
void run_load_station_rotary();

// Puts this area's RAM words back to their values at program start.
void reset_rotary_brake_words();
