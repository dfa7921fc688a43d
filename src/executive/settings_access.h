// Settings and parameters read and written by index, for the many areas that
// need a value and nothing else: the table sizes and the four access
// routines. Both tables lie in battery-backed memory at their fixed places
// (bbu_layout.h) and are read there in place. The operator's parameter
// numbering and the names of settings are in parameters.h, the named machine
// parameters in machine_parameters.h. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/setting_numbers.h"

#include "config.h"
#include "executive/bbu_layout.h"

inline constexpr int16_t parameter_axis_count = config_axis_count;  // 10 MILL, 12 LATHE
inline constexpr int16_t parameter_kind_count = 46;                  // per-axis kinds 0..45
inline constexpr int16_t first_common_parameter_slot = parameter_axis_count * parameter_kind_count;  // 460 / 552
inline constexpr int16_t common_parameter_count = 277;
inline constexpr int16_t parameter_slot_count = first_common_parameter_slot + common_parameter_count;  // 737 / 829
inline constexpr int16_t parameter_number_limit = 829;  // no parameter number lies above it
static_assert(parameter_slot_count == int16_t(bbu::parameter_count));

// --- settings and parameters by index ---
inline constexpr int16_t setting_count = 200;

// Setting n (1..200); 0 for a number outside the table.
inline int32_t get_setting(int16_t n) {
  if (n < 1 || n > 200) return 0;
  return bbu_ref<int32_t>(bbu::settings + uint32_t(n - 1) * 4);
}
// Stores setting n (1..200); the caller renews the settings check word.
inline void set_setting(int16_t n, int32_t value) {
  if (n < 1 || n > 200) return;
  bbu_ref<int32_t>(bbu::settings + uint32_t(n - 1) * 4) = value;
}
// ADVANCED JOG of the MILL; the LATHE's setting 91 is GRAPH X ZERO LOCATION
// and its jog has no advanced mode.
inline bool advanced_jog_on() { return is_mill && get_setting(SETTING_ADVANCED_JOG) != 0; }
// Parameter in slot n (0..count-1); 0 for a slot outside the table.
inline int32_t get_parameter(int16_t n) {
  if (n < 0 || uint32_t(n) >= bbu::parameter_count) return 0;
  return bbu_ref<int32_t>(bbu::parameters + uint32_t(n) * 4);
}
// Stores the parameter in slot n; the caller renews the parameter check word.
inline void set_parameter(int16_t n, int32_t value) {
  if (n < 0 || uint32_t(n) >= bbu::parameter_count) return;
  bbu_ref<int32_t>(bbu::parameters + uint32_t(n) * 4) = value;
}
