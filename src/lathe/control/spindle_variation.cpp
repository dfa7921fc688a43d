// The lathe's spindle speed variation and constant-surface-speed tracking on
// the running spindle (CNC thread): one step a supervision tick, built for a
// caller that nothing in this configuration provides yet. The variation swings
// the speed by SSV VARIATION (RPM) round the base speed in a sine-like
// triangle over SSV CYCLE (0.1)SECS; the tracking follows the X diameter.
// Nothing in battery-backed memory.
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"

ssv_state_rec ssv_state;
int16_t spindle_speed_mode_word;

namespace {

constexpr int16_t steps_per_cycle_count = 100;
constexpr int32_t least_varied_rpm = 10;
constexpr int16_t variation_hold_bit = 0x20;  // block_mode_bits: the variation holds
constexpr int16_t key_variation_hold_a = 67;  // pending keys that hold the variation
constexpr int16_t key_variation_hold_b = 68;

void restart_counters() {
  ssv_state.step = 0;
  ssv_state.sub_step = 0;
  ssv_state.cycle = 0;
}

bool main_turns() { return main_spindle_output_bits() != 0; }
bool sub_turns() {
  return (common_switch_3() & LCS3_SUBSPINDLE) && (sub_spindle_output_bits.load(std::memory_order_relaxed) & 0x6);
}
// The spindle the speed goes to: the main one unless the surface speed is the secondary's.
bool running() { return css_spindle_is_main ? main_turns() : sub_turns(); }

int32_t commanded_speed() { return css_spindle_is_main ? int32_t(commanded_spindle_speed) : sub_spindle_running_speed; }

void send_speed(int32_t rpm) {
  if (css_spindle_is_main)
    set_spindle_speed_now(rpm);
  else
    set_sub_spindle_speed_now(rpm);
}

}  // namespace

int32_t speed_variation_offset(int32_t step, int32_t cycle_tenths, int32_t variation_rpm) {
  if (cycle_tenths <= 0) return 0;
  // The phase in degrees, folded into -90..90 so the offset swings up, down and back.
  double d = double(step) / double(cycle_tenths * steps_per_cycle_count) * 360.0;
  if (d > 360) d -= 360;
  if (d >= 90 && d < 270)
    d = 180 - d;
  else if (d >= 270)
    d -= 360;
  const double offset = d * double(variation_rpm) / 90.0;
  return int32_t(offset < 0 ? offset - 0.5 : offset + 0.5);
}

void run_spindle_speed_variation() {
  const bool turning = running();
  // 1. Constant surface speed follows the X diameter.
  if ((spindle_speed_mode_word & 0x1000) && turning) {
    const int32_t x = std::abs(counts_to_units(axis_command_position[0].load(std::memory_order_relaxed), 0));
    if (x != ssv_state.last_x) {
      ssv_state.last_x = x;
      ssv_state.css_speed = css_rpm_for_diameter(x / 2);
      if (!spindle_speed_variation_on) send_speed(ssv_state.css_speed);
    }
  }
  // 2.
  if (!spindle_speed_variation_on || !turning) {
    restart_counters();
    if (!(spindle_speed_mode_word & 0x1000)) send_speed(commanded_speed());
    return;
  }
  // 3. A hold, or the keys that hold it, restart the swing at the base speed.
  const int16_t key = current_key;
  if ((block_mode_bits & variation_hold_bit) || key == key_variation_hold_a || key == key_variation_hold_b) {
    restart_counters();
    send_speed(commanded_speed());
    return;
  }
  const int32_t cycle_tenths = get_setting(LSETTING_SSV_CYCLE);
  ++ssv_state.step;
  if (++ssv_state.sub_step >= steps_per_cycle_count) {
    ssv_state.sub_step = 0;
    if (++ssv_state.cycle >= cycle_tenths) restart_counters();
  }
  const int32_t base = (spindle_speed_mode_word & 0x1000) ? ssv_state.css_speed : commanded_speed();
  int32_t speed = base + speed_variation_offset(ssv_state.step, cycle_tenths, get_setting(LSETTING_SSV_VARIATION));
  if (speed < least_varied_rpm) speed = least_varied_rpm;
  send_speed(speed);
}

void set_spindle_speed_now(int32_t rpm) {
  send_spindle_speed_hw(int16_t(clamp_spindle_speed(rpm)));
  update_spindle_interlock();
}

void set_sub_spindle_speed_now(int32_t rpm) {
  set_subspindle_speed_hw(int16_t(clamp_sub_spindle_speed(rpm)));
  update_sub_spindle_interlock();
}

void reset_spindle_variation_words() {
  ssv_state = {};
  spindle_speed_mode_word = 0;
}
