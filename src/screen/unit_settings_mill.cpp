// The MILL's conversion of its stored position tables when DIMENSIONING
// changes: the five tool offset columns of the 200 tools, X, Y and Z of the
// work offsets, the manual-jog limits and the pallet schedule positions.
// Runs on the CNC thread; converts battery-backed memory in place.
#include "screen/unit_settings.h"

#include "executive/bbu_layout.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "screen/format.h"

namespace {

constexpr int16_t pallet_schedule_entries = 7;
constexpr int16_t pallet_schedule_entry_size = 12;

using unit_conversion = int32_t (*)(int32_t);
unit_conversion conversion_to_current_unit() {
  return get_setting(SETTING_DIMENSIONING) == 1 ? inch_to_metric_units : metric_to_inch_units;
}

void convert_bbu_value(uint32_t offset, unit_conversion f) { bbu_ref<int32_t>(offset) = f(bbu_ref<int32_t>(offset)); }
void convert_value(int32_t& value, unit_conversion f) { value = f(value); }

bool converts(int16_t axis) { return !(axis_switches(axis) & SW_DISABLED) && axis_unavailable(axis) == 0; }

}  // namespace

void convert_offset_units() {
  unit_conversion f = conversion_to_current_unit();
  // 1. tool offsets: all five columns
  for (int16_t column = 0; column < tool_offset_column_count; ++column)
    for (int16_t tool = 0; tool < tool_offset_count; ++tool) convert_value(tool_offset_table[column][tool], f);
  // 2. work offsets: X, Y and Z of the axes in use, and the G92 row unless
  // setting 33 leaves it out
  const int16_t last_axis = 2;
  for (int16_t row = 0; row < work_offset_row_count; ++row)
    for (int16_t axis = 0; axis <= last_axis; ++axis)
      if (converts(axis)) convert_value(work_offset_table[row][axis], f);
  if (get_setting(SETTING_COORDINATE_SYSTEM) != 1)
    if (int32_t* g92 = get_g92_offset_row())
      for (int16_t axis = 0; axis <= last_axis; ++axis)
        if (converts(axis)) g92[axis] = f(g92[axis]);
  sync_work_offset_mirrors();
  // 3. the manual-jog travel limits and index distances
  if (get_setting(SETTING_ADVANCED_JOG) != 0)
    for (uint32_t table : {bbu::travel_limit_max, bbu::travel_limit_min, bbu::jog_index_distance})
      for (uint32_t axis = 0; axis < manual_jog_axes; ++axis) convert_bbu_value(table + axis * 4, f);
  // The OPERATOR and jog origins follow at once.
  convert_position_origins(f);
  // 4. the offsets' check word
  renew_offset_check_word();
  // 5. the pallet schedule's positions
  for (int16_t e = 0; e < pallet_schedule_entries; ++e) {
    uint32_t entry = bbu::pallet_schedule + uint32_t(e * pallet_schedule_entry_size);
    convert_bbu_value(entry, f);
    convert_bbu_value(entry + 8, f);
  }
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
}
