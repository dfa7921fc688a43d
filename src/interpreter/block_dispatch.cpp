// The work offset selection, the queueing of a block's remaining words and
// the address-word interpreter (CNC thread, inside the read-ahead). Every
// step first asks the queue for the room its records need and, without it,
// returns with the state unchanged: the read-ahead calls again on a later pass.
#include "interpreter/block_dispatch.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#include "toolchanger/tool_changer.h"

int16_t tool_group_length_offset = -1;
int16_t tool_group_diameter_offset = -1;
int16_t pocket_preselect_deferred;

namespace {

// Letters of queue_block_words' first test: C G H M S T U V W.
constexpr int32_t BLOCK_WORD_LETTERS = 0x7C10C4;
constexpr char aux_axis_letters[4] = {'C', 'U', 'V', 'W'};
constexpr int16_t coolant_position_tools = 200;  // entries of the coolant position table

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool tool_groups() { return (common_switch_4() & CS4_ADVANCED_TOOL_MGMT) != 0; }
bool group_code(int32_t code) { return code >= 1000 && code <= 2999; }
bool restart_scan() { return restart_mode == -2; }

// Auxiliary axes the block may move: all of them, or with the second board
// axis 0 and the axes whose first switch parameter has bit 3.
int16_t aux_axis_count() { return int16_t(get_setting(SETTING_AUX_AXIS_NUMBER)); }
bool aux_axis_usable(int16_t i) {
  constexpr int16_t switch_parameters[4] = {0, 354, 390, 426};
  if (!board2() || i == 0) return true;
  return (get_parameter_by_number(switch_parameters[i]) & 0x8) != 0;
}

// Step 2: the first auxiliary axis the block names.
void queue_aux_axis_word() {
  const int16_t count = aux_axis_count();
  for (int16_t i = 0; i < count && i < 4; ++i) {
    if (!aux_axis_usable(i) || !has(aux_axis_letters[i])) continue;
    const int16_t motion = modal_codes[GROUP_MOTION];
    if (motion == 2 || motion == 3) queue_special_block(ALARM_NO_CIRC_INTERP_AUX_AXIS);
    else interpret_address_word(aux_axis_letters[i], word(aux_axis_letters[i]));
    return;
  }
}

// Step 4: the T word as the tool changer's type needs it; false ends the call.
bool handle_t_word() {
  // The lathe's T word indexes the turret to its tool (the address-word handler).
  if constexpr (is_lathe) {
    if (has('T')) interpret_address_word('T', word('T'));
  }
  if constexpr (is_mill) {
    if (!has('T')) return true;
    const int16_t type = tool_changer_type();
    const int32_t t = word('T');
    if (type == 7 || type == 8) {
      if (restart_scan() || current_display == DISPLAY_GRAPHICS) return true;
      int32_t tool = t;
      if (tool_groups() && group_code(t)) {
        tool = find_group_tool(int16_t(t));
        if (tool < 1 || tool > number_of_tools()) {
          queue_special_block(ALARM_OUT_OF_TOOLS);
          return false;
        }
      }
      tc_target_pocket = find_tool_pocket(int16_t(tool));
    } else if (type == 5 || type == 6 || type == 10) {
      // A tool change under cutter compensation is refused by the change
      // itself (613); the pocket is not preselected for it.
      const bool change = has('M') && (word('M') == 6 || word('M') == 16);
      const int16_t comp = modal_codes[GROUP_CUTTER_COMP];
      if (change && (comp == 41 || comp == 42)) return true;
      if (comp_held_slot >= 0) {
        pending_stop_code = ALARM_COMP_LOOK_AHEAD;
        queue_special_block(ALARM_COMP_LOOK_AHEAD);
        return false;
      }
      if (restart_scan()) {
        pocket_preselect_deferred = 1;
        return true;
      }
      int32_t tool = t;
      if (tool_groups() && group_code(t)) {
        tool = find_group_tool(int16_t(t));
        // Kept: one tool number above the count still passes here.
        if (tool < 1 || tool > number_of_tools() + 1) {
          queue_special_block(ALARM_OUT_OF_TOOLS);
          return false;
        }
      }
      select_tool_pocket(int16_t(tool), 0);
    }
  }
  return true;
}

// Step 6: M41/M42 and S, then the other M code; false while the queue lacks room.
bool queue_m_and_s_words() {
  const int32_t m = word('M');
  const bool m_given = has('M');
  const bool tool_change = m_given && (m == 6 || m == 16);
  bool side_mount = false;
  if constexpr (is_mill) {
    const int16_t type = tool_changer_type();
    side_mount = type == 5 || type == 6 || type == 10;
  }
  if (has('S') && tool_change && side_mount && check_queue_space(70)) return false;
  // The speed words are queued here unless a canned cycle queues them with the
  // hole this block drills; a block that drills no hole still changes them.
  if (modal_codes[GROUP_CANNED_CYCLE] == 80 || is_canned_cycle_due() == 0) {
    if (m_given && (m == 41 || m == 42)) interpret_address_word('M', m);
    if (has('S')) interpret_address_word('S', word('S'));
  }
  if (!m_given || m == 41 || m == 42) return true;
  if (tool_change) {
    if (tool_changer_step != 0) return false;
    if (check_queue_space(side_mount ? int16_t(60) : int16_t(24))) return false;
  } else if (check_queue_space(24)) {
    return false;
  }
  interpret_address_word('M', m);
  return true;
}

// Step 7: the coolant position of tool H; an H outside the table (1..200) names no position.
void queue_h_word() {
  const int32_t h = word('H');
  int32_t tool = -1;
  if (tool_groups() && group_code(active_tool_group_code) && group_code(h)) tool = find_group_tool(int16_t(h));
  else if (h >= 1 && h <= coolant_position_tools) tool = h;
  if (tool < 1 || tool > coolant_position_tools) return;
  interpret_address_word('H', coolant_positions[tool - 1]);
}

}  // namespace

void interpret_m_word(int32_t value, bool m_word_in_block) {
  // Codes of 200 and more are no M codes; the class table covers 0..199.
  const int16_t kind = value >= 0 && value < 200 ? mcode_kind_table[value] : int16_t(0);
  if (kind != 2 && value != 97 && value != 98 && repeat_counts[call_stack_depth] > 0 && m_word_in_block &&
      value == word('M'))
    pending_stop_code = ALARM_NO_LOOP_FOR_M_CODE;
  else if (kind == 2) call_mcode_macro(int16_t(value));
  else if (kind == 0) pending_stop_code = ALARM_UNDEFINED_M_CODE;
  else dispatch_m_code(int16_t(value));
}

void apply_work_offset_selection() {
  // 1.
  if (!block_group_counts[GROUP_WORK_OFFSET] && !block_group_counts[GROUP_LENGTH_COMP] && !has('H')) return;
  // 2. The row of the active work offset.
  const int16_t g = modal_codes[GROUP_WORK_OFFSET];
  int16_t row;
  if (g == 52) {
    row = 0;
  } else if (g == 154) {
    if (block_group_counts[GROUP_WORK_OFFSET]) {
      const int32_t p = word('P');
      if (!has('P') || p < 1 || p > 99) {
        queue_special_block(ALARM_P_DEFINITION_ERROR);
        return;
      }
      g154_p = int16_t(p);
    }
    row = int16_t(g154_p + 6);
  } else if (g >= 54 && g <= 59) {
    row = int16_t(g - 53);
  } else if (g >= 110 && g <= 129) {
    row = work_offset_row_of_code(g, 0);
    if (row < 0) return;
  } else {
    return;
  }
  // 3. The selection's record; the tool length offset rides in its word value.
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = g;
  r.letter = 'G';
  r.value = -apply_tool_length_offset(0);
  if (g == 154) r.feed = row;
  // 4. The offsets the targets are computed with.
  const bool common = get_setting(SETTING_COORDINATE_SYSTEM) != 1;
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    axis_offsets[a] = work_offset_copy[row][a];
    if (common) axis_offsets[a] += g92_offset[a] + work_offset_copy[0][a];
  }
  axis_offsets[AXIS_Z] += r.value;
  // 5.
  commit_motion_block();
}

int16_t queue_block_words(int16_t s) {
  // 1.
  if (!(block_axis_mask & BLOCK_WORD_LETTERS)) {
    multistep_code_state = 0;
    return 0;
  }
  // 2. Auxiliary axes.
  if (multistep_code_state == s && check_queue_space(6) == 0) {
    if (has('C') || has('U') || has('V') || has('W')) queue_aux_axis_word();
    multistep_code_state = int16_t(s + 1);
  }
  // 3.
  if (multistep_code_state != s + 1 || check_queue_space(28)) return 0;
  // 4. T.
  if (!handle_t_word()) {
    multistep_code_state = 0;
    return pending_stop_code;
  }
  // 5.
  // A G code is no counted word: the parser marks it in the block's mask.
  if (!(block_axis_mask & gcode_present_bit) && !has('H') && !has('M') && !has('S')) {
    multistep_code_state = 0;
    return 0;
  }
  // 6. M and S.
  if (!queue_m_and_s_words()) return 0;
  // 7. H.
  if (has('H')) queue_h_word();
  // 8. The G-code macro, the feed-per-revolution marker and G41/G42 under a look-ahead limit.
  if (modal_codes[GROUP_MACRO_CALL] != -1 && block_group_counts[GROUP_MACRO_CALL])
    interpret_address_word('G', modal_codes[GROUP_MACRO_CALL]);
  if (block_group_counts[GROUP_FEED_MODE] && modal_codes[GROUP_FEED_MODE] == 95) queue_feed_per_rev_marker();
  if (block_group_counts[GROUP_CUTTER_COMP] && lookahead_limit != 0 &&
      (modal_codes[GROUP_CUTTER_COMP] == 41 || modal_codes[GROUP_CUTTER_COMP] == 42))
    post_alarm(ALARM_COMP_WITH_G103);
  // 9.
  multistep_code_state = 0;
  return pending_stop_code;
}

void reset_block_dispatch_words() {
  tool_group_length_offset = -1;
  tool_group_diameter_offset = -1;
  pocket_preselect_deferred = 0;
}
