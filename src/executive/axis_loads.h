// Peak axis loads: the load of each axis in percent of its fuse level and
// the highest load since power-up. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t peak_load_pct[12];         // highest load per axis since power-up, percent

int16_t get_load_percent(int16_t axis);  // |load| x 100 / maximum; 0 when the maximum is 0
void update_peak_loads();
void clear_peak_loads();

// Puts this area's RAM words back to their values at program start.
void reset_axis_load_words();
