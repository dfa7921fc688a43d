// Stand-ins for the dispatchers of a block's codes until they are built.
#include "interpreter/block_dispatch.h"

#include "interpreter/canned_cycles.h"
#include "interpreter/read_ahead.h"

// PENDING: the canned drilling cycles over their steps.
void run_canned_cycle() { multistep_code_state = 0; }
// PENDING: the non-vertical rigid tap: feed along the tilted tool axis to depth and back, spindle reversed.
void queue_angled_tap(int16_t, int32_t) {}
