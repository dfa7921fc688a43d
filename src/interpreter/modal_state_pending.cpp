// Stand-in for the block parser's modal state until the interpreter is built.
#include "interpreter/modal_state.h"

// PENDING: set and cleared by the block parser's rounding mode.
int16_t rounding_mode_flag;
// PENDING: the block parser sets the groups and reset_modal_codes puts back their defaults.
int16_t modal_codes[modal_group_count];
// PENDING: the run-position tracking keeps these from the display records of the executing block.
int16_t modal_codes_kept[modal_group_count];
// PENDING: the work offset selection of the block parser sets it.
int16_t active_work_offset_code;

void reset_modal_state_words() {
  rounding_mode_flag = 0;
  for (auto& c : modal_codes) c = 0;
  for (auto& c : modal_codes_kept) c = 0;
  active_work_offset_code = 54;
}
