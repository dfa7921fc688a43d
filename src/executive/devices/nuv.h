// Minimum-oil lubrication (NUV unit): the pump commands of programs, keys and
// faults. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Stops the unit (command 2, re-issued) and clears its saved state; nothing on the GRAPHICS display.
void reset_nuv_state();
void clear_nuv_restart_record();
void start_nuv_powerup_purge();
int16_t read_nuv_input();              // the unit's low-oil status input of its type, 0 without one
