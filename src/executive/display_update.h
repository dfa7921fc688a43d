// The display update mask: one bit per reason to keep the displays updating
// ("DISPLAYS OFF" when the last reason goes). Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t display_update_mask;       // one bit per reason to keep the displays updating; 0: displays off

int16_t clear_display_update_bit(int16_t n);  // 0; the last bit cleared checks the displays
int16_t set_display_update_bit(int16_t n);    // 0; clears the message line unless something is to be read there
// -1 when any reason to update the displays is set; else "DISPLAYS OFF" and 0.
int16_t check_displays_on();

// Puts this area's RAM words back to their values at program start.
void reset_display_update_words();
