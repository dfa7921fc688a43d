// Stand-in for the block executor's words until the executor is built.
#include "interpreter/block_executor.h"

#include "interpreter/read_ahead.h"

// PENDING: set and cleared by step_block_executor; the executor stops on a request.
std::atomic<int16_t> executor_busy;
std::atomic<int16_t> executor_stop_request;
// PENDING: the executor sets these while it runs blocks.
int16_t executor_cflg;
int16_t executor_pending_slot;
// PENDING: the executor's state of the block it runs.
std::atomic<int16_t> executing_block_flags;
std::atomic<int16_t> executing_block_state;
std::atomic<int16_t> executing_block_begins;
std::atomic<int16_t> word_done_marker;

// PENDING: the executor counts them as it waits and steps.
std::atomic<int16_t> executor_wait_count;
std::atomic<int16_t> executor_step_count;

// PENDING: raise the alarm of the record and stop the executor behind it.
void raise_alarm_block(int16_t) {}

// PENDING: -1 when the executor's step word is -1.
int16_t block_executor_marked() { return 0; }

// PENDING: the executor's wait counter and its marker flag as well.
void clear_execution_wait_flags() {
  sync_marker_wait.store(0);
  executor_wait_count.store(0);
}

void reset_block_executor_words() {
  // Kept: executor_busy and executor_stop_request belong to the hardware-emulation
  // thread's steps; executing_block_state, executing_block_begins and
  // word_done_marker to the block executor there (the motion queue reset clears them);
  // executing_block_flags to the executor, which stamps it with every block it takes;
  // executor_wait_count and executor_step_count to the executor as well
  // (clear_execution_wait_flags clears the first).
  executor_cflg = 0;
  executor_pending_slot = -1;
}
