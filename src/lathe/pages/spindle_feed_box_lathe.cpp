// The lathe's readers of the spindle and feed box: the surface speed the box
// shows with "SFM", and the F word of its two feed lines formatted by the F
// display scale of the running program. The box itself is the common one
// (src/pages/spindle_feed_box.cpp). LATHE; CNC thread; owns nothing
// battery-backed.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/pages/lathe_positions.h"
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

void format_lathe_feed_text(char* buffer, int32_t value, int16_t f_scale) {
  const int16_t code = f_scale == 10 ? F_CLASS_FIVE_DECIMALS : f_scale == 100 ? F_CLASS_SIX_DECIMALS : F_CLASS_NORMAL;
  if (format_address_value(buffer, value, code, -1) < 0) buffer[0] = 0;
}
