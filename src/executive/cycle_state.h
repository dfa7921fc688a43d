// The run state of the program cycle, as the program store reads it.
// CNC thread.
#pragma once
#include <cstdint>

extern int16_t run_state;
extern int16_t cycle_running;  // 1 from an accepted CYCLE START until the cycle ends  // 0 none; 1 after program end or the return to the main program; above 1 while a cycle runs

// Puts this area's RAM words back to their values at program start.
void reset_cycle_state_words();
