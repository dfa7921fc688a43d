// The lathe's spindle-load monitor (CNC thread, every supervision tick): the
// main spindle's load in percent for the displays and, while the drive turns
// the spindle (output 65 or 66), the highest load each tool has
// seen (battery-backed, the tool-load table) and the tool's load limit, which
// either adapts the feed override or stops the program and the spindle.
#include "diagnostics/tool_load.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/spindle_io.h"
#include "lathe/control/spindle_load.h"

namespace {

constexpr int16_t settle_ticks = 25;
constexpr int32_t overload_autofeed = 3;  // TOOL OVERLOAD ACTION: the feed override follows the load

// The load in percent of a drive's load reading.
int16_t load_percent(uint32_t reading) { return int16_t(((reading >> 8) + 41779u) / 83558u); }

// The machine cuts: a feed move (motion state 1 or 2) or a jog with the load
// monitor (state 10 or 11 of the Z axis's jog word).
bool machine_feeding() {
  const int16_t device = controller_device_command.load(std::memory_order_relaxed);
  const int16_t z_jog = axis_jog_states[2];
  return device == 1 || device == 2 || z_jog == 10 || z_jog == 11;
}

void adapt_feed_to_load(int16_t load, int16_t limit) {
  if (load > limit) {
    if (load_limit_active == 0) {
      load_limit_active = -1;
      saved_feed_override = feed_override;
    }
    const int32_t floor = par<PAR_AUTOFEED_MIN_LIMIT>();
    const int32_t lowered = feed_override - autofeed_step(par<PAR_AUTOFEED_STEP_DOWN>());
    if (feed_override > floor) {
      feed_override = int16_t(lowered > floor ? lowered : floor);
      apply_feed_override();
    }
    return;
  }
  // Within the limit the feed override climbs back to where it stood.
  if (load_limit_active == 0) return;
  const int32_t raised = feed_override + autofeed_step(par<PAR_AUTOFEED_STEP_UP>());
  feed_override = int16_t(raised < saved_feed_override ? raised : saved_feed_override);
  apply_feed_override();
  if (feed_override >= saved_feed_override) load_limit_active = 0;
}

}  // namespace

void read_spindle_load(int16_t elapsed) {
  const uint32_t reading = digital_spindle_drive() ? analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].load()
                                                   : analog_registers[ANALOG_COOLANT_LEVEL].load();
  spindle_load_pct = load_percent(reading);
  if (read_input(INPUT_DRIVE_SPINDLE_AT_SPEED)) {
    spindle_settle_timer = settle_ticks;
  } else {
    spindle_settle_timer = int16_t(spindle_settle_timer - elapsed);
    if (spindle_settle_timer < 0) spindle_settle_timer = 0;
  }
}

void monitor_spindle_load(int16_t elapsed) {
  // The tool's load is judged only while the drive turns the spindle; the
  // reading goes on for the displays either way.
  if (read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) || read_output(OUTPUT_DRIVE_SPINDLE_REVERSE))
    monitor_tool_load(elapsed);
  else
    read_spindle_load(elapsed);
}

void monitor_tool_load(int16_t elapsed) {
  read_spindle_load(elapsed);
  const int16_t tool = tool_in_spindle.load(std::memory_order_relaxed);
  // Sound form: the per-tool tables are read and written only for tools 1..200.
  if (tool < 1 || tool > 200) return;
  if (!machine_feeding() || !(common_switch_1() & CS1_SPINDLE_LOAD_MONITOR) || spindle_settle_timer != 0) return;
  if (spindle_load_pct > int16_t(tool_load_max[tool - 1] & 0x7FFF)) tool_load_max[tool - 1] = uint16_t(spindle_load_pct);
  const int16_t limit = int16_t(tool_load_limit[tool - 1]);
  if (limit == 0) return;
  if (get_setting(SETTING_TOOL_OVERLOAD_ACTION) == overload_autofeed) {
    // One step a tick, however often the service runs.
    if (elapsed != 0) adapt_feed_to_load(spindle_load_pct, limit);
    return;
  }
  if (spindle_load_pct <= limit) return;
  post_alarm(ALARM_TOOL_LOAD_EXCEEDED);
  abort_program_on_fault();
  switch_main_spindle_off();
}
