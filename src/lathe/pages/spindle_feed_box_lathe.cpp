// The lathe's readers of the spindle and feed box: the surface speed the box
// shows with "SFM", and the F word of its two feed lines formatted by the F
// display scale of the running program. The box itself is the common one
// (src/pages/spindle_feed_box.cpp). LATHE; CNC thread; owns nothing
// battery-backed.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/diagnostics/diagnostics_lathe.h"
#include "lathe/pages/lathe_positions.h"
#include "lathe/pages/subspindle_power.h"
#include "pages/axis_positions.h"
#include "pages/machine_state_panes.h"

namespace {

constexpr int16_t F_CLASS_FIVE_DECIMALS = 123;  // F of scale 10
constexpr int16_t F_CLASS_SIX_DECIMALS = 127;   // F of scale 100
constexpr int16_t F_CLASS_NORMAL = 230;         // the usual F word

}  // namespace

int32_t get_surface_speed() {
  // Under G96 the programmed surface speed itself.
  if (css_in_force.load(std::memory_order_acquire) != 0) return css_surface_speed.load(std::memory_order_relaxed);
  // X work position as a radius in tenths of the display unit; the factors
  // 71 / 1356000 (inch) and 71 / 11300000 (metric) take the radius in display
  // units, so the tenths are divided by 10 more.
  int32_t radius = std::abs(scale_for_diameter(get_lathe_axis_display_position(0, POS_WORK, 0), 0, 1));
  if (radius == 0) radius = 10;
  const double rpm = std::abs(get_shown_spindle_rpm());
  const double divisor = get_setting(SETTING_DIMENSIONING) == 1 ? 11300000.0 : 1356000.0;
  return int32_t(std::trunc(double(radius) * 71.0 * rpm / (divisor * 10.0)));
}

float get_subspindle_power_kw() {
  // MAX SS RPM LOW GEAR in low gear, else MAX SUBSPINDLE RPM.
  const int32_t max_speed = get_gear_low_hw() ? par<576>() : par<353>();
  int32_t max_freq = par<541>();  // MAX SPEED of the sub-spindle axis
  if (max_freq == 0) max_freq = 1;
  const float base = float(double(max_speed) * par<547>() * 100.0 / max_freq);
  const uint32_t raw = analog_registers[ANALOG_SECOND_SPINDLE_LOAD].load();
  const uint32_t percent = ((raw >> 8) + 41779u) / 83558u;
  float power = float(par<728>()) * float(percent / 200.0);  // PEAK SUB SP. PWR-KW
  const float speed = float(std::abs(second_spindle_speed_word.load(std::memory_order_relaxed)));
  if (speed < base) power = power * speed / base;
  return power;
}

void format_lathe_feed_text(char* buffer, int32_t value, int16_t f_scale) {
  const int16_t code = f_scale == 10 ? F_CLASS_FIVE_DECIMALS : f_scale == 100 ? F_CLASS_SIX_DECIMALS : F_CLASS_NORMAL;
  if (format_address_value(buffer, value, code, -1) < 0) buffer[0] = 0;
}
