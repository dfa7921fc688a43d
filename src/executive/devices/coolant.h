// Coolant and through-spindle coolant as the machine core sees them: the
// through-spindle coolant step word and its monitor. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t tsc_step;                  // through-spindle coolant step word, 0 idle
extern int32_t manual_tsc_state;          // manual through-spindle coolant state, 0 none
extern int16_t tsc_request;               // through-spindle coolant request word of the machine functions
extern int32_t tsc_spindle_speed_limit;   // spindle speed limit while the coolant switches; -1 none

// The pressure monitor of the running through-spindle coolant.
void monitor_tsc();

// Queues the output steps of the through-spindle coolant: type 4 the switch-on of M88, 0 the
// switch-off of M89 and M30, 3 the switch-off at a program stop; a type above 4 queues nothing.
void queue_through_spindle_coolant(int16_t type, int16_t state);
// Run-time code 88: the through-spindle coolant step of the block at the read index.
void execute_tsc_step();

// Puts this area's RAM words back to their values at program start.
void reset_coolant_words();
