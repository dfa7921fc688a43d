// The block executor as the rest of the control sees it: its busy word while a
// stepping call runs on the hardware-emulation thread, and the stop request
// through which a fault found during that call reaches it.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> executor_busy;          // -1 for the duration of step_block_executor
extern std::atomic<int16_t> executor_stop_request;  // non-zero asks the executor to stop (2: program data fault)
extern int16_t executor_cflg;          // the executor's flag word (CFLG); bit 0x02 keeps the distance overlay off
extern int16_t executor_pending_slot;  // queue slot of a block the executor holds back, -1 none

// -1 while the block executor stands at its idle mark, else 0.
int16_t block_executor_marked();

// Puts this area's RAM words back to their values at program start.
void reset_block_executor_words();
