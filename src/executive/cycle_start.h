// Cycle start and its conditions: the SINGLE BLOCK switch that CYCLE START
// reads and settles. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t single_block_switch;  // -1 SINGLE BLOCK on, 1 just switched off, 0 off

// CYCLE START: refuses (message) or resumes a stop or hold, or starts a new
// program cycle; 0 in all cases.
int16_t start_cycle();

// Puts this area's RAM words back to their values at program start.
void reset_cycle_start_words();
