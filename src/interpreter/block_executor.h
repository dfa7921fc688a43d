// The block executor as the rest of the control sees it: its busy word while a
// stepping call runs on the hardware-emulation thread, and the stop request
// through which a fault found during that call reaches it.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> executor_busy;          // -1 for the duration of step_block_executor
extern std::atomic<int16_t> executor_stop_request;  // non-zero asks the executor to stop (2: program data fault)
