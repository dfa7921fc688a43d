// Modal state of the block parser that other subsystems read. Runs on the
// CNC thread.
#pragma once
#include <cstdint>

inline constexpr int modal_group_count = 20;

extern int16_t rounding_mode_flag;  // non-zero: round_to_int rounds halves towards zero
// The code in force in each modal group; group 0 holds the block's non-modal code (-1 none).
extern int16_t modal_codes[modal_group_count];
// The modal codes in force at the block the machine executes; a reset gives them back to the
// groups whose reset flag is 0, so the interpreter continues from what the machine did.
extern int16_t modal_codes_kept[modal_group_count];
extern int16_t active_work_offset_code;  // G code of the work offset in force: 54..59, 110..129, 154

// Puts this area's RAM words back to their values at program start.
void reset_modal_state_words();
