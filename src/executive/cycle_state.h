// The run state of the program cycle, as the program store reads it; set by
// cycle start (cycle_start.cpp). CNC thread.
#pragma once
#include <cstdint>

extern int16_t run_state;      // 0 none; 1 after a cycle start or program end; above 1 while a cycle runs
extern int16_t cycle_running;  // 1 from an accepted CYCLE START until the cycle ends

// Puts this area's RAM words back to their values at program start.
void reset_cycle_state_words();
