// The lathe's program run control: CYCLE START and its checks, the resume
// from a feed hold, and the read-ahead step with its block advance. CNC
// thread; restore_secondary_spindle busy-waits on tick_count, which the
// hardware-emulation thread advances.
#pragma once
#include <cstdint>

// --- state ---
// The profile pass of G70 to G73: 70..73 while the cycle's P-Q blocks run,
// the negated code right after the return from the pass, 0 otherwise.
extern int16_t profile_pass_code;

// --- run control ---
// Sets the secondary spindle (SUBSPINDLE) back to its remembered direction
// and waits the spindle delay (parameter 70 in ms).
void restore_secondary_spindle();

// Puts this area's RAM words back to their values at program start.
void reset_program_run_words();
