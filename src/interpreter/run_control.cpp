// Run-control services (CNC thread).
#include "interpreter/run_control.h"

#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/display_update.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/supervision.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "program/tokenizer.h"

int16_t controller_rate_mode;
int32_t controller_handle_scale;

namespace {

constexpr int32_t rate_word_count = 60000;
constexpr int16_t entry_line_limit = 80;
// MAX SPEED of U, V, W and the tool-changer axis.
constexpr int16_t second_board_speed_parameters[4] = {361, 397, 433, 469};

}  // namespace

int16_t set_handle_controlled_rates() {
  if (execution_state.load() == EXEC_FEED_HOLD && !(run_mode_marks & MARK_NO_FEED_HOLD)) return 0;
  const int32_t step = handle_step_applied;
  for (int16_t a = 0; a < 5; ++a) send_motion_word_hw(units_to_counts(step * 1000, a), rate_word_count, a);
  for (int16_t i = 0; i < 4; ++i)
    send_motion_word_hw(get_parameter_by_number(second_board_speed_parameters[i]) * 6 / 10, rate_word_count,
                        int16_t(6 + i));
  controller_rate_mode = 3;
  int32_t scale = step * 65536 / 250;
  if (scale & 2) scale += 2;
  controller_handle_scale = scale / 4;
  return 0;
}

void resume_from_feed_hold() {
  clear_display_update_bit(3);
  if (feed_by_handle) {
    set_handle_controlled_rates();
  } else {
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  }
  if (execution_state.load() == EXEC_FEED_HOLD) execution_state.store(0);
  if (!(display_update_mask & 0x2)) set_display_update_bit(5);
  set_beacon_state(1);
  if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
}

int32_t block_word_in_common_units(int16_t letter_index) {
  if (letter_index < 0 || letter_index >= letter_slot_count) return 0;
  const int32_t v = block_word_values[letter_index];
  return get_setting(SETTING_DIMENSIONING) == 1 ? v * 10 : v;
}

int16_t find_char_in_entry_line(int16_t start, char ch, int16_t* out) {
  int16_t at = start;
  for (int16_t n = 0; n < entry_line_limit && at >= 0 && at < token_text_buffer_size; ++n, ++at) {
    const char c = token_text_buffer[at];
    if (c == '\r' || c == '\n') break;
    if (c == ch) {
      *out = at;
      return -1;
    }
  }
  *out = at;
  return 0;
}

void reset_run_control_words() {
  controller_rate_mode = 0;
  controller_handle_scale = 0;
}
