// Smoothness and corner rounding (CNC thread): the level's three parameters
// become the run-time words, and the corner rounding, scaled by the level's
// factor and limited to a quarter inch, is turned into counts on the
// selectable linear axes.
#include "executive/devices/smoothness.h"

#include "executive/alarms.h"
#include "emulator/hw_hooks.h"
#include "executive/fault_alarm.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"

int16_t smoothness_word;
// -1 while a G187 of the running program is in force, so the SETTINGS page
// leaves it alone; cleared at the program's end, the program reset and the
// zero return.
int16_t program_smoothness_active;
int32_t smoothness_level;
int32_t corner_rounding;
int32_t feed_acceleration;
int32_t feed_time_constant;
int32_t feed_delta_v;
int32_t corner_rounding_counts;
int32_t corner_rounding_counts_sq;

namespace {

// Parameters of each level, with the factor its rounding is scaled by (in quarters).
struct smoothness_row {
  int16_t acceleration, time_constant, delta_v;  // operator parameter numbers
  int32_t quarters;
};
constexpr smoothness_row smoothness_levels[3] = {
    {749, 750, 751, 16},  // 1 rough: FEED ACCEL / T CONST / DELTA V ROUGH, x 4
    {302, 303, 314, 4},   // 2 medium: x 1
    {752, 753, 754, 1},   // 3 finish: x 0.25, truncated toward zero
};

inline constexpr int32_t ROUNDING_LIMIT_INCH = 2500;    // 0.25 in in 0.0001 in
inline constexpr int32_t ROUNDING_LIMIT_METRIC = 6350;  // 0.25 in in 0.001 mm

}  // namespace

int16_t get_smoothness() { return int16_t(smoothness_level); }
int32_t get_corner_rounding() { return corner_rounding; }

// The corner-rounding distance on the selectable X, Y and Z: the rounding in
// counts of each axis (multiplied before it is divided), at least the axis's
// EXACT STOP DIST.; the smallest of them, with its square.
static void set_corner_rounding_counts(int32_t rounding, bool metric) {
  bool first = true;
  for (int16_t axis = 0; axis <= 2; ++axis) {
    if (!axis_selectable(axis)) continue;
    int32_t counts = mul_div(rounding, get_axis_parameter(KIND_RATIO, axis), metric ? 25400 : 10000);
    const int32_t exact_stop = get_axis_parameter(KIND_EXACT_STOP_DIST, axis);
    if (counts < exact_stop) counts = exact_stop;
    if (first || counts < corner_rounding_counts) corner_rounding_counts = counts;
    first = false;
  }
  corner_rounding_counts_sq = int32_t(int64_t(corner_rounding_counts) * corner_rounding_counts);
}

void set_smoothness(int16_t level, int32_t rounding) {
  smoothness_level = level;
  corner_rounding = rounding;
  if constexpr (is_lathe) {
    // The lathe has one parameter set: the value is taken as it stands.
    set_corner_rounding_counts(rounding, get_setting(SETTING_DIMENSIONING) == 1);
    return;
  }
  int32_t scaled = rounding;
  if (level >= 1 && level <= 3) {
    const smoothness_row& row = smoothness_levels[level - 1];
    feed_acceleration = get_parameter_by_number(row.acceleration);
    feed_time_constant = get_parameter_by_number(row.time_constant);
    feed_delta_v = get_parameter_by_number(row.delta_v);
    scaled = int32_t(int64_t(rounding) * row.quarters / 4);
  }
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  const int32_t limit = metric ? ROUNDING_LIMIT_METRIC : ROUNDING_LIMIT_INCH;
  if (scaled > limit) scaled = limit;
  set_corner_rounding_counts(scaled, metric);
}

void set_g187_smoothness(int32_t p, int32_t e) {
  int32_t level = p, rounding = e;
  if (p == -1) level = get_smoothness();
  else if (p == -2) level = get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1;
  else if (p <= 0) pending_fault_alarm.store(ALARM_MISC_SOFTWARE_ERROR);
  if (e == -1) rounding = get_corner_rounding();
  else if (e == -2) rounding = get_setting(SETTING_MAX_CORNER_ROUNDING);
  else if (e <= 0) pending_fault_alarm.store(ALARM_MISC_SOFTWARE_ERROR);
  set_smoothness(int16_t(level), rounding);
}

void reset_smoothness_state() {
  program_smoothness_active = 0;
  smoothness_word = 0;
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), get_setting(SETTING_MAX_CORNER_ROUNDING));
}

void reset_smoothness_words() {
  smoothness_word = 0;
  program_smoothness_active = 0;
  smoothness_level = 0;
  corner_rounding = 0;
  feed_acceleration = 0;
  feed_time_constant = 0;
  feed_delta_v = 0;
  corner_rounding_counts = 0;
  corner_rounding_counts_sq = 0;
}
