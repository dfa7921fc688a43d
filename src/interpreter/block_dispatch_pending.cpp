// Stand-ins for the dispatchers of a block's codes until they are built.
#include "interpreter/block_dispatch.h"

#include "interpreter/read_ahead.h"

// PENDING: the non-modal G codes (G04, G10, G12/G13, G28, G31, G53, G65, G92 ...) over their steps.
void dispatch_nonmodal_gcode(int16_t) { multistep_code_state = 0; }
// PENDING: the canned drilling cycles over their steps.
void run_canned_cycle() { multistep_code_state = 0; }
