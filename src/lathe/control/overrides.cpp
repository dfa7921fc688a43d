// The lathe's spindle override keys (CNC thread): the LATHE body of
// change_spindle_override. Raising the override is refused with alarm 130
// while the chuck is not clamped and the new speed, or the present one,
// exceeds CHUCK UNCLAMP RPM; setting 20 locks the override. Nothing here is
// battery-backed.
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/chuck.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t OVERRIDE_STEP = 10;
constexpr int16_t OVERRIDE_MAX = 999;

// Key 188 with the chuck open above CHUCK UNCLAMP RPM: alarm 130, true when
// the key is refused. The check counts while the spindle drive does not
// report a stop (input 83 against NONINV SPINDLE STOP) or a live tool turns.
bool chuck_refuses_raise() {
  const int32_t limit = par<LPAR_CHUCK_UNCLAMP_RPM>();
  const int32_t raised = int32_t(commanded_spindle_speed) * (spindle_override + OVERRIDE_STEP) / 100;
  if ((raised <= limit && main_spindle_speed <= limit) || chuck_clamped() != 0) return false;
  const int16_t noninverted = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  const bool drive_turns = read_input(INPUT_DRIVE_SPINDLE_STOPPED) != noninverted;
  const bool live_tool_turns = (common_switch_3() & LCS3_LIVE_TOOLING) && live_tool_speed != 0;
  if (!drive_turns && !live_tool_turns) return false;
  post_alarm(ALARM_TOOL_UNCLAMPED);  // CHUCK UNCLAMPED
  return true;
}

}  // namespace

void spindle_override_key(int16_t key) {
  if (key == KSPINP && chuck_refuses_raise()) return;
  if (get_setting(SETTING_SPINDLE_OVERRIDE_LOCK)) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
    return;
  }
  if (key == KSPINP)
    spindle_override = int16_t(spindle_override + OVERRIDE_STEP > OVERRIDE_MAX ? OVERRIDE_MAX : spindle_override + OVERRIDE_STEP);
  else if (key == KSPINM)
    spindle_override = int16_t(spindle_override - OVERRIDE_STEP < 0 ? 0 : spindle_override - OVERRIDE_STEP);
  else
    spindle_override = 100;
  if (get_setting(SETTING_FEED_TO_SPINDLE)) spindle_override = feed_override;
  update_spindle_interlock();
}
