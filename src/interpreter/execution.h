// Program execution as the executive and the host see it: the read-ahead,
// the block executor of the motion queue and the run-position tracking.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/cycle_state.h"         // cycle_running, which cycle start owns
#include "interpreter/block_executor.h"    // execution_state and the executor's hand-over words
#include "interpreter/motion_queue.h"      // the queue's read index and sent count

extern int16_t executing_source_flags;   // source flags of the block the machine executes
extern int32_t g92_offset_in_effect[10]; // the G92 row as the offset pages last stored it, per axis
extern int16_t manual_queue_busy[2];     // non-zero while a manual sequence queues blocks
extern int16_t loop_end_wait;            // -1 while a false WHILE of a DNC program waits for its END to arrive

// --- CNC thread ---
int16_t can_main_loop_take_key();     // -1 when the main loop may take the waiting key, else 0
int16_t poll_hold_to_run_key(int16_t arm);  // KHOLD from the hold-to-run input, 0 none; arm 1 arms it
int16_t poll_handle_run_keys();       // KSTART / KHOLD from the jog handle in single block, 0 none
// Both run keys start afresh: the hold-to-run check is disarmed and the
// handle's count is taken as it stands, so an earlier turn steps nothing.
void clear_handle_run_keys();
// Op 0 every pass while something runs, 1 at cycle start, 2 refresh while stopped, 3 an alarm stop.
void track_run_position(int16_t operation);
void perform_loop_jump();             // the DO/END jump the block asked for (loop_jump_mode)
void feed_motion_controller();        // graphics simulation hands blocks on
void simulate_word_block();           // graphics simulation of the run-time word at the read index
// The simulation path's counterpart of execute_next_block: the record at the
// read index is marked for simulation on the next pass instead of being sent; 0.
int16_t send_block_to_controller();
// The message of an internal output command in simulation: kind 1 spindle
// forward, 2 reverse, 5 coolant, 12 and 13 the spindle gears; on 1 or 0.
void show_simulated_output_message(int16_t kind, int16_t on);
extern int16_t simulated_command_pending;  // ready value (or -1) of the record simulated on the next pass
extern int16_t simulated_restart_pending;  // -1 when that record was passed during a restart scan

// Puts this area's RAM words back to their values at program start.
void reset_execution_words();
