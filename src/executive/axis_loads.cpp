// Peak axis loads (CNC thread).
#include "executive/axis_loads.h"

#include <cstdlib>

#include "config.h"
#include "executive/controller_registers.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"

// Turns axis load readings into percent of each axis's maximum and holds the highest until the
// peaks are cleared.
int16_t peak_load_pct[12];

int16_t get_load_percent(int16_t axis) {
  // An axis outside 0..9 gets maximum 0, so the zero check returns before the readings are
  // indexed.
  int32_t maximum = axis >= 0 && axis < 10 ? fuse_level_root[axis] : 0;
  if (maximum == 0) return 0;
  int32_t load = axis_load_readings[axis].load();
  // Sign dropped, quotient truncated: -50 against 80 gives 62.
  return int16_t(std::abs(load) * 100 / maximum);
}

void update_peak_loads() {
  int16_t last = second_board_present ? (is_mill ? 9 : 11) : 5;
  for (int16_t a = 0; a <= last; ++a) {
    // A disabled axis keeps its earlier peak.
    if (axis_switches(a) & SW_DISABLED) continue;
    int16_t load = get_load_percent(a);
    if (load > peak_load_pct[a]) peak_load_pct[a] = load;
  }
}

void clear_peak_loads() {
  for (int16_t a = 0; a < (is_mill ? 10 : 12); ++a) peak_load_pct[a] = 0;
}

void reset_axis_load_words() {
  for (auto& p : peak_load_pct) p = 0;
}
