// The block executor as the rest of the control sees it: its busy word while a
// stepping call runs on the hardware-emulation thread, the stop request
// through which a fault found during that call reaches it, and the words of
// the executing block that the queue reset and the busy tests read.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> executor_busy;          // -1 for the duration of step_block_executor
extern std::atomic<int16_t> executor_stop_request;  // non-zero asks the executor to stop (2: program data fault)
extern int16_t executor_cflg;          // the executor's flag word (CFLG); bit 0x02 keeps the distance overlay off
extern int16_t executor_pending_slot;  // queue slot of a block the executor holds back, -1 none

// -1 while the block executor stands at its idle mark, else 0.
int16_t block_executor_marked();

extern std::atomic<int16_t> executing_block_flags;  // flag word of the block the executor runs (BLOCK_TAP while tapping)
extern std::atomic<int16_t> executing_block_state;  // 2 while the executor stands at a single-block stop
extern std::atomic<int16_t> executing_block_begins; // the executor's block-begin word
extern std::atomic<int16_t> word_done_marker;       // the run-time word the executor finished last

extern std::atomic<int16_t> executor_wait_count;  // passes the executor has waited at its marker
extern std::atomic<int16_t> executor_step_count;  // the executor's steps since it last took a record
// Raises the alarm of an alarm record the executor has reached (code -n: alarm n, -1..-99: 300 + n).
void raise_alarm_block(int16_t code);

// Clears the executor's three wait flags (the sync-marker wait among them).
void clear_execution_wait_flags();

// Puts this area's RAM words back to their values at program start.
void reset_block_executor_words();
