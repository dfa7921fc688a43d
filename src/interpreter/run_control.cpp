// Run-control services (CNC thread).
#include "interpreter/run_control.h"

#include <cstring>

#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/display_update.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/stored_tables.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/supervision.h"
#include "executive/units.h"
#include "executive/devices/door_hold.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Holds 3 once set_handle_controlled_rates has sent the handle's rates, and 0 after
// reset_run_control_words.
int16_t controller_rate_mode;
int32_t controller_handle_scale;

namespace {

constexpr int32_t rate_word_count = 60000;
constexpr int16_t entry_line_limit = 80;
// MAX SPEED of U, V, W and the tool-changer axis.
constexpr int16_t second_board_speed_parameters[4] = {361, 397, 433, 469};

}  // namespace

#ifdef ZELK_MILL
// The MILL's resume and handle rates; the LATHE's are src/lathe/control/cycle_start_lathe.cpp.
int16_t set_handle_controlled_rates() {
  if (execution_state.load() == EXEC_FEED_HOLD && !(run_mode_marks & MARK_NO_FEED_HOLD)) return 0;
  const int32_t step = handle_step_applied;
  // The first five axes follow the handle: a step of 10 sends the counts of 10000 units, converted
  // for each axis.
  for (int16_t a = 0; a < 5; ++a) send_motion_word_hw(units_to_counts(step * 1000, a), rate_word_count, a);
  // Slots 6 to 9 don't depend on the handle step. Multiplying before dividing keeps the precision:
  // 1009 gives 605, where dividing first would give 600.
  for (int16_t i = 0; i < 4; ++i)
    send_motion_word_hw(get_parameter_by_number(second_board_speed_parameters[i]) * 6 / 10, rate_word_count,
                        int16_t(6 + i));
  controller_rate_mode = 3;
  // The quotient is divided by 4 with rounding to nearest: a remainder of 2 or 3 has bit 1 set,
  // and the added 2 carries it up. A step of 1 gives 262, then 264, then 66; a step of 10 gives
  // 2621, then 655. The step must stay below 32768 or the product overflows 32 bits.
  int32_t scale = step * 65536 / 250;
  if (scale & 2) scale += 2;
  controller_handle_scale = scale / 4;
  return 0;
}

void resume_from_feed_hold() {
  // The door hold ends with the hold it raised, or the supervision would raise it again.
  door_hold_active = 0;
  feed_hold_flag = 0;
  clear_display_update_bit(3);
  if (feed_by_handle) {
    set_handle_controlled_rates();
  } else {
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  }
  // Only a feed hold is lifted here; another state, such as an alarm stop, stays in force.
  if (execution_state.load() == EXEC_FEED_HOLD) execution_state.store(0);
  if (!(display_update_mask & 0x2)) set_display_update_bit(5);
  set_beacon_state(1);
  if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
}
#endif

// Metric words count thousandths and inch words ten-thousandths, so the factor 10 gives both four
// decimals: 1.5 mm is 1500 and becomes 15000, as 1.5 inch already is. Millimetres are not turned
// into inches. An index out of range gives 0, which a caller can't tell from a word of value 0.
int32_t block_word_in_common_units(int16_t letter_index) {
  if (letter_index < 0 || letter_index >= letter_slot_count) return 0;
  const int32_t v = block_word_values[letter_index];
  return get_setting(SETTING_DIMENSIONING) == 1 ? v * 10 : v;
}

// Returns -1 when ch is found and 0 when not. In both cases out receives the place where the
// search ended, which may be one past the buffer, so test the result before indexing with it. A
// negative start finds nothing and comes back unchanged.
int16_t find_char_in_entry_line(int16_t start, char ch, int16_t* out) {
  int16_t at = start;
  for (int16_t n = 0; n < entry_line_limit && at >= 0 && at < token_text_buffer_size; ++n, ++at) {
    const char c = token_text_buffer[at];
    // Tested before the match, so a search for a line-end character itself reports not found.
    if (c == '\r' || c == '\n') break;
    if (c == ch) {
      *out = at;
      return -1;
    }
  }
  *out = at;
  return 0;
}

// Unlike resume_from_feed_hold, this leaves door_hold_active and feed_hold_flag alone, and
// dryrun_override instead of feed_by_handle selects the handle rates.
void restore_rates_after_hold() {
  if (!dryrun_override) {
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  } else {
    set_handle_controlled_rates();
  }
  if (execution_state.load() == EXEC_FEED_HOLD) execution_state.store(0);
}

void reset_run_control_words() {
  controller_rate_mode = 0;
  controller_handle_scale = 0;
}

// --- the GRID command ---

#ifdef ZELK_MILL
// The MILL's GRID command (the LATHE's is src/lathe/interpreter/machine_state.cpp).

namespace {

constexpr int16_t KIND_STEPS_PER_REV = 11;
constexpr int16_t TOOL_CHANGER_AXIS = 9;

struct grid_word {
  const char* text;
  int16_t length;  // characters compared
  int16_t axis;    // 0..9; -1 all of X, Y, Z
};
// Only the given length is compared, so text after the axis letter is ignored. Plain GRID is left
// out because as a prefix it would match any GRID line; apply_grid_offset_command compares it
// whole.
constexpr grid_word grid_words[] = {
    {"GRID X", 6, 0}, {"GRID Y", 6, 1}, {"GRID Z", 6, 2}, {"GRID A", 6, 3}, {"GRID B", 6, 4},
    {"GRID C", 6, 5}, {"GRID U", 6, 6}, {"GRID V", 6, 7}, {"GRID W", 6, 8}, {"GRID TT", 7, 9},
};

bool rotary_rule(int16_t axis) { return axis == 3 || axis == 4 || axis == 8; }

// The new GRID OFFSET of axis from a measured distance.
int32_t new_grid_offset(int16_t axis, int32_t measured, int32_t old) {
  // With 8192 steps per revolution, a distance of 1000 and an old offset of 200 give 1200 - 4096 =
  // -2896.
  if (rotary_rule(axis) || axis == TOOL_CHANGER_AXIS)
    return measured + old - get_axis_parameter(KIND_STEPS_PER_REV, axis) / 2;
  // With a ratio of 2540, a distance of 500 and an old offset of 100 give 600 - 200 = 400. The
  // 64-bit arithmetic keeps the product from overflowing before the division.
  return int32_t((int64_t(measured) + old) - int64_t(2) * get_axis_parameter(KIND_RATIO, axis) * 10 / 254);
}

// Stores value as axis's GRID OFFSET, recording the old value with alarm 900.
void store_grid_offset(int16_t axis, int32_t value) {
  const int16_t slot = int16_t(KIND_GRID_OFFSET * parameter_axis_count + axis);
  // The history entry is filled before set_parameter, which would otherwise have replaced the old
  // value.
  param_change_numbers[alarm_history_index] = int16_t(parameter_numbers[slot]);
  param_change_old_values[alarm_history_index] = get_parameter(slot);
  set_parameter(slot, value);
  record_alarm_history(HISTORY_PARAMETER_CHANGED);
}

bool qualifies(int16_t axis) { return !axis_disabled(axis) && zero_return_grid_fresh[axis] != 0; }

// Sets axis from its own measurement; true when it was set.
bool set_from_measurement(int16_t axis) {
  if (!qualifies(axis)) return false;
  const int16_t slot = int16_t(KIND_GRID_OFFSET * parameter_axis_count + axis);
  store_grid_offset(axis, new_grid_offset(axis, zero_return_grid_distance[axis], get_parameter(slot)));
  // The new offset builds on the old one, so using the same distance twice would shift it twice;
  // each measurement therefore counts once.
  zero_return_grid_fresh[axis] = 0;
  return true;
}

// The carousel on the fifth axis also drives the tool-changer axis.
bool carousel_shares_b() {
  const int16_t type = tool_changer_type();
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  // With the second board present the answer is false for every type, and GRID TT then uses axis
  // 9's own measurement.
  return (type == 3 && !board2) || (!board2 && (type == 6 || type == 7 || type == 10));
}

// Call it only after B's new offset is stored, since it reads that parameter back. It adds a
// history entry of its own.
void copy_b_to_tool_changer_axis() {
  store_grid_offset(TOOL_CHANGER_AXIS, get_axis_parameter(KIND_GRID_OFFSET, 4));
}

}  // namespace

// An axis of -2 means an unknown command and -1 means X, Y and Z together. Whatever the outcome,
// the input line is cleared and the parameter check word renewed.
void apply_grid_offset_command(const char* line) {
  int16_t axis = -2;
  for (const grid_word& w : grid_words)
    if (std::strncmp(line, w.text, size_t(w.length)) == 0) {
      axis = w.axis;
      break;
    }
  if (axis == -2 && std::strcmp(line, "GRID") == 0) axis = -1;
  bool set = false;
  if (axis == -2) {
    show_message(get_message_text(MESSAGE_NOT_AVAILABLE), 0);
  } else {
    if (axis == -1) {
      // The call stands before the || so that an axis already set doesn't keep the later ones from
      // being tried. One success out of three is enough for the done message.
      for (int16_t a = 0; a < 3; ++a) set = set_from_measurement(a) || set;
    } else if (axis == TOOL_CHANGER_AXIS && carousel_shares_b()) {
      set = set_from_measurement(4);
      if (set) copy_b_to_tool_changer_axis();
    } else {
      set = set_from_measurement(axis);
      if (set && axis == 4 && carousel_shares_b()) copy_b_to_tool_changer_axis();
    }
    show_message(get_message_text(set ? MESSAGE_GRID_OFFSET_DONE : MESSAGE_NO_ZERO), 0);
  }
  clear_input_line();
  // Must follow the stores above, which change parameters without renewing this word themselves.
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
}
#endif
