// The LATHE's feed check and the parser's T word (CNC thread).
#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "emulator/hw_hooks.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "lathe/devices/turret.h"
#include "lathe/interpreter/lathe_parser.h"
#include "lathe/interpreter/offsets_lathe.h"

namespace {
constexpr int16_t feed_per_revolution_code = 99;  // G99 of group 5
constexpr int16_t first_tool_shift = 51;          // YASNAC: G50 T51 chooses tool-shift row 0
}  // namespace

int16_t check_feed_rate(int16_t flag, int32_t feed, int32_t speed) {
  if (feed < 1) return int16_t(-ALARM_NO_FEED_RATE);
  int64_t per_minute = feed / (feed_word_scale > 0 ? feed_word_scale : 1);
  if (modal_codes[GROUP_FEED_MODE] == feed_per_revolution_code) {
    if (get_gear_switch_b_hw() == 0) speed = commanded_spindle_speed;
    if (speed < 1 && flag != 0) return int16_t(-ALARM_NO_SPINDLE_SPEED);
    per_minute *= speed;
  }
  const int64_t limit = int64_t(par<PAR_MAX_FEED>()) * (get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000);
  if (per_minute > limit) return int16_t(-ALARM_EXCEEDED_MAX_FEEDRATE);
  return flag;
}

int16_t parse_t_word(int32_t t) {
  // 1. The tool of the word.
  const int16_t tool = tool_from_t_word(t);
  if (tool < 0) return int16_t(-tool);
  // 2. YASNAC: G50 with a T alone chooses the tool-shift row (T51 and
  // above); such a T names no tool offset.
  if (yasnac_g50_tool_shift_block()) {
    if (tool == 0) tool_shift_index = -1;
    else if (tool >= first_tool_shift) tool_shift_index = int16_t(tool - first_tool_shift);
    else return ALARM_INVALID_TOOL_OFFSET;
    return 0;
  }
  // The offset number of the word.
  const int16_t offset = offset_from_t_word(t);
  if (offset < 0) return int16_t(-offset);
  tool_offset_number = offset;
  // 3. The turret's check.
  if (check_turret_tool_number(tool) < 0) return ALARM_INVALID_TOOL_NUMBER;
  if (tool != 0) pending_turret_tool = tool;
  return 0;
}

bool yasnac_g50_tool_shift_block() {
  if (!yasnac_coordinates()) return false;
  if (block_group_counts[GROUP_NONMODAL] <= 0 || modal_codes[GROUP_NONMODAL] != 50) return false;
  for (char l : {'X', 'Z', 'U', 'W'})
    if (block_word_counts[letter_slot(l)] > 0) return false;
  return true;
}
