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

namespace {
constexpr int16_t feed_per_revolution_code = 99;  // G99 of group 5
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
  // The offset number of the word, the tool shift of a G50 block and
  // the pending turret tool come with the turret control and the lathe
  // offsets; the tool of the word is checked by the turret's rules.
  const int16_t tool = tool_from_t_word(t);
  if (tool < 0) return int16_t(-tool);
  if (check_turret_tool_number(tool) < 0) return ALARM_INVALID_TOOL_NUMBER;
  return 0;
}
