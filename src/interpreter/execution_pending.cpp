// Stand-ins for program execution until the interpreter is built.
#include <cstring>

#include "interpreter/execution.h"

std::atomic<int16_t> taken_block_run_word;
int16_t execution_state;
int16_t cycle_running;
// PENDING: the run-position tracking follows the executing block's source.
int16_t executing_source_flags;

// PENDING: retire the word block the executor has finished.
void retire_word_block() {}
// PENDING: take the next motion block and post it to the controller mailbox.
void step_block_executor() {}
// PENDING: refuse keys while a block start or a device wait owns the pass.
int16_t can_main_loop_take_key() { return -1; }
// PENDING: the cycle-start/feed-hold shared key of setting 103.
int16_t poll_hold_to_run_key(int16_t) { return 0; }
// PENDING: the jog-handle single-block keys of setting 104.
int16_t poll_handle_run_keys() { return 0; }
// PENDING: start the block the executor left to the main loop.
void start_block_execution() {}
// PENDING: follow the executing block's program position.
void track_run_position(int16_t) {}
// PENDING: back to the recorded DO position, or past END n (by its recorded
// position or a forward search, alarm 538 when missing); then DO n cleared.
void perform_loop_jump() {}
// PENDING: service the block interpreter after the read-ahead step.
void service_block_interpreter() {}
// PENDING: hand queued blocks on in graphics simulation.
void feed_motion_controller() {}

// PENDING: the interpreter adds the G92 row to the positions it computes.
int32_t g92_offset_in_effect[10];
// PENDING: the read-ahead holds back while a manual sequence queues its blocks.
int16_t manual_queue_busy[2];

void reset_execution_words() {
  // Kept: taken_block_run_word belongs to the block executor, which runs on
  // the hardware-emulation thread.
  execution_state = 0;
  cycle_running = 0;
  executing_source_flags = 0;
  std::memset(g92_offset_in_effect, 0, sizeof g92_offset_in_effect);
  manual_queue_busy[0] = manual_queue_busy[1] = 0;
}
