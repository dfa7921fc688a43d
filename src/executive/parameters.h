// Machine parameters and operator settings, kept in battery-backed memory at
// their fixed places (bbu_layout.h). Setting s lies at index s-1; parameter p
// at index p. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// Setting n (1..200); 0 for a number outside the table.
inline int32_t get_setting(int16_t n) {
  if (n < 1 || n > 200) return 0;
  return bbu_read<int32_t>(bbu::settings + uint32_t(n - 1) * 4);
}
// Stores setting n (1..200); the caller renews the settings check word.
inline void set_setting(int16_t n, int32_t value) {
  if (n < 1 || n > 200) return;
  bbu_write<int32_t>(bbu::settings + uint32_t(n - 1) * 4, value);
}
// Parameter n (0..count-1); 0 for a number outside the table.
inline int32_t get_parameter(int16_t n) {
  if (n < 0 || uint32_t(n) >= bbu::parameter_count) return 0;
  return bbu_read<int32_t>(bbu::parameters + uint32_t(n) * 4);
}
inline void set_parameter(int16_t n, int32_t value) {
  if (n < 0 || uint32_t(n) >= bbu::parameter_count) return;
  bbu_write<int32_t>(bbu::parameters + uint32_t(n) * 4, value);
}

inline constexpr int16_t SETTING_DIMENSIONING = 9;          // 0 inch, 1 metric
inline constexpr int16_t SETTING_CYC_START_FH_SAME = 103;   // cycle start and feed hold on one key
inline constexpr int16_t SETTING_JOG_HANDLE_SNGL_BLK = 104; // jog handle runs single blocks
