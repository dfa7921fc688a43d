// Program execution as the executive and the host see it: the read-ahead,
// the block executor of the motion queue and the run-position tracking.
#pragma once
#include <atomic>
#include <cstdint>

#include "interpreter/motion_queue.h"  // the queue's read index and sent count

extern std::atomic<int16_t> taken_block_run_word;     // run-time word of the taken block; -2 finished
extern int16_t execution_state;          // non-zero while a program executes
extern int16_t cycle_running;            // non-zero while the program cycle runs
extern int16_t executing_source_flags;   // source flags of the block the machine executes
extern int32_t g92_offset_in_effect[10]; // the interpreter's copy of the G92 row, per axis
extern int16_t manual_queue_busy[2];     // non-zero while a manual sequence queues blocks

// --- hardware-emulation thread ---
void retire_word_block();    // retires a finished word block of the queue
void step_block_executor();  // one step of the block executor

// --- CNC thread ---
int16_t can_main_loop_take_key();     // non-zero when the main loop may take a key
int16_t poll_hold_to_run_key(int16_t arg);  // key of the hold-to-run source, 0 none
int16_t poll_handle_run_keys();       // key of the handle-run source, 0 none
void start_block_execution();         // starts the block the executor left to the main loop
void track_run_position(int16_t operation);
void perform_loop_jump();             // the DO/END jump the block asked for (loop_jump_mode)
void service_block_interpreter();
void feed_motion_controller();        // graphics simulation hands blocks on

// Puts this area's RAM words back to their values at program start.
void reset_execution_words();
