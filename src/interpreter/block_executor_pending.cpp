// Stand-in for the executor's word that nothing stamps yet.
#include "interpreter/block_executor.h"

// PENDING: the executor stamps it with the flag word of every block it takes
// (kept across a RAM reset: it belongs to the executor's thread).
std::atomic<int16_t> executing_block_flags;
