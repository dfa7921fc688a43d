// The MILL's position text of a pendant axis: the axis position in the
// pendant's position system with three or four decimals and its unit label.
// The lathe has its own (src/lathe/pages/remote_jog_pages_lathe.cpp). CNC
// thread.
#include <cstdint>

#include "emulator/hw_hooks.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "pages/axis_positions.h"

int16_t format_pendant_axis_position(int16_t axis, char* value, char* unit) {
  char label[8] = {};
  const int16_t three = get_axis_unit_label(label, axis);
  for (int i = 0; i < 4; ++i) unit[i] = label[i] ? label[i] : ' ';
  unit[4] = 0;
  const int32_t position = get_axis_display_position(0, pendant_position_system, axis);
  pendant_pages[current_pendant_device & 3].last_value = position;
  // Metric lengths and degrees are held in thousandths, inch lengths in ten
  // thousandths: a thousandth is scaled to the ten-thousandths the
  // formatter divides by, so 25.4 mm prints 25.400 (not 2.540).
  int64_t shown = three ? int64_t(position) * 10 : int64_t(position);
  if (shown > INT32_MAX) shown = INT32_MAX;
  if (shown < INT32_MIN) shown = INT32_MIN;
  format_fixed4_w11(int32_t(shown), value, three ? int16_t(3) : int16_t(4));
  return three ? 1 : 0;
}
