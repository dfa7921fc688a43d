// The lathe main cycle and periodic service (CNC thread): the LATHE bodies of
// run_control_main_loop, run_main_loop_pass (main_cycle.cpp) and
// run_periodic_service (periodic_service.cpp), declared by their owners
// (executive/main_loop.h, executive/periodic_service.h). Their words are the
// common ones, but for the execution hold here. The time counters they
// advance are battery-backed in LATHE (executive/periodic_service.h).
#pragma once
#include <cstdint>

// --- state ---
// Non-zero suspends the block start and the read-ahead; cleared by RESET and
// at start-up.
extern int16_t execution_hold;
extern int32_t aux_handle_count_seen;  // jog_handle_count at the last auxiliary-axis service

// --- operations ---
// Puts this area's RAM words back to their values at program start.
void reset_main_cycle_words();
