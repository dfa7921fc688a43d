// The word checks the parser runs on every block (CNC thread).
#include "interpreter/block_words.h"

#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/graphics_view.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/tool_management.h"

int16_t arc_by_radius;

namespace {

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool group_code(int32_t code) { return code >= 1000 && code <= 2999; }

}  // namespace

int16_t check_block_words() {
  if (has('R')) arc_by_radius = -1;
  else if (has('I') || has('J') || has('K')) arc_by_radius = 0;
  if (modal_codes[GROUP_CANNED_CYCLE] != 80 && has('Z')) cycle_z_distance_mode = modal_codes[GROUP_DISTANCE];
  if (modal_codes[GROUP_NONMODAL] == 150 && repeat_counts[call_stack_depth] == 0) set_pocket_initial_z();
  // A GRAPHICS run changes tools only in the simulation, and the simulation
  // retires the M06 after the blocks behind it have been read: the tool it
  // will hold is noted as the M06 is read, for the checks of those blocks.
  const bool graphics = current_display == DISPLAY_GRAPHICS;
  const int16_t spindle = graphics ? simulated_tool_read : tool_in_spindle.load();
  if (graphics && has('M') && word('M') == 6 && word('T') > 0 && word('T') <= INT16_MAX)
    simulated_tool_read = int16_t(word('T'));
  // H against the tool it belongs to.
  const int32_t h = word('H');
  if (!has('H') || h == 0 || get_setting(SETTING_H_T_CODE_AGREEMENT) != 1) return 0;
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && group_code(active_tool_group_code) && group_code(h))
    return word('T') != h ? int16_t(-1) : int16_t(0);
  if (has('M') && word('M') == 6) return word('T') != h ? int16_t(-1) : int16_t(0);
  // On GRAPHICS H is held to the simulated tool; the real spindle's takes no part.
  return spindle != h ? int16_t(-1) : int16_t(0);
}

void reset_block_word_check_words() {
  arc_by_radius = 0;
}
