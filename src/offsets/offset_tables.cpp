// The G92 row and the offsets check word.
#include "offsets/offset_tables.h"

#include <cstring>

#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"

int32_t g92_offset[work_offset_axis_count];

int16_t work_offset_row_of_code(int16_t code, int16_t g154_number) {
  if (code == 52) return 0;
  if (code == 154) return int16_t(g154_number + 6);
  // This test must precede the general one below, which would give G112 row 9, the row G114 takes
  // on the lathe.
  if (is_lathe && (code == 112 || code == 113)) return -1;  // the lathe has no rows for G112, G113
  if (is_lathe && code >= 114) return int16_t(code - 105);
  if (code >= 110) return int16_t(code - 103);
  return int16_t(code - 53);
}

namespace {

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// LATHE: an axis beyond X, Y, Z with ROTARY AXIS holds 0.001 degree.
bool lathe_rotary(int16_t axis) { return axis > 2 && (axis_switches(axis) & LSW_ROTARY_AXIS) != 0; }

}  // namespace

int16_t work_offset_decimals(int16_t axis) {
  if constexpr (is_mill) return axis > 2 ? 3 : metric() ? 3 : 4;
  if (lathe_rotary(axis)) return 3;
  // A linear axis beyond Z gets 4 places in inch and 3 in metric.
  return int16_t((axis <= 2 ? 5 : 4) - (metric() ? 1 : 0));
}

int16_t tool_offset_decimals() { return int16_t((is_mill ? 4 : 5) - (metric() ? 1 : 0)); }

int32_t work_offset_factor(int16_t axis) { return !is_mill && axis >= 0 && axis <= 2 ? 10 : 1; }

int32_t offset_to_axis_units(int32_t value, int32_t factor) {
  if (factor <= 1) return value;
  // The 64-bit copy keeps adding half, or negating the lowest int32, from overflowing. With factor
  // 10, 15 gives 20 / 10 = 2 and -15 gives -2, while -14 gives -1.
  const int64_t v = value, half = factor / 2;
  return int32_t(v >= 0 ? (v + half) / factor : -((-v + half) / factor));
}

// Call it after the table writes, since the word covers the contents at that moment.
void renew_offset_check_word() { table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc()); }

// Clears only the RAM row; the battery-backed tables and their check word stay unchanged.
void reset_offset_table_words() {
  std::memset(g92_offset, 0, sizeof g92_offset);
}
