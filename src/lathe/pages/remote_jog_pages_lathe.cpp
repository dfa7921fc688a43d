// The lathe's position text of a remote jog handle axis: the position in the
// pendant's position system as the lathe reads it (X and Z in tenths of the
// display unit, X on the diameter), brought to the display unit; the
// hydraulic tailstock's B rounded to 1000 units and shown with one decimal.
// The pendant pages themselves are the common ones
// (src/executive/remote_jog_pages.cpp). LATHE; CNC thread.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "executive/machine_parameters.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/switch_bits.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"

namespace {

constexpr int16_t tailstock_axis = 4;       // B
constexpr int32_t tailstock_step = 1000;    // units the hydraulic tailstock's B is shown to

// value / 10^decimals with that many decimals, right-aligned in 11 characters.
void format_position(int32_t value, int16_t decimals, char* out) {
  int32_t scale = 1;
  for (int16_t i = 0; i < decimals; ++i) scale *= 10;
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", int(decimals), double(value) / double(scale));
  const size_t n = std::strlen(text);
  std::memset(out, ' ', 11);
  if (n <= 11) std::memcpy(out + 11 - n, text, n);
  else std::memcpy(out, text + n - 11, 11);
  out[11] = 0;
}

// To the nearest multiple of step, halves away from zero.
int32_t round_to_step(int32_t value, int32_t step) {
  const int64_t v = value, half = step / 2;
  return int32_t(v >= 0 ? (v + half) / step * step : -((-v + half) / step * step));
}

}  // namespace

int16_t format_pendant_axis_position(int16_t axis, char* value, char* unit) {
  char label[8] = {};
  const int16_t three = get_axis_unit_label(label, axis);
  for (int i = 0; i < 4; ++i) unit[i] = label[i] ? label[i] : ' ';
  unit[4] = 0;
  int32_t position = get_lathe_axis_display_position(0, pendant_position_system, axis);
  // X and Z come in tenths: the last digit goes, as on the position display.
  if (axis == 0 || axis == 2) position /= 10;
  pendant_pages[current_pendant_device & 3].last_value = position;
  const int16_t decimals = three ? int16_t(3) : int16_t(4);
  if (axis == tailstock_axis && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK)) {
    // Sound form: rounded to the nearest 1000 units, so 1.25 in shows 1.3
    // and -1.25 in -1.3 (subtract-and-truncate gave one less).
    int32_t tenth = 1;  // units of one decimal place of the display unit
    for (int16_t i = 1; i < decimals; ++i) tenth *= 10;
    format_position(round_to_step(position, tailstock_step) / tenth, 1, value);
  } else {
    format_position(position, decimals, value);
  }
  return three ? 1 : 0;
}
