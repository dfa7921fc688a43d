// Stand-ins for the dispatchers of a block's codes until they are built.
#include "interpreter/block_dispatch.h"

#include "interpreter/read_ahead.h"

// PENDING: the M-code dispatcher sets them at an M06 with a tool-group code.
int16_t tool_group_length_offset = -1;
int16_t tool_group_diameter_offset = -1;

// PENDING: the non-modal G codes (G04, G10, G12/G13, G28, G31, G53, G65, G92 ...) over their steps.
void dispatch_nonmodal_gcode(int16_t) { multistep_code_state = 0; }
// PENDING: apply the block's work offset selection to the axis offsets.
void apply_work_offset_selection() {}
// PENDING: queue the block's M, S, T, H, D and other words, then end the block.
void queue_block_words(int16_t) { multistep_code_state = 0; }
// PENDING: the canned drilling cycles over their steps.
void run_canned_cycle() { multistep_code_state = 0; }
// PENDING: interpret the S and M words of the block at once.
int16_t interpret_address_word(int16_t) { return 0; }

void reset_block_dispatch_words() {
  tool_group_length_offset = -1;
  tool_group_diameter_offset = -1;
}
