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

// The spindle-swap word: bit 0x100 (Z reversed) while G14 swaps the
// spindles; one part of the mirror state, and the main spindle is the one
// selected while it is clear.
extern int16_t spindle_swap_mirror_bits;

// -1 while a spindle-synchronised feed runs (the rigid tap sets it), else 0;
// clear_cycle_running clears it.
extern int16_t feed_sync_active;

// --- run control ---
// Sets the secondary spindle (SUBSPINDLE) back to its remembered direction
// and waits the spindle delay (parameter 70 in ms).
void restore_secondary_spindle();

// --- stops and program end ---
// Serves the interpreter's pending stop once the records before it have gone:
// the common serve_pending_stop (interpreter/read_ahead.h), whose program end
// on the LATHE waits for count_pending_axis_work and runs end_program_reset.
// Called with the mailbox idle.
void handle_program_stop_code();
// Jogs, auxiliary jog, spindle commands and aux commands still running, plus
// one per positioned axis whose following error is beyond its in-position
// limit; 0 when the machine is at rest.
int16_t count_pending_axis_work();
// After the return from a profile pass (profile_pass_code negative) with the
// controller idle: the targets and position copies become where the machine
// (or the simulated tool on GRAPHICS) stands.
void resync_positions_after_stop();

// --- program restart ---
// At the restart block (read-ahead state 2): once 39 records fit, queues the
// gear, the block's S, the C-axis engage, the turret tool and (tool changed
// or an axis more than 1 count away) the rapid to the recorded positions,
// the spindle directions, coolant (363 when locked off), spindle clamp,
// relays, high-pressure coolant and parts catcher; restart_mode -1. Returns
// the next read-ahead state (READ_RESTART while the queue lacks room).
int16_t restore_restart_state();
// A rapid of X, Z, A and C (those axis_selectable accepts) to the targets
// given (X and Z in tenths); the targets become the interpreter's.
void queue_restart_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c);

// --- mirror state (the LATHE bodies of reset_mirror_image and
// update_mirror_bits, modal_state.h) ---
// G14 (non-zero) mirrors Z for the secondary spindle, G15 ends it; mirror_bits follows.
void set_spindle_swap_mirror(int16_t swapped);
void reset_mirror_state_words();  // the mirror state's own RAM word (spindle_swap_mirror_bits)

// Puts this area's RAM words back to their values at program start.
void reset_program_run_words();
