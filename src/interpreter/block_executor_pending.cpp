// Stand-in for the block executor's words until the executor is built.
#include "interpreter/block_executor.h"

// PENDING: set and cleared by step_block_executor; the executor stops on a request.
std::atomic<int16_t> executor_busy;
std::atomic<int16_t> executor_stop_request;
