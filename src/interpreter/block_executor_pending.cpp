// Stand-in for the block executor's words until the executor is built.
#include "interpreter/block_executor.h"

// PENDING: set and cleared by step_block_executor; the executor stops on a request.
std::atomic<int16_t> executor_busy;
std::atomic<int16_t> executor_stop_request;
// PENDING: the executor sets these while it runs blocks.
int16_t executor_cflg;
int16_t executor_pending_slot;

// PENDING: -1 when the executor's step word is -1.
int16_t block_executor_marked() { return 0; }

void reset_block_executor_words() {
  // executor_busy and executor_stop_request belong to the hardware-emulation thread's steps.
  executor_cflg = 0;
  executor_pending_slot = -1;
}
