// Program execution reset and servo-on. reset_program_execution brings every
// piece of execution state back to a clean start whenever a run ends, is
// aborted or its context changes (the motion queue and executor, modal and
// macro state, run position, program pointers, spindle and M-code sequences,
// the mailbox's block fields). run_servo_on is the POWER UP / servo-on key:
// servos on, then the zero return. CNC thread.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t tool_unknown;  // -1 while the tool in the spindle is not known

// --- operations ---
void reset_program_execution();
// The inner reset of the executor and interpreter (also run at program end).
void reset_execution_state();
// LATHE: the inner reset with the lathe's cycle words and the gear from the
// gear switches (reset_program_execution and the lathe's program end).
void end_program_reset();
// The servo-on start: command positions from the controller positions,
// servo_on_pending := -1 and "PLEASE WAIT..."; the periodic service completes it.
void start_servo_on();
// POWER UP / servo-on key; returns 0.
int16_t run_servo_on();
// Auxiliary axes whose state is negative get the motion state 'O'.
void mark_absent_aux_axes();

// Puts this area's RAM words back to their values at program start.
void reset_execution_reset_words();
